// What the page gives the program (web/diary98.js): the functions of the
// module "diary98" that the wasm imports. The waits are suspended with
// Asyncify: the page resumes the program when they are answered.
#pragma once

#include <cstdint>

#define DIARY98_PAGE_IMPORT(name) __attribute__((import_module("diary98"), import_name(name)))

extern "C" {
// Milliseconds since the page started, to the microsecond as the page has it.
DIARY98_PAGE_IMPORT("now_ms") double page_now_ms();
// Sleeps for timeout_us (negative: until an input), or until the page has
// handed over an input. Suspends the program.
DIARY98_PAGE_IMPORT("wait") void page_wait(double timeout_us);
// Shows the rectangle of the 640 x 400 RGBA frame at pixels (rows of 640).
DIARY98_PAGE_IMPORT("present")
void page_present(const uint32_t* pixels, int x, int y, int width, int height);
DIARY98_PAGE_IMPORT("sound") void page_sound(int frequency_hz, double duration_us);
// Today's date where the page is: year * 10000 + month * 100 + day.
DIARY98_PAGE_IMPORT("today") int page_today();
// The program ended with status: the page says so.
DIARY98_PAGE_IMPORT("ended") void page_ended(int status);
// Takes the page's lock on the file open as file (one holder across the
// browser's tabs, given back when it is closed), without waiting for it:
// 0, or -1 when another tab holds it. Suspends the program.
DIARY98_PAGE_IMPORT("lock_file") int page_lock_file(int file);
}
