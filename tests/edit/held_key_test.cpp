// A held key's host repeats and the DOS console. Every named key's row but
// ESC flushes the console on every pass, so the control byte each repeat
// leaves there (↑ 0Bh, ↓ 0Ah, BS 08h, DEL 7Fh, INS 00h) is gone by the next
// pass; the passes the editor sleeps through while the key is held must do
// the same, or the typed-character step after the release reads those bytes
// in place of what was typed.
#include <cstdio>
#include <functional>
#include <random>

#include "edit_fixture.h"
#include "editor_timeline.h"

namespace {

using HeldKeyTest = EditorTest;

// The X server's auto-repeat: the first repeat 660 ms after the press, then
// 25 a second, each a key event the window hands on as a host repeat.
constexpr int64_t repeat_delay_ms = 660;
constexpr int64_t repeat_interval_ms = 40;

constexpr uint8_t scan_3 = 0x03;
constexpr uint8_t scan_x = 0x2A;

Script& hold(Script& s, uint8_t scan, int64_t ms)
{
    s.press(scan);
    int64_t at = 0;
    for (int64_t next = repeat_delay_ms; next < ms; next += repeat_interval_ms) {
        s.wait_ms(next - at).repeat(scan);
        at = next;
    }
    return s.wait_ms(ms - at).release(scan).wait_ms(40);
}

// A key that types: its text comes while it is down, as the window hands it on.
Script& key_for(Script& s, uint8_t scan, const char* text, int64_t down_ms)
{
    return s.press(scan).type(text).wait_ms(down_ms).release(scan).wait_ms(40);
}

struct HeldCase {
    const char* name;
    const char* text;  // the field at entry
    int16_t maximum;
    int16_t mode;
    uint16_t edit_pos;  // kept from the last edit (the diary's text mode)
    std::function<void(Script&)> keys;
    const char* expected;
};

TEST_F(HeldKeyTest, WhatIsTypedAfterAHeldKeyReachesTheField)
{
    const HeldCase cases[] = {
        {"down held, then SPACE", "ab", 40, EDIT_MODE_TEXT, 2,
         [](Script& s) { key_for(hold(s, SCAN_DOWN, 1000), SCAN_SPACE, " ", 40); }, "ab "},
        {"down held 1.5 s, SPACE, left, x", "ab", 40, EDIT_MODE_TEXT, 2,
         [](Script& s) {
             key_for(hold(s, SCAN_DOWN, 1500), SCAN_SPACE, " ", 40);
             key_for(arrow(s, SCAN_LEFT), scan_x, "x", 40);
         },
         "abx "},
        {"up held, then an input method's commit", "ab", 40, EDIT_MODE_TEXT, 2,
         [](Script& s) { hold(s, SCAN_UP, 1000).type("日本").wait_ms(40); }, "ab日本"},
        {"BS held, then SPACE", "abcdefghijklmnopqrst", 40, EDIT_MODE_TEXT, 20,
         [](Script& s) { key_for(hold(s, SCAN_BS, 1030), SCAN_SPACE, " ", 40); }, "abcdefghijk "},
        {"a temperature: up held, then 3 tapped for 5 ms", "36.5", 5, EDIT_MODE_NUMERIC, 0,
         [](Script& s) { key_for(hold(s, SCAN_UP, 1000), scan_3, "3", 5); }, "3"},
        {"a temperature: INS held, then the point", "36.5", 5, EDIT_MODE_NUMERIC, 0,
         [](Script& s) { key_for(hold(s, SCAN_INS, 1000), SCAN_PERIOD, ".", 40); }, "."},
    };
    for (const HeldCase& c : cases) {
        for (bool every_pass : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (every_pass ? ", every pass run" : ""));
            line_editor_reset();
            line_editor_run_every_pass(every_pass);
            line_editor.edit_pos = c.edit_pos;
            Script s = settled();
            c.keys(s);
            // HELP flushes the console too: what was left there is lost.
            s.stroke(SCAN_HELP);
            EXPECT_EQ(edit(s, to_sjis(c.text), c.maximum, c.mode), EDIT_HELP);
            EXPECT_EQ(text(), to_sjis(c.expected));
        }
    }
}

// Random timelines, host repeats among them, end alike whether the editor
// sleeps through the passes that only count or runs every pass. More
// timelines: fuzz/fuzz_editor_passes.cpp.
TEST(EditorPasses, SleepingThroughPassesEndsEveryEditAsRunningThemAll)
{
    constexpr int timelines = 3000;
    std::mt19937 random(25);
    auto choose = [&](uint32_t n) {
        return n == 0 ? 0u : std::uniform_int_distribution<uint32_t>(0, n - 1)(random);
    };
    int with_repeats = 0, differing = 0, differing_with_repeats = 0;
    for (int i = 0; i < timelines; i++) {
        editor_timeline::Timeline t = editor_timeline::make_timeline(choose, 4 + choose(24));
        editor_timeline::Outcome sleeping = editor_timeline::run(t, false);
        editor_timeline::Outcome every_pass = editor_timeline::run(t, true);
        bool repeats = t.console_repeats > 0;
        with_repeats += repeats;
        if (sleeping == every_pass) continue;
        differing++;
        differing_with_repeats += repeats;
        if (differing <= 3)
            ADD_FAILURE() << "timeline " << i << "\n  sleeping:   " << describe(sleeping)
                          << "\n  every pass: " << describe(every_pass);
    }
    std::printf("%d timelines, %d with host repeats in the console; %d differ (%d of those)\n",
                timelines, with_repeats, differing, differing_with_repeats);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(with_repeats, timelines / 10);  // the timelines do hold keys that long
}

}  // namespace
