// The diary's folders in the user's cache, for what a start can keep from the
// one before and what a command makes only to be shown (the chart that
// `chart --open` opens): $XDG_CACHE_HOME/diary98/NAME, or
// ~/.cache/diary98/NAME when XDG_CACHE_HOME is unset, empty or relative.
#pragma once

#include <string>

// Makes the folder (and its missing parents, 0700) and names it; empty when
// there is no home to put it in or it cannot be made.
std::string make_cache_folder(const char* name);
