#include "host/sdl/subcommand_program.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int cannot_run_status = 2;

// The folder of this program's own file.
std::string own_folder()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    std::string own(path, static_cast<size_t>(length));
    return own.substr(0, own.rfind('/'));
}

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
    std::fprintf(stderr, "diary98: cannot run %s: %s\n", tried.c_str(), std::strerror(errno));
    std::exit(cannot_run_status);
}
