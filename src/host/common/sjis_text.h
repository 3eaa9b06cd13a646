// Text from the host (UTF-8, input-method commits included) as the Shift JIS
// bytes the PC-98's console delivers.
#pragma once

#include <string>

// CP932 bytes of utf8. A character with no Shift JIS form is left out on its
// own; the characters around it still arrive. Both the wave dash U+301C and
// the full-width tilde U+FF5E become 8160h.
std::string sjis_from_utf8(const char* utf8);

// A clipboard's text as it is typed in: its newlines, tabs and other control
// characters left out, so that pasted lines end nothing.
std::string pasted_text(const char* utf8);
