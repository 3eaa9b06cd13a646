// The month file: a raw image of the 31 day records, one file per calendar
// month in the current directory, opened (or created) at start-up and written
// back only when the user leaves with "save".
//
// Saving never leaves a torn month behind. The new image goes to a temporary
// file next to the month file, which is flushed and then renamed over it, so
// a crash or a full disk at any moment leaves the old month or the new one.
// A month file with several names (hard links) cannot be replaced without
// parting them, and a directory may refuse the temporary file; then the
// image is written in place, and put back if that write fails.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/diary.h"
#include "machine/dos_file.h"

namespace {

constexpr size_t path_capacity = 4096;
constexpr char temporary_suffix[] = ".tmp";
constexpr long tail_start = MONTH_FILE_SIZE;

// The file the month's name finally stands for: a symbolic link is written
// through, so the link itself stays as the user made it.
bool month_file_target(char* target)
{
    DosFileInfo info;
    if (dos_file_info(diary.month_file_path, false, &info) && info.kind == DOS_KIND_LINK)
        return dos_resolve_path(diary.month_file_path, target, path_capacity) == 0;
    if (std::strlen(diary.month_file_path) >= path_capacity) return false;
    std::strcpy(target, diary.month_file_path);
    return true;
}

bool temporary_name(const char* target, char* temporary)
{
    return std::snprintf(temporary, path_capacity, "%s%s", target, temporary_suffix) <
           static_cast<int>(path_capacity);
}

// A save cut short by a crash may have left its temporary file; the month
// file itself is whole, so the leftover only goes.
void remove_stale_temporary()
{
    char target[path_capacity], temporary[path_capacity];
    if (!month_file_target(target) || !temporary_name(target, temporary)) return;
    DosFileInfo info;
    if (dos_file_info(temporary, false, &info) && info.kind == DOS_KIND_REGULAR)
        dos_delete(temporary);
}

bool month_file_exists()
{
    DosFileInfo info;
    return dos_file_info(diary.month_file_path, true, &info) && info.kind != DOS_KIND_DIRECTORY;
}

bool write_image(int handle)
{
    return dos_write(handle, diary.month_records, MONTH_FILE_SIZE) == MONTH_FILE_SIZE;
}

// Bytes past the 31 records are not the diary's to drop: the new file keeps them.
bool copy_tail(const char* target, long target_length, int destination)
{
    if (target_length <= tail_start) return true;
    int source = dos_open(target, DOS_OPEN_READ);
    if (source < 0) return false;
    bool ok = dos_seek(source, tail_start) == tail_start;
    while (ok) {
        char chunk[4096];
        long n = dos_read(source, chunk, sizeof chunk);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = dos_write(destination, chunk, static_cast<size_t>(n)) == n;
    }
    dos_close(source);
    return ok;
}

enum SaveResult { SAVE_DONE, SAVE_FAILED, SAVE_NO_TEMPORARY };

int create_temporary(const char* temporary)
{
    int handle = dos_create_new(temporary);
    if (handle == DOS_FILE_EXISTS && dos_delete(temporary) == 0) handle = dos_create_new(temporary);
    return handle;
}

SaveResult replace_atomically(const char* target, const DosFileInfo& former)
{
    char temporary[path_capacity];
    if (!temporary_name(target, temporary)) return SAVE_NO_TEMPORARY;
    int handle = create_temporary(temporary);
    if (handle < 0) return SAVE_NO_TEMPORARY;
    bool ok = write_image(handle) && copy_tail(target, former.length, handle) &&
              dos_set_attributes(handle, former) == 0 && dos_commit(handle) == 0;
    ok = dos_close(handle) == 0 && ok;
    if (ok) ok = dos_rename(temporary, target) == 0;
    if (!ok) {
        dos_delete(temporary);
        return SAVE_FAILED;
    }
    return dos_commit_directory(target) == 0 ? SAVE_DONE : SAVE_FAILED;
}

// The former first bytes are read back first, so that a write that fails
// half way can put them back.
SaveResult write_in_place(const char* target)
{
    int handle = dos_open(target, DOS_OPEN_READ_WRITE_CREATE);
    if (handle < 0) return SAVE_FAILED;
    static uint8_t former[MONTH_FILE_SIZE];
    long former_length = dos_file_length(handle);
    long former_read = dos_read(handle, former, sizeof former);
    bool ok = former_read >= 0 && dos_seek(handle, 0) == 0 && write_image(handle) &&
              dos_commit(handle) == 0;
    if (!ok && former_read >= 0 && dos_seek(handle, 0) == 0) {
        dos_write(handle, former, static_cast<size_t>(former_read));
        if (former_length >= 0 && former_length < MONTH_FILE_SIZE)
            dos_truncate(handle, former_length);
        dos_commit(handle);
    }
    ok = dos_close(handle) == 0 && ok;
    return ok ? SAVE_DONE : SAVE_FAILED;
}

}  // namespace

int16_t month_length(int16_t year, int8_t month)
{
    return static_cast<int16_t>(days_in_month_of(year + FIRST_YEAR, month));
}

void build_month_file_name()
{
    std::string name = month_file_name({diary.today.year, diary.today.month});
    std::snprintf(diary.month_file_path, sizeof diary.month_file_path, "%s", name.c_str());
}

void open_month_file()
{
    build_month_file_name();
    // Asked before the open, which creates a missing file.
    bool is_new = !month_file_exists();
    diary.month_file_handle = dos_open(diary.month_file_path, DOS_OPEN_READ_WRITE_CREATE);
    if (diary.month_file_handle < 0) {
        diary.month_file_handle = -1;
        fatal_error(1);
    }
    if (dos_read(diary.month_file_handle, diary.month_records, MONTH_FILE_SIZE) < 0) fatal_error(2);
    dos_seek(diary.month_file_handle, 0);
    remove_stale_temporary();
    prepare_month(is_new);
}

void prepare_month(bool is_new)
{
    diary.days_in_month = month_length(static_cast<int16_t>(diary.today.year - 1900),
                                       static_cast<int8_t>(diary.today.month));
    if (is_new) stamp_dates(diary.month_records, {diary.today.year, diary.today.month});
}

int save_month_file()
{
    char target[path_capacity];
    if (!month_file_target(target)) return -1;
    DosFileInfo former;
    bool found = dos_file_info(target, true, &former);
    if (found && former.kind == DOS_KIND_REGULAR && former.links == 1) {
        SaveResult r = replace_atomically(target, former);
        if (r != SAVE_NO_TEMPORARY) return r == SAVE_DONE ? 0 : -1;
    }
    return write_in_place(target) == SAVE_DONE ? 0 : -1;
}

void close_month_file()
{
    if (diary.month_file_handle != -1) dos_close(diary.month_file_handle);
    diary.month_file_handle = -1;
    // By name: the handle still holds the old file when a save has just
    // replaced it. Only a plain file goes; a link the user made stays, and
    // the empty file behind it goes instead.
    char target[path_capacity];
    DosFileInfo info;
    if (month_file_target(target) && dos_file_info(target, false, &info) &&
        info.kind == DOS_KIND_REGULAR && info.length == 0)
        dos_delete(target);
}
