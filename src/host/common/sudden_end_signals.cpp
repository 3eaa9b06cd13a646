// The POSIX half of the sudden end: the ending signals and the standard
// descriptors.
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "host/common/sudden_end.h"

namespace {

pthread_t main_thread;

constexpr int ending_signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

void on_ending_signal(int signal_number)
{
    // The month belongs to the main thread: another thread that took the
    // signal hands it on.
    if (!pthread_equal(pthread_self(), main_thread)) {
        pthread_kill(main_thread, signal_number);
        return;
    }
    sudden_end_report("ended by ", ending_signal_name(signal_number));
    // Raised again with its default action, it ends the process once this
    // handler returns, as that signal ends it: the parent sees so.
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

void open_if_closed(int descriptor)
{
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) return;
    int opened = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != descriptor) {
        dup2(opened, descriptor);
        close(opened);
    }
}

}  // namespace

const char* ending_signal_name(int signal_number)
{
    switch (signal_number) {
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    case SIGQUIT: return "SIGQUIT";
    case SIGTERM: return "SIGTERM";
    default: return "a signal";
    }
}

void sudden_end_prepare()
{
    for (int descriptor = 0; descriptor <= 2; descriptor++) open_if_closed(descriptor);
    // A write past the file size limit (ulimit -f) fails with EFBIG and is
    // reported as any failed save, as a write to a pipe whose reader has gone
    // fails with EPIPE; neither ends the program with the edits in it.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    main_thread = pthread_self();
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    sigemptyset(&action.sa_mask);
    for (int s : ending_signals) sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    for (int s : ending_signals) sigaction(s, &action, nullptr);
}
