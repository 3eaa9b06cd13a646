// The line editor driven through the script host, pass by pass on virtual time.
#include <gtest/gtest.h>

#include <cstring>

#include "edit/editor_services.h"
#include "edit/history.h"
#include "edit/line_editor.h"
#include "host/script/script.h"
#include "pc98/console.h"

namespace {

constexpr int field_column = 38;
constexpr int field_row = 7;

class LineEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_all_state();
        line_editor_reset();
        console_reset();
    }
    void TearDown() override { history_clear(&history); }

    int edit(const Script& script, const std::string& text, int16_t maximum, int16_t mode)
    {
        std::memset(field, 0, sizeof field);
        std::memcpy(field, text.data(), text.size());
        console_move(field_column, field_row);
        return run_scripted(script, [&] { return edit_line(field, maximum, mode, &history); });
    }
    std::string text() const { return reinterpret_cast<const char*>(field); }
    std::string screen(int cells) const
    {
        return text_row(field_row, field_column, field_column + cells - 1);
    }

    uint8_t field[82];
    InputHistory history{10, 0, nullptr, nullptr};
};

TEST_F(LineEditorTest, TypedTextThenReturnIsAccepted)
{
    Script s;
    s.wait_ms(10).type("ab").wait_ms(10).stroke(SCAN_RETURN);
    EXPECT_EQ(edit(s, "", 40, EDIT_MODE_TEXT), 0);
    EXPECT_EQ(text(), "ab");
    EXPECT_EQ(screen(3), "ab ");
    ASSERT_EQ(history.count, 1);
    EXPECT_STREQ(history.newest->text, "ab");
}

}  // namespace
