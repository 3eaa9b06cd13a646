// The command line of diary98, read before the font, the display or any file
// of the diary is touched:
//
//     diary98 [--dir DIR | --data-home] [MONTH | FILE]
//
// MONTH is written 2026-11, 2026/11 or 202611; FILE is a month file by path,
// whose month comes from its records when they hold a valid date, else from
// its name. --data-home names the user's data folder, where the desktop
// menu's entry keeps the months (its Exec line cannot expand a variable).
// --help and --version answer on standard output; whatever the
// diary could not open is refused here, in one line, before a window opens.
#pragma once

#include <optional>
#include <string>

#include "month/month_format.h"

// The month the diary is to open, as plain data.
struct MonthChoice {
    std::optional<Month> month;  // none: today's month
    std::string folder;          // the month files' folder; "" is the current directory
    std::string file;            // the first month's file when given by path, else ""
    bool make_folder = false;    // the folder is the user's data folder, made when missing
};

enum class CommandLineAction { open_diary, show_help, show_version, refuse };

struct CommandLine {
    CommandLineAction action = CommandLineAction::open_diary;
    MonthChoice choice;
    std::string refusal;  // what is wrong, in one line, when refused
};

// The usual status of a command line that was refused.
constexpr int REFUSED_STATUS = 2;

CommandLine read_command_line(int argc, char** argv);
// What --help prints.
std::string usage_text();
// What --version prints.
std::string version_text();
