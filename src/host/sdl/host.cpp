// The window host's side of the host contract: SDL's events into the
// machine's keyboard, sleeps that end at a deadline or the next event, the
// beeper, the hold of a last screen and the exit.
//
// Keys and text are apart, as on the PC-98 where DOS hands a program typed
// characters and the BIOS keeps the held keys: a key event presses or
// releases a PC-98 key, and printable text (an input method's commits too)
// comes from SDL's text events only, as Shift JIS bytes for the console.
// Ctrl+V types the clipboard's text the same way.
#include <SDL.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "host/common/local_date.h"
#include "host/common/pasted_text.h"
#include "host/common/sudden_end.h"
#include "host/sdl/beeper.h"
#include "host/sdl/keymap.h"
#include "host/sdl/trace.h"
#include "host/sdl/window.h"
#include "host/sdl/x11/key_repeat_time.h"
#include "host/sdl/x11/key_transitions.h"
#include "host/sdl/x11/window_copy.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "sjis/shift_jis.h"

namespace {

// What the host keeps of the PC's keys and mouse between events.
struct InputState {
    // How many PC keys hold each PC-98 key down: both SHIFT keys are one
    // PC-98 SHIFT, which is up only when the last of them is.
    uint8_t pc_keys_holding[0x80];
    // Keys whose press the host kept for itself (Alt+Enter): their repeats
    // and release stay with it too.
    bool kept_by_host[SDL_NUM_SCANCODES];
    // The modifier state as of the last key event handled, so that a text
    // event is judged by the keys held when it was typed, not by a later state.
    uint16_t modifiers_at_last_key = KMOD_NONE;
    bool mouse_left = false, mouse_right = false;  // the buttons as last reported
    // An input method's pre-edit text is shown. The key that ends it goes to
    // the input method, and SDL hands over the text it commits only after
    // the key events that came in the same read of the display connection
    // (IBus: the RETURN pressed right after the one that took a conversion
    // comes first). Key events that come meanwhile are held back
    // until the commit, or at most until the end of that read.
    bool preediting = false;
    std::vector<SDL_KeyboardEvent> held_back;
    // When the display connection was read last, and the time before which
    // no key repeat of that read can have come: the read itself, or after a
    // sleep past the repeats (key_transitions.h) the read before it, for the
    // repeats waited in the connection meanwhile. The line editor's passes
    // flush a repeat by when it came, as they would have had it come at once.
    int64_t read_at_us = 0;
    int64_t repeats_came_by_us = 0;
};

InputState input;

void release_every_key()
{
    for (auto& count : input.pc_keys_holding) count = 0;
    for (auto& kept : input.kept_by_host) kept = false;
    keyboard_release_all();
}

void type_sjis(const std::string& sjis)
{
    keyboard_type(reinterpret_cast<const uint8_t*>(sjis.data()), sjis.size());
}

// Text typed with CTRL, GRPH or the system key held is a command, not text.
void handle_text(const char* utf8)
{
    if (input.modifiers_at_last_key & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return;
    type_sjis(encode_sjis_dropping(utf8));
}

// Ctrl+V: the PC-98 keyboard has no such chord, and CTRL with a letter types
// nothing in the diary. (Shift+Insert is the PC-98's SHIFT+INS, which the
// editor takes as INS.)
bool is_paste(const SDL_KeyboardEvent& key)
{
    uint16_t mod = key.keysym.mod;
    return key.keysym.sym == SDLK_v && (mod & KMOD_CTRL) && !(mod & (KMOD_ALT | KMOD_GUI));
}

void paste_clipboard()
{
    if (!SDL_HasClipboardText()) return;
    char* utf8 = SDL_GetClipboardText();
    if (!utf8) return;
    type_sjis(encode_sjis_dropping(pasted_text(utf8)));
    SDL_free(utf8);
}

bool is_fullscreen_toggle(const SDL_KeyboardEvent& key)
{
    SDL_Scancode code = key.keysym.scancode;
    return (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) &&
           (key.keysym.mod & KMOD_ALT);
}

void handle_key_down(const SDL_KeyboardEvent& key)
{
    SDL_Scancode code = key.keysym.scancode;
    if (input.kept_by_host[code]) return;
    if (!key.repeat && is_fullscreen_toggle(key)) {
        input.kept_by_host[code] = true;
        window_toggle_fullscreen();
        return;
    }
    if (!key.repeat && is_paste(key)) paste_clipboard();
    int scan = pc98_scan_of(code);
    if (scan == NO_PC98_KEY) return;
    if (key.repeat) {
        // Fills the BIOS key buffer; the held-key table already has the key.
        keyboard_press(static_cast<uint8_t>(scan), true, input.repeats_came_by_us);
        return;
    }
    trace_key_arrived();
    if (input.pc_keys_holding[scan]++ == 0) keyboard_press(static_cast<uint8_t>(scan), false);
}

void handle_key_up(const SDL_KeyboardEvent& key)
{
    SDL_Scancode code = key.keysym.scancode;
    if (input.kept_by_host[code]) {
        input.kept_by_host[code] = false;
        return;
    }
    int scan = pc98_scan_of(code);
    if (scan == NO_PC98_KEY || input.pc_keys_holding[scan] == 0) return;
    if (--input.pc_keys_holding[scan] == 0) keyboard_release(static_cast<uint8_t>(scan));
}

void handle_window_event(const SDL_WindowEvent& event)
{
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST: release_every_key(); break;
    case SDL_WINDOWEVENT_CLOSE: keyboard_request_close(); break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: window_needs_present(); break;
    default: break;
    }
}

void handle_mouse_button(const SDL_MouseButtonEvent& button)
{
    bool down = button.state == SDL_PRESSED;
    if (button.button == SDL_BUTTON_LEFT)
        input.mouse_left = down;
    else if (button.button == SDL_BUTTON_RIGHT)
        input.mouse_right = down;
    else
        return;
    keyboard_mouse(input.mouse_left, input.mouse_right);
}

void handle_key_event(const SDL_KeyboardEvent& key)
{
    input.modifiers_at_last_key = key.keysym.mod;
    if (key.type == SDL_KEYDOWN) {
        handle_key_down(key);
    } else {
        handle_key_up(key);
    }
}

void release_held_back_keys()
{
    for (const SDL_KeyboardEvent& key : input.held_back) handle_key_event(key);
    input.held_back.clear();
}

void preedit_changed(const char* utf8)
{
    window_set_preedit(encode_sjis_dropping(utf8));
    input.preediting = utf8[0] != 0;
    if (!input.preediting) release_held_back_keys();
}

void handle_event(SDL_Event& event)
{
    switch (event.type) {
    // Closing the window is a request the diary answers; a quit from
    // elsewhere (the display or the session gone) ends the run at once.
    case SDL_QUIT: sudden_end_display_lost();
    case SDL_WINDOWEVENT: handle_window_event(event.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (input.preediting) {
            input.held_back.push_back(event.key);
        } else {
            handle_key_event(event.key);
        }
        break;
    case SDL_TEXTINPUT:
        // A commit ends the pre-edit text shown. What the input method goes on
        // editing comes in an editing event of its own; switched off while
        // editing, Fcitx 5 commits the text and sends none.
        window_set_preedit("");
        input.preediting = false;
        handle_text(event.text.text);
        release_held_back_keys();
        break;
    case SDL_TEXTEDITING: preedit_changed(event.edit.text); break;
    case SDL_TEXTEDITING_EXT:
        preedit_changed(event.editExt.text);
        SDL_free(event.editExt.text);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: handle_mouse_button(event.button); break;
    default: break;
    }
}

// Key and mouse events reach the machine only: what the program makes of
// them it draws between waits. Every other event may change the window.
bool may_change_window(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION: return false;
    default: return true;
    }
}

int64_t earliest(int64_t a, int64_t b)
{
    if (a == NO_DEADLINE) return b;
    if (b == NO_DEADLINE) return a;
    return a < b ? a : b;
}

// Milliseconds to sleep for timeout_us, rounded up so that a wake never comes
// before its deadline (an early wake would only sleep again at once).
int timeout_ms(int64_t timeout_us) { return static_cast<int>((timeout_us + 999) / 1000); }

// The next event SDL has queued, without reading the display: SDL_PollEvent
// reads it and queues a marker of its own at every call, which a wake-up
// that drains a few events would pay for each of them.
bool take_queued_event(SDL_Event* event)
{
    return SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
}

// While the server repeats a held key that the program reads no repeat of
// (the line editor's passes), the host sleeps on a watch that wakes it at
// keys and buttons going down or up only (key_transitions.h). The window's
// other events (exposure, size, focus, a close) come on its own connection
// alone: such a sleep lasts a tenth of a second at most, to read them.
constexpr int64_t longest_sleep_past_repeats_us = 100'000;

// The descriptor to sleep on for the window's events, and for how long at
// most (timeout_us, which it may shorten). The watch hears on until the key
// stops repeating: between two of the editor's pass waits the program may
// wait for a moment on the window's connection itself.
int connection_to_sleep_on(int window_fd, int64_t* timeout_us)
{
    if (!key_repeat_under_way()) {
        key_transitions_stop();
        return window_fd;
    }
    if (machine.keyboard.repeats_wake) return window_fd;
    int watch = key_transitions_start();
    if (watch < 0) return window_fd;
    if (*timeout_us == NO_DEADLINE || *timeout_us > longest_sleep_past_repeats_us)
        *timeout_us = longest_sleep_past_repeats_us;
    return watch;
}

// Sleeps until an event or the timeout (NO_DEADLINE: none).
//
// On X the wait sleeps on the display connection itself, to the microsecond:
// SDL's own counts whole milliseconds, which would put every pass of the
// line editor (1667 us) up to a millisecond late; and SDL sleeps on the
// connection only while one of its windows is shown, for an unmapped
// (minimised) window it would poll every millisecond. A wake-up reads the
// display once.
bool wait_for_event(SDL_Event* event, int64_t timeout_us)
{
    int fd = window_event_fd();
    if (fd < 0) {
        bool got = timeout_us == NO_DEADLINE
                       ? SDL_WaitEvent(event) == 1
                       : SDL_WaitEventTimeout(event, timeout_ms(timeout_us)) == 1;
        input.repeats_came_by_us = host_now_us();
        return got;
    }
    if (take_queued_event(event)) return true;
    int sleep_on = connection_to_sleep_on(fd, &timeout_us);
    if (!window_events_pending()) {
        pollfd connection{sleep_on, POLLIN, 0};
        if (timeout_us == NO_DEADLINE) {
            ppoll(&connection, 1, nullptr, nullptr);
        } else {
            int64_t us = timeout_us > 0 ? timeout_us : 0;
            timespec timeout{static_cast<time_t>(us / 1'000'000),
                             static_cast<long>(us % 1'000'000) * 1000};
            ppoll(&connection, 1, &timeout, nullptr);
        }
    }
    if (sleep_on != fd) key_transitions_drain();
    int64_t now = host_now_us();
    input.repeats_came_by_us = sleep_on != fd ? input.read_at_us : now;
    input.read_at_us = now;
    SDL_PumpEvents();
    return take_queued_event(event);
}

}  // namespace

int64_t host_now_us()
{
    static const auto origin = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::now() - origin;
    return std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
}

// The window looks for changes of the screen when the program may have drawn
// (on entry), when the blink phase turns and after window events; a wake
// for a key that the program does not take meanwhile (a held key's
// auto-repeat in the editor) costs no comparison of the planes.
void host_wait(int64_t deadline_us, bool wake_on_input)
{
    uint64_t inputs_at_start = machine.keyboard.input_serial;
    bool look = true;
    for (;;) {
        int64_t now = host_now_us();
        beeper_idle(now);
        int64_t blink_at = window_next_blink_us();
        if (look || (blink_at != NO_DEADLINE && now >= blink_at)) window_refresh(now);
        look = false;
        if ((wake_on_input && machine.keyboard.input_serial != inputs_at_start) ||
            (deadline_us != NO_DEADLINE && now >= deadline_us)) {
            trace_program_resumes();
            return;
        }
        int64_t wake_at =
            earliest(earliest(deadline_us, window_next_blink_us()), beeper_deadline());
        SDL_Event event;
        if (wait_for_event(&event, wake_at == NO_DEADLINE ? NO_DEADLINE : wake_at - now)) {
            do {
                look = look || may_change_window(event);
                handle_event(event);
            } while (take_queued_event(&event));
            release_held_back_keys();
        }
        if (window_copy_fell_short()) {
            window_needs_present();
            look = true;
        }
    }
}

HostDate host_today() { return local_today(); }

void host_sound(int frequency_hz, int64_t duration_us)
{
    beeper_play(frequency_hz, duration_us, host_now_us());
}

void host_hold_screen()
{
    for (;;) {
        int64_t now = host_now_us();
        window_refresh(now);
        int64_t blink_at = window_next_blink_us();
        SDL_Event event;
        if (!wait_for_event(&event, blink_at == NO_DEADLINE ? NO_DEADLINE : blink_at - now))
            continue;
        if (event.type == SDL_QUIT) return;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) return;
        if (event.type == SDL_KEYDOWN && !event.key.repeat) return;
        if (event.type == SDL_WINDOWEVENT) handle_window_event(event.window);
    }
}

void host_exit(int status)
{
    beeper_close();
    window_close();
    SDL_Quit();
    std::exit(status);
}
