// A month filled in as a person would, through the real program: the bars
// stand where their temperatures put them, and the frames are written as PNGs
// (snapshots/ in the build directory) for people to look at.
#include "temp_folder.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/diary.h"
#include "host/script/script.h"
#include "screen/graph.h"
#include "snapshots/readme_month.h"

namespace {

class SnapshotTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        output_ = std::filesystem::current_path() / "snapshots";
        std::filesystem::create_directories(output_);
        ASSERT_FALSE(directory_.empty());
        std::filesystem::current_path(directory_);
    }
    void TearDown() override
    {
        reset_all_state();
        std::filesystem::current_path(output_.parent_path());
    }
    std::filesystem::path output_;
    TempFolder folder_{"diary-snapshot"};
    const std::filesystem::path& directory_ = folder_.path();
};

TEST_F(SnapshotTest, AFilledMonthShowsItsBarsAndTexts)
{
    std::string first_screen = (output_ / "first-screen.png").string();
    std::string filled = (output_ / "filled-month.png").string();
    Script s;
    s.wait_ms(20);
    int filled_days = 0;
    for (const ReadmeDay& day : readme_days) {
        fill_cell(s, day.temperature);
        fill_cell(s, day.sex);
        fill_cell(s, day.diary);
        if (++filled_days == 8) {  // the first screen, before any scroll
            s.wait_ms(20).check([&] { EXPECT_TRUE(write_frame_png(first_screen)); });
        }
    }
    s.wait_ms(20).check([&] {
        // Days 6..20 are on rows 5..19 after the scrolls.
        EXPECT_EQ(diary.current_day, 20);
        for (int row = 5; row <= 19; row++) {
            int day = diary.current_day - (diary.cursor_row - row);
            if (day >= 20) {
                continue;
            }
            int16_t end = diary.month_records[day].bar_end;
            int middle = 16 * (row - 1) + 7;
            EXPECT_GT(end, BAR_START) << "day " << day + 1;
            EXPECT_EQ(machine.graphics[middle][end - 1], 5) << "cyan inside, day " << day + 1;
            EXPECT_EQ(machine.graphics[middle][end], 6) << "yellow outline, day " << day + 1;
            if (end < 292) {
                EXPECT_EQ(machine.graphics[middle][end + 1], 0) << "day " << day + 1;
            }
            EXPECT_EQ(text_row(row, 11, 14), readme_days[day].temperature);
        }
        EXPECT_EQ(text_row(17, 38, 41), to_sjis("元気"));  // day 19, two rows above day 21
        EXPECT_TRUE(write_frame_png(filled));
    });
    s.stroke(SCAN_ESC).stroke(SCAN_RETURN);
    int status = run_scripted(s, [] {
        reset_all_state();
        machine.have_fixed_date = true;
        machine.fixed_date = readme_today;
        return diary_main();
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(std::filesystem::file_size("nore12612.dat"), 1736u);
    EXPECT_GT(std::filesystem::file_size(filled), 0u);
}

}  // namespace
