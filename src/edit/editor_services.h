// The line editor's own view of the keyboard, console input, cursor form,
// error tone, cell blanking and Shift JIS bytes.
#pragma once

#include <cstdint>

struct InputState {
    uint16_t key_word;  // held-key bitmap of the first group with a key << 8 | group
    uint16_t aux_word;  // bit 9 right button, bit 8 left button, low byte shift state
};

InputState poll_input(int keep_buffer);
void flush_dos_input();
uint8_t read_char();
uint8_t read_waiting_char();
void set_cursor_form(uint8_t display, uint8_t blink, uint8_t rate, uint8_t top, uint8_t bottom);
void error_tone(uint16_t frequency);
int16_t blank_cells(uint16_t column, uint16_t row, uint16_t count);
// 0 single byte, 1 lead byte, 2 second byte, -1 a byte after a lead that is no second byte.
int16_t sjis_byte_type(const uint8_t* text, uint16_t index);
