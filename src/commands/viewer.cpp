/*
 * Makes the path absolute, spawns xdg-open on it and blocks until that child ends, reporting a
 * failed spawn apart from a child that ran but did not exit with 0.
 */
#include "commands/viewer.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

extern char** environ;

namespace {

// A relative path that starts with '-' would be taken for an option.
std::string absolute(const std::string& path)
{
    if (path.starts_with('/')) return path;
    char here[4096];
    // Without a current directory, "./" still hides the dash: -a.png becomes ./-a.png.
    return getcwd(here, sizeof here) ? std::string(here) + "/" + path : "./" + path;
}

}  // namespace

ViewerOutcome open_in_viewer(const std::string& path)
{
    std::string file = absolute(path);
    char opener[] = "xdg-open";
    char* argv[] = {opener, file.data(), nullptr};
    // This program ignores SIGPIPE; the opener and its viewer get it back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // An ignored signal stays ignored across exec; the set above counts only with this flag.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child;
    // The error number is the return value, not errno.
    int failure = posix_spawnp(&child, opener, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (failure != 0) return {Viewing::no_opener, failure};
    int status = 0;
    // A signal caught here may interrupt the wait, so it is retried.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {Viewing::shown, 0};
    return {Viewing::not_shown, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}
