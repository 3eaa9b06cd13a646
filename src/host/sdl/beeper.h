// The PC-98's beeper on the host's sound card: a square wave, queued whole.
#pragma once

#include <cstdint>

// Starts a tone now (frequency 0: the pitch of the last tone). Opens the
// sound device on first use; with none the tone is silently skipped.
void beeper_play(int frequency_hz, int64_t duration_us, int64_t now_us);
// Closes the device once it has been quiet for a while, so an idle program
// keeps no sound thread awake.
void beeper_idle(int64_t now_us);
// When beeper_idle() wants to run next, or NO_DEADLINE.
int64_t beeper_deadline();
void beeper_close();
