// The month file in the states an old disk or another program leaves it in:
// a full disk during the save, a directory of its name, a directory that
// takes no new files, a symbolic link, a longer and a shorter file.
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
        EXPECT_EQ(directory_names(), std::vector<std::string>{december_file});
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

// Root may create files in a directory without write permission, so the
// refusal of the temporary file is made by the hook as well as by the mode.
int directory_takes_no_new_file(StoreCall service, size_t*)
{
    return service == StoreCall::create ? EACCES : 0;
}

TEST_F(MonthFileFaultTest, ReadOnlyDirectoryIsWrittenInPlaceWithNothingLeftBehind)
{
    const std::string old_bytes = pattern(MONTH_FILE_SIZE, 6);
    write_file(december_file, old_bytes);
    struct stat before {};
    stat(december_file, &before);
    chmod(".", 0555);
    EXPECT_EQ(run_on(edit_and_save(), december_2026,
                     [] { month_store_fault = directory_takes_no_new_file; }),
              0);
    chmod(".", 0755);
    std::string saved = file_bytes(december_file);
    ASSERT_EQ(saved.size(), static_cast<size_t>(MONTH_FILE_SIZE));
    EXPECT_EQ(saved.substr(4, 5), std::string("36.5\0", 5));
    EXPECT_EQ(directory_names(), std::vector<std::string>{december_file});
    struct stat after {};
    stat(december_file, &after);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, written in place";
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
