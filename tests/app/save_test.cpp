// Saving the month safely: failures keep the old month and the edits, the
// file's links, permissions and tail survive, and no temporary file stays.
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "diary_fixture.h"

namespace {

using SaveTest = DiaryTest;

// Faults the tests choose from; counters keep the state a hook needs.
StoreCall failing_service;
int failing_error;
int writes_seen;
long write_budget;  // bytes the disk takes before it is full; negative: no limit

int fail_one_service(StoreCall service, size_t*)
{
    return service == failing_service ? failing_error : 0;
}

int disk_fills_up(StoreCall service, size_t* length)
{
    if (service != StoreCall::write || write_budget < 0) return 0;
    if (static_cast<long>(*length) > write_budget) *length = static_cast<size_t>(write_budget);
    write_budget -= static_cast<long>(*length);
    return 0;
}

// The month loads; every later read fails.
int reads_fail_after_loading(StoreCall service, size_t*)
{
    return service == StoreCall::read && ++writes_seen > 1 ? EIO : 0;
}

// A folder that takes no new file: no temporary file, no lock file. The
// writes the store tries are counted.
int no_temporary(StoreCall service, size_t*)
{
    if (service == StoreCall::write) writes_seen++;
    return service == StoreCall::create ? EACCES : 0;
}

std::vector<std::string> directory_names(const std::string& directory = ".")
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string stdout_text()
{
    return std::string(machine.stdout_log.begin(), machine.stdout_log.end());
}

const std::string write_report = "\nERROR CODE 3\n" + to_sjis("ファイルの書き込みに失敗しました．");

void edit_day_one() { set_text(diary.month_records[0].temperature_text, "36.5"); }

struct Fault {
    const char* name;
    StoreFault hook;
    StoreCall service;  // for fail_one_service
    int error;
    long budget;  // for disk_fills_up
};

TEST_F(SaveTest, FailedSaveKeepsTheOldMonthAndTheEditsAndTheMenuComesBack)
{
    const Fault faults[] = {
        {"disk full", fail_one_service, StoreCall::write, ENOSPC, -1},
        {"short write", disk_fills_up, StoreCall::write, 0, 1000},
        {"disk full in the tail", disk_fills_up, StoreCall::write, 0, MONTH_FILE_SIZE + 10},
        {"flush", fail_one_service, StoreCall::sync, EIO, -1},
        {"a read", reads_fail_after_loading, StoreCall::read, 0, -1},
        {"attributes", fail_one_service, StoreCall::attributes, EIO, -1},
        {"rename", fail_one_service, StoreCall::rename, EIO, -1},
    };
    const std::string former = pattern(2000, 3);
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        write_file(december_file, former);
        failing_service = f.service;
        failing_error = f.error;
        write_budget = f.budget;
        writes_seen = 0;
        StoreFault hook = f.hook;

        Script s;
        s.wait_ms(10).check(edit_day_one);
        strokes(s, {SCAN_ESC, SCAN_RETURN}).check([&] {
            EXPECT_EQ(stdout_text(), write_report);
            EXPECT_EQ(file_bytes(december_file), former);
            EXPECT_EQ(directory_names(), (std::vector<std::string>{december_lock, december_file}));
            EXPECT_STREQ(reinterpret_cast<const char*>(diary.month_records[0].temperature_text),
                         "36.5");
            // The menu is back at its first choice, with the report above it.
            EXPECT_EQ(text_row(24, 10, 25), to_sjis("保存して終了する"));
            EXPECT_EQ(text_attr(10, 24), marked);
            EXPECT_NE(text_row(23).find("ERROR CODE 3"), std::string::npos);
            EXPECT_NE(text_row(23).find(to_sjis("ファイルの書き込みに失敗しました．")),
                      std::string::npos);
            month_store_fault = nullptr;  // the user made room
        });
        s.stroke(SCAN_RETURN);
        EXPECT_EQ(run_on(s, december_2026, [hook] { month_store_fault = hook; }), 0);
        std::string saved = file_bytes(december_file);
        ASSERT_EQ(saved.size(), 2000u);
        EXPECT_EQ(saved.substr(0, MONTH_FILE_SIZE), records_image());
        EXPECT_EQ(saved.substr(4, 4), "36.5");
        EXPECT_EQ(saved.substr(MONTH_FILE_SIZE), former.substr(MONTH_FILE_SIZE));
        EXPECT_EQ(directory_names(), std::vector<std::string>{december_file});
    }
}

TEST_F(SaveTest, FailedSaveCanBeLeftWithoutSaving)
{
    Script s;
    s.wait_ms(10).check(edit_day_one);
    strokes(s, {SCAN_ESC, SCAN_RETURN, SCAN_RIGHT, SCAN_RETURN});
    failing_service = StoreCall::write;
    failing_error = ENOSPC;
    EXPECT_EQ(run_on(s, december_2026, [] { month_store_fault = fail_one_service; }), 0);
    EXPECT_EQ(stdout_text(), write_report);
    // The new month was never written, so it goes again.
    EXPECT_EQ(directory_names(), std::vector<std::string>{});
}

// After the rename the new month is in place: a folder that cannot be
// flushed (one the user may write but not read, mode 0300) does not make the
// save a failure.
TEST_F(SaveTest, FailureAfterTheRenameIsASave)
{
    write_file(december_file, pattern(2000, 3));
    failing_service = StoreCall::sync_folder;
    failing_error = EACCES;
    Script s;
    s.wait_ms(10).check(edit_day_one);
    strokes(s, {SCAN_ESC, SCAN_RETURN});
    EXPECT_EQ(run_on(s, december_2026, [] { month_store_fault = fail_one_service; }), 0);
    EXPECT_EQ(stdout_text(), "");
    EXPECT_EQ(file_bytes(december_file).substr(0, MONTH_FILE_SIZE), records_image());
    EXPECT_EQ(directory_names(), std::vector<std::string>{december_file});
}

// Another program changed the month while it was open: the first "save"
// says so on row 23 and leaves that file alone; chosen again, it overwrites.
TEST_F(SaveTest, FileChangedElsewhereIsOverwrittenOnlyWhenSaveIsChosenAgain)
{
    const std::string former = pattern(2000, 3), theirs = pattern(2000, 11);
    write_file(december_file, former);
    const std::string note =
        to_sjis("ファイルが他で変更されています．もう一度選ぶと上書きします．");
    Script s;
    s.wait_ms(10).check(edit_day_one).check([&] { write_file(december_file, theirs); });
    strokes(s, {SCAN_ESC, SCAN_RETURN}).check([&] {
        EXPECT_EQ(file_bytes(december_file), theirs);
        EXPECT_EQ(text_row(23, 4, 3 + static_cast<int>(note.size())), note);
        EXPECT_EQ(text_attr(10, 24), marked) << "the menu is back at its first choice";
        EXPECT_EQ(stdout_text(), "") << "not a failed save";
    });
    // Back to input and out again: the change is still news.
    strokes(s, {SCAN_LEFT, SCAN_RETURN, SCAN_ESC, SCAN_RETURN}).check([&] {
        EXPECT_EQ(file_bytes(december_file), theirs);
        EXPECT_EQ(text_row(23, 4, 3 + static_cast<int>(note.size())), note);
    });
    s.stroke(SCAN_RETURN);
    EXPECT_EQ(run_on(s), 0);
    std::string saved = file_bytes(december_file);
    EXPECT_EQ(saved.substr(0, MONTH_FILE_SIZE), records_image());
    EXPECT_EQ(saved.substr(4, 4), "36.5");
    EXPECT_EQ(saved.substr(MONTH_FILE_SIZE), theirs.substr(MONTH_FILE_SIZE));
}

// No temporary file can be made (no free inode, a folder that takes no new
// file): the save fails and the month is never written in place, where a
// cut would tear it. Once the folder takes files again, the save is made.
TEST_F(SaveTest, NoRoomForATemporaryFileFailsTheSaveWithoutWritingInPlace)
{
    write_file(december_file, pattern(2000, 9));
    struct stat before {};
    stat(december_file, &before);
    writes_seen = 0;
    Script s;
    s.wait_ms(10).check(edit_day_one);
    strokes(s, {SCAN_ESC, SCAN_RETURN}).check([&] {
        EXPECT_EQ(stdout_text(), write_report);
        EXPECT_EQ(text_attr(10, 24), marked) << "the menu is back at its first choice";
        EXPECT_EQ(writes_seen, 0) << "nothing written anywhere, the month least of all";
        EXPECT_EQ(file_bytes(december_file), pattern(2000, 9));
        EXPECT_FALSE(month_is_free(december_file)) << "the month file carries the lock";
        month_store_fault = nullptr;
    });
    s.stroke(SCAN_RETURN);
    EXPECT_EQ(run_on(s, december_2026, [] { month_store_fault = no_temporary; }), 0);
    std::string saved = file_bytes(december_file);
    EXPECT_EQ(saved.substr(0, MONTH_FILE_SIZE), records_image());
    EXPECT_EQ(saved.substr(MONTH_FILE_SIZE), pattern(2000, 9).substr(MONTH_FILE_SIZE));
    struct stat after {};
    stat(december_file, &after);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, once a temporary file could be made";
    EXPECT_EQ(directory_names(), std::vector<std::string>{december_file});
}

TEST_F(SaveTest, LinksAndPermissionsSurviveTheSave)
{
    std::filesystem::create_directory("data");
    write_file("data/real.dat", pattern(MONTH_FILE_SIZE, 4));
    chmod("data/real.dat", 0640);
    std::filesystem::create_symlink("data/real.dat", december_file);
    write_file("twin.dat", pattern(MONTH_FILE_SIZE, 6));
    std::filesystem::create_hard_link("twin.dat", "nore12611.dat");

    for (DosDate date : {december_2026, DosDate{2026, 11, 1}}) {
        Script s;
        s.wait_ms(10).check(edit_day_one);
        strokes(s, {SCAN_ESC, SCAN_RETURN});
        EXPECT_EQ(run_on(s, date), 0);
    }
    // The link still points at the file it did, which holds the new month.
    EXPECT_TRUE(std::filesystem::is_symlink(december_file));
    EXPECT_EQ(std::filesystem::read_symlink(december_file), "data/real.dat");
    EXPECT_EQ(file_bytes("data/real.dat").substr(4, 4), "36.5");
    struct stat st {};
    stat("data/real.dat", &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(directory_names("data"), std::vector<std::string>{"real.dat"});
    // A hard-linked month is saved by its name: the other name keeps the
    // month as it was, as a copy made with links (cp -l) expects.
    EXPECT_EQ(std::filesystem::hard_link_count("twin.dat"), 1u);
    EXPECT_EQ(file_bytes("twin.dat"), pattern(MONTH_FILE_SIZE, 6));
    EXPECT_EQ(file_bytes("nore12611.dat"), records_image());
    EXPECT_EQ(directory_names(),
              (std::vector<std::string>{"data", "nore12611.dat", december_file, "twin.dat"}));
}

TEST_F(SaveTest, StaleTemporaryFileFromACrashIsCleanedUp)
{
    std::string former = pattern(MONTH_FILE_SIZE, 8);
    write_file(december_file, former);
    const std::string stale = std::string(".") + december_file + ".tmp-Ab3dEf";
    write_file(stale, "torn");
    Script s;
    s.wait_ms(10).check([&] {
        EXPECT_EQ(records_without_bars(), without_bars(former))
            << "the month comes from the month file";
        EXPECT_EQ(directory_names(), (std::vector<std::string>{december_lock, december_file}));
    });
    strokes(s, {SCAN_ESC, SCAN_RETURN});
    EXPECT_EQ(run_on(s), 0);
    EXPECT_EQ(file_bytes(december_file), records_image());
    EXPECT_EQ(directory_names(), std::vector<std::string>{december_file});
}

}  // namespace
