// The keyboard as the PC-98 BIOS keeps it: a held-key table updated one bit
// per make or break code, a shift byte, a 16-entry key buffer, and (on the DOS
// side) the console input the editor reads characters from. On the real
// machine the DOS console input is drawn from the BIOS key buffer, so every
// flush of the one empties the other.
//
// The latch: a host that sees a press and its release between two polls of
// the program would otherwise lose the stroke. A released key therefore stays
// held until keyboard_poll() has reported it once.
#include <algorithm>
#include <cstring>

#include "machine/host.h"
#include "machine/machine.h"

namespace {

// Character codes a key delivers without and with SHIFT, by scan code 00h..53h
// (the JIS layout of the PC-98 keyboard). 0: the key has none.
constexpr char plain_chars[0x54] = {
    0x1B, '1', '2', '3', '4', '5', '6', '7', '8', '9',  '0', '-', '^',  '\\', 0x08, 0x09,  // 00
    'q',  'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p',  '@', '[', 0x0D, 'a',  's',  'd',   // 10
    'f',  'g', 'h', 'j', 'k', 'l', ';', ':', ']', 'z',  'x', 'c', 'v',  'b',  'n',  'm',   // 20
    ',',  '.', '/', '_', ' ', 0,   0,   0,   0,   0x7F, 0,   0,   0,    0,    0,    0,     // 30
    '-',  '/', '7', '8', '9', '*', '4', '5', '6', '+',  '1', '2', '3',  '=',  '0',  ',',   // 40
    '.',  0,   0,   0,                                                                     // 50
};
constexpr char shifted_chars[0x54] = {
    0x1B, '!', '"', '#', '$', '%', '&', '\'', '(', ')',  '0', '=', '`',  '|', 0x08, 0x09,  // 00
    'Q',  'W', 'E', 'R', 'T', 'Y', 'U', 'I',  'O', 'P',  '~', '{', 0x0D, 'A', 'S',  'D',   // 10
    'F',  'G', 'H', 'J', 'K', 'L', '+', '*',  '}', 'Z',  'X', 'C', 'V',  'B', 'N',  'M',   // 20
    '<',  '>', '?', '_', ' ', 0,   0,   0,    0,   0x7F, 0,   0,   0,    0,   0,    0,     // 30
    '-',  '/', '7', '8', '9', '*', '4', '5',  '6', '+',  '1', '2', '3',  '=', '0',  ',',   // 40
    '.',  0,   0,   0,                                                                     // 50
};

// The control byte DOS hands the console for a key that types no text; it is
// what wakes a program waiting for a character when such a key goes down.
uint8_t console_control_byte(uint8_t scan)
{
    switch (scan) {
    case SCAN_ESC: return 0x1B;
    case SCAN_BS: return 0x08;
    case SCAN_TAB: return 0x09;
    case SCAN_RETURN: return 0x0D;
    case SCAN_UP: return 0x0B;
    case SCAN_DOWN: return 0x0A;
    case SCAN_LEFT: return 0x08;
    case SCAN_RIGHT: return 0x0C;
    case SCAN_DEL: return 0x7F;
    case SCAN_HOME_CLR: return 0x1E;
    default: return 0x00;
    }
}

bool types_text(uint8_t scan)
{
    return scan < 0x54 && plain_chars[scan] >= 0x20 && plain_chars[scan] != 0x7F;
}

uint8_t shift_bit_of(uint8_t scan)
{
    switch (scan) {
    case SCAN_SHIFT: return SHIFT_BIT_SHIFT;
    case SCAN_GRPH: return SHIFT_BIT_GRPH;
    case SCAN_CTRL: return SHIFT_BIT_CTRL;
    default: return 0;
    }
}

void set_bit(uint8_t* table, uint8_t scan)
{
    table[scan >> 3] |= static_cast<uint8_t>(1u << (scan & 7));
}
void clear_bit(uint8_t* table, uint8_t scan)
{
    table[scan >> 3] &= static_cast<uint8_t>(~(1u << (scan & 7)));
}
bool test_bit(const uint8_t* table, uint8_t scan) { return table[scan >> 3] & (1u << (scan & 7)); }

int console_index(int nth) { return (machine.keyboard.console_head + nth) % CONSOLE_INPUT_SIZE; }

// Times kept in the order things came: a host's late time never puts an
// input before one that was handed over ahead of it.
int64_t in_order(int64_t came_us, const int64_t* times, int count, int last)
{
    return count > 0 && times[last] > came_us ? times[last] : came_us;
}

// The line editor's passes that a wait lets go by flush the buffers in
// their turn, as their polls would have: those due before now are gone by
// for certain, since an input that wakes the wait comes no earlier than now.
void drop_what_passes_flushed()
{
    const EditorClock& clock = machine.editor_clock;
    if (clock.flushing_through == 0) return;
    int64_t since = host_now_us() - clock.start_us;
    int64_t pass = since > 0 ? std::min((since - 1) / EDITOR_PASS_US, clock.flushing_through) : 0;
    if (pass > clock.passes) keyboard_buffer_clear_came_by(clock.start_us + pass * EDITOR_PASS_US);
}

void buffer_push(uint16_t code, int64_t came_us)
{
    Keyboard& k = machine.keyboard;
    if (k.buffer_count == KEY_BUFFER_SIZE) drop_what_passes_flushed();
    if (k.buffer_count == KEY_BUFFER_SIZE) return;  // the BIOS drops keys into a full buffer
    k.buffer_came_us[k.buffer_count] =
        in_order(came_us, k.buffer_came_us, k.buffer_count, k.buffer_count - 1);
    k.buffer[k.buffer_count++] = code;
}

void console_push(uint8_t byte, int64_t came_us)
{
    Keyboard& k = machine.keyboard;
    if (k.console_count == CONSOLE_INPUT_SIZE) drop_what_passes_flushed();
    if (k.console_count == CONSOLE_INPUT_SIZE) return;
    int at = console_index(k.console_count);
    k.console_came_us[at] =
        in_order(came_us, k.console_came_us, k.console_count, console_index(k.console_count - 1));
    k.console[at] = byte;
    k.console_count++;
}

void note_input() { machine.keyboard.input_serial++; }

constexpr uint8_t modifier_scans[] = {SCAN_SHIFT, SCAN_GRPH, SCAN_CTRL};

// A poll that reports a latched modifier held shows its shift bit as well, so
// a chord tapped between two polls reads as that chord; the bit goes again at
// the next poll or press once the key is no longer held.
void show_polled_modifiers(const uint8_t table[16])
{
    for (uint8_t scan : modifier_scans)
        if (test_bit(table, scan)) machine.keyboard.shift |= shift_bit_of(scan);
}
void settle_latched_modifiers()
{
    Keyboard& k = machine.keyboard;
    for (uint8_t scan : modifier_scans)
        if (!test_bit(k.held, scan)) k.shift &= static_cast<uint8_t>(~shift_bit_of(scan));
}

}  // namespace

uint16_t keyboard_key_code(uint8_t scan)
{
    uint8_t character = 0;
    if (scan < 0x54) {
        bool shifted = machine.keyboard.shift & SHIFT_BIT_SHIFT;
        character = static_cast<uint8_t>(shifted ? shifted_chars[scan] : plain_chars[scan]);
        // Cursor and editing keys deliver no character code to the BIOS buffer.
        if (scan >= 0x35 && scan <= 0x3F) character = 0;
    }
    return static_cast<uint16_t>(scan << 8 | character);
}

void keyboard_press(uint8_t scan, bool repeat) { keyboard_press(scan, repeat, host_now_us()); }

void keyboard_press(uint8_t scan, bool repeat, int64_t came_us)
{
    Keyboard& k = machine.keyboard;
    if (scan >= 0x80) return;
    if (!repeat || k.repeats_wake) note_input();
    settle_latched_modifiers();
    if (!repeat) {
        if (scan == SCAN_CAPS || scan == SCAN_KANA) {
            // Lock keys: each stroke toggles the lock bit in the shift byte.
            k.shift ^= scan == SCAN_CAPS ? SHIFT_BIT_CAPS : SHIFT_BIT_KANA;
        }
        k.shift |= shift_bit_of(scan);
        set_bit(k.held, scan);
        set_bit(k.unseen, scan);
        clear_bit(k.released, scan);
    }
    if (scan >= SCAN_SHIFT) return;  // modifiers put nothing in the buffers
    buffer_push(keyboard_key_code(scan), came_us);
    if (!types_text(scan)) console_push(console_control_byte(scan), came_us);
}

void keyboard_release(uint8_t scan)
{
    Keyboard& k = machine.keyboard;
    if (scan >= 0x80 || !test_bit(k.held, scan)) return;
    note_input();
    k.shift &= static_cast<uint8_t>(~shift_bit_of(scan));
    if (test_bit(k.unseen, scan)) {
        set_bit(k.released, scan);
    } else {
        clear_bit(k.held, scan);
    }
}

void keyboard_release_all()
{
    for (int scan = 0; scan < 0x80; scan++) keyboard_release(static_cast<uint8_t>(scan));
}

void keyboard_type(const uint8_t* sjis, size_t length)
{
    if (length == 0) return;
    int64_t now = host_now_us();
    for (size_t i = 0; i < length; i++) console_push(sjis[i], now);
    // Text an input method commits may come with no key held. Showing the
    // space bar's bit for one poll makes the editor take it as typed.
    Keyboard& k = machine.keyboard;
    if (!test_bit(k.held, SCAN_SPACE)) {
        set_bit(k.held, SCAN_SPACE);
        set_bit(k.unseen, SCAN_SPACE);
        set_bit(k.released, SCAN_SPACE);
    }
    note_input();
}

void keyboard_mouse(bool left_down, bool right_down)
{
    machine.keyboard.mouse_left = left_down;
    machine.keyboard.mouse_right = right_down;
    note_input();
}

void keyboard_request_close()
{
    machine.keyboard.close_requested = true;
    note_input();
}

void keyboard_poll(uint8_t table[16])
{
    Keyboard& k = machine.keyboard;
    settle_latched_modifiers();
    std::memcpy(table, k.held, 16);
    show_polled_modifiers(table);
    for (int g = 0; g < 16; g++) {
        k.held[g] &= static_cast<uint8_t>(~k.released[g]);
        k.released[g] = 0;
        k.unseen[g] = 0;
    }
}

void keyboard_peek(uint8_t table[16], uint8_t* shift)
{
    const Keyboard& k = machine.keyboard;
    std::memcpy(table, k.held, 16);
    uint8_t polled_shift = k.shift;
    for (uint8_t scan : modifier_scans) {
        if (test_bit(table, scan))
            polled_shift |= shift_bit_of(scan);
        else
            polled_shift &= static_cast<uint8_t>(~shift_bit_of(scan));
    }
    *shift = polled_shift;
}

bool keyboard_latch_pending()
{
    const Keyboard& k = machine.keyboard;
    for (int g = 0; g < 16; g++)
        if (k.unseen[g] | k.released[g]) return true;
    return false;
}

void keyboard_write_group(int group, uint8_t bits)
{
    Keyboard& k = machine.keyboard;
    k.held[group] = bits;
    k.unseen[group] = 0;
    k.released[group] = 0;
}

void keyboard_clear_key(uint8_t scan)
{
    Keyboard& k = machine.keyboard;
    clear_bit(k.held, scan);
    clear_bit(k.unseen, scan);
    clear_bit(k.released, scan);
}

bool keyboard_buffer_take(uint16_t* code)
{
    Keyboard& k = machine.keyboard;
    if (k.buffer_count == 0) return false;
    *code = k.buffer[0];
    k.buffer_count--;
    std::memmove(k.buffer, k.buffer + 1, sizeof(k.buffer[0]) * static_cast<size_t>(k.buffer_count));
    std::memmove(k.buffer_came_us, k.buffer_came_us + 1,
                 sizeof(k.buffer_came_us[0]) * static_cast<size_t>(k.buffer_count));
    return true;
}

void keyboard_buffer_clear()
{
    machine.keyboard.buffer_count = 0;
    console_input_clear();
}

void keyboard_buffer_clear_came_by(int64_t until_us)
{
    Keyboard& k = machine.keyboard;
    uint16_t code;
    while (k.buffer_count > 0 && k.buffer_came_us[0] <= until_us) keyboard_buffer_take(&code);
    uint8_t byte;
    while (k.console_count > 0 && k.console_came_us[k.console_head] <= until_us)
        console_input_take(&byte);
}

bool console_input_take(uint8_t* byte)
{
    Keyboard& k = machine.keyboard;
    if (k.console_count == 0) return false;
    *byte = k.console[k.console_head];
    k.console_head = (k.console_head + 1) % CONSOLE_INPUT_SIZE;
    k.console_count--;
    return true;
}

void console_input_clear()
{
    machine.keyboard.console_head = 0;
    machine.keyboard.console_count = 0;
}
