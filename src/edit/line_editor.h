// The one-line editor: edits a zero-terminated Shift JIS field in place at the
// console cursor, polling held keys, and returns how the edit ended.
#pragma once

#include <cstdint>

#include "edit/history.h"

constexpr int16_t EDIT_MODE_NUMERIC = 1;
constexpr int16_t EDIT_MODE_TEXT = 2;

// What outlives one call of edit_line.
struct LineEditorState {
    uint16_t edit_pos;          // byte offset of the edit cursor
    bool insert_mode;           // typed characters inserted (on) or overwriting (off)
    uint8_t cursor_blink_rate;  // set by the caller before every call
    uint8_t cursor_blink;
};
extern LineEditorState line_editor;
constexpr uint16_t repeat_unit = 20;

int16_t edit_line(uint8_t* field, int16_t maximum_length, int16_t mode, InputHistory* history);
void line_editor_reset();

// For tests and fuzzing: within the current (or last) call, 0 <= edit_pos <=
// length <= maximum length and a zero stands within the field's maximum
// length + 1 bytes (the caller leaves the last byte zero).
bool line_editor_invariants_hold();
// Passes of the current (or last) call's loop.
uint32_t line_editor_pass_count();
