#include "host/sdl/sudden_end.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "month/month_store.h"

#ifdef DIARY98_WITH_X11
#include <X11/Xlib.h>
#endif

namespace {

pthread_t main_thread;

constexpr int ending_signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

const char* signal_name(int signal_number)
{
    switch (signal_number) {
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    case SIGQUIT: return "SIGQUIT";
    case SIGTERM: return "SIGTERM";
    default: return "a signal";
    }
}

// Plain write(2): this runs in a signal handler.
void say(const char* text)
{
    size_t length = std::strlen(text);
    while (length > 0) {
        ssize_t n = write(STDERR_FILENO, text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

// "diary98: ended by SIGTERM; the unsaved edits are kept in .nore12612.dat.unsaved ..."
// Nothing when nothing was typed: such an end loses nothing.
void report_unsaved(const char* why, const char* detail)
{
    const char* where = "";
    SuddenEnd end = month_store_secure_unsaved(&where);
    if (end == SuddenEnd::nothing_unsaved) return;
    say("diary98: ");
    say(why);
    say(detail);
    say(end == SuddenEnd::kept ? "; the unsaved edits are kept in "
                               : "; the unsaved edits could not be kept in ");
    say(where);
    say(end == SuddenEnd::kept ? " and offered at the next start\n" : "\n");
}

void on_ending_signal(int signal_number)
{
    // The month belongs to the main thread: another thread that took the
    // signal hands it on.
    if (!pthread_equal(pthread_self(), main_thread)) {
        pthread_kill(main_thread, signal_number);
        return;
    }
    report_unsaved("ended by ", signal_name(signal_number));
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

#ifdef DIARY98_WITH_X11
int on_display_lost(Display*) { sudden_end_display_lost(); }
#endif

}  // namespace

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

void sudden_end_watch_display()
{
#ifdef DIARY98_WITH_X11
    XSetIOErrorHandler(on_display_lost);
#endif
}

void sudden_end_display_lost()
{
    report_unsaved("the display connection was lost", "");
    // Not exit(): nothing may talk to the display again on the way out.
    _exit(1);
}
