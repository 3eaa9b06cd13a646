// Three actions of the line editor: typed characters (a burst at a time from
// the DOS console input, tested against the mode and the room left), up and down
// (digit stepping in numeric fields, the history walk in text fields), and
// the finish on RETURN.
//
// The walk goes through the field's history with up (older) and down
// (newer), filtered by the text that stood in the field when it began.
//
// After a burst the editor sets the space bar's bit in the held-key table
// itself, so the next pass comes back here and sleeps in the console read
// until the next keystroke: a printable key is typed, the carriage return
// of RETURN finishes, any other key's character is dropped and the key acts
// from the table on the pass after. The bit stands for nothing once the
// edit is over, so it goes when the edit ends.
//
// The console input keeps what was typed in order, RETURN's carriage return
// among it: text typed before RETURN is in the field when RETURN finishes
// it, whether both came in one burst, or RETURN's own pass found the text
// still waiting.
#include <cstring>

#include "edit/line_edit_call.h"
#include "machine/jis.h"
#include "machine/machine.h"
#include "pc98/console.h"

namespace {

constexpr int space_group = SCAN_SPACE >> 3;
constexpr uint8_t space_bit = 1u << (SCAN_SPACE & 7);
static_assert(space_group == 6 && space_bit == 0x10);

bool numeric_byte(uint8_t b) { return b >= 0x2D && b <= 0x39 && b != 0x2F; }  // - . 0..9

constexpr uint8_t carriage_return = 0x0D;

bool control_byte(uint8_t b) { return b < 0x20 || b == 0x7F; }

// Fills typed_burst from the first byte on with what is already waiting;
// other control bytes are dropped, and a carriage return ends the burst
// (*ended_by_return). Bytes beyond the burst's room stay waiting for the
// next pass. A full burst is never stored whole (no field is that long), so
// a double-byte character cut by its end is refused anyway; its second byte
// is taken too, or it would start the next burst and land on its own.
// Returns the count of bytes.
uint16_t read_burst(uint8_t first, bool* ended_by_return)
{
    uint8_t* burst = edit_call.typed_burst;
    burst[0] = first;
    uint16_t n = 1;
    *ended_by_return = false;
    while (n < TYPED_BURST_SIZE - 1) {
        uint8_t c = read_waiting_char();
        burst[n] = c;
        if (c == 0) return n;
        if (c == carriage_return) {
            burst[n] = 0;
            *ended_by_return = true;
            return n;
        }
        if (c >= 0x20) n++;
    }
    burst[n] = 0;
    if (sjis_byte_type(burst, n - 1) == 1) read_waiting_char();
    return n;
}

// Overwriting: where the next character of the text as it stood begins. A
// new character that ends over the first byte of an old double-byte one
// would leave its second byte alone; that byte becomes a blank.
struct OverwriteTrack {
    uint16_t old_next;
};

uint16_t old_character_length(uint16_t position)
{
    const LineEditCall& call = edit_call;
    return is_sjis_lead(call.field[position]) && position + 1 < call.length ? 2 : 1;
}

bool overwrite_byte(uint8_t b, int16_t type, OverwriteTrack& track)
{
    LineEditCall& call = edit_call;
    uint16_t p = line_editor.edit_pos;
    if ((p == call.maximum_length - 1 && type == 1) || p == call.maximum_length) return false;
    if (p < call.length && p == track.old_next) track.old_next = p + old_character_length(p);
    call.field[p] = b;
    if (p == call.length) call.length++;
    cursor_at(type == 2 ? p - 1 : p);
    console_put(b);
    line_editor.edit_pos++;
    if (type != 1 && track.old_next == p + 2) {
        call.field[p + 1] = 0x20;
        blank_cells(static_cast<uint16_t>(call.field_column + p + 1),
                    static_cast<uint16_t>(call.field_row), 1);
        track.old_next = p + 1;
    }
    return true;
}

bool insert_byte(uint8_t b, int16_t type)
{
    LineEditCall& call = edit_call;
    uint16_t p = line_editor.edit_pos;
    if ((call.length == call.maximum_length - 1 && type == 1) || call.length == call.maximum_length)
        return false;
    call.length++;
    std::memmove(call.field + p + 1, call.field + p, call.length - 1u - p);
    console_copy_block(call.field_column + p, call.field_row, call.field_column + call.length - 2,
                       call.field_row, call.field_column + p + 1, call.field_row);
    call.field[p] = b;
    console_put(b);
    line_editor.edit_pos++;
    return true;
}

// Stores the burst byte by byte; a refused byte drops the rest of it.
void store_burst(uint16_t n)
{
    LineEditCall& call = edit_call;
    OverwriteTrack track{line_editor.edit_pos};
    for (uint16_t i = 0; i < n; i++) {
        uint8_t b = call.typed_burst[i];
        int16_t type = sjis_byte_type(call.typed_burst, i);
        if (call.mode == EDIT_MODE_NUMERIC && !numeric_byte(b)) return refuse();
        bool stored =
            line_editor.insert_mode ? insert_byte(b, type) : overwrite_byte(b, type, track);
        if (!stored) return refuse();
        call.repeat_countdown = 0;
    }
}

void step_digit(bool up)
{
    LineEditCall& call = edit_call;
    uint16_t p = line_editor.edit_pos;
    if (p >= call.length) return;
    uint8_t digit = call.field[p];
    if (digit < '0' || digit > '9') return;
    if (up) {
        digit = digit == '9' ? '0' : static_cast<uint8_t>(digit + 1);
    } else {
        digit = digit == '0' ? '9' : static_cast<uint8_t>(digit - 1);
    }
    call.field[p] = digit;
    cursor_at(p);
    console_put(digit);
    cursor_at(p);
}

// --- the history walk of the text mode: up older, down newer ---------------------

bool begins_with(const char* text, const uint8_t* prefix)
{
    size_t length = std::strlen(reinterpret_cast<const char*>(prefix));
    return std::strncmp(text, reinterpret_cast<const char*>(prefix), length) == 0;
}

// The entry's text in the field, the cursor after it.
void show_entry(const HistoryNode* node)
{
    LineEditCall& call = edit_call;
    blank_field();
    size_t length = std::strlen(node->text);
    if (length > static_cast<size_t>(call.maximum_length))
        length = static_cast<size_t>(call.maximum_length);
    std::memcpy(call.field, node->text, length);
    call.field[length] = 0;
    call.length = static_cast<uint16_t>(length);
    line_editor.edit_pos = call.length;
    cursor_at(0);
    console_write(reinterpret_cast<const char*>(call.field));
    cursor_at(line_editor.edit_pos);
}

void recall_older()
{
    LineEditCall& call = edit_call;
    InputHistory* history = call.history;
    if (!history || !history->newest) return;
    if (!call.recall_cursor) {
        std::memcpy(call.recall_prefix, call.field, call.length);
        call.recall_prefix[call.length] = 0;
    }
    if (call.recall_prefix[0] == 0) {
        if (!call.recall_cursor) {
            call.recall_cursor = history->newest;
        } else if (call.recall_cursor->older) {
            call.recall_cursor = call.recall_cursor->older;
        } else {
            return;
        }
    } else {
        HistoryNode* candidate;
        if (!call.recall_cursor) {
            candidate = history->newest;
            call.recall_cursor = candidate;
        } else {
            candidate = call.recall_cursor->older;
        }
        while (candidate && !begins_with(candidate->text, call.recall_prefix))
            candidate = candidate->older;
        if (!candidate) return;
        call.recall_cursor = candidate;
    }
    show_entry(call.recall_cursor);
}

void recall_newer()
{
    LineEditCall& call = edit_call;
    InputHistory* history = call.history;
    if (!history || !history->newest || !call.recall_cursor) return;
    call.recall_cursor = call.recall_cursor->newer;
    if (call.recall_prefix[0] != 0) {
        while (call.recall_cursor && !begins_with(call.recall_cursor->text, call.recall_prefix))
            call.recall_cursor = call.recall_cursor->newer;
    }
    blank_field();
    cursor_at(0);
    if (!call.recall_cursor) {
        empty_field();
        call.length = 0;
        line_editor.edit_pos = 0;
        return;
    }
    show_entry(call.recall_cursor);
}

// The burst that begins with the printable byte b; true when a carriage
// return ended it.
bool take_burst(uint8_t b)
{
    LineEditCall& call = edit_call;
    if (call.mode == EDIT_MODE_NUMERIC && call.untouched) {
        // The first character typed replaces the whole old number.
        empty_field();
        blank_field();
        call.length = 0;
        line_editor.edit_pos = 0;
        cursor_at(0);
    }
    call.untouched = false;
    bool ended_by_return;
    uint16_t n = read_burst(b, &ended_by_return);
    call.settle = n;
    keyboard_write_group(space_group, space_bit);
    call.stand_in_shown = true;
    store_burst(n);
    return ended_by_return;
}

}  // namespace

PassOutcome take_typed_characters(InputState current)
{
    LineEditCall& call = edit_call;
    keyboard_write_group(space_group, 0);
    call.stand_in_shown = false;
    call.last_state = current;
    call.settle = 0;
    uint8_t b = read_char();
    if (b == carriage_return) return finish();
    if (control_byte(b)) return keep_editing;
    if (take_burst(b)) return finish();
    return keep_editing;
}

void take_text_before_return()
{
    uint8_t b;
    do {
        b = read_waiting_char();
    } while (b != 0 && b != carriage_return && control_byte(b));
    if (b == 0 || b == carriage_return) return;
    take_burst(b);
}

void take_stand_in_away()
{
    if (!edit_call.stand_in_shown) return;
    keyboard_clear_key(SCAN_SPACE);
    edit_call.stand_in_shown = false;
}

void step(InputState current, bool up)
{
    edit_call.last_state = current;
    if (edit_call.mode == EDIT_MODE_NUMERIC) {
        step_digit(up);
    } else if (up) {
        recall_older();
    } else {
        recall_newer();
    }
}

PassOutcome finish()
{
    LineEditCall& call = edit_call;
    uint8_t* field = call.field;
    if (call.mode == EDIT_MODE_NUMERIC && call.untouched) {
        // Untouched: only digit steps happened. A leading blank gives way.
        if (field[0] == 0x20) {
            field[0] = field[1];
            field[1] = 0;
        }
        return end_edit(EDIT_ACCEPTED);
    }
    if (call.length == 0) {
        field[0] = 0;
        return end_edit(EDIT_ACCEPTED_EMPTY);
    }
    if (line_editor.insert_mode) {
        field[call.length] = 0;
    } else {
        // Overwriting: the text ends at the cursor.
        uint16_t p = line_editor.edit_pos;
        field[p] = 0;
        blank_cells(static_cast<uint16_t>(call.field_column + p),
                    static_cast<uint16_t>(call.field_row),
                    static_cast<uint16_t>(call.maximum_length - p));
    }
    if (call.history) history_add(call.history, reinterpret_cast<const char*>(field));
    return end_edit(EDIT_ACCEPTED);
}
