// Files and folders of other users: a month another user planted in a
// shared folder, a month or a folder anyone may write, another user's folder
// for root. The diary refuses them with its report and a reason on standard
// error, and changes nothing; in a sticky shared folder its own month works
// as anywhere, and a save never gives others more rights than they had.
#include <sys/stat.h>
#include <sys/wait.h>

#include "reliability_fixture.h"

namespace {

using SharedFolderTest = DiaryTest;

constexpr uid_t nobody = 65534;

// Runs body in a child process as nobody; true when it returned true.
template <typename Body> bool as_nobody(Body body)
{
    pid_t child = fork();
    if (child == 0) {
        umask(0);
        if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(100);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct stat stat_of(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st;
}

const std::string open_report = "\nERROR CODE 1\n" + to_sjis("ファイルがオープンできません．");

TEST_F(SharedFolderTest, MonthsAndFoldersOthersOwnOrMayWriteAreRefusedAndLeftAsTheyWere)
{
    struct Case {
        const char* name;
        bool as_another_user;  // needs root
        unsigned folder_mode;  // of the folder "shared" the month is in
        unsigned month_mode;   // 0: no month file there
        const char* reason;
    } cases[] = {
        {"another user's month, open to all, in a sticky shared folder", true, 01777, 0666,
         "another user's file"},
        {"another user's month, private, in a sticky shared folder", true, 01777, 0600,
         "another user's file"},
        {"the user's month, open to all", false, 0700, 0666,
         "a file other users can write (chmod o-w)"},
        {"a folder open to all, without its sticky bit", false, 0777, 0,
         "in a folder other users can write"},
        {"another user's folder, for root", true, 0755, 0, "in another user's folder"},
    };
    chmod(".", 0711);  // for nobody to reach the shared folder
    bool skipped = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.as_another_user && geteuid() != 0) {
            skipped = true;
            continue;
        }
        std::filesystem::create_directory("shared");
        chmod("shared", 0777);
        const std::string month = std::string("shared/") + december_file;
        const std::string bytes = pattern(MONTH_FILE_SIZE, 3);
        if (c.month_mode != 0) {
            auto plant = [&] {
                write_file(month, bytes);
                return chmod(month.c_str(), c.month_mode) == 0;
            };
            ASSERT_TRUE(c.as_another_user ? as_nobody(plant) : plant());
        }
        if (c.as_another_user && c.month_mode == 0) {
            ASSERT_EQ(chown("shared", nobody, nobody), 0);
        }
        chmod("shared", c.folder_mode);
        struct stat before = stat_of(month);

        testing::internal::CaptureStderr();
        int status = run_opening(edit_and_save(), opening_of({2026, 12}, "shared"));
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1);
        EXPECT_EQ(stdout_text(), open_report);
        EXPECT_EQ(said, "diary98: " + month + ": " + c.reason + "\n");
        if (c.month_mode != 0) {
            struct stat after = stat_of(month);
            EXPECT_EQ(file_bytes(month), bytes);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(directory_names("shared"), std::vector<std::string>{december_file});
        } else {
            EXPECT_TRUE(std::filesystem::is_empty("shared")) << "no month made there";
        }
        chmod("shared", 0700);
        std::filesystem::remove_all("shared");
    }
    if (skipped) GTEST_SKIP() << "another user's files need root to make";
}

// In a sticky folder open to all (as /tmp) nobody may rename or remove
// another's file: the user's own month is the user's there. A new month is
// private; a save keeps the mode the user gave the month, but never keeps
// the right of others to write it.
TEST_F(SharedFolderTest, OwnMonthInAStickySharedFolderIsSavedAndNoSaveGivesOthersMoreRights)
{
    std::filesystem::create_directory("shared");
    chmod("shared", 01777);
    const std::string month = std::string("shared/") + december_file;
    EXPECT_EQ(run_opening(edit_and_save(), opening_of({2026, 12}, "shared")), 0);
    EXPECT_EQ(stat_of(month).st_mode & 07777, 0600u);
    EXPECT_EQ(file_bytes(month).substr(4, 5), std::string("36.5\0", 5));

    chmod(month.c_str(), 0640);
    Script s;
    // Opened to all by the user while the diary has it.
    edit_day_one(s).check([&] { chmod(month.c_str(), 0666); });
    strokes(s, {SCAN_ESC, SCAN_RETURN});
    EXPECT_EQ(run_opening(s, opening_of({2026, 12}, "shared")), 0);
    EXPECT_EQ(stat_of(month).st_mode & 07777, 0664u);
    EXPECT_EQ(directory_names("shared"), std::vector<std::string>{december_file});
}

}  // namespace
