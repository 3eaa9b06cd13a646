#include "month/month_store.h"

#include "i18n/i18n.h"

#include <dirent.h>
#include <fcntl.h>
#if !defined(__wasi__)
#include <pthread.h>
#endif
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "month/month_store_parts.h"
#include "month/recovery_file.h"
#include "month/store_calls.h"

using namespace store_calls;
using namespace month_store_parts;

namespace {

// The folder part and the last part of a path; an empty last part for a
// path that ends with a slash.
struct PathParts {
    std::string folder, name;
};
PathParts split_path(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return PathParts{".", path};
    return PathParts{slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

bool owned_by_user_or_root(const struct stat& st)
{
    return st.st_uid == geteuid() || st.st_uid == 0;
}

const char* kind_of(mode_t mode)
{
    if (S_ISDIR(mode)) return _("a folder, not a month file");
    if (S_ISFIFO(mode)) return _("a FIFO, not a month file");
    if (S_ISSOCK(mode)) return _("a socket, not a month file");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return _("a device, not a month file");
    return _("not a regular file");
}

}  // namespace

std::string describe(const StoreError& error) { return error.path + ": " + error.reason; }

MonthStore::Identity MonthStore::identity_of(const struct stat& st)
{
    return Identity{st.st_dev, st.st_ino, st.st_size,
                    static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL +
                        st.st_mtim.tv_nsec};
}

std::unique_ptr<MonthStore> MonthStore::open(const std::string& path, Month month,
                                             StoreError* error, FolderLeftovers* leftovers)
{
    std::unique_ptr<MonthStore> store(new MonthStore);
    store->month_ = month;
    store->shown_path_ = path;
    PathParts parts = split_path(path);
    store->folder_path_ = parts.folder;
    store->name_ = parts.name;
    if (store->name_.empty() || store->name_ == "." || store->name_ == "..") {
        fail_with(StoreStatus::cannot_open, path, EISDIR, error);
        return nullptr;
    }
    if (allowed(StoreCall::open))
        store->folder_ = ::open(store->folder_path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (store->folder_ < 0) {
        fail_with(StoreStatus::cannot_open, path, errno, error);
        return nullptr;
    }
    if (store->resolve_links(error) != StoreStatus::done) return nullptr;
    if (store->check_folder(error) != StoreStatus::done) return nullptr;
    store->temporary_prefix_ = "." + store->name_ + ".tmp-";
    store->lock_name_ = "." + store->name_ + ".lock";
    if (store->take_lock(error) != StoreStatus::done) return nullptr;
    if (store->open_resolved(error) != StoreStatus::done) return nullptr;
    const std::string here = joined(store->folder_path_, store->name_);
    if (store->loaded_length_ > MONTH_FILE_LIMIT) {
        fail(StoreStatus::cannot_read, here,
             formatted(_("%lld bytes, far longer than a month file: damaged, or no month file"),
                       static_cast<long long>(store->loaded_length_))
                 .c_str(),
             error);
        return nullptr;
    }
    long n = read_at(store->file_, store->loaded_.data(), MONTH_FILE_SIZE, 0);
    if (n < 0) {
        fail_with(StoreStatus::cannot_read, here, errno, error);
        return nullptr;
    }
    store->remove_leftovers(leftovers);
    store->read_recovery();
    return store;
}

// Follows the name's links to the file they finally name, each link checked
// before it is followed: a link planted by another user in a shared folder
// would let them choose which file the diary writes or removes.
StoreStatus MonthStore::resolve_links(StoreError* error)
{
    for (int hops = 0; hops < 40; hops++) {
        struct stat st {};
        std::string here = joined(folder_path_, name_);
        if (look_at(folder_, name_.c_str(), &st) != 0) {
            if (errno == ENOENT) return StoreStatus::done;
            return fail_with(StoreStatus::cannot_open, here, errno, error);
        }
        if (!S_ISLNK(st.st_mode)) return StoreStatus::done;
        if (!owned_by_user_or_root(st))
            return fail(StoreStatus::cannot_open, here, _("a symbolic link owned by another user"),
                        error);
        char target[PATH_MAX];
        if (read_link(folder_, name_.c_str(), target, sizeof target) < 0)
            return fail_with(StoreStatus::cannot_open, here, errno, error);
        auto [folder, name] = split_path(target);
        if (name.empty() || name == "." || name == "..")
            return fail_with(StoreStatus::cannot_open, here, EISDIR, error);
        if (folder != ".") {
            int next = -1;
            if (allowed(StoreCall::open))
                next = openat(folder_, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (next < 0) return fail_with(StoreStatus::cannot_open, here, errno, error);
            ::close(folder_);
            folder_ = next;
            folder_path_ = folder[0] == '/' ? folder : joined(folder_path_, folder);
        }
        name_ = name;
        through_link_ = true;
    }
    return fail_with(StoreStatus::cannot_open, shown_path_, ELOOP, error);
}

// The folder the store writes into: a folder of the user's or root's that
// nobody else may write, or a sticky one (as /tmp), where nobody may rename
// or remove another's file. Anyone else who can write it could put a file of
// theirs under the month's name.
StoreStatus MonthStore::check_folder(StoreError* error) const
{
    const std::string here = joined(folder_path_, name_);
    struct stat st {};
    if (look(folder_, &st) != 0) return fail_with(StoreStatus::cannot_open, here, errno, error);
    if (!owned_by_user_or_root(st))
        return fail(StoreStatus::cannot_open, here, _("in another user's folder"), error);
    if ((st.st_mode & S_IWOTH) && !(st.st_mode & S_ISVTX))
        return fail(StoreStatus::cannot_open, here, _("in a folder other users can write"), error);
    return StoreStatus::done;
}

// A file of the user's, which no save and no rename over the month
// replaces; it is removed while locked, so a copy that locked it once it was
// gone finds so and makes it anew.
StoreStatus MonthStore::take_lock(StoreError* error)
{
    const std::string shown = joined(folder_path_, lock_name_);
    for (int attempt = 0; attempt < 8; attempt++) {
        struct stat before {};
        bool found = look_at(folder_, lock_name_.c_str(), &before) == 0;
        if (!found && errno != ENOENT)
            return fail_with(StoreStatus::cannot_open, shown, errno, error);
        if (found && !S_ISREG(before.st_mode))
            return fail(StoreStatus::cannot_open, shown,
                        _("not a regular file, not the diary's lock"), error);
        if (found && before.st_uid != geteuid())
            return fail(StoreStatus::cannot_open, shown,
                        _("another user's file, not the diary's lock"), error);
        lock_ = open_or_create_at(folder_, lock_name_.c_str());
        if (lock_ < 0) {
            // A folder that takes no new file takes no save either: there
            // the month file carries the lock (open_resolved).
            if (!found && (errno == EACCES || errno == EROFS || errno == ENOSPC || errno == EDQUOT))
                return StoreStatus::done;
            if (errno == ENOENT || errno == ELOOP) continue;
            return fail_with(StoreStatus::cannot_open, shown, errno, error);
        }
        struct stat st {};
        if (look(lock_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
            close_quietly(&lock_);
            continue;
        }
        if (lock(lock_) != 0) {
            int e = errno;
            close_quietly(&lock_);
            if (e == EWOULDBLOCK)
                return fail(StoreStatus::in_use, joined(folder_path_, name_),
                            _("in use by another copy of the diary"), error);
            return fail_with(StoreStatus::cannot_open, shown, e, error);
        }
        struct stat now {};
        if (look_at(folder_, lock_name_.c_str(), &now) == 0 && now.st_dev == st.st_dev &&
            now.st_ino == st.st_ino)
            return StoreStatus::done;
        close_quietly(&lock_);
    }
    return fail(StoreStatus::cannot_open, shown, _("it kept changing while it was locked"), error);
}

void MonthStore::let_go_of_lock()
{
    if (lock_ < 0) return;
    struct stat mine {
    }, named{};
    if (look(lock_, &mine) == 0 && look_at(folder_, lock_name_.c_str(), &named) == 0 &&
        mine.st_dev == named.st_dev && mine.st_ino == named.st_ino)
        remove_in(folder_, lock_name_.c_str());
    close_quietly(&lock_);
}

// Only a month file of the user's own that nobody else may write: another
// user's file in a shared folder is theirs to read, and a save would keep
// their rights on it.
StoreStatus MonthStore::check_file(const struct stat& st, StoreError* error) const
{
    const std::string here = joined(folder_path_, name_);
    if (!S_ISREG(st.st_mode))
        return fail(StoreStatus::cannot_open, here, kind_of(st.st_mode), error);
    if (st.st_uid != geteuid())
        return fail(StoreStatus::cannot_open, here,
                    through_link_ ? _("another user's file, named by a symbolic link")
                                  : _("another user's file"),
                    error);
    if (st.st_mode & S_IWOTH)
        return fail(StoreStatus::cannot_open, here, _("a file other users can write (chmod o-w)"),
                    error);
    return StoreStatus::done;
}

// Opens (or creates) the file and makes sure the name still stands for the
// file opened: another program may replace or remove it meanwhile. Where
// there is no lock file, the month file is locked, as the lock file would be.
StoreStatus MonthStore::open_resolved(StoreError* error)
{
    const std::string here = joined(folder_path_, name_);
    for (int attempt = 0; attempt < 8; attempt++) {
        struct stat before {};
        bool found = look_at(folder_, name_.c_str(), &before) == 0;
        if (!found && errno != ENOENT)
            return fail_with(StoreStatus::cannot_open, here, errno, error);
        if (found) {
            StoreStatus checked = check_file(before, error);
            if (checked != StoreStatus::done) return checked;
        }
        created_ = !found;
        // Not blocking: whatever took the name meanwhile, opening it must not hang.
        file_ = found ? open_at(folder_, name_.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK)
                      : create_at(folder_, name_.c_str());
        if (file_ < 0) {
            if (errno == ENOENT || errno == EEXIST || errno == ELOOP) continue;
            return fail_with(StoreStatus::cannot_open, here, errno, error);
        }
        struct stat st {};
        if (look(file_, &st) != 0) {
            int e = errno;
            close_quietly(&file_);
            return fail_with(StoreStatus::cannot_open, here, e, error);
        }
        if (!S_ISREG(st.st_mode) ||
            (found && (st.st_dev != before.st_dev || st.st_ino != before.st_ino))) {
            close_quietly(&file_);
            continue;
        }
        fcntl(file_, F_SETFL, fcntl(file_, F_GETFL) & ~O_NONBLOCK);
        if (lock_ < 0 && lock(file_) != 0 && errno == EWOULDBLOCK) {
            close_quietly(&file_);
            return fail(StoreStatus::in_use, here, _("in use by another copy of the diary"), error);
        }
        struct stat now {};
        if (look_at(folder_, name_.c_str(), &now) != 0 || now.st_dev != st.st_dev ||
            now.st_ino != st.st_ino) {
            close_quietly(&file_);
            continue;
        }
        // Taken by the same call as at a save, which compares it: a
        // preloaded library that shifts file times (faketime) shifts both.
        identity_ = identity_of(now);
        loaded_length_ = static_cast<long>(st.st_size);
        return StoreStatus::done;
    }
    return fail(StoreStatus::cannot_open, here, _("it kept changing while it was opened"), error);
}

namespace {

// Calls each(name) for every name in the folder; false when it cannot be read.
template <typename Each> bool for_each_name(int folder_descriptor, Each each)
{
    if (!allowed(StoreCall::list)) return false;
    int listing = openat(folder_descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return false;
    DIR* folder = fdopendir(listing);
    if (!folder) {
        ::close(listing);
        return false;
    }
    while (dirent* entry = readdir(folder)) each(entry->d_name);
    closedir(folder);
    return true;
}

// ".<a month file's name>.tmp-" and six letters, of whichever month: the
// form of the store's temporary files (temporary_prefix_).
bool is_any_temporary(const char* name)
{
    std::string prefix = temporary_prefix_of(name);
    return prefix.size() > 6 && prefix.starts_with('.') && prefix.ends_with(".tmp-");
}

}  // namespace

// The store's own temporary files of this month, left by a save or a keep
// that was cut short. The month's lock is held, so no save of it is running.
void MonthStore::remove_leftovers(FolderLeftovers* shared)
{
    struct stat folder {};
    bool shared_here =
        shared && look(folder_, &folder) == 0 &&
        (!shared->listed_ || (shared->device_ == folder.st_dev && shared->inode_ == folder.st_ino));
    if (!shared_here) {
        for_each_name(folder_, [&](const char* name) {
            if (is_temporary_of(name, temporary_prefix_)) remove_leftover(name);
        });
        return;
    }
    if (!shared->listed_) {
        shared->names_.clear();
        shared->listed_ = for_each_name(folder_, [&](const char* name) {
            if (is_any_temporary(name)) shared->names_.emplace_back(name);
        });
        shared->device_ = folder.st_dev;
        shared->inode_ = folder.st_ino;
    }
    std::erase_if(shared->names_, [&](const std::string& name) {
        if (!is_temporary_of(name.c_str(), temporary_prefix_)) return false;
        remove_leftover(name.c_str());
        return true;
    });
}

// Only a regular file of the user's: a link or another user's file of that
// name is not the store's.
void MonthStore::remove_leftover(const char* name) const
{
    struct stat st {};
    if (look_at(folder_, name, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
        remove_in(folder_, name);
}

MonthStore::~MonthStore()
{
    let_go_of_keeper();
    let_go_of_lock();
    close_quietly(&file_);
    close_quietly(&folder_);
}

// Whether the file at the name is the one loaded or last saved: same file,
// length and modification time, and the same first bytes (a rewrite within
// one tick of the file system's clock keeps the time). -1 when its bytes
// cannot be read.
int MonthStore::is_as_known(const struct stat& current) const
{
    if (identity_of(current) != identity_) return 0;
    static uint8_t first[MONTH_FILE_SIZE];
    long n = read_at(file_, first, sizeof first, 0);
    if (n < 0) return -1;
    size_t expected = std::min<size_t>(MONTH_FILE_SIZE, static_cast<size_t>(identity_.size));
    return n == static_cast<long>(expected) && std::memcmp(first, loaded_.data(), expected) == 0;
}

void MonthStore::known_as_saved(MonthBytes image)
{
    std::memcpy(loaded_.data(), image.data(), MONTH_FILE_SIZE);
    struct stat st {};
    if (look_at(folder_, name_.c_str(), &st) == 0) {
        identity_ = identity_of(st);
        loaded_length_ = static_cast<long>(st.st_size);
    }
    keeper_follows_save();
}

bool MonthStore::name_is_our_file() const
{
    struct stat mine {
    }, named{};
    return look(file_, &mine) == 0 && look_at(folder_, name_.c_str(), &named) == 0 &&
           S_ISREG(named.st_mode) && mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

int MonthStore::open_current(const struct stat& current, int flags) const
{
    int file = open_at(folder_, name_.c_str(), flags | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (file < 0) return -1;
    struct stat st {};
    if (look(file, &st) != 0 || st.st_dev != current.st_dev || st.st_ino != current.st_ino) {
        ::close(file);
        errno = EAGAIN;
        return -1;
    }
    fcntl(file, F_SETFL, fcntl(file, F_GETFL) & ~O_NONBLOCK);
    return file;
}

// Bytes past the 31 records are not the diary's to drop: the new file keeps them.
bool MonthStore::copy_tail(int to, const struct stat& current) const
{
    if (current.st_size <= MONTH_FILE_SIZE) return true;
    struct stat mine {};
    bool same =
        look(file_, &mine) == 0 && mine.st_dev == current.st_dev && mine.st_ino == current.st_ino;
    int from = same ? file_ : open_current(current, O_RDONLY);
    if (from < 0) return false;
    bool ok = true;
    for (off_t at = MONTH_FILE_SIZE; ok;) {
        char chunk[4096];
        long n = read_at(from, chunk, sizeof chunk, at);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = write_at(to, chunk, static_cast<size_t>(n), at);
        at += n;
    }
    if (from != file_) ::close(from);
    return ok;
}

StoreStatus MonthStore::save(MonthBytes image, bool overwrite_changes, StoreError* error)
{
    const std::string here = joined(folder_path_, name_);
    struct stat current {};
    bool found = look_at(folder_, name_.c_str(), &current) == 0;
    if (!found && errno != ENOENT) return fail_with(StoreStatus::cannot_write, here, errno, error);
    if (found && !S_ISREG(current.st_mode))
        return fail(StoreStatus::cannot_write, here, kind_of(current.st_mode), error);
    // What took the name meanwhile is not the diary's to replace, even when asked.
    if (found && current.st_uid != geteuid())
        return fail(StoreStatus::cannot_write, here, _("replaced by another user's file meanwhile"),
                    error);
    if (found && current.st_size > MONTH_FILE_LIMIT)
        return fail(StoreStatus::cannot_write, here,
                    _("grown far longer than a month file meanwhile"), error);
    int as_known = found && !overwrite_changes ? is_as_known(current) : 0;
    if (as_known < 0) return fail_with(StoreStatus::cannot_write, here, errno, error);
    if (!overwrite_changes && !as_known)
        return fail(StoreStatus::changed, here,
                    found ? _("changed by another program since the diary loaded it")
                          : _("removed by another program since the diary loaded it"),
                    error);
    return save_replacing(image, found ? &current : nullptr, error);
}

// The new month in a temporary file beside the old one, renamed over it.
// Without a temporary file there is no save: the month is never written in
// place, where a cut would leave it torn.
StoreStatus MonthStore::save_replacing(MonthBytes image, const struct stat* current,
                                       StoreError* error)
{
    const std::string here = joined(folder_path_, name_);
    char temporary[NAME_MAX + 1];
    int file = create_unique(folder_, temporary_prefix_.c_str(), temporary, sizeof temporary);
    if (file < 0) return fail_with(StoreStatus::cannot_write, here, errno, error);
    bool ok = write_at(file, image.data(), MONTH_FILE_SIZE, 0) &&
              (!current || (copy_tail(file, *current) && copy_attributes(file, *current) == 0)) &&
              sync_file(file) == 0 && rename_in(folder_, temporary, name_.c_str()) == 0;
    if (!ok) {
        int e = errno;
        remove_in(folder_, temporary);
        ::close(file);
        return fail_with(StoreStatus::cannot_write, here, e, error);
    }
    // Renamed: the month is saved. A folder that refuses to be flushed (one
    // the user may not read) does not undo that.
    sync_folder(folder_);
    close_quietly(&file_);
    file_ = file;
    if (lock_ < 0) lock(file_);  // the month file carries the lock: the new one does
    known_as_saved(image);
    return StoreStatus::done;
}

// --- the recovery file while the month is open ------------------------------------

void MonthStore::close()
{
    let_go_of_keeper();
    struct stat st {};
    // Made by this run, or found empty under its own name (what a first run
    // cut short leaves): never a file some link led to.
    if (file_ >= 0 && look(file_, &st) == 0 && st.st_size == 0 &&
        (created_ || (!through_link_ && st.st_uid == geteuid())) && name_is_our_file())
        remove_in(folder_, name_.c_str());
    let_go_of_lock();
    close_quietly(&file_);
    close_quietly(&folder_);
}

// --- a month that has no file yet ---------------------------------------------

namespace {

// A file of the folder without a name, the user's alone; -1 when the file
// system makes none.
int create_unnamed(int folder)
{
#ifdef O_TMPFILE
    if (!allowed(StoreCall::create)) return -1;
    int file;
    do {
        file = openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    } while (file < 0 && errno == EINTR);
    return file;
#else
    (void)folder;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// Gives the unnamed file its name, never over another; through /proc, as a
// process without CAP_DAC_READ_SEARCH may not link a descriptor itself.
int name_unnamed(int file, int folder, const char* name)
{
    if (!allowed(StoreCall::rename)) return -1;
    char own[64];
    std::snprintf(own, sizeof own, "/proc/self/fd/%d", file);
    return linkat(AT_FDCWD, own, folder, name, AT_SYMLINK_FOLLOW);
}

// Renames from to to only while to is free (EEXIST otherwise).
int rename_to_free_name(int folder, const char* from, const char* to)
{
    if (!allowed(StoreCall::rename)) return -1;
#ifdef RENAME_NOREPLACE
    if (renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
    // A second name, which never replaces a file; then the first goes.
    if (linkat(folder, from, folder, to, 0) != 0) return -1;
    unlinkat(folder, from, 0);
    return 0;
}

bool create_through_unnamed(int folder, const char* name, MonthBytes image, bool* unsupported)
{
    int file = create_unnamed(folder);
    if (file < 0) {
        *unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
        return false;
    }
    bool ok = write_at(file, image.data(), MONTH_FILE_SIZE, 0) && sync_file(file) == 0;
    if (ok && name_unnamed(file, folder, name) != 0) {
        // Without /proc the named way still works; a taken name is final.
        *unsupported = errno != EEXIST;
        ok = false;
    }
    int e = errno;
    ::close(file);
    errno = e;
    return ok;
}

bool create_through_temporary(int folder, const char* name, MonthBytes image)
{
    std::string prefix = std::string(".") + name + ".tmp-";
    char temporary[NAME_MAX + 1];
    int file = create_unique(folder, prefix.c_str(), temporary, sizeof temporary);
    if (file < 0) return false;
    bool ok = write_at(file, image.data(), MONTH_FILE_SIZE, 0) && sync_file(file) == 0;
    ok = ::close(file) == 0 && ok;
    ok = ok && rename_to_free_name(folder, temporary, name) == 0;
    if (!ok) {
        int e = errno;
        remove_in(folder, temporary);
        errno = e;
    }
    return ok;
}

}  // namespace

StoreStatus create_month_file(const std::string& path, MonthBytes image, StoreError* error)
{
    PathParts parts = split_path(path);
    if (parts.name.empty() || parts.name == "." || parts.name == "..")
        return fail_with(StoreStatus::cannot_write, path, EISDIR, error);
    int folder = -1;
    if (allowed(StoreCall::open))
        folder = ::open(parts.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return fail_with(StoreStatus::cannot_write, path, errno, error);
    bool unsupported = false;
    bool ok = create_through_unnamed(folder, parts.name.c_str(), image, &unsupported);
    if (!ok && unsupported) ok = create_through_temporary(folder, parts.name.c_str(), image);
    int e = errno;
    if (ok) sync_folder(folder);
    ::close(folder);
    if (ok) return StoreStatus::done;
    if (e == EEXIST)
        return fail(StoreStatus::changed, path, _("made by another program meanwhile"), error);
    return fail_with(StoreStatus::cannot_write, path, e, error);
}
