#include "tools/subcommands.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

const Subcommand subcommands[3] = {
    {"export", "export [--dir DIR] [MONTH|FILE]... [-o OUT.csv]",
     "the days of the months as one CSV (UTF-8)", run_export},
    {"import", "import FILE.csv [--dir DIR] [--replace] [--skip-bad]",
     "days from a CSV into the month files", run_import},
    {"chart", "chart [--dir DIR] [FROM [TO]] [-o OUT.pdf|OUT.png|OUT.svg]",
     "a printable temperature chart with the coverline", run_chart},
};

std::string subcommands_help()
{
    std::string text = "\nSubcommands, which open no window (each answers --help):\n";
    for (const Subcommand& command : subcommands)
        text += std::string("  diary98 ") + command.synopsis + "\n      " + command.summary + "\n";
    return text;
}

const Subcommand* find_subcommand(const char* name)
{
    for (const Subcommand& command : subcommands)
        if (std::strcmp(command.name, name) == 0) return &command;
    return nullptr;
}

int run_subcommand(const Subcommand& command, int argc, char** argv)
{
    // getopt's own messages then name the subcommand: "diary98 export: unrecognized option".
    std::string name = std::string("diary98 ") + command.name;
    std::vector<char*> arguments(argv + 1, argv + argc);
    arguments[0] = name.data();
    arguments.push_back(nullptr);
    return command.run(argc - 1, arguments.data());
}

int parse_folder_options(int argc, char** argv, const char* usage, FolderOptions* options)
{
    static const option long_options[] = {
        {"dir", required_argument, nullptr, 'd'},
        {"output", required_argument, nullptr, 'o'},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    optind = 0;
    for (int c; (c = getopt_long(argc, argv, "d:o:h", long_options, nullptr)) != -1;) {
        switch (c) {
        case 'd': options->dir = optarg; break;
        case 'o': options->output = optarg; break;
        case 'h': std::fputs(usage, stdout); return EXIT_DONE;
        default: std::fprintf(stderr, "Try '%s --help'.\n", argv[0]); return EXIT_USAGE;
        }
    }
    options->arguments.assign(argv + optind, argv + argc);
    return -1;
}
