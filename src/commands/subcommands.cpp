/*
 * Dispatches a subcommand to its handler and gives the handlers a common way to read options, word
 * complaints and settle the data folder. run_subcommand rebuilds the argument vector so that
 * argv[0] carries the full command name, which the messages here then print. parse_folder_options
 * builds a getopt table for one command and fills a FolderOptions; a result of -1 means go on, any
 * other value is the exit status. Parsing relies on getopt's global state (optind, optopt,
 * optarg), so a complaint must be composed before getopt runs again.
 */
#include "commands/subcommands.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "host/common/data_home.h"
#include "i18n/i18n.h"

namespace {

// Each row's handler, run_NAME, in the order of the table.
#define DIARY98_SUBCOMMAND_HANDLER(name, synopsis, summary) run_##name,
// Built from the same macro table that declares the handlers, since run_subcommand picks a handler
// by its row number.
constexpr int (*subcommand_runs[])(int, char**) = {DIARY98_SUBCOMMANDS(DIARY98_SUBCOMMAND_HANDLER)};
#undef DIARY98_SUBCOMMAND_HANDLER
static_assert(std::size(subcommand_runs) == std::size(subcommands));

// Values from 256 up cannot collide with a short option's character, nor with the '?' and ':' that
// getopt_long returns for errors.
enum {
    data_home_option = 256,
    bom_option,
    encoding_option,
    open_option,
    period_words_option,
};

constexpr option shared_options[] = {
    {"dir", required_argument, nullptr, 'd'},
    {"data-home", no_argument, nullptr, data_home_option},
    {"output", required_argument, nullptr, 'o'},
    {"help", no_argument, nullptr, 'h'},
};
constexpr option export_options[] = {
    {"bom", no_argument, nullptr, bom_option},
    {"encoding", required_argument, nullptr, encoding_option},
};
constexpr option chart_options[] = {
    {"open", no_argument, nullptr, open_option},
    {"period-words", required_argument, nullptr, period_words_option},
};

// Holds one command's own options only, so --bom given to chart is refused as unrecognized. The
// all-zero row must come last: getopt_long and the loops over o->name stop there.
std::vector<option> options_of(OwnOptions own)
{
    std::vector<option> table(std::begin(shared_options), std::end(shared_options));
    if (own == OwnOptions::export_csv)
        table.insert(table.end(), std::begin(export_options), std::end(export_options));
    else
        table.insert(table.end(), std::begin(chart_options), std::end(chart_options));
    table.push_back({nullptr, 0, nullptr, 0});
    return table;
}

const option* option_with_value(const option* options, int value)
{
    for (const option* o = options; o->name; o++)
        if (o->val == value) return o;
    return nullptr;
}

// The long options that the text (--d, --d=x) abbreviates.
std::vector<const option*> options_abbreviated(const option* options, const char* text)
{
    // Skips the two dashes and drops any "=value", so "--d=x" is compared as "d" and matches both
    // dir and data-home.
    std::string typed = text + 2;
    typed = typed.substr(0, typed.find('='));
    std::vector<const option*> found;
    for (const option* o = options; o->name; o++)
        if (std::strncmp(o->name, typed.c_str(), typed.size()) == 0) found.push_back(o);
    return found;
}

// getopt's own words for what it refused, which it would print itself with opterr set.
std::string option_complaint(char** argv, const option* options, int result)
{
    // After refusing a long option getopt has already stepped past it, so the refused text is one
    // before optind. optopt holds the option's value when the name was recognized but its argument
    // was wrong, and 0 when the long name was unknown or ambiguous.
    const char* given = argv[optind - 1];
    bool long_form = std::strncmp(given, "--", 2) == 0;
    const option* known = optopt != 0 ? option_with_value(options, optopt) : nullptr;
    if (result == ':' && long_form && known)
        return formatted(_("%s: option '--%s' requires an argument\n"), argv[0], known->name);
    if (result == ':')
        return formatted(_("%s: option requires an argument -- '%c'\n"), argv[0], optopt);
    if (known && long_form)
        return formatted(_("%s: option '--%s' doesn't allow an argument\n"), argv[0], known->name);
    if (optopt != 0) return formatted(_("%s: invalid option -- '%c'\n"), argv[0], optopt);
    // Fewer than two matches means the name is unknown; "--d" has two and is reported as
    // ambiguous, with both listed.
    std::vector<const option*> meant = options_abbreviated(options, given);
    if (meant.size() < 2) return formatted(_("%s: unrecognized option '%s'\n"), argv[0], given);
    std::string complaint =
        formatted(_("%s: option '%s' is ambiguous; possibilities:"), argv[0], given);
    for (const option* o : meant) complaint += std::string(" '--") + o->name + "'";
    return complaint + "\n";
}

}  // namespace

bool standard_output_was_closed = false;

int run_subcommand(const Subcommand& command, int argc, char** argv)
{
    // The complaints about options then name the subcommand: "diary98 export: unrecognized option".
    std::string name = std::string("diary98 ") + command.name;
    // The copy starts at argv[1], the subcommand's name, so argc must be at least 2. Slot 0 is
    // then pointed at name, which stays alive until the handler returns, and a null pointer closes
    // the vector as in main.
    std::vector<char*> arguments(argv + 1, argv + argc);
    arguments[0] = name.data();
    arguments.push_back(nullptr);
    // The row is found by pointer difference, so command must be an element of the subcommands
    // array itself, not a copy.
    return subcommand_runs[&command - subcommands](argc - 1, arguments.data());
}

int refuse_options(char** argv, const option* options, int result)
{
    std::fputs(option_complaint(argv, options, result).c_str(), stderr);
    std::fprintf(stderr, _("Try '%s --help'.\n"), argv[0]);
    return EXIT_USAGE;
}

int use_data_home(const char* command, bool dir_given, bool make, std::string* dir)
{
    auto refuse = [command](const std::string& why) {
        std::fprintf(stderr, "%s: %s\n", command, why.c_str());
        return EXIT_USAGE;
    };
    // Refusals come before *dir is assigned, so the caller's folder is unchanged when a status is
    // returned.
    if (dir_given) return refuse(_(data_home_and_dir_refusal));
    DataHome home = data_home_for_command_line();
    if (!home.folder) return refuse(home.refusal);
    std::string why;
    if (make && !make_private_folder(*home.folder, &why))
        return refuse(formatted(_("--data-home: %s"), why.c_str()));
    *dir = *home.folder;
    return -1;
}

int parse_folder_options(int argc, char** argv, OwnOptions own, const char* usage,
                         FolderOptions* options)
{
    std::vector<option> table = options_of(own);
    // Zero makes GNU getopt start afresh, dropping any position left from scanning another
    // argument vector.
    optind = 0;
    opterr = 0;  // the complaints are refuse_options', in the user's language
    bool dir_given = false;
    // The leading ':' makes a missing argument come back as ':' rather than '?', which
    // option_complaint needs to tell the two apart.
    for (int c; (c = getopt_long(argc, argv, ":d:o:h", table.data(), nullptr)) != -1;) {
        switch (c) {
        case 'd':
            options->dir = optarg;
            dir_given = true;
            break;
        case data_home_option: options->data_home = true; break;
        case 'o': options->output = optarg; break;
        case bom_option: options->bom = true; break;
        case encoding_option: options->encoding = optarg; break;
        case open_option: options->open = true; break;
        case period_words_option: options->period_words = optarg; break;
        case 'h': std::fputs(usage, stdout); return EXIT_DONE;
        default: return refuse_options(argv, table.data(), c);
        }
    }
    // GNU getopt by default moves plain arguments behind the options, so they lie from optind to
    // the end even when typed between options.
    options->arguments.assign(argv + optind, argv + argc);
    // Resolved after the loop, so that --dir together with --data-home is refused in whichever
    // order they were typed.
    return options->data_home ? use_data_home(argv[0], dir_given, false, &options->dir) : -1;
}

bool data_home_is_missing(const FolderOptions& options)
{
    struct stat st {};
    // Only ENOENT counts as missing; a folder that cannot be examined for another reason does not.
    // lstat does not follow links, so a dangling link counts as present.
    return options.data_home && lstat(options.dir.c_str(), &st) != 0 && errno == ENOENT;
}
