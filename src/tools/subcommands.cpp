/*
 * Starts the chosen subcommand with an argument list of its own and parses the options that
 * subcommands share. The parsing functions return -1 to let the caller go on, or an exit code to
 * end with at once. The folder comes from --dir or from the data home, never both.
 */
#include "tools/subcommands.h"

#include <getopt.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "host/common/data_home.h"

namespace {

// In the order of the table.
constexpr int (*subcommand_runs[])(int, char**) = {run_export, run_import, run_chart};
// Catches a differing count only, not a differing order.
static_assert(std::size(subcommand_runs) == std::size(subcommands));

}  // namespace

bool standard_output_was_closed = false;

int run_subcommand(const Subcommand& command, int argc, char** argv)
{
    // getopt's own messages then name the subcommand: "diary98 export: unrecognized option".
    std::string name = std::string("diary98 ") + command.name;
    // Drops the program's own name: {diary98-tools, export, x} becomes {export, x}, whose first
    // entry is then replaced. argc must be at least 2.
    std::vector<char*> arguments(argv + 1, argv + argc);
    arguments[0] = name.data();
    arguments.push_back(nullptr);
    // The index is the distance from the table's start, so command must be a row of the table, not
    // a copy.
    return subcommand_runs[&command - subcommands](argc - 1, arguments.data());
}

int use_data_home(const char* command, bool dir_given, bool make, std::string* dir)
{
    auto refuse = [command](const std::string& why) {
        std::fprintf(stderr, "%s: %s\n", command, why.c_str());
        return EXIT_USAGE;
    };
    if (dir_given) return refuse(data_home_and_dir_refusal);
    DataHome home = data_home_for_command_line();
    if (!home.folder) return refuse(home.refusal);
    std::string why;
    if (make && !make_private_folder(*home.folder, &why)) return refuse("--data-home: " + why);
    *dir = *home.folder;
    return -1;
}

int parse_folder_options(int argc, char** argv, const char* usage, FolderOptions* options,
                         std::span<const ValueOption> own)
{
    // Values from 256 up cannot collide with an option letter. The caller's option i comes back as
    // 257 + i, which the default case turns into an index again.
    enum { data_home_option = 256, own_options = 257 };
    std::vector<option> long_options = {
        {"dir", required_argument, nullptr, 'd'},
        {"data-home", no_argument, nullptr, data_home_option},
        {"output", required_argument, nullptr, 'o'},
        {"help", no_argument, nullptr, 'h'},
    };
    for (size_t i = 0; i < own.size(); i++)
        long_options.push_back(
            {own[i].name, required_argument, nullptr, own_options + static_cast<int>(i)});
    long_options.push_back({nullptr, 0, nullptr, 0});
    // Makes glibc's getopt start afresh, even after an earlier parse in the same process.
    optind = 0;
    bool dir_given = false;
    for (int c; (c = getopt_long(argc, argv, "d:o:h", long_options.data(), nullptr)) != -1;) {
        switch (c) {
        case 'd':
            options->dir = optarg;
            dir_given = true;
            break;
        case data_home_option: options->data_home = true; break;
        case 'o': options->output = optarg; break;
        case 'h': std::fputs(usage, stdout); return EXIT_DONE;
        default:
            if (c >= own_options && c < own_options + static_cast<int>(own.size())) {
                *own[static_cast<size_t>(c - own_options)].value = optarg;
                break;
            }
            std::fprintf(stderr, "Try '%s --help'.\n", argv[0]);
            return EXIT_USAGE;
        }
    }
    options->arguments.assign(argv + optind, argv + argc);
    // Decided after the loop, so --dir is refused beside --data-home in whichever order they came.
    return options->data_home ? use_data_home(argv[0], dir_given, false, &options->dir) : -1;
}

bool data_home_is_missing(const FolderOptions& options)
{
    struct stat st {};
    // lstat counts a dangling link as present, and errors other than ENOENT do not mean missing.
    return options.data_home && lstat(options.dir.c_str(), &st) != 0 && errno == ENOENT;
}
