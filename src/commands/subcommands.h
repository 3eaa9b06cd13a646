// The subcommands beside the window: `diary98 export`, `import` and `chart`.
// Each parses its own options, works on month files through the month file
// module and never starts the machine or opens a window. They run in a
// program of their own, diary98-tools (tools_main.cpp), which diary98 hands
// its command line: the window's program then maps none of their libraries
// at its start. The table of their names and usage lines is the front
// door's (host/common/subcommand_table.h), in both programs.
#pragma once

#include <getopt.h>

#include <optional>
#include <string>
#include <vector>

#include "host/common/subcommand_table.h"

// Exit statuses of every subcommand.
constexpr int EXIT_DONE = 0;        // everything asked was done
constexpr int EXIT_INCOMPLETE = 1;  // something was damaged, refused, left out or not written
constexpr int EXIT_USAGE = 2;       // the command line itself was wrong; nothing was done

// Runs the subcommand that argv[1] names; argv[0] is the program. In
// diary98-tools only.
int run_subcommand(const Subcommand& command, int argc, char** argv);

// Descriptor 1 was closed when the program started (`diary98 export >&-`):
// what goes to standard output goes nowhere.
extern bool standard_output_was_closed;

// The options export and chart share, and each one's own; what follows them
// are the arguments.
struct FolderOptions {
    std::string dir = ".";   // --dir, -d, or --data-home: the folder of the month files
    bool data_home = false;  // --data-home: the desktop menu's folder
    std::string output;      // --output, -o; empty when not given
    bool bom = false;        // export --bom: UTF-8 with a byte order mark
    std::string encoding;    // export --encoding; empty when not given
    bool open = false;       // chart --open: shown in the desktop's viewer once written
    std::optional<std::string> period_words;  // chart --period-words; none when not given
    std::vector<std::string> arguments;
};
// The options of one command beside the shared ones.
enum class OwnOptions { export_csv, chart };
// Reads them with getopt_long, answering --help with usage; a status to
// end with, or -1 to go on.
int parse_folder_options(int argc, char** argv, OwnOptions own, const char* usage,
                         FolderOptions* options);
// What getopt_long found wrong (result '?' or ':', with opterr 0 and the
// options as given to it), said on stderr as getopt says it, in the user's
// language, with a pointer to --help; EXIT_USAGE.
int refuse_options(char** argv, const option* options, int result);
// --data-home: the desktop menu's folder, by the window's rule, in place of
// --dir; made private when missing if `make` (a command that only reads finds
// no months in a folder that is not there). A status to end with, or -1 to go on.
int use_data_home(const char* command, bool dir_given, bool make, std::string* dir);
// Whether the folder of the options is a data folder not made yet.
bool data_home_is_missing(const FolderOptions& options);

// Each subcommand's own work, one for each row of the table (run_NAME);
// argv[0] is "diary98 NAME".
#define DIARY98_SUBCOMMAND_HANDLER(name, synopsis, summary) int run_##name(int argc, char** argv);
DIARY98_SUBCOMMANDS(DIARY98_SUBCOMMAND_HANDLER)
#undef DIARY98_SUBCOMMAND_HANDLER
