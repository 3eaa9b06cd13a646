// Saving and keeping a month file: the one piece of the program that touches
// the folder the months live in. The diary, and every tool that writes a
// month, opens a month here, saves it, keeps its unsaved edits and lets it go.
//
// What it guarantees:
//   - A save replaces the month in one step: the new bytes go to a temporary
//     file of a unique name beside it, flushed, then renamed over it, so a
//     crash leaves the old month or the new one. A month with several names
//     (hard links), or a folder that refuses the temporary file, is written
//     in place, and its former bytes are put back when that write fails.
//     Bytes past the 31 records stay as they were.
//   - One copy of the diary at a time holds a month: its lock is an exclusive
//     flock on the open month file (the temporary file of a save is locked
//     before it replaces the month, so the lock moves with the bytes).
//   - A file changed by another program since it was loaded is not
//     overwritten unless the caller says so.
//   - Unsaved edits are kept in a recovery file beside the month,
//     ".<name>.unsaved": a header naming the month and a checksum, then the
//     1736-byte image. A recovery file of another month, a damaged or a
//     foreign one is never loaded and never replaced.
//   - Only a regular file is a month. A symbolic link is followed only when
//     the link and the file it names belong to the user (or to root). New
//     month and recovery files are the user's alone (0600); an existing month
//     keeps its mode and owner. Leftovers are removed only while the month's
//     lock is held, only in the month's own folder, and only the store's own
//     temporary files of that month.
//
// Every file call goes through a fault hook, so tests can fail any of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <sys/types.h>

#include "month/month_format.h"

using MonthImage = std::array<uint8_t, MONTH_FILE_SIZE>;
using MonthBytes = std::span<const uint8_t, MONTH_FILE_SIZE>;

// The store's file calls, as the fault hook sees them.
enum class StoreCall : uint8_t {
    look,        // fstat, fstatat, readlinkat
    open,        // an existing file or folder
    create,      // a new file of a unique or given name
    lock,        // flock
    read,        // pread
    write,       // pwrite; its length may be shortened
    truncate,    // ftruncate
    attributes,  // fchown, fchmod
    sync,        // fsync of a file
    sync_folder,
    rename,
    remove,
    list,  // reading the folder's names
};
// 0 lets the call run; any other value fails it with that error number. For
// StoreCall::write, *length may be lowered to make the write short.
using StoreFault = int (*)(StoreCall call, size_t* length);
extern StoreFault month_store_fault;

enum class StoreStatus : uint8_t {
    done,
    cannot_open,  // missing folder, no permission, not a regular file, a link of another user
    cannot_read,
    cannot_write,
    in_use,   // another copy of the diary holds the month
    changed,  // another program changed the file since it was loaded or saved
};

struct StoreError {
    StoreStatus status = StoreStatus::done;
    std::string path;    // the file concerned, as the user can find it
    std::string reason;  // the system's reason, or the store's
};
// "nore12612.dat: Permission denied"
std::string describe(const StoreError& error);

class MonthStore {
  public:
    // Opens the month file at path (a name, or a name in a folder) for month,
    // creating it empty when it is missing; takes the month's lock, removes
    // the leftovers of saves cut short and loads the first 1736 bytes. Null on
    // failure, with *error saying why.
    static std::unique_ptr<MonthStore> open(const std::string& path, Month month,
                                            StoreError* error);
    // Lets the month go (its lock), leaving the file as it is.
    ~MonthStore();
    MonthStore(const MonthStore&) = delete;
    MonthStore& operator=(const MonthStore&) = delete;

    // The first 1736 bytes as loaded (or last saved), zero past the end of a
    // shorter file.
    const MonthImage& loaded() const { return loaded_; }
    long loaded_length() const { return loaded_length_; }
    // Created by this open, or found empty: a month nobody has written yet.
    bool is_new() const { return loaded_length_ == 0; }
    // The edits a recovery file of this month holds, when they differ from
    // the month file; null otherwise.
    const MonthImage* unsaved() const { return has_unsaved_ ? &unsaved_ : nullptr; }

    // Writes image as the month's first 1736 bytes. A file changed by another
    // program is left alone (StoreStatus::changed) unless overwrite_changes.
    // On any failure the month file keeps its former bytes.
    StoreStatus save(MonthBytes image, bool overwrite_changes, StoreError* error);
    // Writes image to the recovery file, replacing what it held.
    StoreStatus keep(MonthBytes image, StoreError* error);
    // Removes the recovery file: its edits were saved or given up.
    void forget();
    // Lets the month go; an empty month file that the diary made goes too.
    void close();

    const std::string& path() const { return shown_path_; }
    const std::string& recovery_path() const { return shown_recovery_; }

  private:
    MonthStore() = default;
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modified_ns = 0;
        bool operator==(const Identity&) const = default;
    };
    StoreStatus resolve_links(StoreError* error);
    StoreStatus open_resolved(StoreError* error);
    StoreStatus save_replacing(MonthBytes image, const struct stat* current, bool* no_temporary,
                               StoreError* error);
    StoreStatus save_in_place(MonthBytes image, const struct stat& current, StoreError* error);
    int open_current(const struct stat& current, int flags) const;
    bool copy_tail(int to, const struct stat& current) const;
    void read_recovery();
    void remove_leftovers();
    bool name_is_our_file() const;
    int is_as_known(const struct stat& current) const;
    void known_as_saved(MonthBytes image);
    static Identity identity_of(const struct stat& st);

    Month month_{};
    std::string folder_path_;  // the folder holding the file itself, for messages
    std::string name_;         // the file's name in it
    std::string shown_path_, shown_recovery_;
    std::string temporary_prefix_, recovery_name_;
    int folder_ = -1;  // the folder, by descriptor: every call is relative to it
    int file_ = -1;    // the month file, open and locked
    Identity identity_;
    bool through_link_ = false;
    bool created_ = false;
    MonthImage loaded_{};
    long loaded_length_ = 0;
    MonthImage unsaved_{};
    bool has_unsaved_ = false;
    // The recovery name holds something that is not this month's recovery
    // file: it is never loaded, replaced or removed.
    bool recovery_blocked_ = false;
    // This run's or an earlier run's recovery file of the month is there.
    bool recovery_ours_ = false;
};

// For an end that skips the exit menu (a signal, the display gone): makes
// sure the recovery file holds the edits last kept, writing it again if that
// keep failed. Only async-signal-safe calls; *recovery_path names the file.
enum class SuddenEnd : uint8_t { nothing_unsaved, kept, lost };
SuddenEnd month_store_secure_unsaved(const char** recovery_path);

// Writes image as a month that has no file yet at path: the month appears
// whole or not at all, and never over a file that another copy of the
// diary made meanwhile (StoreStatus::changed; the name keeps what it
// holds). The bytes go to a file without a name (O_TMPFILE), flushed, which
// then gets the month's name, so even a kill leaves nothing half made;
// where the file system has no such files, to a temporary file beside it,
// renamed to the name only while the name is free. No lock is taken: no
// copy of the diary holds a month that has no file.
StoreStatus create_month_file(const std::string& path, MonthBytes image, StoreError* error);
