// Shared by the editor's tests: one field on row 7 from column 38, edited
// through the script host, with what the editor left on screen and in sound.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "edit/editor_services.h"
#include "edit/history.h"
#include "edit/line_editor.h"
#include "host/script/script.h"
#include "pc98/console.h"
#include "pc98/pc98_state.h"

constexpr int FIELD_COLUMN = 38;
constexpr int FIELD_ROW = 7;

// A script that lets the entry's 200-pass settle run out first, so that the
// editor sleeps until the first event and the next pass falls on it.
inline Script settled()
{
    Script s;
    s.wait_passes(400);
    return s;
}

// A cursor key stroke, then a pause past the move's settle of 60 passes
// (100 ms, counted only while passes run, not during an error tone): pressed
// again sooner, the key only goes on counting its repeat.
inline Script& arrow(Script& s, uint8_t scan) { return s.stroke(scan).wait_ms(100); }

class EditorTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        reset_all_state();
        line_editor_reset();
        pc98_reset();
    }
    void TearDown() override { history_clear(&history); }

    // Edits text (raw Shift JIS bytes) in a fresh field; the result, or
    // SCRIPT_ENDED when the editor was still waiting at the end.
    int edit(const Script& script, const std::string& text, int16_t maximum, int16_t mode)
    {
        std::memset(field, 0, sizeof field);
        std::memcpy(field, text.data(), text.size());
        console_move(FIELD_COLUMN, FIELD_ROW);
        console_write(text.c_str());  // what the day row shows before the edit
        console_move(FIELD_COLUMN, FIELD_ROW);
        returned_at = -1;
        int result = run_scripted(script, [&] {
            int r = edit_line(field, maximum, mode, &history);
            returned_at = script_now_us();
            return r;
        });
        EXPECT_TRUE(line_editor_invariants_hold());
        // Keys the edit ended on are still down: the next edit starts afresh.
        machine.keyboard = Keyboard{};
        return result;
    }

    // The field's bytes up to its zero (during an edit: may run past length).
    std::string text() const { return reinterpret_cast<const char*>(field); }
    std::string bytes(size_t count) const
    {
        return std::string(reinterpret_cast<const char*>(field), count);
    }
    std::string screen(int cells) const
    {
        return text_row(FIELD_ROW, FIELD_COLUMN, FIELD_COLUMN + cells - 1);
    }
    int cursor() const { return console_column() - FIELD_COLUMN; }
    size_t tones() const { return machine.speaker.log.size(); }

    uint8_t field[82];
    InputHistory history{10, 0, nullptr, nullptr};
    int64_t returned_at = -1;
};
