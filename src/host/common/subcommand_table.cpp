#include "host/common/subcommand_table.h"

#include <cstring>
#include <string>

#include "i18n/i18n.h"

// A synopsis goes on over lines indented under "diary98 NAME ".
const Subcommand subcommands[3] = {
    {"export",
     "export [--dir DIR | --data-home] [MONTH|FILE]...\n"
     "                 [--bom | --encoding shift_jis] [-o OUT.csv]",
     N_("the days of the months as one CSV, for spreadsheets too")},
    {"import",
     "import FILE.csv [--dir DIR | --data-home]\n"
     "                 [--encoding utf-8|shift_jis] [--replace] [--skip-bad]",
     N_("days from a CSV (export's or a spreadsheet's) into the month files")},
    {"chart",
     "chart [--dir DIR | --data-home] [FROM [TO]] [--period-words WORDS]\n"
     "                 [-o OUT.pdf|OUT.png|OUT.svg] [--open]",
     N_("a printable temperature chart with the coverline")},
};

std::string subcommands_help()
{
    std::string text = _("\nSubcommands, which open no window (each answers --help):\n");
    for (const Subcommand& command : subcommands)
        text +=
            std::string("  diary98 ") + command.synopsis + "\n      " + _(command.summary) + "\n";
    return text;
}

const Subcommand* find_subcommand(const char* name)
{
    for (const Subcommand& command : subcommands)
        if (std::strcmp(command.name, name) == 0) return &command;
    return nullptr;
}
