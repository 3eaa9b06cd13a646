// The DOS file services the diary's month file uses (open or create, read,
// write, seek, commit, close, delete, rename, find), laid over the host's
// POSIX files. Handles are the host's descriptors; -1 means no file.
//
// Tests can make any service fail: a fault hook sees every call before it
// runs and may refuse it with an error number, or shorten a write.
#pragma once

#include <cstddef>
#include <cstdint>

enum DosFileService : uint8_t {
    DOS_FILE_INFO,
    DOS_FILE_RESOLVE,
    DOS_FILE_OPEN,
    DOS_FILE_CREATE_NEW,
    DOS_FILE_READ,
    DOS_FILE_WRITE,
    DOS_FILE_SEEK,
    DOS_FILE_TRUNCATE,
    DOS_FILE_LENGTH,
    DOS_FILE_SET_ATTRIBUTES,
    DOS_FILE_COMMIT,
    DOS_FILE_CLOSE,
    DOS_FILE_DELETE,
    DOS_FILE_RENAME,
    DOS_FILE_COMMIT_DIRECTORY,
};

// 0 lets the service run; any other value fails it with that error number.
// For DOS_FILE_WRITE, *length may be lowered to make the write short.
using DosFileFault = int (*)(DosFileService service, size_t* length);
extern DosFileFault dos_file_fault;

enum DosFileKind : uint8_t {
    DOS_KIND_NONE,
    DOS_KIND_REGULAR,
    DOS_KIND_DIRECTORY,
    DOS_KIND_LINK,
    DOS_KIND_OTHER
};

struct DosFileInfo {
    DosFileKind kind;
    long length;
    unsigned mode;   // permission bits
    unsigned links;  // names of the same file
    unsigned owner;
    unsigned group;
};

enum DosOpenMode : uint8_t {
    DOS_OPEN_READ,               // an existing file, read only
    DOS_OPEN_READ_WRITE_CREATE,  // read and write, created (read and write permission) when missing
};

// Result of dos_create_new when the name is taken.
constexpr int DOS_FILE_EXISTS = -2;

// What is at path: a link itself when follow_link is off. False when nothing is.
bool dos_file_info(const char* path, bool follow_link, DosFileInfo* info);
// The absolute name of the file path finally names, links followed. 0 when done.
int dos_resolve_path(const char* path, char* resolved, size_t size);
// A handle, or -1.
int dos_open(const char* path, DosOpenMode mode);
// A new file readable and writable by its owner only; DOS_FILE_EXISTS when
// something of that name exists (a link is not followed), -1 otherwise.
int dos_create_new(const char* path);
// Bytes read, fewer only at the end of the file; -1 on an error.
long dos_read(int handle, void* buffer, size_t length);
// Bytes written, fewer when the device took no more; -1 on an error.
long dos_write(int handle, const void* buffer, size_t length);
// The new position from the start, or -1.
long dos_seek(int handle, long offset);
int dos_truncate(int handle, long length);
// The file's length, or -1.
long dos_file_length(int handle);
// Gives the open file the permissions and the owner of another (the owner
// only where the host allows it). 0 when done.
int dos_set_attributes(int handle, const DosFileInfo& like);
// Waits until the file's data is on the disk. 0 when done.
int dos_commit(int handle);
int dos_close(int handle);
int dos_delete(const char* path);
// Replaces `to` by `from` in one step. 0 when done.
int dos_rename(const char* from, const char* to);
// Puts the directory holding path (its entries: creations, renames) on the disk.
int dos_commit_directory(const char* path);

// No fault hook; for a fresh start.
void dos_file_reset();
