// RETURN on a cell: the edit of that field of the current day, in place, and
// what follows from it (the temperature's bar, the step to the next cell, the
// navigation rules and the highlight back).
#include "edit/field_edit.h"

#include <cstring>

#include "app/diary.h"
#include "edit/line_editor.h"
#include "pc98/console.h"
#include "pc98/keyboard.h"
#include "pc98/text_screen.h"
#include "screen/screen.h"

InputHistory temperature_history = {10, 0, nullptr, nullptr};
InputHistory sex_history = {10, 0, nullptr, nullptr};
InputHistory diary_history = {10, 0, nullptr, nullptr};

namespace {

constexpr uint16_t history_capacity = 10;

struct ColumnEdit {
    int16_t maximum_length;  // the field holds one byte more, for the terminator
    int16_t mode;
    InputHistory* history;
};

constexpr ColumnEdit column_edits[3] = {
    {5, EDIT_MODE_NUMERIC, &temperature_history},
    {2, EDIT_MODE_NUMERIC, &sex_history},
    {40, EDIT_MODE_TEXT, &diary_history},
};
static_assert(sizeof(DayRecord::temperature_text) == 5 + 1);
static_assert(sizeof(DayRecord::sex_text) == 2 + 1);
static_assert(sizeof(DayRecord::diary_text) == 40 + 1);

uint8_t* column_field(DayRecord& record, int16_t column)
{
    switch (column) {
    case 0: return record.temperature_text;
    case 1: return record.sex_text;
    default: return record.diary_text;
    }
}

// The graph's scale: 35.5 degrees at x 153, 70 pixels a degree, up to 37.5.
constexpr float lowest_temperature = 35.5f;
constexpr float highest_temperature = 37.5f;
constexpr float pixels_per_degree = 70.0f;
constexpr float graph_left = 153.0f;
constexpr int16_t no_bar = 153;

// The text's leading decimal number as strtod reads it (blanks, a sign,
// digits with a point, 0 when there is none), but no further than the
// field's own bytes and in any locale. With at most six digits the digits
// and the power of ten are exact, so the one division rounds as strtod does.
double leading_number(const uint8_t* text, size_t size)
{
    size_t i = 0;
    while (i < size && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) i++;
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    double digits = 0, scale = 1;
    bool point = false;
    for (; i < size; i++) {
        if (text[i] == '.' && !point) {
            point = true;
        } else if (text[i] >= '0' && text[i] <= '9') {
            digits = digits * 10 + (text[i] - '0');
            if (point) scale *= 10;
        } else {
            break;
        }
    }
    double value = digits / scale;
    return negative ? -value : value;
}

}  // namespace

int16_t bar_end_for_temperature(const uint8_t* text, bool* out_of_range)
{
    *out_of_range = false;
    if (text[0] == 0) return no_bar;
    size_t size = sizeof(DayRecord::temperature_text);
    const void* end = std::memchr(text, 0, size);
    if (end) size = static_cast<size_t>(static_cast<const uint8_t*>(end) - text);
    double t = leading_number(text, size);
    if (!(t >= lowest_temperature && t <= highest_temperature)) {
        *out_of_range = true;
        return no_bar;
    }
    return static_cast<int16_t>((t - lowest_temperature) * pixels_per_degree + graph_left);
}

int16_t edit_field()
{
    line_editor.cursor_blink_rate = 12;
    line_editor.cursor_blink = 1;
    show_field_help();
    console_move(column_x[diary.cursor_column], diary.cursor_row);

    DayRecord& record = diary.month_records[diary.current_day];
    const ColumnEdit& edit = column_edits[diary.cursor_column];
    uint8_t* field = column_field(record, diary.cursor_column);
    // A damaged file may hold a text without its terminator; the editor
    // must not run past the field.
    field[edit.maximum_length] = 0;
    int16_t result = edit_line(field, edit.maximum_length, edit.mode, edit.history);

    if (diary.cursor_column == 0) {
        bool out_of_range;
        record.bar_end = bar_end_for_temperature(record.temperature_text, &out_of_range);
        if (out_of_range) beep(30000, 4);
        redraw_current_bar();
    }
    hide_cursor();
    if (result == EDIT_ACCEPTED) move_cursor(KEY_RIGHT);
    show_navigation_help();
    mark_current_cell(STYLE_REVERSE_BLINK);
    return result;
}

void field_edit_reset()
{
    InputHistory* const histories[] = {&temperature_history, &sex_history, &diary_history};
    for (InputHistory* history : histories) {
        history_clear(history);
        *history = InputHistory{history_capacity, 0, nullptr, nullptr};
    }
}
