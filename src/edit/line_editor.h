// The one-line editor: edits a zero-terminated Shift JIS field in place at the
// console cursor, polling held keys, and returns how the edit ended.
#pragma once

#include <cstdint>

#include "edit/history.h"

constexpr int16_t EDIT_MODE_NUMERIC = 1;
constexpr int16_t EDIT_MODE_TEXT = 2;

// How an edit ended: what edit_line returns.
enum EditResult : int16_t {
    EDIT_ACCEPTED = 0,        // RETURN
    EDIT_ACCEPTED_EMPTY = 1,  // RETURN on an empty text
    EDIT_CANCELLED = 2,       // ESC with the cursor at the start: the field as edited
    EDIT_HELP = 3,
    EDIT_STOP = 4,
    EDIT_COPY = 5,
    EDIT_TAB = 9,  // TAB on an empty text or at its start
    EDIT_HOME_CLR = 12,
    EDIT_EMPTIED = 27,  // ESC elsewhere, or TAB inside a text: the field emptied
    EDIT_ROLL_UP = 248,
    EDIT_ROLL_DOWN = 249,
    // The window's close button while the entry waited for keys to be let
    // go: nothing edited. The request stays for the diary to answer.
    EDIT_CLOSE_REQUEST = -1,
};
// F1..F10 end the edit with their key group and bitmap (group << 8 | bitmap)
// plus one of these: EDIT_FUNCTION_KEY with no shift key down, otherwise the
// sum for the shift keys held (F1 alone is 1C04h, CTRL+F1 8C04h).
constexpr uint16_t EDIT_FUNCTION_KEY = 0x1000;
constexpr uint16_t EDIT_FUNCTION_KEY_SHIFT = 0x2000;
constexpr uint16_t EDIT_FUNCTION_KEY_GRPH = 0x4000;
constexpr uint16_t EDIT_FUNCTION_KEY_CTRL = 0x8000;

// What outlives one call of edit_line; line_editor_reset puts it back as
// constructed here, with the state of the last call (line_edit_call.h).
struct LineEditorState {
    uint16_t edit_pos = 0;           // byte offset of the edit cursor
    bool insert_mode = true;         // typed characters inserted (on) or overwriting (off)
    uint8_t cursor_blink_rate = 12;  // set by the caller before every call
    uint8_t cursor_blink = 1;
    bool every_pass_run = false;  // tests: no pass only counted (line_editor_run_every_pass)
    bool operator==(const LineEditorState&) const = default;
};
extern LineEditorState line_editor;
constexpr uint16_t repeat_unit = 20;

int16_t edit_line(uint8_t* field, int16_t maximum_length, int16_t mode, InputHistory* history);
void line_editor_reset();
// The field an edit is changing, with the length of its text as it stands
// (the bytes behind it are no text yet); null when no edit runs. For an end
// that cannot wait for RETURN: a signal handler may call it.
const uint8_t* line_editor_open_field(uint16_t* length);

// For tests and fuzzing: within the current (or last) call, 0 <= edit_pos <=
// length <= maximum length and a zero stands within the field's maximum
// length + 1 bytes (the caller leaves the last byte zero).
bool line_editor_invariants_hold();
// Passes of the current (or last) call's loop, and how many of them ran (the
// others were only counted while the editor slept).
uint32_t line_editor_pass_count();
uint32_t line_editor_poll_count();
// For tests: every pass polled and run, none only counted while the editor
// sleeps, as a machine that paced its loop pass by pass would run it. Every
// timeline must give the same edit either way. line_editor_reset turns it off.
void line_editor_run_every_pass(bool on);
