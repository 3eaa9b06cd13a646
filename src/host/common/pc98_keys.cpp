// The PC-98 keyboard by its scan codes, and where each key sits on a PC's
// JIS keyboard. The alphanumeric block matches key for key; the PC-98's
// own keys take the PC keys in the same place or with the same duty:
//
//   PC-98       PC                    PC-98        PC
//   ROLL UP     Page Down             HOME/CLR     Home
//   ROLL DOWN   Page Up               HELP         End
//   STOP        Pause                 COPY         Print Screen
//   GRPH        Alt                   XFER, NFER   Henkan, Muhenkan
//   KANA        Katakana/Hiragana, Scroll Lock    vf1..vf5     F11..F15
//
// RETURN is both Enter keys; the PC-98 keypad has "=" and "," but no Enter.
#include "host/common/pc98_keys.h"

#include <array>
#include <cstring>

namespace {

struct KeyPlace {
    uint8_t usb_usage;
    const char* key_code;
    uint8_t pc98;
};

constexpr KeyPlace key_places[] = {
    {0x29, "Escape", 0x00},
    {0x1E, "Digit1", 0x01},
    {0x1F, "Digit2", 0x02},
    {0x20, "Digit3", 0x03},
    {0x21, "Digit4", 0x04},
    {0x22, "Digit5", 0x05},
    {0x23, "Digit6", 0x06},
    {0x24, "Digit7", 0x07},
    {0x25, "Digit8", 0x08},
    {0x26, "Digit9", 0x09},
    {0x27, "Digit0", 0x0A},
    {0x2D, "Minus", 0x0B},    // - =
    {0x2E, "Equal", 0x0C},    // ^ ~ (JIS), = + (US)
    {0x89, "IntlYen", 0x0D},  // yen |
    {0x2A, "Backspace", 0x0E},
    {0x2B, "Tab", 0x0F},
    {0x14, "KeyQ", 0x10},
    {0x1A, "KeyW", 0x11},
    {0x08, "KeyE", 0x12},
    {0x15, "KeyR", 0x13},
    {0x17, "KeyT", 0x14},
    {0x1C, "KeyY", 0x15},
    {0x18, "KeyU", 0x16},
    {0x0C, "KeyI", 0x17},
    {0x12, "KeyO", 0x18},
    {0x13, "KeyP", 0x19},
    {0x2F, "BracketLeft", 0x1A},   // @ `
    {0x30, "BracketRight", 0x1B},  // [ {
    {0x28, "Enter", 0x1C},
    {0x58, "NumpadEnter", 0x1C},
    {0x04, "KeyA", 0x1D},
    {0x16, "KeyS", 0x1E},
    {0x07, "KeyD", 0x1F},
    {0x09, "KeyF", 0x20},
    {0x0A, "KeyG", 0x21},
    {0x0B, "KeyH", 0x22},
    {0x0D, "KeyJ", 0x23},
    {0x0E, "KeyK", 0x24},
    {0x0F, "KeyL", 0x25},
    {0x33, "Semicolon", 0x26},  // ; +
    {0x34, "Quote", 0x27},      // : *
    {0x31, "Backslash", 0x28},  // ] } (X11 and browsers report the JIS key here)
    {0x32, "Backslash", 0x28},  // ] } (USB reports it here)
    {0x1D, "KeyZ", 0x29},
    {0x1B, "KeyX", 0x2A},
    {0x06, "KeyC", 0x2B},
    {0x19, "KeyV", 0x2C},
    {0x05, "KeyB", 0x2D},
    {0x11, "KeyN", 0x2E},
    {0x10, "KeyM", 0x2F},
    {0x36, "Comma", 0x30},
    {0x37, "Period", 0x31},
    {0x38, "Slash", 0x32},
    {0x87, "IntlRo", 0x33},  // _ (ro)
    {0x2C, "Space", 0x34},
    {0x8A, "Convert", 0x35},   // XFER: Henkan
    {0x4E, "PageDown", 0x36},  // ROLL UP
    {0x4B, "PageUp", 0x37},    // ROLL DOWN
    {0x49, "Insert", 0x38},
    {0x4C, "Delete", 0x39},
    {0x52, "ArrowUp", 0x3A},
    {0x50, "ArrowLeft", 0x3B},
    {0x4F, "ArrowRight", 0x3C},
    {0x51, "ArrowDown", 0x3D},
    {0x4A, "Home", 0x3E},  // HOME/CLR
    {0x4D, "End", 0x3F},   // HELP
    {0x56, "NumpadSubtract", 0x40},
    {0x54, "NumpadDivide", 0x41},
    {0x5F, "Numpad7", 0x42},
    {0x60, "Numpad8", 0x43},
    {0x61, "Numpad9", 0x44},
    {0x55, "NumpadMultiply", 0x45},
    {0x5C, "Numpad4", 0x46},
    {0x5D, "Numpad5", 0x47},
    {0x5E, "Numpad6", 0x48},
    {0x57, "NumpadAdd", 0x49},
    {0x59, "Numpad1", 0x4A},
    {0x5A, "Numpad2", 0x4B},
    {0x5B, "Numpad3", 0x4C},
    {0x67, "NumpadEqual", 0x4D},
    {0x62, "Numpad0", 0x4E},
    {0x85, "NumpadComma", 0x4F},
    {0x63, "NumpadDecimal", 0x50},
    {0x8B, "NonConvert", 0x51},  // NFER: Muhenkan
    {0x44, "F11", 0x52},
    {0x45, "F12", 0x53},
    {0x68, "F13", 0x54},
    {0x69, "F14", 0x55},
    {0x6A, "F15", 0x56},
    {0x48, "Pause", 0x60},        // STOP
    {0x46, "PrintScreen", 0x61},  // COPY
    {0x3A, "F1", 0x62},
    {0x3B, "F2", 0x63},
    {0x3C, "F3", 0x64},
    {0x3D, "F4", 0x65},
    {0x3E, "F5", 0x66},
    {0x3F, "F6", 0x67},
    {0x40, "F7", 0x68},
    {0x41, "F8", 0x69},
    {0x42, "F9", 0x6A},
    {0x43, "F10", 0x6B},
    {0xE1, "ShiftLeft", 0x70},
    {0xE5, "ShiftRight", 0x70},
    {0x39, "CapsLock", 0x71},
    {0x88, "KanaMode", 0x72},    // KANA: Katakana/Hiragana
    {0x47, "ScrollLock", 0x72},  // KANA on boards without that key
    {0xE2, "AltLeft", 0x73},
    {0xE6, "AltRight", 0x73},
    {0xE0, "ControlLeft", 0x74},
    {0xE4, "ControlRight", 0x74},
};

constexpr int usage_count = 256;

// Indexed by USB usage: the PC-98 scan code, NO_PC98_KEY where none.
constexpr std::array<int16_t, usage_count> build_table()
{
    std::array<int16_t, usage_count> table{};
    for (auto& entry : table) entry = NO_PC98_KEY;
    for (const KeyPlace& place : key_places) table[place.usb_usage] = place.pc98;
    return table;
}

constexpr std::array<int16_t, usage_count> pc98_scan_table = build_table();

static_assert(pc98_scan_table[0x4E] == 0x36);         // Page Down: ROLL UP
static_assert(pc98_scan_table[0x35] == NO_PC98_KEY);  // hankaku/zenkaku: the input method's

}  // namespace

int pc98_scan_of_usb_usage(int usage)
{
    if (usage < 0 || usage >= usage_count) return NO_PC98_KEY;
    return pc98_scan_table[usage];
}

int pc98_scan_of_key_code(const char* code)
{
    for (const KeyPlace& place : key_places)
        if (std::strcmp(place.key_code, code) == 0) return place.pc98;
    return NO_PC98_KEY;
}
