/*
 * Takes the running executable's path from Linux's /proc and cuts off its last component.
 */
#include "host/common/own_program.h"

#include <unistd.h>

#include <climits>

std::string own_folder()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    // readlink writes no terminating NUL, so the length must bound the string.
    std::string own(path, static_cast<size_t>(length));
    return own.substr(0, own.rfind('/'));
}
