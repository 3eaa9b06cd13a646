#include "tools/subcommands.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// In the order of the table.
constexpr int (*subcommand_runs[])(int, char**) = {run_export, run_import, run_chart};
static_assert(std::size(subcommand_runs) == std::size(subcommands));

}  // namespace

bool standard_output_was_closed = false;

int run_subcommand(const Subcommand& command, int argc, char** argv)
{
    // getopt's own messages then name the subcommand: "diary98 export: unrecognized option".
    std::string name = std::string("diary98 ") + command.name;
    std::vector<char*> arguments(argv + 1, argv + argc);
    arguments[0] = name.data();
    arguments.push_back(nullptr);
    return subcommand_runs[&command - subcommands](argc - 1, arguments.data());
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
