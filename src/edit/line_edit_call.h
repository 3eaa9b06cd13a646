// The state of one call of edit_line, shared by the pass loop (line_editor.cpp)
// and the typed-input, stepping, history walk and finish actions
// (typed_input.cpp). Only those two files include this.
#pragma once

#include <cstdint>

#include "edit/editor_services.h"
#include "edit/history.h"
#include "edit/line_editor.h"

// One burst of typed characters: up to 81 printable bytes and their zero.
constexpr int TYPED_BURST_SIZE = 82;
constexpr int RECALL_PREFIX_SIZE = 82;
// The longest field the editor takes: a burst always ends in a refusal on a
// field shorter than it, so a character split between two bursts never lands.
constexpr int16_t LONGEST_FIELD = 80;
static_assert(LONGEST_FIELD < TYPED_BURST_SIZE - 1);
static_assert(LONGEST_FIELD < RECALL_PREFIX_SIZE);

struct LineEditCall {
    uint8_t* field;          // the text, edited in place
    int16_t maximum_length;  // bytes the text may hold
    int16_t mode;            // EDIT_MODE_NUMERIC or EDIT_MODE_TEXT
    InputHistory* history;   // the field's history (may be null: nothing recorded)
    int field_column;        // 1-based screen position of the field's first cell
    int field_row;
    uint16_t length;                            // bytes of text; bytes from here on are left-overs
    bool open;                                  // the field is prepared and the edit not over
    bool untouched;                             // no editing action yet
    InputState last_state;                      // the state a handler recorded last
    uint16_t settle;                            // passes until TAB counts again
    uint16_t repeat_countdown;                  // passes until the next auto-repeated action
    bool arrow_repeat;                          // <- or -> is repeating
    HistoryNode* recall_cursor;                 // entry last shown by up or down
    uint8_t recall_prefix[RECALL_PREFIX_SIZE];  // the text when the walk began
    uint8_t typed_burst[TYPED_BURST_SIZE];
    bool stand_in_shown;  // the space bar's bit set after a burst is in the table
    uint32_t passes;      // passes so far, those only counted included
    uint32_t polls;       // passes that ran: polled and acted
    bool operator==(const LineEditCall&) const = default;
};
extern LineEditCall edit_call;

// How a pass ended: on, or out of edit_line with a result.
struct PassOutcome {
    bool ends;
    int16_t result;
};
constexpr PassOutcome keep_editing{false, 0};
constexpr PassOutcome end_edit(int16_t result) { return {true, result}; }

// Screen and field helpers of the editor.
void cursor_at(int position);  // console cursor over the field's byte position
void blank_field();            // the field's cells on screen, characters only
void empty_field();            // the field's bytes, maximum length zeros
void refuse();                 // the error tone of a refused key
void refuse_ending_pass();     // the same, the pass's last act (one sleep with the next pass)

// The actions run by the key table besides the cursor and deletion keys.
PassOutcome take_typed_characters(InputState current);
// Text waiting in the console ahead of RETURN's carriage return was typed
// first: it goes into the field before RETURN acts.
void take_text_before_return();
// The space bar's bit that a burst set goes with the edit.
void take_stand_in_away();
void step(InputState current, bool up);
PassOutcome finish();
