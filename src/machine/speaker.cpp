// The beeper: each tone is logged and handed to the host.
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/machine_parts.h"

namespace {

int64_t start_tone(int frequency_hz, int64_t duration_us)
{
    // Comes before the clock is read below, so the logged start falls after a tone still pending.
    wait_out_tone_ending_pass();
    if (duration_us < 0) duration_us = 0;
    std::vector<Tone>& log = machine.speaker.log;
    // Dropping half at once, 1024 entries to 512, makes the costly shift come once per 512 tones.
    if (log.size() >= TONE_LOG_LIMIT) log.erase(log.begin(), log.begin() + TONE_LOG_LIMIT / 2);
    log.push_back(Tone{host_now_us(), frequency_hz, duration_us});
    host_sound(frequency_hz, duration_us);
    return duration_us;
}

}  // namespace

void machine_sound(int frequency_hz, int64_t duration_us)
{
    machine_sleep_us(start_tone(frequency_hz, duration_us));
}

void machine_sound_ending_pass(int frequency_hz, int64_t duration_us)
{
    int64_t length = start_tone(frequency_hz, duration_us);
    // Nothing sleeps here; machine_wait_editor_passes rebases the run so the current pass ends at
    // this time.
    machine.editor_clock.tone_ends_us = host_now_us() + length;
}
