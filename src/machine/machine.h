// The emulated PC-98: plain data a test can read, plus the services the diary
// calls instead of the BIOS, the graphics ROM and DOS.
//
// Text screen (two planes, same cell order, row by row, no gaps):
//
//     cell (c, r), 0-based  ->  index r * 80 + c
//     character word:  high byte 0            single-byte code in the low byte (0 = blank)
//                      high byte j2, low b    double-byte JIS (j1, j2), b = j1 - 20h,
//                                             bit 7 of b set on the right half
//                      high byte != 0, low 0  blank (what clear_cells leaves)
//     attribute byte:  7 6 5 4 3 2 1 0
//                      G R B - - | | +-- shown
//                                | +---- blink
//                                +------ reverse
//
// Keyboard: the 16-byte held-key table, one bit per PC-98 scan code
// (byte s / 8, bit s % 8), the shift byte, the 16-entry BIOS key buffer of key
// codes (scan code << 8 | character code) and the DOS console input (bytes).
// A press sets one bit, a release clears one bit; a key pressed and released
// between two polls stays set until the next poll has seen it (the latch).
// Each waiting key code and byte keeps the time it came, so that passes of
// the line editor that were only counted can flush what their polls would
// have flushed.
//
// Time: microseconds on the host's clock (virtual in tests). Every wait goes to
// host_wait(), which sleeps; nothing here spins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 25;
constexpr int TEXT_CELLS = TEXT_COLUMNS * TEXT_ROWS;
constexpr int GRAPHICS_WIDTH = 640;
constexpr int GRAPHICS_HEIGHT = 400;
constexpr int CELL_WIDTH = 8;
constexpr int CELL_HEIGHT = 16;

constexpr int64_t NO_DEADLINE = -1;

// One pass of the line editor's poll loop: 300 passes make the usual half
// second of keyboard delay before auto-repeat.
constexpr int64_t EDITOR_PASS_US = 1667;
// machine_wait_editor_passes() with no latest pass: until a key changes.
constexpr int64_t EDITOR_PASSES_UNTIL_INPUT = -1;
// One unit of the beep's count: the program's 30000 units last 0.1 s.
constexpr int64_t beep_units_to_us(int64_t units) { return units * 10 / 3; }

// PC-98 scan codes of the keys the program and its hosts name.
enum ScanCode : uint8_t {
    SCAN_ESC = 0x00,
    SCAN_1 = 0x01,
    SCAN_0 = 0x0A,
    SCAN_MINUS = 0x0B,
    SCAN_BS = 0x0E,
    SCAN_TAB = 0x0F,
    SCAN_Q = 0x10,
    SCAN_RETURN = 0x1C,
    SCAN_A = 0x1D,
    SCAN_Z = 0x29,
    SCAN_PERIOD = 0x31,
    SCAN_SLASH = 0x32,
    SCAN_SPACE = 0x34,
    SCAN_XFER = 0x35,
    SCAN_ROLL_UP = 0x36,
    SCAN_ROLL_DOWN = 0x37,
    SCAN_INS = 0x38,
    SCAN_DEL = 0x39,
    SCAN_UP = 0x3A,
    SCAN_LEFT = 0x3B,
    SCAN_RIGHT = 0x3C,
    SCAN_DOWN = 0x3D,
    SCAN_HOME_CLR = 0x3E,
    SCAN_HELP = 0x3F,
    SCAN_NFER = 0x51,
    SCAN_STOP = 0x60,
    SCAN_COPY = 0x61,
    SCAN_F1 = 0x62,
    SCAN_F10 = 0x6B,
    SCAN_SHIFT = 0x70,
    SCAN_CAPS = 0x71,
    SCAN_KANA = 0x72,
    SCAN_GRPH = 0x73,
    SCAN_CTRL = 0x74,
};

// Bits of the shift-state byte.
constexpr uint8_t SHIFT_BIT_SHIFT = 0x01;
constexpr uint8_t SHIFT_BIT_CAPS = 0x02;
constexpr uint8_t SHIFT_BIT_KANA = 0x04;
constexpr uint8_t SHIFT_BIT_GRPH = 0x08;
constexpr uint8_t SHIFT_BIT_CTRL = 0x10;

// What wait_key returns when the user asked to close the window.
constexpr uint16_t KEY_CLOSE_REQUEST = 0xFFFF;

// The three parameter bytes of the display controller's CSRFORM command.
//
//   P1  7 6..5 4..0      P2  7..6  5  4..0       P3  7..3    2..0
//       | -    last line     rate  |  top line       bottom  rate >> 2
//       +- cursor shown      low   +- steady
struct CursorFormBytes {
    uint8_t p1, p2, p3;
};

struct TextCursor {
    int column = 1;  // 1-based console cursor position
    int row = 1;
    bool display = true;  // the CRT's cursor display switch
    uint8_t top = 0;      // first and last raster line of the cursor's form
    uint8_t bottom = 15;
    bool blink = true;
    uint8_t rate = 12;       // blink phase = 2 x rate frames of the 56.4 Hz display
    CursorFormBytes form{};  // what the controller latched last, which the fields above read
};

struct TextScreen {
    uint16_t chars[TEXT_CELLS];  // character plane
    uint8_t attrs[TEXT_CELLS];   // attribute plane
    TextCursor cursor;
    uint8_t console_attribute = 0xE1;  // the DOS console's attribute: white, shown
};

constexpr int KEY_BUFFER_SIZE = 16;
constexpr int CONSOLE_INPUT_SIZE = 4096;

struct Keyboard {
    uint8_t held[16];                  // held-key table by scan code
    uint8_t unseen[16];                // pressed since the last poll: kept held until polled
    uint8_t released[16];              // released before a poll saw the press
    uint8_t shift;                     // shift-state byte
    uint16_t buffer[KEY_BUFFER_SIZE];  // BIOS key buffer, oldest first
    int64_t buffer_came_us[KEY_BUFFER_SIZE];
    int buffer_count;
    uint8_t console[CONSOLE_INPUT_SIZE];  // DOS console input, a ring
    int64_t console_came_us[CONSOLE_INPUT_SIZE];
    int console_head;
    int console_count;
    bool mouse_left;
    bool mouse_right;
    bool close_requested;   // the window's close button, handed over by wait_key
    uint64_t input_serial;  // bumped by every input; waits compare it
    // A host's key repeat only fills the buffers; it wakes no wait that reads
    // neither (the line editor's passes), which clears this while it sleeps.
    bool repeats_wake = true;
};

struct Tone {
    int64_t start_us;
    int frequency_hz;  // 0: the timer was not touched (pitch unknown)
    int64_t duration_us;
};

// The speaker's log keeps the latest tones only: a refused key held down
// sounds for as long as it is held.
constexpr size_t TONE_LOG_LIMIT = 1024;

struct Speaker {
    std::vector<Tone> log;  // what sounded, oldest first, for tests; at most TONE_LOG_LIMIT
};

// The DOS side: exit status capture, the date, memory arena and standard output.
struct DosDate {
    int year;   // full year, e.g. 1993
    int month;  // 1..12
    int day;    // 1..31
};

// The graphics ROM's view port in plane coordinates, corners included.
struct ViewPort {
    int x1, y1, x2, y2;
};

// A buffer lent a segment number for the length of one graphics ROM call.
struct LentBuffer {
    uint8_t* base;
    size_t size;
};
constexpr int LENT_SEGMENTS = 8;

// A block of DOS memory as the machine keeps it: its size and the chain of
// every block handed out, which machine_reset frees.
struct DosBlock;

// Lines first..last of the graphics plane; none when first > last.
struct PlaneLines {
    int first = 0, last = GRAPHICS_HEIGHT - 1;
};
constexpr PlaneLines NO_PLANE_LINES{GRAPHICS_HEIGHT, -1};

// What the compositor last composed: the inputs it drew from, so that an
// update redraws only the cells where they differ.
struct ComposedInputs {
    const uint32_t* frame = nullptr;  // the buffer they were composed into; null: none yet
    uint16_t chars[TEXT_CELLS];
    uint8_t attrs[TEXT_CELLS];
    bool hidden_by_blink[TEXT_CELLS];
    bool blink_hiding = false;  // blinking text was in its hidden phase
    uint8_t graphics[GRAPHICS_HEIGHT][GRAPHICS_WIDTH];
    int cursor_index = -1;  // the cell the cursor inverted, -1 for none
    int cursor_top = 0, cursor_bottom = -1;
};

// Where the blink clock counts its phases from, and the screen as it was
// last looked at there. Blinking text or the cursor that moves restarts the
// clock in its visible phase, so that what moved shows at once where it went,
// as terminals show a moved cursor; the rate stays the cursor form's.
struct BlinkOrigin {
    int64_t since_us = 0;
    uint16_t chars[TEXT_CELLS] = {};
    uint8_t attrs[TEXT_CELLS] = {};
    int cursor_index = -1;  // the cell the displayed cursor stood on, -1 for none
    int cursor_top = 0, cursor_bottom = -1;
};

// The line editor's passes on the clock: pass k of a run falls at
// start_us + k x EDITOR_PASS_US, whatever the passes' own work took. A wait
// inside a pass (a tone, the console read) is no pass: the run goes on
// from its end. An input runs the pass that sees it when it comes: the run
// then counts on from that pass (a poll of the real machine's loop could
// fall at any moment; waiting for the next tick of a clock of our own
// would only make every key's answer later).
struct EditorClock {
    int64_t start_us = 0;
    int64_t passes = 0;         // the pass run last, counted from the run's start
    bool waited_since = false;  // a wait other than the passes' own came since
    // That wait was the DOS read and a key ended it: the pass that sees the
    // key runs at once, as after any input the passes wait for.
    bool key_ended_wait = false;
    // A tone sounded as a pass's last act ends here (NO_DEADLINE: none): the
    // wait for the next pass sleeps through it, so the run goes on from its
    // end with one sleep for both.
    int64_t tone_ends_us = NO_DEADLINE;
    // While a wait lets go by passes that each flush the DOS input: the last
    // of them it may let go by (0: no such wait). A buffer that fills up
    // meanwhile first drops what those due before now have flushed.
    int64_t flushing_through = 0;
};

struct Machine {
    TextScreen text;
    uint8_t graphics[GRAPHICS_HEIGHT][GRAPHICS_WIDTH];  // colour numbers 0..15
    // The lines the graphics ROM has stored to since the compositor last
    // compared the plane. The ROM's services are the plane's only writers and
    // note every line they store to, so the compositor compares those alone.
    PlaneLines graphics_written;
    Keyboard keyboard;
    Speaker speaker;
    uint8_t foreground_colour = 15;  // GCOLOR1's foreground, read for palette FFh
    uint8_t background_colour = 0;
    bool graphics_ready = false;  // GINIT has run
    ViewPort view{0, 0, GRAPHICS_WIDTH - 1, GRAPHICS_HEIGHT - 1};
    LentBuffer lent[LENT_SEGMENTS];
    bool have_fixed_date = false;  // tests fix the date
    DosDate fixed_date{};
    long dos_paragraphs_free = 0x8000;  // DOS memory left, in 16-byte paragraphs
    DosBlock* dos_blocks = nullptr;     // every block handed out and not yet freed
    std::vector<uint8_t> stdout_log;    // Shift JIS bytes written to standard output
    ComposedInputs composed;
    BlinkOrigin blink;
    EditorClock editor_clock;
};

extern Machine machine;

// Back to the state of a machine just switched on (text planes as DOS leaves
// them: blanks in the console attribute). Every DOS block still handed out is
// freed, so a program's pointers into DOS memory go with it.
void machine_reset();

// --- keyboard, fed by the hosts ---------------------------------------------
void keyboard_press(uint8_t scan, bool repeat);
// The same for an input that came at came_us, earlier than now: a host that
// reads its events late gives a time before which they cannot have come.
void keyboard_press(uint8_t scan, bool repeat, int64_t came_us);
void keyboard_release(uint8_t scan);
void keyboard_release_all();
void keyboard_type(const uint8_t* sjis, size_t length);  // DOS console input bytes
void keyboard_mouse(bool left_down, bool right_down);
void keyboard_request_close();
// The BIOS key code a press of this key delivers with the current shift state.
uint16_t keyboard_key_code(uint8_t scan);

// --- keyboard, read by the program ------------------------------------------
// Copies the held-key table and lets the latch go for keys this poll has seen.
void keyboard_poll(uint8_t table[16]);
// What keyboard_poll would give now (the table and the shift byte), changing nothing.
void keyboard_peek(uint8_t table[16], uint8_t* shift);
// A key went down, or came and went, since the last poll: the next poll lets
// its latch go, a change even where the poll's first group hides it.
bool keyboard_latch_pending();
void keyboard_write_group(int group, uint8_t bits);
// Clears one key's bit in the held-key table, as a write of its group's byte
// without that bit would, leaving the other keys of the group as they are.
void keyboard_clear_key(uint8_t scan);
bool keyboard_buffer_take(uint16_t* code);  // BIOS: take one key code without waiting
void keyboard_buffer_clear();
// What a flush at time until_us would have dropped: the key codes and the
// console bytes that came at or before it. What came later stays.
void keyboard_buffer_clear_came_by(int64_t until_us);
bool console_input_take(uint8_t* byte);  // DOS: next waiting byte, if any
void console_input_clear();

// --- time and waiting ---------------------------------------------------------
void machine_sleep_us(int64_t duration_us);  // sleeps; inputs still arrive meanwhile
uint16_t machine_wait_key();                 // next BIOS key code, or KEY_CLOSE_REQUEST
uint8_t machine_wait_console_byte();         // DOS read without echo
void machine_wait_any_input();               // sleeps until something new arrives
// The line editor's pace. A run of passes starts with the pass about to run.
void machine_start_editor_passes();
// Sleeps until the next pass of the run is due and returns how many passes
// have come due since the last (1 or more). latest > 1 lets the passes before
// pass `latest` go by while no key changes (the editor counts them, they
// would only count): the sleep ends at that pass, or at an input (not a
// host's key repeat), the pass due first after it running at once. A run
// behind the clock catches up at once. When the passes let go by would each
// flush the DOS input
// (passes_flush), the BIOS key buffer and the console lose what came up to
// the last of them, as those flushes would have left them: a host's key
// repeats meanwhile leave nothing behind for the passes after.
int64_t machine_wait_editor_passes(int64_t latest, bool passes_flush = false);

// --- beeper -------------------------------------------------------------------
// Sounds frequency_hz (0: whatever pitch the timer holds) and waits it out.
void machine_sound(int frequency_hz, int64_t duration_us);
// The same as the last act of a line editor's pass, whose next call is
// machine_wait_editor_passes: that wait sleeps through the tone too. Any
// other wait, or another tone, waits it out first.
void machine_sound_ending_pass(int frequency_hz, int64_t duration_us);

// --- DOS ------------------------------------------------------------------------
DosDate dos_get_date();
void dos_write_stdout(const char* sjis);  // converted to UTF-8 for the terminal
[[noreturn]] void dos_exit(int status);
void* dos_alloc_paragraphs(unsigned paragraphs);  // null when refused
int dos_free_paragraphs(void* block);             // 0 done, -1 refused
// Keeps a fatal report readable in a window until a key or a close; a no-op
// where there is no window.
void machine_hold_screen();

// --- graphics ROM: services A0h..AFh reading their blocks from the work area ---
// Returns the status byte the service leaves in AH.
enum GraphicsService : uint8_t {
    GINIT = 0xA0,
    GSCREEN = 0xA1,
    GVIEW = 0xA2,
    GCOLOR1 = 0xA3,
    GCLS = 0xA5,
    GLINE = 0xA7,
    GGET = 0xAB,
    GPUT1 = 0xAC,
    GPUT2 = 0xAD,
};
uint8_t graphics_rom_call(uint8_t service, uint8_t* work_area);

// Real-mode far pointers in those blocks (GGET/GPUT1 buffers, GLINE tiles):
// a caller lends a buffer a segment number for the length of a call and the
// services turn segment:offset back into an address. Segment 0 is null.
uint16_t machine_lend_segment(uint8_t* base, size_t size);  // 0 when none is free
void machine_return_segment(uint16_t segment);
// length bytes at segment:offset, or null when they leave the lent buffer.
uint8_t* machine_far_address(uint16_t segment, uint16_t offset, size_t length);

// --- compositor -------------------------------------------------------------------
// Both planes into one 640 x 400 frame of 0x00RRGGBB pixels, at a moment of
// the blink clock.
void compose_frame(uint32_t* pixels, int64_t now_us);
// A rectangle of the frame in pixels; empty when width is 0.
struct FrameRect {
    int x = 0, y = 0, width = 0, height = 0;
};
// Brings pixels up to date at now_us by redrawing only the cells whose
// characters, attributes, blink state, cursor or graphics changed since the
// last compose, and returns the rectangle it redrew. pixels must be the buffer
// composed last, unchanged since: start a new buffer with compose_frame (a
// buffer at another address is composed in full). Writers need not report
// what they change: the text planes are compared whole, the graphics plane
// on the lines its ROM noted writing (graphics_written), so it is written
// through the graphics ROM's services only.
// redrawn, when given, gets which cells it redrew (every cell when it
// composed in full).
FrameRect compose_frame_update(uint32_t* pixels, int64_t now_us,
                               bool redrawn[TEXT_CELLS] = nullptr);
// Restarts the blink clock at now_us, in its visible phase, when since the
// last call the displayed cursor went to another cell or took another form,
// or a row where text blinks changed (a highlight came to it, or the rows
// under a highlight scrolled). The machine calls it whenever the program waits,
// which is when the program has drawn its answer to a key; what the program
// reads of the machine does not change.
void blink_follow_moves(int64_t now_us);
// Microseconds from now_us to the next change of the blink phase, or
// NO_DEADLINE when nothing on the screen blinks.
// (Only changes that show count: blinking text flips on entering and leaving
// its hidden phase; a hidden or steady cursor does not blink.)
int64_t next_blink_change_us(int64_t now_us);
extern const uint32_t palette_rgb[16];
