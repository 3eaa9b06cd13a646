// The keyboard and CRT BIOS calls the program makes, and the beep.
#include "pc98/keyboard.h"

#include "machine/machine.h"

// Timer counts: the clock divided by the count gives the pitch.
const uint16_t beep_tones[8] = {1396, 1244, 1109, 1047, 932, 830, 739, 699};
static_assert(sizeof beep_tones / sizeof beep_tones[0] == 8);

namespace {
constexpr int timer_clock_hz = 2457600;
}

uint16_t wait_key()
{
    flush_keys();
    return machine_wait_key();
}

void flush_keys() { keyboard_buffer_clear(); }

void show_cursor() { machine.text.cursor.display = true; }

void hide_cursor() { machine.text.cursor.display = false; }

void clear_text_screen()
{
    for (int i = 0; i < TEXT_CELLS; i++) {
        machine.text.chars[i] = 0x0020;
        machine.text.attrs[i] = 0x80;
    }
}

int16_t beep(int32_t count, uint16_t tone)
{
    if (tone > 7) return 1;
    int frequency = (timer_clock_hz + beep_tones[tone] / 2) / beep_tones[tone];
    machine_sound(frequency, beep_units_to_us(count > 0 ? count : 0));
    return 0;
}
