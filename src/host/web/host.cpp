// The page's side of the host contract: the frame into the page's canvas,
// the page's keys, texts and pre-edit text into the machine, sleeps that the
// page ends at a deadline or at the next input, the beeper through the page.
//
// The program runs as on the desktop, in one call that never returns while
// the diary is open: each wait suspends it (Asyncify) and hands the browser
// back its event loop. The page's input handlers call the exports below
// while it sleeps; page_wait returns once they have.
#include <cstring>
#include <string>

#include "host/common/pasted_text.h"
#include "host/common/pc98_keys.h"
#include "host/sdl/frame_view.h"
#include "host/sdl/preedit.h"
#include "host/web/exports.h"
#include "host/web/imports.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "sjis/shift_jis.h"

namespace {

constexpr int frame_pixels = GRAPHICS_WIDTH * GRAPHICS_HEIGHT;

struct PageState {
    uint32_t composed[frame_pixels];  // the compositor's frame, 0x00RRGGBB
    uint32_t overlaid[frame_pixels];  // that frame with the pre-edit text over it
    uint32_t shown[frame_pixels];     // what the page was given, RGBA bytes in memory order
    bool presented_once = false;
    std::string preedit;  // the input method's text before it commits it (Shift JIS)
    bool preedit_changed = false;
    bool preedit_shown = false;
    int64_t next_blink_at = NO_DEADLINE;
    // The test hook: the blink clock held at its visible phase.
    bool blink_held = false;
    bool look_again = false;  // something the program does not draw changed (the pre-edit text)
    uint8_t pc98_keys_holding[0x80];
    int last_pitch_hz = 2000;
    char text_buffer[4096];  // where the page writes a text it hands over
};

PageState page;

uint32_t rgba_of(uint32_t pixel)
{
    // Little-endian memory order R, G, B, A as ImageData takes it.
    return 0xFF000000u | (pixel & 0xFF) << 16 | (pixel & 0xFF00) | (pixel >> 16 & 0xFF);
}

void show(const uint32_t* frame, const FrameRect& r)
{
    for (int y = r.y; y < r.y + r.height; y++)
        for (int x = r.x; x < r.x + r.width; x++)
            page.shown[y * GRAPHICS_WIDTH + x] = rgba_of(frame[y * GRAPHICS_WIDTH + x]);
    page_present(page.shown, r.x, r.y, r.width, r.height);
}

// Brings the frame up to date and gives the page the rectangle that changed.
void refresh(int64_t now_us)
{
    int64_t at = page.blink_held ? machine.blink.since_us : now_us;
    FrameRect changed = compose_frame_update(page.composed, at);
    const uint32_t* frame = page.composed;
    if ((!page.preedit.empty() || page.preedit_shown) &&
        (changed.width != 0 || page.preedit_changed)) {
        std::memcpy(page.overlaid, page.composed, sizeof page.overlaid);
        if (!page.preedit.empty())
            draw_preedit(page.overlaid, page.preedit, machine.text.cursor.column,
                         machine.text.cursor.row);
        page.preedit_shown = !page.preedit.empty();
        changed = FrameRect{0, 0, GRAPHICS_WIDTH, GRAPHICS_HEIGHT};
        frame = page.overlaid;
    }
    page.preedit_changed = false;
    int64_t to_blink = page.blink_held ? NO_DEADLINE : next_blink_change_us(now_us);
    page.next_blink_at = to_blink == NO_DEADLINE ? NO_DEADLINE : now_us + to_blink;
    if (!page.presented_once) {
        changed = FrameRect{0, 0, GRAPHICS_WIDTH, GRAPHICS_HEIGHT};
        page.presented_once = true;
    }
    if (changed.width != 0) show(frame, changed);
}

int64_t earliest(int64_t a, int64_t b)
{
    if (a == NO_DEADLINE) return b;
    if (b == NO_DEADLINE) return a;
    return a < b ? a : b;
}

void sleep_until(int64_t wake_at, int64_t now)
{
    page_wait(wake_at == NO_DEADLINE ? -1.0 : static_cast<double>(wake_at - now));
}

}  // namespace

int64_t host_now_us() { return static_cast<int64_t>(page_now_ms() * 1000.0); }

// As the window's: the frame is looked at when the program may have drawn
// (on entry), when the blink phase turns and when the pre-edit text changed; a
// key the program does not take meanwhile costs no comparison.
void host_wait(int64_t deadline_us, bool wake_on_input)
{
    uint64_t inputs_at_start = machine.keyboard.input_serial;
    bool look = true;
    for (;;) {
        int64_t now = host_now_us();
        if (look || page.look_again ||
            (page.next_blink_at != NO_DEADLINE && now >= page.next_blink_at))
            refresh(now);
        look = page.look_again = false;
        if ((wake_on_input && machine.keyboard.input_serial != inputs_at_start) ||
            (deadline_us != NO_DEADLINE && now >= deadline_us))
            return;
        sleep_until(earliest(deadline_us, page.next_blink_at), now);
    }
}

HostDate host_today()
{
    int today = page_today();
    return HostDate{today / 10000, today / 100 % 100, today % 100};
}

void host_sound(int frequency_hz, int64_t duration_us)
{
    if (frequency_hz > 0) page.last_pitch_hz = frequency_hz;
    page_sound(page.last_pitch_hz, static_cast<double>(duration_us));
}

[[noreturn]] void host_exit(int status)
{
    page_ended(status);
    std::exit(status);
}

// The last screen stays up in the page whatever comes: nothing to wait for.
void host_hold_screen() { refresh(host_now_us()); }

// --- what the page calls --------------------------------------------------------------

extern "C" {

// Where the page writes a text before handing it over.
__attribute__((export_name("web_text_buffer"))) char* web_text_buffer() { return page.text_buffer; }
__attribute__((export_name("web_text_buffer_size"))) int web_text_buffer_size()
{
    return sizeof page.text_buffer;
}

// The PC-98 key of a KeyboardEvent.code in the text buffer, or -1.
__attribute__((export_name("web_scan_of_key_code"))) int web_scan_of_key_code()
{
    page.text_buffer[sizeof page.text_buffer - 1] = 0;
    return pc98_scan_of_key_code(page.text_buffer);
}

// A PC-98 key pressed (repeat: the page's auto-repeat of a held key) or
// released. Every input of the page comes here: keys, and whatever stands in
// for them.
__attribute__((export_name("web_pc98_key"))) void web_pc98_key(int scan, int down, int repeat)
{
    if (scan < 0 || scan >= 0x80) return;
    auto code = static_cast<uint8_t>(scan);
    if (down && repeat) {
        keyboard_press(code, true);
    } else if (down) {
        if (page.pc98_keys_holding[code]++ == 0) keyboard_press(code, false);
    } else if (page.pc98_keys_holding[code] > 0 && --page.pc98_keys_holding[code] == 0) {
        keyboard_release(code);
    }
}

// The page lost the keyboard: every key is up.
__attribute__((export_name("web_release_all"))) void web_release_all()
{
    std::memset(page.pc98_keys_holding, 0, sizeof page.pc98_keys_holding);
    keyboard_release_all();
}

// Typed or pasted text (UTF-8, length bytes in the text buffer), as the
// console's Shift JIS; pasted text loses its line ends and other controls.
__attribute__((export_name("web_type"))) void web_type(int length, int pasted)
{
    std::string utf8(page.text_buffer, static_cast<size_t>(length));
    std::string sjis = encode_sjis_dropping(pasted ? pasted_text(utf8.c_str()) : utf8);
    keyboard_type(reinterpret_cast<const uint8_t*>(sjis.data()), sjis.size());
}

// The input method's pre-edit text (UTF-8 in the text buffer; 0 bytes: none).
__attribute__((export_name("web_preedit"))) void web_preedit(int length)
{
    std::string sjis =
        encode_sjis_dropping(std::string_view(page.text_buffer, static_cast<size_t>(length)));
    if (sjis == page.preedit) return;
    page.preedit = sjis;
    page.preedit_changed = page.look_again = true;
}

__attribute__((export_name("web_mouse"))) void web_mouse(int left, int right)
{
    keyboard_mouse(left != 0, right != 0);
}

// Where the frame goes in a canvas of width x height: x, y, width, height
// and sixteenths into the text buffer as five ints, by the window's rule.
__attribute__((export_name("web_fit_frame"))) const int* web_fit_frame(int width, int height)
{
    FrameView view = fit_frame(width, height);
    static int placed[5];
    placed[0] = view.x;
    placed[1] = view.y;
    placed[2] = view.width;
    placed[3] = view.height;
    placed[4] = view.sixteenths;
    return placed;
}

// Where the console cursor's cell is in a canvas of width x height, by the
// window's rule: x, y, width, height. The page keeps its text field there,
// so that the input method's candidates stand by what is typed.
__attribute__((export_name("web_cursor_cell"))) const int* web_cursor_cell(int width, int height)
{
    CellRect cell = cell_in_window(fit_frame(width, height), machine.text.cursor.column,
                                   machine.text.cursor.row);
    static int placed[4];
    placed[0] = cell.x;
    placed[1] = cell.y;
    placed[2] = cell.w;
    placed[3] = cell.h;
    return placed;
}

// The test hook: the blink clock held at its visible phase (or let go).
__attribute__((export_name("web_hold_blink"))) void web_hold_blink(int held)
{
    page.blink_held = held != 0;
    page.look_again = true;
}

// The frame last given to the page (RGBA), for the tests.
__attribute__((export_name("web_shown_frame"))) const uint32_t* web_shown_frame()
{
    return page.shown;
}
}
