#include "month/store_calls.h"

#include "month/file_lock.h"

#include <fcntl.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

StoreFault month_store_fault = nullptr;

namespace store_calls {

bool allowed(StoreCall call, size_t* length)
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

int open_or_create_at(int folder, const char* name)
{
    if (!allowed(StoreCall::create)) return -1;
    int file;
    do {
        // Not blocking: a FIFO planted under the name must not hang the open.
        file = openat(folder, name,
                      O_RDONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
    } while (file < 0 && errno == EINTR);
    return file;
}

int lock(int file)
{
    if (!allowed(StoreCall::lock)) return -1;
    int result;
    do {
        result = lock_file_exclusive(file);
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

// Only a privileged process may give a file away; for anyone else the new
// file is theirs already, as the old was. Others never get the right to
// write it, whatever the old file let them.
int copy_attributes(int file, const struct stat& like)
{
    if (!allowed(StoreCall::attributes)) return -1;
#if defined(__wasi__)
    // A page's files have no owner nor mode.
    (void)file;
    (void)like;
    return 0;
#else
    if (fchown(file, like.st_uid, like.st_gid) != 0 && errno != EPERM) return -1;
    return fchmod(file, like.st_mode & 0777 & ~S_IWOTH);
#endif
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

int rename_without_replacing(int folder, const char* from, const char* to)
{
    if (!allowed(StoreCall::rename)) return -1;
#if defined(__wasi__)
    // One program has the page's folder at a time (its lock): nothing
    // comes between the look and the rename.
    struct stat st;
    if (fstatat(folder, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return renameat(folder, from, folder, to);
#else
    return renameat2(folder, from, folder, to, RENAME_NOREPLACE);
#endif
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

namespace {

// A temporary file is the prefix and six of these, as mkstemp makes them.
constexpr char name_letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int unique_letters = 6;
constexpr int creation_tries = 100;

bool is_name_letter(char c) { return c != '\0' && std::strchr(name_letters, c) != nullptr; }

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

}  // namespace

bool is_temporary_of(const char* name, const std::string& prefix)
{
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) return false;
    const char* rest = name + prefix.size();
    for (int i = 0; i < unique_letters; i++)
        if (!is_name_letter(rest[i])) return false;
    return rest[unique_letters] == '\0';
}

std::string temporary_prefix_of(const char* name)
{
    size_t length = std::strlen(name);
    if (length < unique_letters) return "";
    std::string prefix(name, length - unique_letters);
    return is_temporary_of(name, prefix) ? prefix : "";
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
                  size_t length, Written* written)
{
    char temporary[NAME_MAX + 1];
    int file = create_unique(folder, prefix, temporary, sizeof temporary);
    if (file < 0) return false;
    struct stat st {};
    bool ok = write_at(file, bytes, length, 0) && sync_file(file) == 0 && look(file, &st) == 0;
    ok = close(file) == 0 && ok;
    ok = ok && rename_in(folder, temporary, name) == 0;
    if (!ok) {
        int error = errno;
        remove_in(folder, temporary);
        errno = error;
        return false;
    }
    sync_folder(folder);  // renamed: the file is there, flushed or not
    *written = Written{st.st_dev, st.st_ino};
    return true;
}

}  // namespace store_calls
