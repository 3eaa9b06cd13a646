// The ends of a run that skip the exit menu: a signal that ends the session
// (SIGTERM, SIGHUP, SIGINT, SIGQUIT) or the display going away. Every edit
// accepted so far is in the month's recovery file already; what is left is
// to make sure of that, to say so on standard error, and to end as such an
// end is expected to: by the same signal, or with status 1 for the display.
#pragma once

// Before anything else opens a file: a descriptor 0..2 closed at launch gets
// /dev/null (else the display connection would take it, and a report meant
// for standard output would go into it); a standard output whose reader has
// gone makes a write fail instead of ending the program; the ending signals
// get their handler.
void sudden_end_prepare();
// After the window is open: a lost display connection ends the run here
// instead of in the display library.
void sudden_end_watch_display();
// The display went away (or the desktop session ended).
[[noreturn]] void sudden_end_display_lost();
