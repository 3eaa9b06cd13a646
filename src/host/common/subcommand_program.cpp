#include "host/common/subcommand_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/common/own_program.h"
#include "i18n/i18n.h"

namespace {

constexpr int cannot_run_status = 2;

}  // namespace

void run_subcommand_program(char** argv)
{
    // In a build it lies beside this program; installed, in the libexec
    // folder beside the bin folder.
    std::string folder = own_folder();
    std::string tried;
    for (const char* place : {"/diary98-tools", "/" DIARY98_TOOLS_FROM_BIN}) {
        std::string program = folder + place;
        execv(program.c_str(), argv);
        tried = program;
        if (errno != ENOENT) break;
    }
    std::fprintf(stderr, _("diary98: cannot run %s: %s\n"), tried.c_str(), std::strerror(errno));
    std::exit(cannot_run_status);
}
