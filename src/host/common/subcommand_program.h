// `diary98 export ...` and the other subcommands run in a program of their
// own, diary98-tools: the libraries they draw and read with (cairo, Pango,
// libcsv and some thirty they pull in) are then no part of the window's
// start, which would otherwise map and bind them every time (6 ms of it).
#pragma once

// Runs diary98-tools in this process's place with the same command line;
// returns only to say it could not, with status 2.
[[noreturn]] void run_subcommand_program(char** argv);
