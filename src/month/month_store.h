// Saving and keeping a month file: the one piece of the program that touches
// the folder the months live in. The diary, and every tool that writes a
// month, opens a month here, saves it, keeps its unsaved edits and lets it go.
//
// What it guarantees:
//   - A save replaces the month in one step: the new bytes go to a temporary
//     file of a unique name beside it, flushed, then renamed over it, so a
//     crash leaves the old month or the new one. When no temporary file can
//     be made (a folder that takes no new file, no free inode) the save
//     fails and the month keeps its bytes: it is never written in place. A
//     month with other names (hard links) is saved the same way: its name
//     gets the new file, the other names keep the month as it was. Bytes
//     past the 31 records stay as they were.
//   - One copy of the diary at a time holds a month: its lock is an
//     exclusive flock on ".<name>.lock" beside it, a file of the user's that
//     a save or another program's rename over the month does not replace
//     (removed when the month is let go). Only where no such file can be made
//     does the month file itself carry the lock.
//   - A file changed by another program since it was loaded is not
//     overwritten unless the caller says so.
//   - Unsaved edits are kept in a recovery file beside the month,
//     ".<name>.unsaved" (month/recovery_file.h), with the month file they
//     started from. At open, one of the user's that is no recovery file of
//     this month (damaged, cut short, another month's, not a regular file)
//     is moved aside under its time, ".<name>.unsaved.damaged-YYYYMMDD-hhmmss",
//     and recovery goes on under the name; another user's is left alone and
//     recovery goes on under ".<name>.unsaved-<uid>", the user's own. A
//     sudden end keeps what the diary holds then, text not yet accepted
//     included, and says "kept" only when the file is there and whole.
//   - Only the user's own files and folders are used: a month file must be a
//     regular file of the user's that others cannot write, in a folder of
//     the user's or root's that others cannot write (unless it is sticky,
//     as /tmp is). A symbolic link is followed only when it belongs to the
//     user or root. New month and recovery files are the user's alone
//     (0600), and a save never gives others more rights. Leftovers are
//     removed only while the month's lock is held, only in the month's own
//     folder, and only the store's own temporary files of that month.
//   - A file far longer than a month (MONTH_FILE_LIMIT) is refused as
//     damaged, so that nothing reads or copies gigabytes.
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
#include <vector>

#include "month/month_format.h"

using MonthImage = std::array<uint8_t, MONTH_FILE_SIZE>;
using MonthBytes = std::span<const uint8_t, MONTH_FILE_SIZE>;

// The store's file calls, as the fault hook sees them.
enum class StoreCall : uint8_t {
    look,        // fstat, fstatat, readlinkat
    open,        // an existing file or folder
    create,      // a new file of a unique or given name, or the lock file
    lock,        // flock
    read,        // pread
    write,       // pwrite; its length may be shortened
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

// The longest month file the store opens: far more than any month (a month
// is 1736 bytes; an old tool may have padded it), far less than a disk's worth.
constexpr long MONTH_FILE_LIMIT = 1L << 20;

enum class StoreStatus : uint8_t {
    done,
    cannot_open,  // missing folder, no permission, not a regular file, another user's
    cannot_read,  // a read failed, or the file is far longer than a month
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

// What became of the month's recovery file at open, when it was not simply
// there or missing: for the diary to say on the screen.
enum class RecoveryNote : uint8_t {
    none,
    moved_aside,  // one of the user's that was no recovery file of this month, renamed
    foreign,      // another user's, left alone: the edits go under the user's own name
    unusable,     // the user's, but it could be neither read nor moved: the same
    cannot_keep,  // no name could be used: nothing is kept until a save
};

// The leftovers of one folder, listed once for a caller that opens many of
// its months in a row (an import): each open would otherwise read the whole
// folder, and opening every month of a folder of n months read n times n
// names. An open given it lists the folder at the first open only, and
// still removes only its own month's leftovers, under its lock, each looked
// at again as it goes; one made after the listing (a save of that month by
// another program cut short meanwhile) is left to the month's next open.
// Holds the names of such files only. An open in another folder (through a
// link) lists its own, as without it.
class FolderLeftovers {
  private:
    friend class MonthStore;
    bool listed_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::vector<std::string> names_;  // each of a temporary file's form, of any month
};

class MonthStore {
  public:
    // Opens the month file at path (a name, or a name in a folder) for month,
    // creating it empty when it is missing; takes the month's lock, removes
    // the leftovers of saves cut short (those leftovers lists, when given),
    // loads the first 1736 bytes and reads the recovery file. Null on
    // failure, with *error saying why.
    static std::unique_ptr<MonthStore> open(const std::string& path, Month month, StoreError* error,
                                            FolderLeftovers* leftovers = nullptr);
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
    // the month file; null otherwise. When the month file changed since
    // those edits were kept, it is the month file with the days the edits
    // changed taken from them, and days_changed_elsewhere() names the days
    // the month file changed (bit 0 day 1).
    const MonthImage* recovered_edits() const
    {
        return has_recovered_edits_ ? &recovered_edits_ : nullptr;
    }
    uint32_t days_changed_elsewhere() const { return changed_elsewhere_; }
    RecoveryNote recovery_note() const { return recovery_note_; }
    // What the note is about, a line for standard error each ("" for none).
    const std::string& recovery_report() const { return recovery_report_; }

    // Writes image as the month's first 1736 bytes. A file changed by another
    // program is left alone (StoreStatus::changed) unless overwrite_changes.
    // On any failure the month file keeps its former bytes.
    StoreStatus save(MonthBytes image, bool overwrite_changes, StoreError* error);
    // Writes image to the recovery file, replacing what it held.
    StoreStatus write_recovery(MonthBytes image, StoreError* error);
    // What the caller holds of the month at a moment, typed text not yet
    // accepted included, written into image. Called from a signal handler:
    // it may only copy.
    using LiveMonth = void (*)(uint8_t* image);
    // From now on a sudden end keeps what live gives, when its texts differ
    // from the month file's or from the edits last kept.
    void write_recovery_at_sudden_end(LiveMonth live);
    // Removes the recovery file: its edits were saved or given up.
    void remove_recovery();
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
    enum class RecoveryEntry : uint8_t;
    StoreStatus resolve_links(StoreError* error);
    StoreStatus check_folder(StoreError* error) const;
    StoreStatus take_lock(StoreError* error);
    StoreStatus open_resolved(StoreError* error);
    StoreStatus check_file(const struct stat& st, StoreError* error) const;
    StoreStatus save_replacing(MonthBytes image, const struct stat* current, StoreError* error);
    int open_current(const struct stat& current, int flags) const;
    bool copy_tail(int to, const struct stat& current) const;
    void read_recovery();
    RecoveryEntry look_at_recovery(const std::string& name);
    bool load_recovery(const std::string& name, const struct stat& st);
    bool move_aside(const std::string& name, const struct stat& st);
    void use_recovery_name(const std::string& name);
    void offer_recovered();
    void note(RecoveryNote note, const std::string& line);
    void remove_leftovers(FolderLeftovers* shared);
    void remove_leftover(const char* name) const;
    void let_go_of_lock();
    bool name_is_our_file() const;
    int is_as_known(const struct stat& current) const;
    void known_as_saved(MonthBytes image);
    void take_keeper();
    void let_go_of_keeper();
    void keeper_follows_save();
    static Identity identity_of(const struct stat& st);

    Month month_{};
    std::string folder_path_;  // the folder holding the file itself, for messages
    std::string name_;         // the file's name in it
    std::string shown_path_, shown_recovery_;
    std::string temporary_prefix_, lock_name_, recovery_name_;
    int folder_ = -1;  // the folder, by descriptor: every call is relative to it
    int file_ = -1;    // the month file, open
    int lock_ = -1;    // the lock file, open and locked; -1 when the month file carries the lock
    Identity identity_;
    bool through_link_ = false;
    bool created_ = false;
    MonthImage loaded_{};
    long loaded_length_ = 0;
    MonthImage recovered_edits_{};
    bool has_recovered_edits_ = false;
    uint32_t changed_elsewhere_ = 0;
    RecoveryNote recovery_note_ = RecoveryNote::none;
    std::string recovery_report_;
    // No name can hold this month's recovery file: nothing is written, loaded or removed.
    bool recovery_blocked_ = false;
    // This run's or an earlier run's recovery file of the month is there.
    bool recovery_ours_ = false;
};

// For an end that skips the exit menu (a signal, the display gone): makes
// sure the recovery file holds what the diary has of the month, the text of
// an open cell included, writing it again unless the file this run wrote is
// there and holds it already. Only async-signal-safe calls; *recovery_path
// names the file.
enum class SuddenEnd : uint8_t { nothing_unsaved, kept, lost };
SuddenEnd month_store_secure_recovery(const char** recovery_path);

// Writes image as a month that has no file yet at path: the month appears
// whole or not at all, and never over a file that another copy of the
// diary made meanwhile (StoreStatus::changed; the name keeps what it
// holds). The bytes go to a file without a name (O_TMPFILE), flushed, which
// then gets the month's name, so even a kill leaves nothing half made;
// where the file system has no such files, to a temporary file beside it,
// renamed to the name only while the name is free. No lock is taken: no
// copy of the diary holds a month that has no file.
StoreStatus create_month_file(const std::string& path, MonthBytes image, StoreError* error);
