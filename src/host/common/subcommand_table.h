// The subcommands (`diary98 export`, `import` and `chart`), one table that
// both programs read: diary98 for their names, to hand such a command line
// over to their program (subcommand_program.h), and for their usage in
// --help; diary98-tools to dispatch to their handlers. Their work is
// src/commands', in that program alone.
#pragma once

#include <string>
#include <string_view>

#include "i18n/i18n.h"

// One row a subcommand: row(NAME, SYNOPSIS, SUMMARY). NAME is the word
// after diary98, and its handler in diary98-tools is run_NAME
// (commands/subcommands.h); SYNOPSIS is its usage after "diary98 ", going
// on over lines indented under "diary98 NAME "; SUMMARY is one line for
// --help, in English (_() translates it). A new subcommand is a row here
// and its handler.
// clang-format off
#define DIARY98_SUBCOMMANDS(row)                                                      \
    row(export,                                                                       \
        "export [--dir DIR | --data-home] [MONTH|FILE]...\n"                          \
        "                 [--bom | --encoding shift_jis] [-o OUT.csv]",               \
        N_("the days of the months as one CSV, for spreadsheets too"))                \
    row(import,                                                                       \
        "import FILE.csv [--dir DIR | --data-home]\n"                                 \
        "                 [--encoding utf-8|shift_jis] [--replace] [--skip-bad]",     \
        N_("days from a CSV (export's or a spreadsheet's) into the month files"))     \
    row(chart,                                                                        \
        "chart [--dir DIR | --data-home] [FROM [TO]] [--period-words WORDS]\n"        \
        "                 [-o OUT.pdf|OUT.png|OUT.svg] [--open]",                     \
        N_("a printable temperature chart with the coverline"))
// clang-format on

struct Subcommand {
    const char* name;
    const char* synopsis;
    const char* summary;
};

#define DIARY98_SUBCOMMAND_ENTRY(name, synopsis, summary) {#name, synopsis, summary},
inline constexpr Subcommand subcommands[] = {DIARY98_SUBCOMMANDS(DIARY98_SUBCOMMAND_ENTRY)};
#undef DIARY98_SUBCOMMAND_ENTRY

// The subcommands' part of the program's --help: each one's usage and summary.
std::string subcommands_help();
// Their names as a list to read: "export, import, chart".
std::string subcommand_names();

// The subcommand the program's first argument names, or nullptr.
const Subcommand* find_subcommand(const char* name);
