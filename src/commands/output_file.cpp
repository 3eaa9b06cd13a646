#include "commands/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "commands/ending_signals.h"
#include "i18n/i18n.h"

namespace {

std::string reason_of(int error_number) { return std::strerror(error_number); }

// What a name that is no regular file may be written as: nullptr when in
// place, else why it is refused.
const char* refusal_of(const struct stat& st)
{
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode)) return nullptr;
    if (S_ISREG(st.st_mode))
        return _("a symbolic link to a file, which is not written through "
                 "(name the file itself)");
    if (S_ISDIR(st.st_mode)) return _("a folder");
    if (S_ISBLK(st.st_mode)) return _("a block device, which is not written to");
    return _("neither a file nor a pipe, terminal or character device");
}

bool write_in_place(const std::string& path, const OutputFill& fill, std::string* error)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        *error = path + ": " + reason_of(errno);
        return false;
    }
    if (const char* refused = refusal_of(st)) {
        *error = path + ": " + refused;
        return false;
    }
    // No O_CREAT, no O_TRUNC: this writes to what is there, and only that.
    int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = path + ": " + reason_of(errno);
        return false;
    }
    const char* refused = fstat(fd, &st) == 0 ? refusal_of(st) : _("changed while it was opened");
    if (refused) *error = path + ": " + refused;
    bool ok = !refused && fill(fd, error);
    if (ok && !sync_output(fd)) *error = path + ": " + reason_of(errno), ok = false;
    if (close(fd) != 0 && ok) *error = path + ": " + reason_of(errno), ok = false;
    return ok;
}

// The new file while it is not yet renamed, for the signal handler: its
// name and what it is, so that a name someone else took meanwhile stays.
struct NewFile {
    char path[PATH_MAX + 8] = {};
    dev_t device = 0;
    ino_t inode = 0;
};
NewFile new_file;
volatile sig_atomic_t new_file_there = 0;

bool is_new_file(const char* path)
{
    struct stat st {};
    return lstat(path, &st) == 0 && st.st_dev == new_file.device && st.st_ino == new_file.inode;
}

void remove_new_file_and_end(int signal_number)
{
    if (new_file_there && is_new_file(new_file.path)) unlink(new_file.path);
    end_by_signal(signal_number);
}

// mkstemp's file beside path, known to the handler before any signal can
// come; -1 with errno set.
int make_new_file(const std::string& path)
{
    std::string pattern = path + ".XXXXXX";
    if (pattern.size() >= sizeof new_file.path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    HoldEndingSignals hold;
    std::memcpy(new_file.path, pattern.c_str(), pattern.size() + 1);
    int fd = mkostemp(new_file.path, O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0) {
        new_file.device = st.st_dev;
        new_file.inode = st.st_ino;
        new_file_there = 1;
    }
    return fd;
}

// Puts the rename on the disk too; a folder that cannot be flushed (one the
// user may not read) leaves it as safe as that file system makes it.
void sync_folder_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "."
                         : slash == 0               ? "/"
                                                    : path.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

bool replace_whole(const std::string& path, const OutputFill& fill, std::string* error)
{
    CatchEndingSignals catching(remove_new_file_and_end);
    int fd = make_new_file(path);
    if (fd < 0) {
        *error = path + ": " + reason_of(errno);
        return false;
    }
    bool ok = fill(fd, error);
    auto failed = [&](std::string reason) {
        *error = path + ": " + reason;
        ok = false;
    };
    if (ok && fsync(fd) != 0) failed(reason_of(errno));
    if (close(fd) != 0 && ok) failed(reason_of(errno));
    HoldEndingSignals hold;
    bool ours = is_new_file(new_file.path);
    if (ok && !ours) failed(_("its new file was taken by another program before the rename"));
    if (ok && std::rename(new_file.path, path.c_str()) != 0) failed(reason_of(errno));
    if (!ok && ours) unlink(new_file.path);
    new_file_there = 0;
    if (ok) sync_folder_of(path);
    return ok;
}

}  // namespace

bool write_whole_file(const std::string& path, const OutputFill& fill, std::string* error)
{
    struct stat named {};
    if (lstat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode))
        return write_in_place(path, fill, error);
    return replace_whole(path, fill, error);
}

bool write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool sync_output(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    return !S_ISREG(st.st_mode) || fsync(fd) == 0;
}
