// The month's recovery file: found and read at open, written at every edit
// accepted, kept at a sudden end, removed once its edits are saved or given
// up (month_store.h says the rules).
#include <fcntl.h>
#if !defined(__wasi__)
#include <pthread.h>
#endif
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "i18n/i18n.h"
#include "month/month_store.h"
#include "month/month_store_parts.h"
#include "month/recovery_file.h"
#include "month/store_calls.h"

using namespace store_calls;
using namespace month_store_parts;

namespace {

// --- the recovery file as a sudden end finds it -----------------------------------

// What a signal handler needs to keep the open month's edits: written by the
// store with the ending signals held off, read only by
// month_store_secure_recovery.
struct Keeper {
    volatile sig_atomic_t active = 0;     // a month is open whose edits a sudden end keeps
    volatile sig_atomic_t has_edits = 0;  // bytes.image holds edits the store was given
    volatile sig_atomic_t written = 0;    // and the file `file` holds bytes
    int folder = -1;
    const char* prefix = nullptr;
    const char* name = nullptr;  // null: no name can hold the recovery file
    const char* shown = nullptr;
    MonthStore::LiveMonth live = nullptr;
    Written file{};
    RecoveryFile bytes{};  // the base as loaded or last saved, and the edits
};
Keeper keeper;
const MonthStore* keeping_store = nullptr;

// What the recovery file read at the last open held.
RecoveredEdits recovered;

// The signals that end a session: the keeper is never seen half changed.
class EndingSignalsHeld {
  public:
#if defined(__wasi__)
    // No signals end a page: nothing to hold off.
    EndingSignalsHeld() {}
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
};
#else
    EndingSignalsHeld()
    {
        sigset_t ending;
        sigemptyset(&ending);
        for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&ending, s);
        pthread_sigmask(SIG_BLOCK, &ending, &before_);
    }
    ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

  private:
    sigset_t before_;
};
#endif

bool write_kept()
{
    if (!keeper.name) return false;
    return replace_file(keeper.folder, keeper.prefix, keeper.name, &keeper.bytes,
                        sizeof keeper.bytes, &keeper.file);
}

// The recovery file this run wrote is still at its name, and whole.
bool kept_file_intact()
{
    struct stat st {};
    return keeper.name && look_at(keeper.folder, keeper.name, &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_dev == keeper.file.device && st.st_ino == keeper.file.inode &&
           st.st_size == static_cast<off_t>(sizeof keeper.bytes);
}

bool same_month_texts(const uint8_t* a, const uint8_t* b)
{
    for (size_t at = 0; at < MONTH_FILE_SIZE; at += sizeof(DayRecord)) {
        DayRecord x, y;  // copies: the images need not be aligned as records are
        std::memcpy(&x, a + at, sizeof x);
        std::memcpy(&y, b + at, sizeof y);
        if (!same_day_texts(x, y)) return false;
    }
    return true;
}

// A damaged recovery file is kept under its own time, as the user would look
// for it: ".nore12612.dat.unsaved.damaged-20261220-093000".
std::string aside_name(const std::string& name, const struct stat& st)
{
    char stamp[32] = "";
    tm local{};
    time_t modified = st.st_mtim.tv_sec;
    if (localtime_r(&modified, &local)) strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return name + ".damaged-" + stamp;
}

}  // namespace

// --- the recovery file at open ----------------------------------------------------

enum class MonthStore::RecoveryEntry : uint8_t {
    missing,
    this_months,  // a recovery file of this month, loaded into recovered_
    moved_aside,  // the user's, but no recovery file of this month: renamed, the name free
    unusable,     // the user's, neither loaded nor moved aside
    foreign,      // another user's, left alone
};

// The user's own name is there only while the usual one was not the user's
// to use, so what it holds is the latest; else the usual name; else the own one.
void MonthStore::read_recovery()
{
    const std::string usual = "." + name_ + ".unsaved";
    const std::string own = usual + "-" + std::to_string(geteuid());
    RecoveryEntry at_own = look_at_recovery(own);
    if (at_own == RecoveryEntry::this_months) {
        use_recovery_name(own);
        offer_recovered();
        return;
    }
    RecoveryEntry at_usual = look_at_recovery(usual);
    use_recovery_name(usual);
    if (at_usual == RecoveryEntry::this_months) offer_recovered();
    if (at_usual != RecoveryEntry::foreign && at_usual != RecoveryEntry::unusable) return;
    const std::string shown_usual = shown_recovery_;
    if (at_own == RecoveryEntry::missing || at_own == RecoveryEntry::moved_aside) {
        use_recovery_name(own);
        note(at_usual == RecoveryEntry::foreign ? RecoveryNote::foreign : RecoveryNote::unusable,
             formatted(
                 at_usual == RecoveryEntry::foreign
                     ? _("%s: another user's file, left as it is; the unsaved edits are "
                         "kept in %s")
                     : _("%s: cannot be used, left as it is; the unsaved edits are kept in %s"),
                 shown_usual.c_str(), shown_recovery_.c_str()));
        return;
    }
    recovery_blocked_ = true;
    note(RecoveryNote::cannot_keep,
         formatted(_("%s and %s cannot be used: the unsaved edits are not kept"),
                   shown_usual.c_str(), joined(folder_path_, own).c_str()));
}

MonthStore::RecoveryEntry MonthStore::look_at_recovery(const std::string& name)
{
    struct stat st {};
    if (look_at(folder_, name.c_str(), &st) != 0)
        return errno == ENOENT ? RecoveryEntry::missing : RecoveryEntry::unusable;
    if (st.st_uid != geteuid()) return RecoveryEntry::foreign;
    if (S_ISREG(st.st_mode) && load_recovery(name, st)) return RecoveryEntry::this_months;
    return move_aside(name, st) ? RecoveryEntry::moved_aside : RecoveryEntry::unusable;
}

// Reads a regular file of a recovery file's length only: a huge one is
// damaged without a read.
bool MonthStore::load_recovery(const std::string& name, const struct stat& st)
{
    if (st.st_size != static_cast<off_t>(sizeof(RecoveryFile)) &&
        st.st_size != static_cast<off_t>(FIRST_RECOVERY_FILE_SIZE))
        return false;
    int file = open_at(folder_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (file < 0) return false;
    static uint8_t bytes[sizeof(RecoveryFile)];
    struct stat opened {};
    long n = look(file, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino
                 ? read_at(file, bytes, sizeof bytes, 0)
                 : -1;
    ::close(file);
    return n > 0 && read_recovery_file(bytes, static_cast<size_t>(n), month_, &recovered);
}

bool MonthStore::move_aside(const std::string& name, const struct stat& st)
{
    const std::string aside = aside_name(name, st);
    for (int n = 1; n < 100; n++) {
        std::string candidate = n == 1 ? aside : aside + "-" + std::to_string(n);
        if (rename_without_replacing(folder_, name.c_str(), candidate.c_str()) == 0) {
            sync_folder(folder_);
            note(RecoveryNote::moved_aside,
                 formatted(_("%s: not this month's unsaved edits; kept as %s"),
                           joined(folder_path_, name).c_str(),
                           joined(folder_path_, candidate).c_str()));
            return true;
        }
        if (errno != EEXIST) break;
    }
    return false;
}

void MonthStore::use_recovery_name(const std::string& name)
{
    recovery_name_ = name;
    shown_recovery_ = joined(folder_path_, name);
}

void MonthStore::offer_recovered()
{
    recovery_ours_ = true;
    month_to_offer(recovered, loaded_.data(), is_new(), month_, recovered_edits_.data(),
                   &changed_elsewhere_);
    if (recovered_edits_ == loaded_) {
        changed_elsewhere_ = 0;
        remove_recovery();  // saved after all: nothing is lost
        return;
    }
    has_recovered_edits_ = true;
}

// The note most worth saying wins; every line goes to standard error.
void MonthStore::note(RecoveryNote note, const std::string& line)
{
    if (note > recovery_note_) recovery_note_ = note;
    if (!recovery_report_.empty()) recovery_report_ += "\n";
    recovery_report_ += line;
}

// A store that lets go of its month no longer keeps it at a sudden end.
void MonthStore::let_go_of_keeper()
{
    if (keeping_store != this) return;
    keeper.active = 0;
    keeping_store = nullptr;
}

// What a sudden end keeps is measured against the month as last saved.
void MonthStore::keeper_follows_save()
{
    if (keeping_store != this) return;
    EndingSignalsHeld held;
    std::memcpy(keeper.bytes.base, loaded_.data(), MONTH_FILE_SIZE);
    keeper.bytes.base_length = identity_.size;
    keeper.bytes.base_modified_ns = identity_.modified_ns;
    seal_recovery_file(&keeper.bytes);
}

// The keeper holds this month from now on, its base the month as loaded or
// last saved. The caller holds the ending signals off.
void MonthStore::take_keeper()
{
    if (keeping_store == this) return;
    keeper.active = 0;
    keeping_store = this;
    keeper.folder = folder_;
    keeper.prefix = temporary_prefix_.c_str();
    keeper.name = recovery_blocked_ ? nullptr : recovery_name_.c_str();
    keeper.shown = shown_recovery_.c_str();
    keeper.live = nullptr;
    keeper.has_edits = 0;
    keeper.written = 0;
    fill_recovery_file(&keeper.bytes, month_,
                       RecoveryBase{loaded_.data(), identity_.size, identity_.modified_ns},
                       loaded_.data());
    keeper.active = 1;
}

StoreStatus MonthStore::write_recovery(MonthBytes image, StoreError* error)
{
    EndingSignalsHeld held;
    take_keeper();
    keeper.written = 0;
    std::memcpy(keeper.bytes.image, image.data(), MONTH_FILE_SIZE);
    seal_recovery_file(&keeper.bytes);
    keeper.has_edits = 1;  // a sudden end tries again, or says they are lost
    if (recovery_blocked_)
        return fail(StoreStatus::cannot_write, shown_recovery_,
                    _("neither it nor the user's own name for it can be used"), error);
    bool ok = write_kept();
    int e = errno;
    keeper.written = ok;
    if (ok) recovery_ours_ = true;
    return ok ? StoreStatus::done : fail_with(StoreStatus::cannot_write, shown_recovery_, e, error);
}

void MonthStore::write_recovery_at_sudden_end(LiveMonth live)
{
    EndingSignalsHeld held;
    take_keeper();
    keeper.live = live;
}

void MonthStore::remove_recovery()
{
    if (keeping_store == this) {
        EndingSignalsHeld held;
        keeper.has_edits = 0;
        keeper.written = 0;
    }
    has_recovered_edits_ = false;
    if (!recovery_ours_ || recovery_blocked_) return;
    recovery_ours_ = false;
    struct stat st {};
    if (look_at(folder_, recovery_name_.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == geteuid())
        remove_in(folder_, recovery_name_.c_str());
}

SuddenEnd month_store_secure_recovery(const char** recovery_path)
{
    if (!keeper.active) return SuddenEnd::nothing_unsaved;
    static uint8_t now[MONTH_FILE_SIZE];
    if (keeper.live)
        keeper.live(now);
    else if (keeper.has_edits)
        std::memcpy(now, keeper.bytes.image, MONTH_FILE_SIZE);
    else
        return SuddenEnd::nothing_unsaved;
    if (!keeper.has_edits && same_month_texts(now, keeper.bytes.base))
        return SuddenEnd::nothing_unsaved;
    if (recovery_path) *recovery_path = keeper.shown;
    bool as_kept = keeper.has_edits && std::memcmp(now, keeper.bytes.image, MONTH_FILE_SIZE) == 0;
    if (as_kept && keeper.written && kept_file_intact()) return SuddenEnd::kept;
    std::memcpy(keeper.bytes.image, now, MONTH_FILE_SIZE);
    seal_recovery_file(&keeper.bytes);
    keeper.has_edits = 1;
    keeper.written = write_kept();
    return keeper.written ? SuddenEnd::kept : SuddenEnd::lost;
}
