#include "host/common/data_home.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "month/month_format.h"

namespace {

constexpr char folder_name[] = "diary98";

bool is_absolute(const char* path) { return path && path[0] == '/'; }

bool is_folder(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string parent_of(const std::string& path)
{
    size_t slash = path.find_last_not_of('/');
    slash = slash == std::string::npos ? std::string::npos : path.rfind('/', slash);
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::optional<std::string> data_home_folder(const char* xdg_data_home, const char* home)
{
    if (is_absolute(xdg_data_home)) return std::string(xdg_data_home) + "/" + folder_name;
    if (is_absolute(home)) return std::string(home) + "/.local/share/" + folder_name;
    return std::nullopt;
}

std::optional<std::string> this_users_data_home()
{
    const char* home = std::getenv("HOME");
    if (!is_absolute(home)) {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    return data_home_folder(std::getenv("XDG_DATA_HOME"), home);
}

DataHome data_home_for_command_line()
{
    DataHome home;
    home.folder = this_users_data_home();
    if (!home.folder) {
        home.refusal = "--data-home: no home folder (set HOME or XDG_DATA_HOME)";
    } else if ((*home.folder + "/" + month_file_name({LAST_YEAR, 12})).size() >= PATH_MAX) {
        home.folder.reset();
        home.refusal = "--data-home: the folder's path is too long";
    }
    return home;
}

bool make_private_folder(const std::string& folder, std::string* why)
{
    if (is_folder(folder)) return true;
    std::string parent = parent_of(folder);
    if (parent != folder && !make_private_folder(parent, why)) return false;
    if (mkdir(folder.c_str(), 0700) == 0 || (errno == EEXIST && is_folder(folder))) return true;
    *why = "'" + folder + "': " + (errno == EEXIST ? "not a folder" : std::strerror(errno));
    return false;
}
