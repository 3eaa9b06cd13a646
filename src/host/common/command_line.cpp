/*
 * Turns argv into one CommandLine: an action to carry out, a refusal with its message, or the
 * month, file and folder to open. The options are read first, then at most one operand, which is
 * tried as a month and otherwise opened as a month file. The helpers hand failures back as a
 * refused line or a message, and nothing here prints or exits. The option scan works on getopt's
 * global variables, so two calls must not overlap.
 */
#include "host/common/command_line.h"

#include "host/common/data_home.h"
#include "i18n/i18n.h"

#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// --data-home has no short form: it is the desktop entry's, not typed.
constexpr int data_home_option = 256;
// The value 256 lies above every character code, so getopt_long's result for --data-home cannot be
// mistaken for a short option. The entry of zeros ends the table.
constexpr option long_options[] = {
    {"dir", required_argument, nullptr, 'd'},
    {"data-home", no_argument, nullptr, data_home_option},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};
// The leading ':' makes a missing option argument tell itself from an unknown option.
constexpr const char* short_options = ":d:hV";

// The choice keeps its defaults, so callers test the action before they use it.
CommandLine refused(std::string why)
{
    CommandLine line;
    line.action = CommandLineAction::refuse;
    line.refusal = std::move(why);
    return line;
}

// Written the way a month is, digits with at most one separator, yet no real
// month: such an argument is taken for a mistyped month, not for a file.
bool looks_like_month(const std::string& text)
{
    // 2026-13 and 202613 pass; 2026-1-3 has a second separator and is left to be taken for a file
    // name.
    if (text.empty() || text.find_first_not_of("0123456789-/") != std::string::npos) return false;
    size_t separator = text.find_first_of("-/");
    return separator == std::string::npos ||
           text.find_first_of("-/", separator + 1) == std::string::npos;
}

// PATH_MAX counts the terminating zero, so a path of exactly that many characters is already too
// long.
bool fits_in_a_path(const std::string& path) { return path.size() < PATH_MAX; }

// The folder FILE lies in, where the months around it are looked for.
std::string folder_of(const std::string& file)
{
    // x/a.dat gives x, /a.dat gives the root itself instead of an empty string, and a bare a.dat
    // gives an empty string.
    size_t slash = file.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : file.substr(0, slash);
}

// The records a file begins with; a shorter file leaves the rest zero.
// O_NONBLOCK: whatever the stat said, opening never waits for a writer.
bool read_records(const std::string& path, DayRecord* records, std::string* why)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    auto* bytes = reinterpret_cast<char*>(records);
    size_t got = 0;
    // One read may return less than was asked for, so the loop goes on until the records are full,
    // the file ends or an error comes. A read interrupted by a signal is tried again.
    while (got < static_cast<size_t>(MONTH_FILE_SIZE)) {
        ssize_t n = read(fd, bytes + got, MONTH_FILE_SIZE - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) *why = std::strerror(errno);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    // End of file leaves the reason empty and counts as success, so the caller must pass in an
    // empty string.
    return why->empty();
}

CommandLine month_file_argument(const std::string& path)
{
    // stat follows symbolic links, so a link to a regular file is accepted.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return refused(formatted(_("'%s': no such month or month file"), path.c_str()));
    if (!S_ISREG(st.st_mode))
        return refused(formatted(_("'%s': not a month file (not a regular file)"), path.c_str()));
    DayRecord records[MONTH_RECORDS] = {};
    std::string why;
    if (!read_records(path, records, &why))
        return refused(formatted(_("'%s': cannot read: %s"), path.c_str(), why.c_str()));
    // Dates inside the file win over its name, so a renamed file still opens as the month it
    // holds.
    std::optional<Month> month = month_of_records(records);
    if (!month) month = month_of_file_name(path);
    if (!month)
        return refused(formatted(
            _("'%s': not a month file (no valid date in its records, no month in its name)"),
            path.c_str()));
    CommandLine line;
    line.choice.month = month;
    line.choice.file = path;
    line.choice.folder = folder_of(path);
    return line;
}

CommandLine month_argument(const std::string& text)
{
    // A valid month wins even when a file of the same name exists.
    if (std::optional<Month> month = parse_month(text)) {
        CommandLine line;
        line.choice.month = month;
        return line;
    }
    struct stat st {};
    // A file that really bears such a name is still opened; only when stat finds nothing is the
    // text refused as a month.
    if (looks_like_month(text) && stat(text.c_str(), &st) != 0)
        return refused(
            formatted(_("'%s': no such month (months run from 1900-01 to 9999-12)"), text.c_str()));
    if (!fits_in_a_path(text)) return refused(_("the month file's path is too long"));
    return month_file_argument(text);
}

std::optional<std::string> folder_problem(const std::string& folder)
{
    // The last month has the longest file name, so when that one fits, the file of every earlier
    // month in this folder fits too.
    if (!fits_in_a_path(folder + "/" + month_file_name({LAST_YEAR, 12})))
        return std::string(_("the folder's path is too long"));
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0)
        return formatted(_("--dir '%s': %s"), folder.c_str(), std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return formatted(_("--dir '%s': not a folder"), folder.c_str());
    return std::nullopt;
}

std::string unknown_option(char** argv)
{
    // For an unknown short option getopt_long leaves its letter in optopt. For an unknown long one
    // optopt is 0, and the word itself stands just before optind.
    if (optopt != 0)
        return formatted(_("unknown option '-%c' (see diary98 --help)"), static_cast<char>(optopt));
    return formatted(_("unknown option '%s' (see diary98 --help)"), argv[optind - 1]);
}

}  // namespace

CommandLine read_command_line(int argc, char** argv)
{
    std::optional<std::string> folder;
    bool data_home = false;
    opterr = 0;  // every complaint is ours, one line each
    // getopt keeps its place in this global; without the reset a second call would begin where the
    // last one stopped.
    optind = 1;
    for (;;) {
        // GNU getopt_long moves operands behind the options, so --dir may also follow the month.
        // After -1, optind is the index of the first operand.
        int option = getopt_long(argc, argv, short_options, long_options, nullptr);
        if (option == -1) break;
        switch (option) {
        // A repeated --dir overrides the one before.
        case 'd': folder = optarg; break;
        case data_home_option: data_home = true; break;
        // Help and version return at once: arguments behind them are not examined, while a bad
        // option before them has already been refused.
        case 'h': {
            CommandLine line;
            line.action = CommandLineAction::show_help;
            return line;
        }
        case 'V': {
            CommandLine line;
            line.action = CommandLineAction::show_version;
            return line;
        }
        case ':': return refused(formatted(_("'%s' needs a folder"), argv[optind - 1]));
        default: return refused(unknown_option(argv));
        }
    }
    if (argc - optind > 1)
        return refused(formatted(_("one month at most: '%s' is one too many"), argv[optind + 1]));
    // Tested before the data home is looked up, because folder is set from it below and would then
    // no longer tell whether --dir was given.
    if (data_home && folder) return refused(_(data_home_and_dir_refusal));
    if (data_home) {
        DataHome home = data_home_for_command_line();
        if (!home.folder) return refused(home.refusal);
        folder = home.folder;
    } else if (folder) {
        if (auto problem = folder_problem(*folder)) return refused(*problem);
    }
    CommandLine line;
    if (optind < argc) {
        // This replaces the whole line, so the folder and make_folder are filled in only
        // afterwards.
        line = month_argument(argv[optind]);
        if (line.action == CommandLineAction::refuse) return line;
        // This must precede the next test: --data-home has set folder as well, and its user would
        // otherwise be told about --dir.
        if (data_home && !line.choice.file.empty()) return refused(_(data_home_and_file_refusal));
        if (folder && !line.choice.file.empty())
            return refused(_("a month FILE names its own folder: give FILE or --dir, not both"));
    }
    // With a FILE no folder is set at this point, so the one month_file_argument took from the
    // path stays.
    if (folder) line.choice.folder = *folder;
    // A --dir folder has to exist already, as folder_problem checked; only the data home may still
    // have to be made.
    line.choice.make_folder = data_home;
    return line;
}

std::string usage_text()
{
    return _("Usage: diary98 [--dir DIR | --data-home] [MONTH | FILE]\n"
             "A one-month basal body temperature diary on a PC-98 of its own, in a window.\n"
             "\n"
             "  MONTH          the month to open: 2026-11, 2026/11 or 202611, years 1900 to\n"
             "                 9999 (default: this month)\n"
             "  FILE           a month file by path; its month comes from its dates, else from\n"
             "                 its name, and the months around it are those of its folder\n"
             "  -d, --dir DIR  the folder of the month files (default: the current directory)\n"
             "  --data-home    the desktop menu's folder: $XDG_DATA_HOME/diary98, else\n"
             "                 ~/.local/share/diary98, made private to you when missing\n"
             "  -h, --help     show this help and exit\n"
             "  -V, --version  show the name and version and exit\n"
             "\n"
             "A month's file is nore<year - 1900><two-digit month>.dat (2026-11: nore12611.dat),\n"
             "created when the month is new. In the window ROLL UP (Page Down) and ROLL DOWN\n"
             "(Page Up) open the next and the previous month.\n"
             "\n"
             "Exit status: 0 after the diary ended, 1 when its month file failed, 2 when the\n"
             "command line was refused or the diary could not start.\n");
}

// The literals are joined at compile time, so DIARY98_VERSION must be defined as a quoted string.
std::string version_text() { return "diary98 " DIARY98_VERSION "\n"; }
