// The ends of a run that skip the exit menu: a signal that ends the session
// (SIGTERM, SIGHUP, SIGINT, SIGQUIT) or the display going away. Every edit
// accepted so far is in the month's recovery file already; what is left is
// to keep the text of a cell being edited too, to make sure the file is
// there and whole, to say so (or that it could not be kept) on standard
// error, and to end as such an end is expected to: by the same signal, or
// with status 1 for the display.
//
// The signals and the standard descriptors are POSIX's
// (sudden_end_signals.cpp): a host on a platform without them leaves that
// file out and calls the rest as it is.
#pragma once

// Before anything else opens a file: a descriptor 0..2 closed at launch gets
// /dev/null (else the display connection would take it, and a report meant
// for standard output would go into it); a standard output whose reader has
// gone, and a write past the file size limit, make a write fail instead of
// ending the program (the dispositions carry over to the subcommands'
// program); the ending signals get their handler.
void sudden_end_prepare();
// The display went away (or the desktop session ended).
[[noreturn]] void sudden_end_display_lost();

// Keeps what is unsaved and says where, as "diary98: <why><detail>; the
// unsaved edits are kept in ..."; nothing when nothing was typed. Safe in a
// signal handler: it writes with write(2) alone.
void sudden_end_report(const char* why, const char* detail);

// "SIGTERM": the name of a signal that ends a session (SIGHUP, SIGINT,
// SIGQUIT, SIGTERM), else "a signal".
const char* ending_signal_name(int signal_number);
