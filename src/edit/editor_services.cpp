// The editor's services over the machine: the held-key poll with the shift
// byte and the mouse buttons, DOS console input, the CRT controller's cursor
// form, the 50 ms error tone, cell blanking and Shift JIS byte classes.
//
// The held-key table, one byte per key group, one bit per key:
//
//     group g = scan code / 8, bit = scan code % 8
//     0  ESC 1..7         1  BS TAB ...        3  RETURN ...
//     6  space ROLL-UP ROLL-DOWN               7  INS DEL up left right down HOME HELP
//     12 STOP COPY F1..F6 13 F7..F10           14 SHIFT CAPS KANA GRPH CTRL
#include "edit/editor_services.h"

#include "machine/jis.h"
#include "machine/machine.h"

namespace {

constexpr int first_shift_group = 14;  // the shift keys alone count as no key
constexpr int64_t error_tone_us = 50'000;
// This machine shows 16-line character rows only.
constexpr uint8_t last_raster_line = 15;

}  // namespace

namespace {

// The state a poll gives from the held-key table and the shift byte.
InputState state_of(const uint8_t table[16], uint8_t shift)
{
    InputState state{0, 0};
    for (int group = 0; group < first_shift_group; group++) {
        if (table[group] == 0) continue;
        state.key_word = static_cast<uint16_t>(table[group] << 8 | group);
        state.aux_word = shift;
        break;
    }
    if (machine.keyboard.mouse_left) state.aux_word |= AUX_LEFT_BUTTON;
    if (machine.keyboard.mouse_right) state.aux_word |= AUX_RIGHT_BUTTON;
    return state;
}

}  // namespace

InputState poll_input(int keep_buffer)
{
    uint8_t table[16];
    keyboard_poll(table);
    InputState state = state_of(table, machine.keyboard.shift);
    if (state.key_word != 0 && keep_buffer != 1) keyboard_buffer_clear();
    return state;
}

InputState peek_input()
{
    uint8_t table[16];
    uint8_t shift;
    keyboard_peek(table, &shift);
    return state_of(table, shift);
}

bool close_requested() { return machine.keyboard.close_requested; }

// DOS reads its console from the BIOS key buffer: the flush empties both.
void flush_dos_input() { keyboard_buffer_clear(); }

uint8_t read_char() { return machine_wait_console_byte(); }

uint8_t read_waiting_char()
{
    uint8_t byte = 0;
    return console_input_take(&byte) ? byte : 0;
}

CursorFormBytes cursor_form_bytes(uint8_t display, uint8_t blink, uint8_t rate, uint8_t top,
                                  uint8_t bottom, uint8_t last_line)
{
    if (top > last_line) top = last_line;
    if (bottom > last_line) bottom = last_line;
    CursorFormBytes bytes;
    bytes.p1 = static_cast<uint8_t>(last_line + (display == 1 ? 0x80 : 0));
    bytes.p2 = static_cast<uint8_t>(top + (blink != 1 ? 0x20 : 0) + (rate & 0x03) * 0x40);
    bytes.p3 = static_cast<uint8_t>(bottom * 8 + (rate & 0x1F) / 4);
    return bytes;
}

// The controller latches the three bytes; the machine's cursor is what they
// say, read back field by field.
void set_cursor_form(uint8_t display, uint8_t blink, uint8_t rate, uint8_t top, uint8_t bottom)
{
    CursorFormBytes bytes = cursor_form_bytes(display, blink, rate, top, bottom, last_raster_line);
    TextCursor& cursor = machine.text.cursor;
    cursor.form = bytes;
    cursor.display = bytes.p1 & 0x80;
    cursor.top = bytes.p2 & 0x1F;
    cursor.blink = !(bytes.p2 & 0x20);
    cursor.bottom = bytes.p3 >> 3;
    cursor.rate = static_cast<uint8_t>((bytes.p3 & 0x07) << 2 | bytes.p2 >> 6);
}

void error_tone(uint16_t frequency) { machine_sound(frequency, error_tone_us); }

void error_tone_ending_pass(uint16_t frequency)
{
    machine_sound_ending_pass(frequency, error_tone_us);
}

int16_t blank_cells(uint16_t column, uint16_t row, uint16_t count)
{
    if (column < 1 || column > TEXT_COLUMNS || row < 1 || row > TEXT_ROWS || count == 0) return -1;
    int first = (row - 1) * TEXT_COLUMNS + column - 1;
    if (count > TEXT_CELLS - first) return -1;
    for (int i = first; i < first + count; i++) machine.text.chars[i] = text_word_single(0x20);
    return 0;
}

namespace {

// A lead-range byte is a true first byte when the run of lead-range bytes
// that ends at it has odd length: in 88h 9Fh, 9Fh is 88h's second byte.
bool is_true_first_byte(const uint8_t* text, uint16_t index)
{
    int run = 0;
    for (int j = index; j >= 0 && is_sjis_lead(text[j]); j--) run++;
    return run % 2 == 1;
}

}  // namespace

int16_t sjis_byte_type(const uint8_t* text, uint16_t index)
{
    if (index > 0 && is_true_first_byte(text, static_cast<uint16_t>(index - 1)))
        return is_sjis_trail(text[index]) ? 2 : -1;
    return is_sjis_lead(text[index]) ? 1 : 0;
}
