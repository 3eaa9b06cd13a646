// DOS's handle file services on the host: INT 21h functions 3Ch..42h, 4Eh, 56h
// and 68h (create, open, close, read, write, delete, seek, find, rename,
// commit) become the POSIX calls of the same meaning. Every call asks the
// fault hook first, so tests can fill the disk or break the flush at will.
#include "machine/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

DosFileFault dos_file_fault = nullptr;

namespace {

// False (with errno set) when the hook refuses the call.
bool allowed(DosFileService service, size_t* length = nullptr)
{
    if (!dos_file_fault) return true;
    size_t unused = 0;
    int error = dos_file_fault(service, length ? length : &unused);
    if (error == 0) return true;
    errno = error;
    return false;
}

DosFileKind kind_of(mode_t mode)
{
    if (S_ISREG(mode)) return DOS_KIND_REGULAR;
    if (S_ISDIR(mode)) return DOS_KIND_DIRECTORY;
    if (S_ISLNK(mode)) return DOS_KIND_LINK;
    return DOS_KIND_OTHER;
}

}  // namespace

bool dos_file_info(const char* path, bool follow_link, DosFileInfo* info)
{
    *info = DosFileInfo{};
    if (!allowed(DOS_FILE_INFO)) return false;
    struct stat st {};
    if ((follow_link ? stat(path, &st) : lstat(path, &st)) != 0) return false;
    info->kind = kind_of(st.st_mode);
    info->length = static_cast<long>(st.st_size);
    info->mode = st.st_mode & 07777;
    info->links = static_cast<unsigned>(st.st_nlink);
    info->owner = st.st_uid;
    info->group = st.st_gid;
    return true;
}

int dos_resolve_path(const char* path, char* resolved, size_t size)
{
    if (!allowed(DOS_FILE_RESOLVE)) return -1;
    char full[PATH_MAX];
    if (!realpath(path, full)) return -1;
    if (std::strlen(full) >= size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::strcpy(resolved, full);
    return 0;
}

int dos_open(const char* path, DosOpenMode mode)
{
    if (!allowed(DOS_FILE_OPEN)) return -1;
    int flags = mode == DOS_OPEN_READ ? O_RDONLY : O_RDWR | O_CREAT;
    int handle;
    do {
        handle = open(path, flags | O_CLOEXEC, 0666);
    } while (handle < 0 && errno == EINTR);
    return handle;
}

int dos_create_new(const char* path)
{
    if (!allowed(DOS_FILE_CREATE_NEW)) return -1;
    int handle;
    do {
        handle = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0 && errno == EEXIST) return DOS_FILE_EXISTS;
    return handle;
}

long dos_read(int handle, void* buffer, size_t length)
{
    if (!allowed(DOS_FILE_READ)) return -1;
    auto* bytes = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < length) {
        ssize_t n = read(handle, bytes + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

long dos_write(int handle, const void* buffer, size_t length)
{
    const auto* bytes = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < length) {
        size_t chunk = length - done;
        if (!allowed(DOS_FILE_WRITE, &chunk)) return -1;
        if (chunk == 0) break;
        ssize_t n = write(handle, bytes + done, chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

long dos_seek(int handle, long offset)
{
    if (!allowed(DOS_FILE_SEEK)) return -1;
    return static_cast<long>(lseek(handle, offset, SEEK_SET));
}

int dos_truncate(int handle, long length)
{
    if (!allowed(DOS_FILE_TRUNCATE)) return -1;
    return ftruncate(handle, length);
}

long dos_file_length(int handle)
{
    if (!allowed(DOS_FILE_LENGTH)) return -1;
    struct stat st {};
    if (fstat(handle, &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

int dos_set_attributes(int handle, const DosFileInfo& like)
{
    if (!allowed(DOS_FILE_SET_ATTRIBUTES)) return -1;
    // Only a privileged process may give a file away; for anyone else the
    // new file is theirs already, as the old one was.
    if (fchown(handle, like.owner, like.group) != 0 && errno != EPERM) return -1;
    return fchmod(handle, static_cast<mode_t>(like.mode));
}

int dos_commit(int handle)
{
    if (!allowed(DOS_FILE_COMMIT)) return -1;
    return fsync(handle);
}

int dos_close(int handle)
{
    if (!allowed(DOS_FILE_CLOSE)) {
        close(handle);  // the handle is gone either way
        return -1;
    }
    return close(handle);
}

int dos_delete(const char* path)
{
    if (!allowed(DOS_FILE_DELETE)) return -1;
    return unlink(path);
}

int dos_rename(const char* from, const char* to)
{
    if (!allowed(DOS_FILE_RENAME)) return -1;
    return std::rename(from, to);
}

int dos_commit_directory(const char* path)
{
    if (!allowed(DOS_FILE_COMMIT_DIRECTORY)) return -1;
    char directory[PATH_MAX];
    const char* slash = std::strrchr(path, '/');
    if (!slash) {
        std::strcpy(directory, ".");
    } else {
        size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
        if (length >= sizeof directory) return -1;
        std::memcpy(directory, path, length);
        directory[length] = '\0';
    }
    int handle = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0) return -1;
    int result = fsync(handle);
    // Some file systems cannot flush a directory; their renames are as safe as they get.
    if (result != 0 && (errno == EINVAL || errno == ENOTSUP)) result = 0;
    close(handle);
    return result;
}

void dos_file_reset() { dos_file_fault = nullptr; }
