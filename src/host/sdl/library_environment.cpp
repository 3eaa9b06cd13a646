#include "host/sdl/library_environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/common/cache_folder.h"

namespace {

// libX11 reads its Compose table (some 6,000 lines of the locale's key
// sequences, 11 ms of a start here) every time a program opens its input
// method, unless it may keep the parsed table in a cache directory: one
// named by XCOMPOSECACHE (or an existing ~/.compose-cache), owned by the
// user, never for root. Name one under the user's cache folder when the
// user has named none; libX11 itself checks and renews what it keeps there.
void let_libx11_cache_its_compose_table()
{
    if (std::getenv("XCOMPOSECACHE") || geteuid() == 0) return;
    std::string folder = make_cache_folder("compose");
    if (!folder.empty()) setenv("XCOMPOSECACHE", folder.c_str(), 0);
}

bool is_executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// Where libdbus looks for dbus-launch: its own folder, then PATH.
bool dbus_launch_is_there()
{
    if (is_executable("/usr/bin/dbus-launch")) return true;
    const char* path = std::getenv("PATH");
    for (std::string rest = path ? path : ""; !rest.empty();) {
        size_t colon = rest.find(':');
        std::string dir = rest.substr(0, colon);
        if (!dir.empty() && is_executable(dir + "/dbus-launch")) return true;
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    return false;
}

// SDL joins the session bus as it starts (the input method and the screen
// saver speak through it). With no bus named in the environment and none at
// $XDG_RUNTIME_DIR/bus, libdbus forks the whole program to run dbus-launch,
// which makes one; where there is no dbus-launch that fork only fails, at 6 ms
// of every start here. Then there is no bus to join: say so.
void tell_libdbus_there_is_no_session_bus()
{
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat bus {};
    if (runtime && *runtime && stat((std::string(runtime) + "/bus").c_str(), &bus) == 0) return;
    if (dbus_launch_is_there()) return;
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

}  // namespace

void prepare_library_environment()
{
    let_libx11_cache_its_compose_table();
    tell_libdbus_there_is_no_session_bus();
}
