/*
 * Holds the subcommands' names and help texts, and finds a row by its exact name.
 */
#include "tools/subcommands.h"

#include <cstring>
#include <string>

// The position of a row selects its function in subcommand_runs, so a row added or moved here
// needs the same change there.
const Subcommand subcommands[3] = {
    {"export", "export [--dir DIR | --data-home] [MONTH|FILE]... [-o OUT.csv]",
     "the days of the months as one CSV (UTF-8)"},
    {"import", "import FILE.csv [--dir DIR | --data-home] [--replace] [--skip-bad]",
     "days from a CSV into the month files"},
    {"chart",
     "chart [--dir DIR | --data-home] [FROM [TO]] [--period-words WORDS]\n"
     "                [-o OUT.pdf|OUT.png|OUT.svg]",
     "a printable temperature chart with the coverline"},
};

std::string subcommands_help()
{
    std::string text = "\nSubcommands, which open no window (each answers --help):\n";
    for (const Subcommand& command : subcommands)
        text += std::string("  diary98 ") + command.synopsis + "\n      " + command.summary + "\n";
    return text;
}

// The pointer leads into the table itself, which run_subcommand relies on; an unknown name gives
// nullptr.
const Subcommand* find_subcommand(const char* name)
{
    for (const Subcommand& command : subcommands)
        if (std::strcmp(command.name, name) == 0) return &command;
    return nullptr;
}
