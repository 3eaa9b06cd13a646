/*
 * Builds the help text and the name list, and looks names up, by walking the same constant table,
 * so both texts keep its row order.
 */
#include "host/common/subcommand_table.h"

#include <cstring>
#include <string>

#include "i18n/i18n.h"

std::string subcommands_help()
{
    std::string text = _("\nSubcommands, which open no window (each answers --help):\n");
    // The table holds summaries in English; they are translated here, at each call, while the
    // synopsis stays as written.
    for (const Subcommand& command : subcommands)
        text +=
            std::string("  diary98 ") + command.synopsis + "\n      " + _(command.summary) + "\n";
    return text;
}

std::string subcommand_names()
{
    std::string names;
    for (const Subcommand& command : subcommands) {
        if (!names.empty()) names += ", ";
        names += command.name;
    }
    return names;
}

const Subcommand* find_subcommand(const char* name)
{
    for (const Subcommand& command : subcommands)
        if (std::strcmp(command.name, name) == 0) return &command;
    return nullptr;
}
