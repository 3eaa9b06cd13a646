// Text from the host's clipboard as it is typed in.
#pragma once

#include <string>

// The text (UTF-8) with its newlines, tabs and other control characters
// left out, so that pasted lines end nothing.
std::string pasted_text(const char* utf8);
