// The month file in the states an old disk or another program leaves it in:
// a full disk during the save, a directory of its name, a folder that takes
// no new files (read-only, or no free inode), a symbolic link, a longer and
// a shorter file, a sparse file of gigabytes.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include "reliability_fixture.h"

namespace {

using MonthFileFaultTest = DiaryTest;

// Fills the file system holding the current directory until it takes no
// more; the filler is the file "filler".
void fill_the_disk()
{
    std::ofstream filler("filler", std::ios::binary);
    std::string block(4096, 'f');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) filler.flush();
}

long disk_budget = -1;  // bytes writes may still take; -1: any

int disk_fills_up(StoreCall service, size_t* length)
{
    if (service != StoreCall::write || disk_budget < 0) return 0;
    if (static_cast<long>(*length) > disk_budget) {
        if (disk_budget == 0) return ENOSPC;
        *length = static_cast<size_t>(disk_budget);
    }
    disk_budget -= static_cast<long>(*length);
    return 0;
}

// The save fails on a full disk with the code-3 report and the menu back,
// the old month kept and no temporary file; once room is made, the second
// try saves. A small tmpfs made for the test where the system allows the
// mount, otherwise a disk emulated by the file hook that takes 1000 bytes.
TEST_F(MonthFileFaultTest, FullDiskKeepsTheOldMonthAndTheSecondTrySaves)
{
    const std::string old_bytes = pattern(MONTH_FILE_SIZE, 2);
    std::filesystem::create_directory("small");
    bool mounted = mount("tmpfs", "small", "tmpfs", 0, "size=16k") == 0;
    std::filesystem::current_path("small");
    write_file(december_file, old_bytes);
    if (mounted) fill_the_disk();
    disk_budget = mounted ? -1 : 1000;
    Script s = edit_and_save();
    s.wait_ms(10).check([&] {
        EXPECT_EQ(stdout_text(), write_report);
        EXPECT_EQ(text_attr(10, 24), marked) << "the menu is back at its first choice";
        EXPECT_TRUE(file_bytes(december_file) == old_bytes);
        std::filesystem::remove("filler");
        EXPECT_EQ(directory_names(), (std::vector<std::string>{december_lock, december_file}));
        disk_budget = -1;  // room made
    });
    s.stroke(SCAN_RETURN);
    int status = run_on(s, december_2026, [] { month_store_fault = disk_fills_up; });
    std::string saved = file_bytes(december_file);
    std::vector<std::string> names = directory_names();
    std::filesystem::current_path(directory_);
    if (mounted) umount("small");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(saved.substr(4, 5), std::string("36.5\0", 5));
    EXPECT_EQ(names, std::vector<std::string>{december_file});
    std::printf("[ figures  ] full disk: %s\n",
                mounted ? "a 16 KiB tmpfs mounted for the test" : "emulated by the file hook");
}

TEST_F(MonthFileFaultTest, DirectoryOfTheMonthsNameIsReportedAndLeftAlone)
{
    std::filesystem::create_directory(december_file);
    write_file(std::string(december_file) + "/inside", "kept");
    EXPECT_EQ(run_on(edit_and_save()), 1);
    EXPECT_EQ(stdout_text(), "\nERROR CODE 1\n" + to_sjis("ファイルがオープンできません．"));
    EXPECT_TRUE(std::filesystem::is_directory(december_file));
    EXPECT_EQ(file_bytes(std::string(december_file) + "/inside"), "kept");
}

// The test program's own mount namespace, made once, so that a file system
// mounted for a test is seen by nobody else and goes with the program.
bool in_private_mount_namespace()
{
    static bool made = unshare(CLONE_NEWNS) == 0 &&
                       mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return made;
}

// Root may create files in a directory without write permission, so the
// refusal of the new file is made by the hook as well as by the mode; the
// writes the store tries are counted.
int month_writes;
int folder_takes_no_new_file(StoreCall service, size_t*)
{
    if (service == StoreCall::write) month_writes++;
    return service == StoreCall::create ? EACCES : 0;
}
int count_writes(StoreCall service, size_t*)
{
    if (service == StoreCall::write) month_writes++;
    return 0;
}

// No temporary file can be made, so there is no save: the month is never
// written in place (a cut there would tear it), the menu comes back with the
// report, and leaving without saving keeps the month as it was. A read-only
// folder, and a tmpfs whose every inode is taken (mounted in a mount
// namespace of the test's own, where the system allows it).
TEST_F(MonthFileFaultTest, FolderThatTakesNoNewFileFailsTheSaveAndIsNeverWrittenInPlace)
{
    const std::string old_bytes = pattern(MONTH_FILE_SIZE, 6);
    bool skipped = false;
    for (bool no_inodes : {false, true}) {
        SCOPED_TRACE(no_inodes ? "tmpfs without a free inode" : "read-only folder");
        std::filesystem::create_directory("small");
        if (no_inodes) {
            // Its root and the month file take both of its inodes.
            if (!in_private_mount_namespace() ||
                mount("tmpfs", "small", "tmpfs", 0, "nr_inodes=2,mode=0700") != 0) {
                skipped = true;
                std::filesystem::remove("small");
                continue;
            }
        }
        std::filesystem::current_path("small");
        write_file(december_file, old_bytes);
        struct stat before {};
        stat(december_file, &before);
        if (!no_inodes) chmod(".", 0555);
        month_writes = 0;
        Script s = edit_and_save();
        s.wait_ms(10).check([&] {
            EXPECT_EQ(stdout_text(), write_report);
            EXPECT_EQ(text_attr(10, 24), marked) << "the menu is back at its first choice";
            EXPECT_EQ(month_writes, 0) << "nothing written, the month least of all";
        });
        strokes(s, {SCAN_RIGHT, SCAN_RETURN});
        int status = run_on(s, december_2026, [&] {
            month_store_fault = no_inodes ? count_writes : folder_takes_no_new_file;
        });
        chmod(".", 0755);
        struct stat after {};
        stat(december_file, &after);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_TRUE(file_bytes(december_file) == old_bytes);
        EXPECT_EQ(directory_names(), std::vector<std::string>{december_file});
        std::filesystem::current_path(directory_);
        if (no_inodes) umount("small");
        std::filesystem::remove_all("small");
    }
    if (skipped) GTEST_SKIP() << "no tmpfs could be mounted here (needs root)";
}

// A sparse month file of 2 GB is no month: refused at start as a damaged
// file, without reading it, and left as it was.
TEST_F(MonthFileFaultTest, FileOfGigabytesIsRefusedAsDamagedWithoutReadingIt)
{
    write_file(december_file, pattern(MONTH_FILE_SIZE, 2));
    std::filesystem::resize_file(december_file, 1L << 31);
    struct stat before {};
    stat(december_file, &before);
    month_writes = 0;
    EXPECT_EQ(run_on(edit_and_save(), december_2026, [] { month_store_fault = count_writes; }), 1);
    EXPECT_EQ(stdout_text(), "\nERROR CODE 2\n" + to_sjis("ファイルの読み込みに失敗しました．"));
    struct stat after {};
    stat(december_file, &after);
    EXPECT_EQ(after.st_size, 1L << 31);
    EXPECT_EQ(after.st_blocks, before.st_blocks) << "nothing filled in";
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(month_writes, 0);
    EXPECT_EQ(directory_names(), std::vector<std::string>{december_file});
}

TEST_F(MonthFileFaultTest, SymbolicLinkSurvivesAndItsTargetIsSaved)
{
    std::filesystem::create_directory("elsewhere");
    write_file("elsewhere/month.dat", pattern(MONTH_FILE_SIZE, 8));
    std::filesystem::create_symlink("elsewhere/month.dat", december_file);
    EXPECT_EQ(run_on(edit_and_save()), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(december_file));
    EXPECT_EQ(std::filesystem::read_symlink(december_file), "elsewhere/month.dat");
    EXPECT_EQ(file_bytes("elsewhere/month.dat").substr(4, 5), std::string("36.5\0", 5));
    EXPECT_EQ(directory_names("elsewhere"), std::vector<std::string>{"month.dat"});
}

// A longer file keeps its tail; a file one byte short loads its 1735 bytes,
// the missing byte reads zero, and the save writes all 1736. Days 16 on are
// not drawn by the first screen, so their bytes come back as they were.
TEST_F(MonthFileFaultTest, LongerAndOneByteShortFilesKeepEveryByteTheyHad)
{
    for (size_t length : {size_t{2000}, size_t{MONTH_FILE_SIZE - 1}}) {
        SCOPED_TRACE(length);
        const std::string old_bytes = pattern(length, 4);
        write_file(december_file, old_bytes);
        EXPECT_EQ(run_on(edit_and_save()), 0);
        std::string saved = file_bytes(december_file);
        ASSERT_EQ(saved.size(), std::max(length, size_t{MONTH_FILE_SIZE}));
        EXPECT_EQ(saved.substr(4, 5), std::string("36.5\0", 5));
        constexpr size_t undrawn = 15 * sizeof(DayRecord);
        EXPECT_TRUE(saved.substr(undrawn, length - undrawn) == old_bytes.substr(undrawn));
        if (length < MONTH_FILE_SIZE) {
            EXPECT_EQ(saved[MONTH_FILE_SIZE - 1], '\0');
        }
        EXPECT_EQ(directory_names(), std::vector<std::string>{december_file});
    }
}

}  // namespace
