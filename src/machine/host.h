// The whole contract between the machine and a host. Each binary links exactly
// one host: the window (src/host/sdl), the test timeline (src/host/script) or
// the browser page (src/host/web); what every host needs beside its device is
// the front door (src/host/common).
#pragma once

#include <cstdint>

// Microseconds on the host's clock; virtual in the script host.
int64_t host_now_us();

// Sleeps until deadline_us (NO_DEADLINE: none), feeding every input that
// arrives meanwhile into the machine. Returns early after an input when
// wake_on_input is set. Presents a frame when the screen changed or the blink
// phase turned. Never spins.
//
// Of the machine's state a host's wait reads two fields beside what it
// feeds in (machine.h): machine.keyboard.input_serial, bumped by every
// input the machine took, to tell that one came; and
// machine.keyboard.repeats_wake, false while the program reads no key
// repeat (the line editor's passes), so that a held key's auto-repeat need
// not wake the host at all.
void host_wait(int64_t deadline_us, bool wake_on_input);

// Today's date where the user is: the local calendar's (a browser's own, which
// a WebAssembly C library does not know).
struct HostDate {
    int year;   // full year
    int month;  // 1..12
    int day;    // 1..31
};
HostDate host_today();

// Starts a square wave of frequency_hz for duration_us; a host without sound
// ignores it. frequency_hz 0 means the pitch the timer last had.
void host_sound(int frequency_hz, int64_t duration_us);

// Ends the process (the script host ends the run instead).
[[noreturn]] void host_exit(int status);

// Keeps the last screen up until a key or a close request (a fatal report in a
// window); returns at once where nobody looks.
void host_hold_screen();
