// Keys, the text cursor's display switch, the whole-screen blank and the beep.
#pragma once

#include <cstdint>

constexpr uint16_t KEY_ESC = 0x001B;
constexpr uint16_t KEY_BS = 0x0E08;
constexpr uint16_t KEY_TAB = 0x0F09;
constexpr uint16_t KEY_RETURN = 0x1C0D;
constexpr uint16_t KEY_ROLL_UP = 0x3600;
constexpr uint16_t KEY_ROLL_DOWN = 0x3700;
constexpr uint16_t KEY_UP = 0x3A00;
constexpr uint16_t KEY_LEFT = 0x3B00;
constexpr uint16_t KEY_RIGHT = 0x3C00;
constexpr uint16_t KEY_DOWN = 0x3D00;
constexpr uint16_t KEY_HOME_CLR = 0x3E00;

// Timer counts of the eight tones: a major scale over one octave.
extern const uint16_t beep_tones[8];

// Discards keys typed ahead, then waits for the next one (KEY_CLOSE_REQUEST
// when the window is asked to close).
uint16_t wait_key();
void flush_keys();
void show_cursor();
void hide_cursor();
// Every cell a hidden blank: character 20h, attribute 80h.
void clear_text_screen();
// 0 after sounding the tone for count units; 1 for a tone above 7.
int16_t beep(int32_t count, uint16_t tone);
