/*
 * Blocks, catches or re-raises the ending signals; both guards save the earlier state in before_
 * and put it back when destroyed, so they nest in reverse order.
 */
#include "commands/ending_signals.h"

#include <iterator>

namespace {

sigset_t ending_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : ending_signals) sigaddset(&set, s);
    return set;
}

}  // namespace

HoldEndingSignals::HoldEndingSignals()
{
    sigset_t set = ending_set();
    sigprocmask(SIG_BLOCK, &set, &before_);
}

// Restores the saved mask instead of unblocking, so a signal already blocked before the hold stays
// blocked.
HoldEndingSignals::~HoldEndingSignals() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

CatchEndingSignals::CatchEndingSignals(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = ending_set();  // one handler at a time
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(ending_signals); i++) {
        sigaction(ending_signals[i], nullptr, &before_[i]);
        if (before_[i].sa_handler != SIG_IGN) sigaction(ending_signals[i], &action, nullptr);
    }
}

CatchEndingSignals::~CatchEndingSignals()
{
    for (size_t i = 0; i < std::size(ending_signals); i++)
        sigaction(ending_signals[i], &before_[i], nullptr);
}

void end_by_signal(int signal_number)
{
    signal(signal_number, SIG_DFL);
    sigset_t just_it;
    sigemptyset(&just_it);
    sigaddset(&just_it, signal_number);
    // A signal is blocked while its handler runs, so raise() alone would leave it pending; SIG_DFL
    // comes first so that one already pending takes the default action here.
    sigprocmask(SIG_UNBLOCK, &just_it, nullptr);
    raise(signal_number);
}
