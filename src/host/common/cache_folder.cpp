/*
 * Picks a named folder under the user's cache directory, has it made private, and returns its path
 * or an empty string.
 */
#include "host/common/cache_folder.h"

#include <cstdlib>

#include "host/common/data_home.h"

std::string make_cache_folder(const char* name)
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    std::string folder = cache && cache[0] == '/' ? std::string(cache) + "/diary98/" + name
                         : home && home[0] == '/' ? std::string(home) + "/.cache/diary98/" + name
                                                  : "";
    // The reason stays here; callers see only the empty string.
    std::string why;
    if (folder.empty() || !make_private_folder(folder, &why)) return "";
    return folder;
}
