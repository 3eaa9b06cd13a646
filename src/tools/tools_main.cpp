// diary98-tools: the subcommands of diary98, which diary98 runs with its own
// command line (`diary98 export ...`), so argv[1] names the subcommand.
#include <cstdio>

#include "tools/subcommands.h"

int main(int argc, char** argv)
{
    const Subcommand* command = argc > 1 ? find_subcommand(argv[1]) : nullptr;
    if (!command) {
        std::fputs("diary98-tools: run as diary98 export, diary98 import or diary98 chart\n",
                   stderr);
        return EXIT_USAGE;
    }
    return run_subcommand(*command, argc, argv);
}
