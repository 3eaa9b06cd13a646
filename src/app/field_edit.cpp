// RETURN on a cell: the edit of that field of the current day, in place, and
// what follows from it (the temperature's bar, the step to the next cell, the
// navigation rules and the highlight back).
#include "app/field_edit.h"

#include <initializer_list>

#include "app/diary.h"
#include "edit/line_editor.h"
#include "month/temperature_scale.h"
#include "pc98/console.h"
#include "pc98/keyboard.h"
#include "pc98/text_screen.h"
#include "screen/graph.h"
#include "screen/screen.h"

FieldHistories field_histories;

namespace {

struct ColumnEdit {
    int16_t maximum_length;  // the field holds one byte more, for the terminator
    int16_t mode;
    InputHistory* history;
};

constexpr ColumnEdit column_edits[3] = {
    {5, EDIT_MODE_NUMERIC, &field_histories.temperature},
    {2, EDIT_MODE_NUMERIC, &field_histories.sex},
    {40, EDIT_MODE_TEXT, &field_histories.diary},
};
static_assert(sizeof(DayRecord::temperature_text) == 5 + 1);
static_assert(sizeof(DayRecord::sex_text) == 2 + 1);
static_assert(sizeof(DayRecord::diary_text) == 40 + 1);

uint8_t* column_field(DayRecord& record, int16_t column)
{
    switch (column) {
    case COLUMN_TEMPERATURE: return record.temperature_text;
    case COLUMN_SEX: return record.sex_text;
    default: return record.diary_text;
    }
}

}  // namespace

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

    if (diary.cursor_column == COLUMN_TEMPERATURE) {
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
    for (InputHistory* history :
         {&field_histories.temperature, &field_histories.sex, &field_histories.diary})
        history_clear(history);
    field_histories = FieldHistories{};
}
