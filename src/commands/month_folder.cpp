/*
 * Finds the month files of a folder, builds the path of one, and loads one into a fixed array of
 * records. Finding and path building both lean on the month module's naming, so a name that yields
 * no month is passed over without an error. A load opens first and then checks the type on the
 * descriptor, so the check and the reads concern the same file even if the name changes hands
 * meanwhile.
 */
#include "commands/month_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "i18n/i18n.h"

namespace {

std::string system_reason() { return std::strerror(errno); }

}  // namespace

bool list_month_files(const std::string& dir, std::vector<FolderMonth>* months, std::string* error)
{
    std::error_code failure;
    std::filesystem::directory_iterator entries(dir, failure);
    if (failure) {
        *error = dir + ": " + failure.message();
        return false;
    }
    months->clear();
    for (const auto& entry : entries) {
        std::string name = entry.path().filename().string();
        if (auto month = month_of_file_name(name))
            months->push_back({*month, entry.path().string()});
    }
    // A directory is iterated in no set order, so the oldest-first order comes from this sort
    // alone.
    std::sort(months->begin(), months->end(),
              [](const FolderMonth& a, const FolderMonth& b) { return a.month < b.month; });
    return true;
}

std::string month_file_path(const std::string& dir, Month m)
{
    return (std::filesystem::path(dir) / month_file_name(m)).string();
}

ReadResult read_month_file(const std::string& path, MonthRecords* image, std::string* error)
{
    *image = {};
    // Not blocking on the open, so that a FIFO of the month's name is refused, not waited on.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = path + ": " + system_reason();
        return errno == ENOENT ? ReadResult::missing : ReadResult::failed;
    }
    struct stat info;
    bool ok = fstat(fd, &info) == 0;
    if (ok && !S_ISREG(info.st_mode)) {
        errno = EINVAL;
        *error = path + ": " + _("not a regular file");
        close(fd);
        return ReadResult::failed;
    }
    auto* bytes = reinterpret_cast<char*>(image->records);
    size_t filled = 0;
    while (ok && filled < MONTH_FILE_SIZE) {
        // One read may bring fewer bytes than asked, so each continues at filled. End of file (n
        // == 0) leaves ok true: a 1000-byte file counts as read.
        ssize_t n = read(fd, bytes + filled, MONTH_FILE_SIZE - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        filled += static_cast<size_t>(n);
    }
    if (!ok) *error = path + ": " + system_reason();
    close(fd);
    return ok ? ReadResult::read : ReadResult::failed;
}
