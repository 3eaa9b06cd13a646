// What the front door knows of the subcommands (`diary98 export`, `import`
// and `chart`): their names, to hand such a command line over to their
// program (subcommand_program.h), and their usage for --help. Their work
// is src/tools', in that program alone.
#pragma once

#include <string>

struct Subcommand {
    const char* name;
    const char* synopsis;  // the usage line after "diary98 "
    const char* summary;   // one line for the program's --help, in English (_() translates it)
};
extern const Subcommand subcommands[3];

// The subcommands' part of the program's --help: each one's usage and summary.
std::string subcommands_help();

// The subcommand the program's first argument names, or nullptr.
const Subcommand* find_subcommand(const char* name);
