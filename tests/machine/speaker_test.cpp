// The speaker's log over a long run: it keeps the latest tones, in order,
// and does not grow without end.
#include <gtest/gtest.h>

#include "host/script/script.h"
#include "machine/machine.h"

namespace {

TEST(Speaker, LogKeepsTheLatestTonesOfALongRunWithinItsLimit)
{
    reset_all_state();
    constexpr int tones = 10 * static_cast<int>(TONE_LOG_LIMIT) + 7;
    size_t largest = 0;
    Script long_enough;  // a timeline that outlasts the tones
    long_enough.wait_ms(tones + 1000).check([] {});
    run_scripted(long_enough, [&] {
        for (int i = 0; i < tones; i++) {
            machine_sound(100 + i, 1000);
            largest = std::max(largest, machine.speaker.log.size());
        }
        return 0;
    });
    EXPECT_LE(largest, TONE_LOG_LIMIT);
    const std::vector<Tone>& log = machine.speaker.log;
    ASSERT_GE(log.size(), TONE_LOG_LIMIT / 2);
    EXPECT_EQ(log.back().frequency_hz, 100 + tones - 1);
    for (size_t i = 1; i < log.size(); i++) {
        EXPECT_EQ(log[i].frequency_hz, log[i - 1].frequency_hz + 1);
        EXPECT_GT(log[i].start_us, log[i - 1].start_us);
    }
}

}  // namespace
