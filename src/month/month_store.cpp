#include "month/month_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

StoreFault month_store_fault = nullptr;

namespace {

// --- the file calls, each asking the fault hook first ------------------------------
//
// Everything below the hook is an async-signal-safe system call, so that the
// recovery file can be written from a signal handler.

bool allowed(StoreCall call, size_t* length = nullptr)
{
    if (!month_store_fault) return true;
    size_t unused = 0;
    int error = month_store_fault(call, length ? length : &unused);
    if (error == 0) return true;
    errno = error;
    return false;
}

int look(int file, struct stat* st)
{
    if (!allowed(StoreCall::look)) return -1;
    return fstat(file, st);
}

// What the name itself is: a link is not followed.
int look_at(int folder, const char* name, struct stat* st)
{
    if (!allowed(StoreCall::look)) return -1;
    return fstatat(folder, name, st, AT_SYMLINK_NOFOLLOW);
}

ssize_t read_link(int folder, const char* name, char* target, size_t size)
{
    if (!allowed(StoreCall::look)) return -1;
    ssize_t n = readlinkat(folder, name, target, size - 1);
    if (n < 0) return -1;
    if (static_cast<size_t>(n) == size - 1) {
        errno = ENAMETOOLONG;
        return -1;
    }
    target[n] = '\0';
    return n;
}

int open_at(int folder, const char* name, int flags)
{
    if (!allowed(StoreCall::open)) return -1;
    int file;
    do {
        file = openat(folder, name, flags | O_CLOEXEC);
    } while (file < 0 && errno == EINTR);
    return file;
}

// A new file, the user's alone; never through a link.
int create_at(int folder, const char* name)
{
    if (!allowed(StoreCall::create)) return -1;
    int file;
    do {
        file = openat(folder, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (file < 0 && errno == EINTR);
    return file;
}

int lock(int file)
{
    if (!allowed(StoreCall::lock)) return -1;
    int result;
    do {
        result = flock(file, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result;
}

// Bytes read from offset, fewer only at the end of the file; -1 on an error.
long read_at(int file, void* buffer, size_t length, off_t offset)
{
    if (!allowed(StoreCall::read)) return -1;
    auto* bytes = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < length) {
        ssize_t n = pread(file, bytes + done, length - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

// All length bytes at offset, or false: a device that takes no more is full.
bool write_at(int file, const void* buffer, size_t length, off_t offset)
{
    const auto* bytes = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < length) {
        size_t chunk = length - done;
        if (!allowed(StoreCall::write, &chunk)) return false;
        ssize_t n =
            chunk == 0 ? 0 : pwrite(file, bytes + done, chunk, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

int truncate_to(int file, off_t length)
{
    if (!allowed(StoreCall::truncate)) return -1;
    return ftruncate(file, length);
}

// The permissions and owner of like; only a privileged process may give a
// file away, for anyone else the new file is theirs already, as the old was.
int copy_attributes(int file, const struct stat& like)
{
    if (!allowed(StoreCall::attributes)) return -1;
    if (fchown(file, like.st_uid, like.st_gid) != 0 && errno != EPERM) return -1;
    return fchmod(file, like.st_mode & 07777);
}

int sync_file(int file)
{
    if (!allowed(StoreCall::sync)) return -1;
    return fsync(file);
}

// Puts the folder's entries (creations, renames) on the disk.
int sync_folder(int folder)
{
    if (!allowed(StoreCall::sync_folder)) return -1;
    int handle = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) return -1;
    int result = fsync(handle);
    // Some file systems cannot flush a folder; their renames are as safe as they get.
    if (result != 0 && (errno == EINVAL || errno == ENOTSUP)) result = 0;
    close(handle);
    return result;
}

int rename_in(int folder, const char* from, const char* to)
{
    if (!allowed(StoreCall::rename)) return -1;
    return renameat(folder, from, folder, to);
}

int remove_in(int folder, const char* name)
{
    if (!allowed(StoreCall::remove)) return -1;
    return unlinkat(folder, name, 0);
}

void close_quietly(int* file)
{
    if (*file >= 0) close(*file);
    *file = -1;
}

// --- names ---------------------------------------------------------------------

// A temporary file is the prefix and six of these, as mkstemp makes them.
constexpr char name_letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int unique_letters = 6;
constexpr int creation_tries = 100;

bool is_name_letter(char c) { return c != '\0' && std::strchr(name_letters, c) != nullptr; }

bool is_temporary_of(const char* name, const std::string& prefix)
{
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) return false;
    const char* rest = name + prefix.size();
    for (int i = 0; i < unique_letters; i++)
        if (!is_name_letter(rest[i])) return false;
    return rest[unique_letters] == '\0';
}

// Six letters from the process, the moment and a counter, mixed.
void fill_unique_letters(char* out)
{
    static unsigned long long counter = 0;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long seed = (static_cast<unsigned long long>(getpid()) << 32) ^
                              static_cast<unsigned long long>(now.tv_nsec) ^
                              (static_cast<unsigned long long>(now.tv_sec) << 20) ^
                              (++counter * 0x9E3779B97F4A7C15ULL);
    seed ^= seed >> 29;
    seed *= 0xBF58476D1CE4E5B9ULL;
    seed ^= seed >> 32;
    for (int i = 0; i < unique_letters; i++) {
        out[i] = name_letters[seed % (sizeof name_letters - 1)];
        seed /= sizeof name_letters - 1;
    }
    out[unique_letters] = '\0';
}

// A new file named prefix + six letters in folder (its name in name); -1
// when none could be made.
int create_unique(int folder, const char* prefix, char* name, size_t size)
{
    size_t length = std::strlen(prefix);
    if (length + unique_letters + 1 > size || length + unique_letters > NAME_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(name, prefix, length);
    for (int i = 0; i < creation_tries; i++) {
        fill_unique_letters(name + length);
        int file = create_at(folder, name);
        if (file >= 0 || errno != EEXIST) return file;
    }
    return -1;
}

// bytes as the whole file name in folder, in one step: a temporary file,
// flushed, renamed over it. False (errno saying why) when the name still
// holds what it held.
bool replace_file(int folder, const char* prefix, const char* name, const void* bytes,
                  size_t length)
{
    char temporary[NAME_MAX + 1];
    int file = create_unique(folder, prefix, temporary, sizeof temporary);
    if (file < 0) return false;
    bool ok = write_at(file, bytes, length, 0) && sync_file(file) == 0;
    ok = close(file) == 0 && ok;
    ok = ok && rename_in(folder, temporary, name) == 0;
    if (!ok) {
        int error = errno;
        remove_in(folder, temporary);
        errno = error;
        return false;
    }
    sync_folder(folder);  // renamed: the file is there, flushed or not
    return true;
}

std::string joined(const std::string& folder, const std::string& name)
{
    if (folder == ".") return name;
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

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
    if (S_ISDIR(mode)) return "a folder, not a month file";
    if (S_ISFIFO(mode)) return "a FIFO, not a month file";
    if (S_ISSOCK(mode)) return "a socket, not a month file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a month file";
    return "not a regular file";
}

StoreStatus fail(StoreStatus status, const std::string& path, const char* reason, StoreError* error)
{
    if (error) *error = StoreError{status, path, reason};
    return status;
}

StoreStatus fail_with(StoreStatus status, const std::string& path, int error_number,
                      StoreError* error)
{
    return fail(status, path, std::strerror(error_number), error);
}

// --- the recovery file ----------------------------------------------------------

constexpr char recovery_magic[16] = {'d', 'i', 'a', 'r', 'y', '9', '8', ' ',
                                     'u', 'n', 's', 'a', 'v', 'e', 'd', '\n'};

struct RecoveryFile {
    char magic[16];
    uint16_t year;  // full year
    uint8_t month;
    uint8_t zero1;
    uint32_t length;    // of the image
    uint32_t checksum;  // FNV-1a of the image
    uint32_t zero2;
    uint8_t image[MONTH_FILE_SIZE];
};
static_assert(sizeof(RecoveryFile) == 32 + MONTH_FILE_SIZE);

uint32_t checksum_of(const uint8_t* bytes, size_t length)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; i++) hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

void fill_recovery(RecoveryFile* file, Month month, MonthBytes image)
{
    std::memset(file, 0, sizeof *file);
    std::memcpy(file->magic, recovery_magic, sizeof recovery_magic);
    file->year = static_cast<uint16_t>(month.year);
    file->month = static_cast<uint8_t>(month.month);
    file->length = MONTH_FILE_SIZE;
    std::memcpy(file->image, image.data(), MONTH_FILE_SIZE);
    file->checksum = checksum_of(file->image, MONTH_FILE_SIZE);
}

bool is_recovery_of(const RecoveryFile& file, Month month)
{
    return std::memcmp(file.magic, recovery_magic, sizeof recovery_magic) == 0 &&
           file.year == month.year && file.month == month.month && file.zero1 == 0 &&
           file.length == MONTH_FILE_SIZE && file.zero2 == 0 &&
           file.checksum == checksum_of(file.image, MONTH_FILE_SIZE);
}

// The edits last kept, as a signal handler finds them: written by keep with
// the ending signals blocked, read only by month_store_secure_unsaved.
struct Keeper {
    volatile sig_atomic_t active = 0;   // a month's unsaved edits are kept
    volatile sig_atomic_t written = 0;  // and the recovery file holds them
    int folder = -1;
    const char* prefix = nullptr;
    const char* name = nullptr;
    const char* shown = nullptr;
    RecoveryFile bytes{};
};
Keeper keeper;
const void* keeping_store = nullptr;

// The signals that end a session: a keep is not cut in half by them.
sigset_t ending_signals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&set, s);
    return set;
}

bool write_kept()
{
    return replace_file(keeper.folder, keeper.prefix, keeper.name, &keeper.bytes,
                        sizeof keeper.bytes);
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
                                             StoreError* error)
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
    store->temporary_prefix_ = "." + store->name_ + ".tmp-";
    store->recovery_name_ = "." + store->name_ + ".unsaved";
    store->shown_recovery_ = joined(store->folder_path_, store->recovery_name_);
    if (store->open_resolved(error) != StoreStatus::done) return nullptr;
    long n = read_at(store->file_, store->loaded_.data(), MONTH_FILE_SIZE, 0);
    if (n < 0) {
        fail_with(StoreStatus::cannot_read, joined(store->folder_path_, store->name_), errno,
                  error);
        return nullptr;
    }
    store->remove_leftovers();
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
            return fail(StoreStatus::cannot_open, here, "a symbolic link owned by another user",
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

// Opens (or creates) the file, locks it and makes sure the name still stands
// for the file locked: the copy that held the lock may have replaced the
// file by its save, or removed it, meanwhile.
StoreStatus MonthStore::open_resolved(StoreError* error)
{
    const std::string here = joined(folder_path_, name_);
    for (int attempt = 0; attempt < 8; attempt++) {
        struct stat before {};
        bool found = look_at(folder_, name_.c_str(), &before) == 0;
        if (!found && errno != ENOENT)
            return fail_with(StoreStatus::cannot_open, here, errno, error);
        if (found && !S_ISREG(before.st_mode))
            return fail(StoreStatus::cannot_open, here, kind_of(before.st_mode), error);
        if (found && through_link_ && !owned_by_user_or_root(before))
            return fail(StoreStatus::cannot_open, here,
                        "another user's file, named by a symbolic link", error);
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
        if (lock(file_) != 0 && errno == EWOULDBLOCK) {
            close_quietly(&file_);
            return fail(StoreStatus::in_use, here, "in use by another copy of the diary", error);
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
    return fail(StoreStatus::cannot_open, here, "it kept changing while it was opened", error);
}

// The store's own temporary files of this month, left by a save or a keep
// that was cut short. The month's lock is held, so no save of it is running.
void MonthStore::remove_leftovers()
{
    if (!allowed(StoreCall::list)) return;
    int listing = openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* folder = fdopendir(listing);
    if (!folder) {
        ::close(listing);
        return;
    }
    while (dirent* entry = readdir(folder)) {
        if (!is_temporary_of(entry->d_name, temporary_prefix_)) continue;
        struct stat st {};
        if (look_at(folder_, entry->d_name, &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == geteuid())
            remove_in(folder_, entry->d_name);
    }
    closedir(folder);
}

void MonthStore::read_recovery()
{
    struct stat st {};
    if (look_at(folder_, recovery_name_.c_str(), &st) != 0) return;
    recovery_blocked_ = true;
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        st.st_size != static_cast<off_t>(sizeof(RecoveryFile)))
        return;
    int file = open_at(folder_, recovery_name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (file < 0) return;
    static RecoveryFile found;
    long n = read_at(file, &found, sizeof found, 0);
    ::close(file);
    if (n != static_cast<long>(sizeof found) || !is_recovery_of(found, month_)) return;
    recovery_blocked_ = false;
    recovery_ours_ = true;
    if (std::memcmp(found.image, loaded_.data(), MONTH_FILE_SIZE) == 0) {
        forget();  // saved after all: nothing is lost
        return;
    }
    std::memcpy(unsaved_.data(), found.image, MONTH_FILE_SIZE);
    has_unsaved_ = true;
}

MonthStore::~MonthStore()
{
    if (keeping_store == this) {
        keeper.active = 0;
        keeping_store = nullptr;
    }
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
    int as_known = found && !overwrite_changes ? is_as_known(current) : 0;
    if (as_known < 0) return fail_with(StoreStatus::cannot_write, here, errno, error);
    if (!overwrite_changes && !as_known)
        return fail(StoreStatus::changed, here,
                    found ? "changed by another program since the diary loaded it"
                          : "removed by another program since the diary loaded it",
                    error);
    if (!found || current.st_nlink == 1) {
        bool no_temporary = false;
        StoreStatus status =
            save_replacing(image, found ? &current : nullptr, &no_temporary, error);
        if (!no_temporary || !found) return status;
    }
    return save_in_place(image, current, error);
}

// The new month in a temporary file beside the old one, renamed over it. The
// temporary file is locked before the rename, so the month stays locked.
StoreStatus MonthStore::save_replacing(MonthBytes image, const struct stat* current,
                                       bool* no_temporary, StoreError* error)
{
    const std::string here = joined(folder_path_, name_);
    char temporary[NAME_MAX + 1];
    int file = create_unique(folder_, temporary_prefix_.c_str(), temporary, sizeof temporary);
    if (file < 0) {
        *no_temporary = true;
        return fail_with(StoreStatus::cannot_write, here, errno, error);
    }
    lock(file);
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
    known_as_saved(image);
    return StoreStatus::done;
}

// The former first bytes are read back first, so that a write that fails
// half way can put them back.
StoreStatus MonthStore::save_in_place(MonthBytes image, const struct stat& current,
                                      StoreError* error)
{
    const std::string here = joined(folder_path_, name_);
    struct stat mine {};
    bool same =
        look(file_, &mine) == 0 && mine.st_dev == current.st_dev && mine.st_ino == current.st_ino;
    int file = same ? file_ : open_current(current, O_RDWR);
    if (file < 0) return fail_with(StoreStatus::cannot_write, here, errno, error);
    static uint8_t former[MONTH_FILE_SIZE];
    long former_read = read_at(file, former, sizeof former, 0);
    bool ok = former_read >= 0 && write_at(file, image.data(), MONTH_FILE_SIZE, 0) &&
              sync_file(file) == 0;
    int e = errno;
    if (!ok && former_read >= 0) {
        write_at(file, former, static_cast<size_t>(former_read), 0);
        if (current.st_size < MONTH_FILE_SIZE) truncate_to(file, current.st_size);
        sync_file(file);
        // Our own write, put back: no change made elsewhere.
        struct stat st {};
        if (file == file_ && look_at(folder_, name_.c_str(), &st) == 0) identity_ = identity_of(st);
    }
    if (file != file_) {
        if (!ok) {
            ::close(file);
            return fail_with(StoreStatus::cannot_write, here, e, error);
        }
        lock(file);
        close_quietly(&file_);
        file_ = file;
    }
    if (!ok) return fail_with(StoreStatus::cannot_write, here, e, error);
    known_as_saved(image);
    return StoreStatus::done;
}

StoreStatus MonthStore::keep(MonthBytes image, StoreError* error)
{
    if (recovery_blocked_)
        return fail(StoreStatus::cannot_write, shown_recovery_,
                    "holds something that is not this month's unsaved edits; left as it is", error);
    sigset_t ending = ending_signals(), before;
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    keeper.active = 0;
    keeping_store = this;
    keeper.folder = folder_;
    keeper.prefix = temporary_prefix_.c_str();
    keeper.name = recovery_name_.c_str();
    keeper.shown = shown_recovery_.c_str();
    fill_recovery(&keeper.bytes, month_, image);
    keeper.written = 0;
    keeper.active = 1;
    bool ok = write_kept();
    int e = errno;
    keeper.written = ok;
    if (ok) recovery_ours_ = true;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return ok ? StoreStatus::done : fail_with(StoreStatus::cannot_write, shown_recovery_, e, error);
}

void MonthStore::forget()
{
    if (keeping_store == this) {
        keeper.active = 0;
        keeping_store = nullptr;
    }
    has_unsaved_ = false;
    if (!recovery_ours_ || recovery_blocked_) return;
    recovery_ours_ = false;
    struct stat st {};
    if (look_at(folder_, recovery_name_.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == geteuid())
        remove_in(folder_, recovery_name_.c_str());
}

void MonthStore::close()
{
    struct stat st {};
    // Made by this run, or found empty under its own name (what a first run
    // cut short leaves): never a file some link led to.
    if (file_ >= 0 && look(file_, &st) == 0 && st.st_size == 0 &&
        (created_ || (!through_link_ && st.st_uid == geteuid())) && name_is_our_file())
        remove_in(folder_, name_.c_str());
    close_quietly(&file_);
    close_quietly(&folder_);
}

SuddenEnd month_store_secure_unsaved(const char** recovery_path)
{
    if (!keeper.active) return SuddenEnd::nothing_unsaved;
    if (recovery_path) *recovery_path = keeper.shown;
    if (keeper.written) return SuddenEnd::kept;
    keeper.written = write_kept();
    return keeper.written ? SuddenEnd::kept : SuddenEnd::lost;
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
        return fail(StoreStatus::changed, path, "made by another program meanwhile", error);
    return fail_with(StoreStatus::cannot_write, path, e, error);
}
