// The month file: a raw image of the 31 day records, one file per calendar
// month in the folder of the month files, opened (or created) at start-up or
// when the user steps to its month, and written back only when the user
// leaves it with "save".
//
// The month store (month/month_store.h) does every file operation: the
// atomic save, the month's lock, the recovery file of unsaved edits, the
// checks of links and file types. Here the diary asks it to load and save its
// month, to write and remove its recovery file, and turns what goes wrong
// into the diary's reports.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/diary.h"
#include "app/month_file_state.h"
#include "edit/line_editor.h"
#include "i18n/i18n.h"
#include "month/month_store.h"

MonthFileState month_file;

namespace {

MonthBytes records_bytes()
{
    return MonthBytes(reinterpret_cast<const uint8_t*>(diary.month_records), MONTH_FILE_SIZE);
}

// The fatal report's code for a month that cannot be had.
int16_t report_code(StoreStatus status)
{
    switch (status) {
    case StoreStatus::cannot_read: return 2;
    case StoreStatus::cannot_write: return 3;
    case StoreStatus::in_use: return 5;
    default: return 1;
    }
}

// Beside the numbered report: which file, and what the system said.
void report_on_stderr(const StoreError& error, const char* consequence)
{
    std::fprintf(stderr, "diary98: %s%s\n", describe(error).c_str(), consequence);
}

// The month as the diary holds it this moment, the cell being edited with
// its text as it stands: what a sudden end keeps. Runs in a signal handler.
void records_now(uint8_t* image)
{
    std::memcpy(image, diary.month_records, MONTH_FILE_SIZE);
    uint16_t length = 0;
    const uint8_t* field = line_editor_open_field(&length);
    auto records = reinterpret_cast<uintptr_t>(diary.month_records);
    auto at = reinterpret_cast<uintptr_t>(field);
    if (field && at >= records && at + length < records + MONTH_FILE_SIZE)
        image[at - records + length] = 0;
}

constexpr int16_t notice_of(RecoveryNote note)
{
    switch (note) {
    case RecoveryNote::none: return NOTICE_NONE;
    case RecoveryNote::moved_aside: return NOTICE_MOVED_ASIDE;
    case RecoveryNote::foreign: return NOTICE_FOREIGN;
    case RecoveryNote::unusable: return NOTICE_UNUSABLE;
    case RecoveryNote::cannot_keep: return NOTICE_CANNOT_KEEP;
    }
    return NOTICE_NONE;
}

// The opened month's records: what its file holds, dated when it is new;
// what became of its recovery file is said.
void take_loaded_month()
{
    std::memcpy(diary.month_records, month_file.store->loaded().data(), MONTH_FILE_SIZE);
    // An empty file is what a first run of the month cut short leaves: a new month.
    prepare_month(month_file.store->is_new());
    month_file.store->write_recovery_at_sudden_end(records_now);
    const std::string& report = month_file.store->recovery_report();
    for (size_t start = 0; start < report.size();) {
        size_t end = std::min(report.find('\n', start), report.size());
        std::fprintf(stderr, "diary98: %s\n", report.substr(start, end - start).c_str());
        start = end + 1;
    }
    report_recovery_notice(notice_of(month_file.store->recovery_note()));
}

// A text as the diary shows it: the bytes up to its terminator or its field's end.
template <size_t size> bool same_text(const uint8_t (&a)[size], const uint8_t (&b)[size])
{
    size_t n = strnlen(reinterpret_cast<const char*>(a), size);
    return n == strnlen(reinterpret_cast<const char*>(b), size) && std::memcmp(a, b, n) == 0;
}

bool same_texts(const DayRecord& a, const DayRecord& b)
{
    return same_text(a.temperature_text, b.temperature_text) && same_text(a.sex_text, b.sex_text) &&
           same_text(a.diary_text, b.diary_text);
}

// The user's edits are the texts: a bar the graph draws, bytes behind a
// terminator and the dates are none.
bool texts_differ(const DayRecord* records, const MonthImage& image)
{
    static DayRecord other[MONTH_RECORDS];
    std::memcpy(other, image.data(), MONTH_FILE_SIZE);
    for (int i = 0; i < MONTH_RECORDS; i++)
        if (!same_texts(records[i], other[i])) return true;
    return false;
}

}  // namespace

int16_t month_length(int16_t year, int8_t month)
{
    return static_cast<int16_t>(days_in_month_of(year + FIRST_YEAR, month));
}

void build_month_file_name()
{
    const char* folder = diary.opening.folder;
    size_t n = std::strlen(folder);
    const char* separator = n == 0 || folder[n - 1] == '/' ? "" : "/";
    int length = std::snprintf(diary.month_file_path, sizeof diary.month_file_path, "%s%s%s",
                               folder, separator, month_file_name(diary.month).c_str());
    // The command line refuses a folder too long for any month's name.
    assert(length < static_cast<int>(sizeof diary.month_file_path));
    (void)length;
}

void open_month_file()
{
    if (diary.opening.named) {
        diary.month = diary.opening.month;
    } else {
        diary.month = {diary.today.year, diary.today.month};
    }
    if (diary.opening.file_path[0]) {
        std::snprintf(diary.month_file_path, sizeof diary.month_file_path, "%s",
                      diary.opening.file_path);
    } else {
        build_month_file_name();
    }
    StoreError error;
    month_file.store = MonthStore::open(diary.month_file_path, diary.month, &error);
    if (!month_file.store) {
        report_on_stderr(error, "");
        fatal_error(report_code(error.status));
    }
    take_loaded_month();
}

void prepare_month(bool is_new)
{
    diary.days_in_month = month_length(static_cast<int16_t>(diary.month.year - FIRST_YEAR),
                                       static_cast<int8_t>(diary.month.month));
    if (is_new) stamp_dates(diary.month_records, diary.month);
}

int16_t change_month(Month to)
{
    // The month entered is had (its lock taken) before the open one is let go.
    std::string left_path = diary.month_file_path;
    Month left = diary.month;
    diary.month = to;
    build_month_file_name();
    StoreError error;
    std::unique_ptr<MonthStore> entered = MonthStore::open(diary.month_file_path, to, &error);
    if (!entered) {
        report_on_stderr(error, _("; the diary stays on its month"));
        diary.month = left;
        std::snprintf(diary.month_file_path, sizeof diary.month_file_path, "%s", left_path.c_str());
        return report_code(error.status);
    }
    close_month_file();
    month_file.store = std::move(entered);
    take_loaded_month();
    return 0;
}

bool month_has_unsaved_edits()
{
    return month_file.store && texts_differ(diary.month_records, month_file.store->loaded());
}

int save_month_file(bool overwrite_changes)
{
    if (!month_file.store) return SAVE_FAILED;
    StoreError error;
    StoreStatus status = month_file.store->save(records_bytes(), overwrite_changes, &error);
    if (status == StoreStatus::done) return SAVE_DONE;
    report_on_stderr(error, status == StoreStatus::changed ? _("; not overwritten") : "");
    return status == StoreStatus::changed ? SAVE_CHANGED_ELSEWHERE : SAVE_FAILED;
}

void close_month_file()
{
    if (!month_file.store) return;
    // Both ways out of the exit menu settle the unsaved edits: saved, or given up.
    month_file.store->remove_recovery();
    month_file.store->close();
    month_file.store.reset();
}

void release_month_file() { month_file = MonthFileState{}; }

void note_month_before_edit()
{
    std::memcpy(month_file.records_before_edit, diary.month_records,
                sizeof month_file.records_before_edit);
}

void write_recovery_if_changed()
{
    // Kept while the texts differ from the month file's, and only then: an
    // edit that puts them back leaves nothing to offer after a sudden end.
    if (!month_has_unsaved_edits()) return remove_recovery_file();
    if (std::memcmp(month_file.records_before_edit, diary.month_records,
                    sizeof month_file.records_before_edit) == 0)
        return;
    write_recovery_file();
    show_recovery_notice();
}

void write_recovery_file()
{
    if (!month_file.store) return;
    StoreError error;
    if (month_file.store->write_recovery(records_bytes(), &error) == StoreStatus::done) {
        month_file.recovery_failure_reported = false;
    } else if (!month_file.recovery_failure_reported) {
        report_on_stderr(error, _("; the unsaved edits are not kept until the next save"));
        report_recovery_notice(NOTICE_CANNOT_KEEP);
        month_file.recovery_failure_reported = true;
    }
}

bool has_unsaved_month()
{
    if (!month_file.store || !month_file.store->recovered_edits()) return false;
    static DayRecord unsaved[MONTH_RECORDS];
    std::memcpy(unsaved, month_file.store->recovered_edits()->data(), MONTH_FILE_SIZE);
    return texts_differ(unsaved, month_file.store->loaded());
}

uint32_t days_changed_elsewhere()
{
    return has_unsaved_month() ? month_file.store->days_changed_elsewhere() : 0;
}

void take_unsaved_month()
{
    if (!has_unsaved_month()) return;
    std::memcpy(diary.month_records, month_file.store->recovered_edits()->data(), MONTH_FILE_SIZE);
    write_recovery_file();
}

void remove_recovery_file()
{
    if (month_file.store) month_file.store->remove_recovery();
}
