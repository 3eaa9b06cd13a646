// The line editor's passes on the machine's clock: pass k of a run at
// start + k x EDITOR_PASS_US, whatever a pass's own work took, caught up at
// once when late; long sleeps that end at their pass, or when a key changes
// with the pass that sees it, the run counting on from there.
#include <gtest/gtest.h>

#include <vector>

#include "host/script/script.h"
#include "machine/host.h"

namespace {

class EditorClockTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_all_state(); }
};

// The time a pass's own work takes, without counting as a wait of its own.
void work_for(int64_t us) { host_wait(host_now_us() + us, false); }

TEST_F(EditorClockTest, PassesFallOnTheClockWhateverTheirWorkTook)
{
    std::vector<int64_t> at;
    Script s;
    s.wait_ms(100);
    run_scripted(s, [&] {
        machine_start_editor_passes();
        for (int64_t work : {1000, 0, 2500, 0, 0}) {
            work_for(work);
            EXPECT_EQ(machine_wait_editor_passes(1), 1);
            at.push_back(host_now_us());
        }
        return 0;
    });
    // Pass 3 was due at 5001 while pass 2's work went on to 5834: it runs
    // at once, and pass 4 is on the clock again.
    EXPECT_EQ(at, (std::vector<int64_t>{1667, 3334, 5834, 6668, 8335}));
}

TEST_F(EditorClockTest, ALongSleepEndsAtItsPassOrWithThePassThatSeesAKeyChange)
{
    std::vector<std::pair<int64_t, int64_t>> woke;  // passes come due, when
    Script s;
    s.wait_us(10'000).press(SCAN_DEL);  // pass 6, due at 10002, runs at it
    s.wait_us(2'000).repeat(SCAN_DEL);  // a host's repeat changes no key
    s.wait_us(300'000).release(SCAN_DEL);
    run_scripted(s, [&] {
        auto wait = [&](int64_t latest) {
            int64_t due = machine_wait_editor_passes(latest);
            woke.emplace_back(due, host_now_us());
        };
        machine_start_editor_passes();
        wait(100);                        // the press at 10000
        wait(100);                        // through the repeat to pass 106, counted from it
        machine_sound(2000, 50'000);      // a tone inside the pass: no passes
        wait(1);                          // the next pass after the tone's end
        wait(EDITOR_PASSES_UNTIL_INPUT);  // the release at 312000
        return 0;
    });
    const int64_t press = 10'000;
    const int64_t after_tone = press + 100 * EDITOR_PASS_US + 50'000 + EDITOR_PASS_US;
    const int64_t release_pass = 107 + (312'000 - after_tone + EDITOR_PASS_US - 1) / EDITOR_PASS_US;
    const std::vector<std::pair<int64_t, int64_t>> expected = {
        {6, press},
        {100, press + 100 * EDITOR_PASS_US},
        {1, after_tone},
        {release_pass - 107, 312'000},
    };
    EXPECT_EQ(woke, expected);
}

// A tone as a pass's last act: the next pass wait sleeps through it and the
// passes after it at once, a key pressed meanwhile seen by the pass at its
// end; any other wait or tone first waits it out.
TEST_F(EditorClockTest, AToneEndingAPassIsWaitedOutByWhateverComesNext)
{
    const int64_t tone = 50'000;
    std::vector<int64_t> at;
    Script s;
    s.wait_us(20'000).press(SCAN_ESC);  // during the tone
    s.wait_us(200'000);
    run_scripted(s, [&] {
        machine_start_editor_passes();
        machine_sound_ending_pass(2000, tone);
        EXPECT_EQ(machine_wait_editor_passes(30), 1);  // the press: the pass at the tone's end
        at.push_back(host_now_us());
        EXPECT_EQ(script_sleeps_to_deadline(), 1);
        machine_sound_ending_pass(2000, tone);
        machine_sound(1000, 10'000);  // after the first
        machine_sound_ending_pass(2000, tone);
        EXPECT_EQ(machine_wait_key() >> 8, SCAN_ESC);  // still in the buffer, after the tone
        at.push_back(host_now_us());
        return 0;
    });
    const int64_t second = tone;
    EXPECT_EQ(at, (std::vector<int64_t>{second, second + tone + 10'000 + tone}));
    ASSERT_EQ(machine.speaker.log.size(), 4u);
    EXPECT_EQ(machine.speaker.log[2].start_us, second + tone);
}

int console_waiting() { return machine.keyboard.console_count; }

// The passes a wait lets go by flush the DOS input as their polls would
// have: what came by the last of them goes, what came after stays for the
// pass that runs. The BIOS buffer, full long before, has room again for
// what came last; a wait whose passes do not flush keeps it all.
TEST_F(EditorClockTest, PassesLetGoByFlushWhatCameByEachOfThem)
{
    struct Case {
        const char* name;
        bool passes_flush;
        int console_left, buffer_left;
    } cases[] = {
        {"flushing", true, 1, 1},
        {"not flushing", false, 21, KEY_BUFFER_SIZE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_all_state();
        Script s;
        s.wait_us(100);
        for (int i = 0; i < 19; i++) s.wait_us(5 * EDITOR_PASS_US).repeat(SCAN_DOWN);
        // Between pass 100 and pass 101, which the release wakes.
        s.wait_us(100 * EDITOR_PASS_US + 800 - (100 + 95 * EDITOR_PASS_US));
        s.repeat(SCAN_DOWN).release(SCAN_DOWN);
        run_scripted(s, [&] {
            keyboard_press(SCAN_DOWN, false);
            uint8_t table[16];
            keyboard_poll(table);  // pass 0
            machine_start_editor_passes();
            EXPECT_EQ(machine_wait_editor_passes(EDITOR_PASSES_UNTIL_INPUT, c.passes_flush), 101);
            EXPECT_EQ(console_waiting(), c.console_left);
            EXPECT_EQ(machine.keyboard.buffer_count, c.buffer_left);
            return 0;
        });
    }
}

// A host that read a repeat late gives when it could have come at the
// earliest: the passes since then flush it.
TEST_F(EditorClockTest, ARepeatReadLateIsFlushedByThePassesSinceItCouldHaveCome)
{
    Script s;
    s.wait_us(30 * EDITOR_PASS_US + 10).check([] {
        keyboard_press(SCAN_DOWN, true, 2 * EDITOR_PASS_US);
        keyboard_press(SCAN_DOWN, true);  // came now, after pass 30
    });
    s.wait_us(10).press(SCAN_ESC);
    run_scripted(s, [&] {
        machine_start_editor_passes();
        EXPECT_EQ(machine_wait_editor_passes(100, true), 31);
        return 0;
    });
    EXPECT_EQ(console_waiting(), 2);  // the repeat that came now and ESC's byte
}

}  // namespace
