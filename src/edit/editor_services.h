// The line editor's own view of the keyboard, console input, cursor form,
// error tone, cell blanking and Shift JIS bytes.
#pragma once

#include <cstdint>

#include "machine/machine.h"

struct InputState {
    uint16_t key_word;  // held-key bitmap of the first group with a key << 8 | group
    uint16_t aux_word;  // bit 9 right button, bit 8 left button, low byte shift state
};
constexpr bool operator==(InputState a, InputState b)
{
    return a.key_word == b.key_word && a.aux_word == b.aux_word;
}

constexpr uint16_t AUX_LEFT_BUTTON = 0x0100;
constexpr uint16_t AUX_RIGHT_BUTTON = 0x0200;

// keep_buffer 0 empties the BIOS key buffer (and so the DOS console input)
// when a key is found held; 1 leaves it alone.
InputState poll_input(int keep_buffer);
// What the next poll_input would give if nothing came meanwhile; changes nothing.
InputState peek_input();
// The window's close button was pressed and the diary has not yet answered.
bool close_requested();
void flush_dos_input();
uint8_t read_char();          // waits; no echo
uint8_t read_waiting_char();  // 0 when nothing waits
void set_cursor_form(uint8_t display, uint8_t blink, uint8_t rate, uint8_t top, uint8_t bottom);
void error_tone(uint16_t frequency);
// The tone as a pass's last act: waited out in the wait for the next pass.
void error_tone_ending_pass(uint16_t frequency);
int16_t blank_cells(uint16_t column, uint16_t row, uint16_t count);
// 0 single byte, 1 lead byte, 2 second byte, -1 a byte after a lead that is no second byte.
int16_t sjis_byte_type(const uint8_t* text, uint16_t index);

// The display controller's CSRFORM bytes (machine.h) for a cursor form.
// last_line: 15 on 16-line character rows, 19 on 20-line rows.
CursorFormBytes cursor_form_bytes(uint8_t display, uint8_t blink, uint8_t rate, uint8_t top,
                                  uint8_t bottom, uint8_t last_line);
