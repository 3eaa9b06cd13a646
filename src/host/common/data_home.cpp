#include "host/common/data_home.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "i18n/i18n.h"
#include "month/month_format.h"

namespace {

constexpr char folder_name[] = "diary98";

bool is_absolute(const char* path) { return path && path[0] == '/'; }

bool is_folder(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder the diary may keep files under: the user's or root's, and not
// writable by anyone else unless sticky (as /tmp is, where nobody may rename
// or remove another's file). Anyone else who can write a folder on the way
// can put a folder of theirs where the diary's should be.
const char* why_unsafe(const struct stat& st)
{
    if (st.st_uid != geteuid() && st.st_uid != 0) return _("another user's folder");
    if ((st.st_mode & S_IWOTH) && !(st.st_mode & S_ISVTX))
        return _("a folder other users can write");
    return nullptr;
}

// Every folder of the path that is there already, from the root down.
bool path_is_safe(const std::string& folder, std::string* why)
{
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        std::string part = end == std::string::npos ? folder : folder.substr(0, end);
        struct stat st {};
        if (!part.empty() && lstat(part.c_str(), &st) == 0) {
            // A link of the user's or root's is as safe as the folder it names.
            bool trusted_link = S_ISLNK(st.st_mode) && (st.st_uid == geteuid() || st.st_uid == 0);
            if (trusted_link && stat(part.c_str(), &st) != 0)
                return true;  // made below, or refused
            const char* unsafe = S_ISLNK(st.st_mode) ? _("another user's link") : why_unsafe(st);
            if (unsafe) {
                *why = formatted(_("'%s': %s"), part.c_str(), unsafe);
                return false;
            }
        }
        if (end == std::string::npos) return true;
    }
}

std::string parent_of(const std::string& path)
{
    size_t slash = path.find_last_not_of('/');
    slash = slash == std::string::npos ? std::string::npos : path.rfind('/', slash);
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

bool make_folders(const std::string& folder, std::string* why)
{
    if (is_folder(folder)) return true;
    std::string parent = parent_of(folder);
    if (parent != folder && !make_folders(parent, why)) return false;
    if (mkdir(folder.c_str(), 0700) == 0 || (errno == EEXIST && is_folder(folder))) return true;
    int failure = errno;
    *why = formatted(_("'%s': %s"), folder.c_str(),
                     failure == EEXIST ? _("not a folder") : std::strerror(failure));
    return false;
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
        home.refusal = _("--data-home: no home folder (set HOME or XDG_DATA_HOME)");
    } else if ((*home.folder + "/" + month_file_name({LAST_YEAR, 12})).size() >= PATH_MAX) {
        home.folder.reset();
        home.refusal = _("--data-home: the folder's path is too long");
    }
    return home;
}

bool make_private_folder(const std::string& folder, std::string* why)
{
    return path_is_safe(folder, why) && make_folders(folder, why);
}
