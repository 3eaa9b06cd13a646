// diary98-tools: the subcommands of diary98, which diary98 runs with its own
// command line (`diary98 export ...`), so argv[1] names the subcommand.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "commands/subcommands.h"
#include "host/common/message_catalog.h"
#include "i18n/i18n.h"

namespace {

// A standard descriptor closed at the start is opened on /dev/null, so that
// no file a subcommand opens takes its number (a chart written where its
// name was to be printed, a month where a refusal was to be told).
bool open_if_closed(int descriptor)
{
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) return false;
    int null = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != descriptor) {
        dup2(null, descriptor);
        close(null);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    use_message_catalog(DIARY98_LOCALE_FROM_PROGRAM);
    open_if_closed(STDIN_FILENO);
    standard_output_was_closed = open_if_closed(STDOUT_FILENO);
    open_if_closed(STDERR_FILENO);
    // A reader that went away (a pipe to head, a FIFO) is a write error to
    // report, not an end without a word.
    signal(SIGPIPE, SIG_IGN);
    const Subcommand* command = argc > 1 ? find_subcommand(argv[1]) : nullptr;
    if (!command) {
        std::fprintf(stderr, _("diary98-tools: run as diary98 COMMAND, COMMAND one of: %s\n"),
                     subcommand_names().c_str());
        return EXIT_USAGE;
    }
    return run_subcommand(*command, argc, argv);
}
