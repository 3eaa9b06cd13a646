#include "host/common/sudden_end.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "month/month_store.h"

namespace {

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

}  // namespace

// "diary98: ended by SIGTERM; the unsaved edits are kept in .nore12612.dat.unsaved ..."
// Nothing when nothing was typed: such an end loses nothing.
void sudden_end_report(const char* why, const char* detail)
{
    const char* where = "";
    SuddenEnd end = month_store_secure_recovery(&where);
    if (end == SuddenEnd::nothing_unsaved) return;
    say("diary98: ");
    say(why);
    say(detail);
    say(end == SuddenEnd::kept ? "; the unsaved edits are kept in "
                               : "; the unsaved edits could not be kept in ");
    say(where);
    say(end == SuddenEnd::kept ? " and offered at the next start\n" : "\n");
}

void sudden_end_display_lost()
{
    sudden_end_report("the display connection was lost", "");
    // Not exit(): nothing may talk to the display again on the way out.
    _exit(1);
}
