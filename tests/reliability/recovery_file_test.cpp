// The recovery file of unsaved edits, attacked: damaged or foreign files
// under its name, another program's rename over the month while a copy has
// it, a change to the month file between a cut-short run and its restore,
// and a sudden end while a cell is being typed in. Whatever happens, an edit
// once typed is offered at the next start, the user is told on the screen
// what became of a file that could not be used, and nobody else's file
// changes.
#include <sys/stat.h>
#include <sys/wait.h>

#include "reliability_fixture.h"

namespace {

using RecoveryFileTest = DiaryTest;

constexpr uid_t nobody = 65534;

std::string day_text(int day, int offset, int size)
{
    const auto* record = reinterpret_cast<const char*>(&diary.month_records[day - 1]);
    return std::string(record + offset, strnlen(record + offset, static_cast<size_t>(size)));
}
std::string temperature_of(int day) { return day_text(day, 4, 6); }
std::string diary_text_of(int day) { return day_text(day, 13, 41); }

void empty_the_folder()
{
    for (const auto& entry : std::filesystem::directory_iterator("."))
        std::filesystem::remove_all(entry.path());
}

// The names in the folder that begin with prefix.
std::vector<std::string> names_starting(const std::string& prefix)
{
    std::vector<std::string> names;
    for (const std::string& name : directory_names())
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
    return names;
}

// The next start asks about the earlier run's edits; RETURN restores them.
void expect_restored_day_one(const char* temperature)
{
    Script s;
    s.wait_ms(10).check(
        [] { EXPECT_EQ(screen_text(10, 24, "復元する"), to_sjis("復元する")) << "the question"; });
    s.stroke(SCAN_RETURN).check([&] { EXPECT_EQ(temperature_of(1), temperature); });
    EXPECT_EQ(run_on(s), SCRIPT_ENDED);
}

// A file of the user's under the recovery file's name that is none of this
// month's, or another user's: the start says so on row 25, the file is moved
// aside (the user's) or left alone (another's), and the edit accepted next
// survives the run's sudden end, offered at the start after.
TEST_F(RecoveryFileTest, DamagedOrForeignFileIsSaidOnTheScreenAndRecoveryGoesOn)
{
    const std::string damaged =
        to_sjis("未保存の入力のファイルが壊れています．別の名前で残しました．");
    const std::string foreign =
        to_sjis("未保存の入力のファイルは他のユーザーのものです．別の名前に残します．");
    // A genuine recovery file of another month, and one of this month's.
    std::string of_november, of_december;
    {
        StoreError error;
        auto other = MonthStore::open("nore12611.dat", {2026, 11}, &error);
        ASSERT_TRUE(other) << describe(error);
        ASSERT_EQ(other->write_recovery(other->loaded(), &error), StoreStatus::done);
        of_november = file_bytes(".nore12611.dat.unsaved");
        auto own = MonthStore::open(december_file, {2026, 12}, &error);
        ASSERT_EQ(own->write_recovery(MonthBytes(reinterpret_cast<const uint8_t*>(
                                                     pattern(MONTH_FILE_SIZE, 2).data()),
                                                 MONTH_FILE_SIZE),
                                      &error),
                  StoreStatus::done);
        of_december = file_bytes(recovery_file);
        own->remove_recovery();
    }
    std::string flipped = of_december;
    flipped[40] ^= 0x10;
    struct Case {
        const char* name;
        std::function<bool()> make;  // false: the machine cannot
        bool anothers;
    } cases[] = {
        {"a flipped byte", [&] { return write_file(recovery_file, flipped), true; }, false},
        {"cut short", [&] { return write_file(recovery_file, of_december.substr(0, 900)), true; },
         false},
        {"empty", [&] { return write_file(recovery_file, ""), true; }, false},
        {"2 GB",
         [&] {
             return write_file(recovery_file, ""), truncate(recovery_file.c_str(), 1L << 31) == 0;
         },
         false},
        {"another month's", [&] { return write_file(recovery_file, of_november), true; }, false},
        {"a link", [&] { return symlink(december_file, recovery_file.c_str()) == 0; }, false},
        {"a FIFO", [&] { return mkfifo(recovery_file.c_str(), 0600) == 0; }, false},
        {"a folder", [&] { return mkdir(recovery_file.c_str(), 0700) == 0; }, false},
        {"another user's",
         [&] {
             if (geteuid() != 0) return false;
             write_file(recovery_file, of_december);
             return chown(recovery_file.c_str(), nobody, nobody) == 0;
         },
         true},
    };
    bool skipped = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        empty_the_folder();
        write_file(december_file, pattern(MONTH_FILE_SIZE, 5));
        if (!c.make()) {
            skipped = true;
            continue;
        }
        const std::string notice = c.anothers ? foreign : damaged;
        Script s;
        s.wait_ms(10).check([&] {
            EXPECT_EQ(text_row(25, 4, 3 + static_cast<int>(notice.size())), notice);
            EXPECT_NE(screen_text(10, 24, "復元する"), to_sjis("復元する")) << "nothing offered";
        });
        edit_day_one(s).check([&] {
            EXPECT_EQ(text_row(25, 4, 3 + static_cast<int>(notice.size())),
                      std::string(notice.size(), ' '))
                << "gone with the next key";
        });
        EXPECT_EQ(run_on(s), SCRIPT_ENDED);  // cut short, as a kill would
        if (c.anothers) {
            EXPECT_EQ(file_bytes(recovery_file), of_december) << "left as it was";
        } else {
            EXPECT_EQ(names_starting(recovery_file + ".damaged-").size(), 1u) << "moved aside";
        }
        expect_restored_day_one("36.5");
    }
    if (skipped) GTEST_SKIP() << "another user's file needs root to make";
}

// Another program renames a new file over the month while a copy of the
// diary has it (and its unsaved edits): a second copy still finds the month
// in use and cannot offer, let alone remove, the first copy's edits.
TEST_F(RecoveryFileTest, SecondCopyIsRefusedAfterARenameOverTheMonth)
{
    write_file(december_file, pattern(MONTH_FILE_SIZE, 4));
    StoreError error;
    auto first_copy = MonthStore::open(december_file, {2026, 12}, &error);
    ASSERT_TRUE(first_copy);
    ASSERT_EQ(first_copy->write_recovery(first_copy->loaded(), &error), StoreStatus::done);
    const std::string kept = file_bytes(recovery_file);
    write_file("elsewhere.dat", pattern(MONTH_FILE_SIZE, 9));
    std::filesystem::rename("elsewhere.dat", december_file);

    EXPECT_EQ(run_on(look_and_quit()), 1);
    EXPECT_EQ(stdout_text(), "\nERROR CODE 5\n" + to_sjis("ファイルは他で使用中です．"));
    EXPECT_EQ(file_bytes(recovery_file), kept);
    const char* where = nullptr;
    EXPECT_EQ(month_store_secure_recovery(&where), SuddenEnd::kept);
    EXPECT_EQ(file_bytes(recovery_file), kept);
}

// Day 1 typed in a run that ended early; another program then wrote day 5.
// The question says so, the restore takes day 1 from the run and day 5 from
// the file, and the save keeps both.
TEST_F(RecoveryFileTest, RestoreAfterAnOutsideChangeKeepsThatChange)
{
    write_file(december_file, std::string(MONTH_FILE_SIZE, '\0'));
    Script first;
    edit_day_one(first);
    EXPECT_EQ(run_on(first), SCRIPT_ENDED);
    std::string changed = file_bytes(december_file);
    const std::string day_five = to_sjis("検診");
    changed.replace(4 * 56 + 13, day_five.size(), day_five);
    write_file("other.dat", changed);
    std::filesystem::rename("other.dat", december_file);

    Script s;
    s.wait_ms(10).check([] {
        EXPECT_EQ(
            screen_text(4, 23, "ファイルが他で変更されています．入力した日だけを復元します．"),
            to_sjis("ファイルが他で変更されています．入力した日だけを復元します．"));
        EXPECT_EQ(screen_text(4, 25, "他で変更された日：5"), to_sjis("他で変更された日：5"));
    });
    s.stroke(SCAN_RETURN).check([&] {
        EXPECT_EQ(temperature_of(1), "36.5");
        EXPECT_EQ(diary_text_of(5), day_five);
        EXPECT_EQ(text_row(25, 4, 22), std::string(19, ' ')) << "gone with the question";
    });
    strokes(s, {SCAN_ESC, SCAN_RETURN});
    EXPECT_EQ(run_on(s), 0);
    std::string saved = file_bytes(december_file);
    EXPECT_EQ(saved.substr(4, 5), std::string("36.5\0", 5));
    EXPECT_EQ(saved.substr(4 * 56 + 13, day_five.size() + 1), day_five + '\0');
    EXPECT_FALSE(exists(recovery_file));
}

// A signal while a cell is being typed in: what the cell shows is kept (not
// the bytes a deletion left behind it), and offered at the next start.
TEST_F(RecoveryFileTest, SuddenEndKeepsTheTextOfTheCellBeingTyped)
{
    struct Case {
        const char* name;
        std::function<void(Script&)> type;
        const char* shown;  // the text the cell showed, UTF-8
        int column;
    } cases[] = {
        {"a temperature", [](Script& s) { s.type("36.7"); }, "36.7", 0},
        {"a diary text, its end deleted",
         [](Script& s) { s.type("日記を書く").wait_ms(50).stroke(SCAN_BS).stroke(SCAN_BS); },
         "日記を", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        empty_the_folder();
        Script s;
        s.wait_ms(10);
        for (int i = 0; i < c.column; i++) s.stroke(SCAN_RIGHT);
        s.stroke(SCAN_RETURN).wait_ms(400);
        c.type(s);
        s.wait_ms(50).check([] {
            const char* where = nullptr;
            EXPECT_EQ(month_store_secure_recovery(&where), SuddenEnd::kept);
            EXPECT_STREQ(where, recovery_file.c_str());
        });
        EXPECT_EQ(run_on(s), SCRIPT_ENDED);
        Script next;
        next.wait_ms(10).stroke(SCAN_RETURN).check([&] {
            std::string text = c.column == 0 ? temperature_of(1) : diary_text_of(1);
            EXPECT_EQ(text, to_sjis(c.shown));
        });
        EXPECT_EQ(run_on(next), SCRIPT_ENDED);
    }
}

}  // namespace
