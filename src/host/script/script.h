// The test host: a timeline of inputs replayed on virtual time. Tests build a
// Script, hand it to run_scripted() with the piece of the program to run
// (diary_main() for the real program from its entry), and inspect the
// machine afterwards.
//
//     Script s;
//     s.stroke(SCAN_DOWN).stroke(SCAN_RETURN).type("36.5").stroke(SCAN_RETURN)
//      .check([] { EXPECT_EQ(...); })
//      .stroke(SCAN_ESC).stroke(SCAN_RETURN);
//     int status = run_scripted(s, [] { return diary_main(); });
//
// Time only moves when the program waits, straight to its deadline or to the
// next event, so a test of hundreds of editor passes runs in microseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/machine.h"

// A tap's keys come one stroke at a time: press, 40 ms, release, 40 ms.
constexpr int64_t TOUCH_STROKE_US = 80'000;

// The run ended because the timeline had nothing more to give.
constexpr int SCRIPT_ENDED = -1000;

struct ScriptEvent {
    enum Kind { Press, Repeat, Release, Type, Mouse, Close, Touch, Check } kind = Check;
    int64_t at_us = 0;
    uint8_t scan = 0;
    std::string bytes;  // Type: Shift JIS
    bool left = false, right = false;
    int x = 0, y = 0;  // Touch: the point on the 640 x 400 frame
    std::function<void()> check;
};

class Script {
  public:
    Script& wait_us(int64_t us);
    Script& wait_ms(int64_t ms) { return wait_us(ms * 1000); }
    Script& wait_passes(int64_t passes) { return wait_us(passes * EDITOR_PASS_US); }
    Script& press(uint8_t scan);
    Script& repeat(uint8_t scan);  // a host key-repeat event
    Script& release(uint8_t scan);
    Script& tap(uint8_t scan);              // press and release at the same instant
    Script& stroke(uint8_t scan);           // press, 40 ms, release, 40 ms: a person's keystroke
    Script& type(const std::string& utf8);  // committed text, converted to Shift JIS
    Script& type_sjis(const std::string& sjis);  // raw bytes into the console input
    Script& key_text(uint8_t scan,
                     const std::string& utf8);  // a key that types: press, text, release
    Script& mouse(bool left, bool right);
    Script& close();
    // A tap at (x, y) on the frame: the keys it needs (host/common/tap_keys.h)
    // come as strokes, one every TOUCH_STROKE_US from the tap, so a script
    // leaves them that long before its next event.
    Script& touch(int x, int y);
    Script& check(std::function<void()> fn);

    const std::vector<ScriptEvent>& events() const { return events_; }

  private:
    ScriptEvent& add(ScriptEvent::Kind kind);
    std::vector<ScriptEvent> events_;
    int64_t cursor_us_ = 0;
};

// Puts every piece of state back as at process start: the machine and every
// subsystem's globals. Tests that call into the program without a script
// call it too.
void reset_all_state();

// Replays the script while body runs. Returns body's result, the status
// passed to the exit, or SCRIPT_ENDED.
int run_scripted(const Script& script, const std::function<int()>& body);

// The virtual clock of the current or last run.
int64_t script_now_us();
// How often the current or last run slept until a deadline (not an event):
// the wake-ups a timer would cost a window's host.
int64_t script_sleeps_to_deadline();

// UTF-8 to Shift JIS (CP932) for test texts.
std::string to_sjis(const std::string& utf8);

// A text row of the character plane decoded back to Shift JIS bytes, columns
// first..last (1-based, inclusive); blank cells read as spaces.
std::string text_row(int row, int first = 1, int last = TEXT_COLUMNS);
uint8_t text_attr(int column, int row);

// Writes the composed frame as a PNG for people to look at.
bool write_frame_png(const std::string& path);
