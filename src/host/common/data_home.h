// The user's data folder of the diary, where the desktop menu's entry keeps
// the month files (--data-home): $XDG_DATA_HOME/diary98, or
// ~/.local/share/diary98 when XDG_DATA_HOME is unset, empty or relative (the
// XDG base directory rules ignore a relative one).
#pragma once

#include <optional>
#include <string>

#include "i18n/i18n.h"

// The folder for these values of XDG_DATA_HOME and of the home folder (either
// may be null); none when no absolute path can be made of them.
std::optional<std::string> data_home_folder(const char* xdg_data_home, const char* home);
// The same for this process: its environment, else its password entry's home.
std::optional<std::string> this_users_data_home();

// The folder --data-home names on this process's command line, or why there
// is none, said as a refused command line says it.
struct DataHome {
    std::optional<std::string> folder;
    std::string refusal;
};
DataHome data_home_for_command_line();
// What a command line that names the data folder beside another is told
// (in English; _() translates them where they are shown).
constexpr char data_home_and_dir_refusal[] = N_("--dir and --data-home name two folders: give one");
constexpr char data_home_and_file_refusal[] =
    N_("a month FILE names its own folder: give FILE or --data-home, not both");

// Makes the folder and whatever of its parents is missing, each readable by
// the user alone (0700); a folder already there keeps its mode. False, with
// the reason, when it is not a folder and cannot be made one, or when a
// folder of the path is another user's or others can write it (unless it is
// sticky, as /tmp is): then nothing is made. So root with another user's
// HOME (sudo keeps it) makes no folder of root's in that user's home.
bool make_private_folder(const std::string& folder, std::string* why);
