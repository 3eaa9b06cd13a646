// The month store's file calls, for the store's own files only: each asks
// the fault hook (month_store_fault) first, retries what a signal cut short,
// and is an async-signal-safe system call below the hook, so that the
// recovery file can be written from a signal handler. All of them work
// relative to a folder's descriptor.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "month/month_store.h"

namespace store_calls {

// Whether the hook lets the call run; errno is its error when not.
bool allowed(StoreCall call, size_t* length = nullptr);

int look(int file, struct stat* st);
// What the name itself is: a link is not followed.
int look_at(int folder, const char* name, struct stat* st);
// The link's target, zero-terminated.
ssize_t read_link(int folder, const char* name, char* target, size_t size);
int open_at(int folder, const char* name, int flags);
// A new file, the user's alone (0600); never through a link.
int create_at(int folder, const char* name);
// The name's file, made (0600) when missing; never through a link.
int open_or_create_at(int folder, const char* name);
// The month file's exclusive lock (month/file_lock.h), without waiting.
int lock(int file);
// Bytes read from offset, fewer only at the end of the file; -1 on an error.
long read_at(int file, void* buffer, size_t length, off_t offset);
// All length bytes at offset, or false: a device that takes no more is full.
bool write_at(int file, const void* buffer, size_t length, off_t offset);
// The permissions and owner of like, never with more rights for others.
int copy_attributes(int file, const struct stat& like);
int sync_file(int file);
// Puts the folder's entries (creations, renames) on the disk.
int sync_folder(int folder);
int rename_in(int folder, const char* from, const char* to);
// The same, failing with EEXIST rather than replacing what `to` names.
int rename_without_replacing(int folder, const char* from, const char* to);
int remove_in(int folder, const char* name);
void close_quietly(int* file);

// A temporary file is a prefix and six letters, as mkstemp makes them.
bool is_temporary_of(const char* name, const std::string& prefix);
// The prefix of a name of that form, "" for any other name.
std::string temporary_prefix_of(const char* name);
// A new file named prefix + six letters in folder (its name in name); -1
// when none could be made.
int create_unique(int folder, const char* prefix, char* name, size_t size);

// The file written by replace_file.
struct Written {
    dev_t device = 0;
    ino_t inode = 0;
};
// bytes as the whole file name in folder, in one step: a temporary file,
// flushed, renamed over it. False (errno saying why) when the name still
// holds what it held.
bool replace_file(int folder, const char* prefix, const char* name, const void* bytes,
                  size_t length, Written* written);

}  // namespace store_calls
