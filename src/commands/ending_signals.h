// The signals that end a subcommand early: Ctrl+C (SIGINT), kill (SIGTERM),
// a closed terminal (SIGHUP) and Ctrl+\ (SIGQUIT). A step that must not be
// cut in half holds them back; a subcommand that has something half made
// catches them, to clean up before it ends as the signal ends it.
#pragma once

#include <csignal>

inline constexpr int ending_signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// Blocks the ending signals while it lives; one that came meanwhile is
// delivered when it goes.
class HoldEndingSignals {
  public:
    HoldEndingSignals();
    ~HoldEndingSignals();
    HoldEndingSignals(const HoldEndingSignals&) = delete;
    HoldEndingSignals& operator=(const HoldEndingSignals&) = delete;

  private:
    sigset_t before_;
};

// Sends each ending signal to handler while it lives, except one the
// program was started to ignore (nohup, a background job), which stays ignored.
class CatchEndingSignals {
  public:
    explicit CatchEndingSignals(void (*handler)(int));
    ~CatchEndingSignals();
    CatchEndingSignals(const CatchEndingSignals&) = delete;
    CatchEndingSignals& operator=(const CatchEndingSignals&) = delete;

  private:
    struct sigaction before_[sizeof ending_signals / sizeof ending_signals[0]];
};

// For a handler's last step: the signal's own action, so that the process
// ends as that signal ends it and its parent sees so.
void end_by_signal(int signal_number);

