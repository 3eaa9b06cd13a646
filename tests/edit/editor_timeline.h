// Timelines of a person at the window, for the line editor: keys pressed,
// held and let go, the X server's auto-repeat of the key pressed last (as
// the window hands it on: a host repeat, and the key's text again for a key
// that types), input-method commits with no key held, mouse buttons and
// pauses from a fraction of a pass to more than a second. A timeline is
// drawn from any source of choices (a seeded generator in the suite, the
// fuzzer's bytes in fuzz/), and an edit of it can be run with the editor
// sleeping through the passes that only count, or with every pass run: the
// two must end alike in every respect a user or the diary can see.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "edit/editor_services.h"
#include "edit/history.h"
#include "edit/line_editor.h"
#include "host/script/script.h"
#include "pc98/console.h"

namespace editor_timeline {

struct Column {
    int16_t maximum_length;
    int16_t mode;
    int screen_column;
};
// The temperature, SEX and diary fields as the diary edits them.
constexpr Column columns[3] = {
    {5, EDIT_MODE_NUMERIC, 11},
    {2, EDIT_MODE_NUMERIC, 17},
    {40, EDIT_MODE_TEXT, 38},
};
constexpr int field_row = 7;

// A key of the window's keyboard and the text it types, if any.
struct Key {
    uint8_t scan;
    const char* text;  // UTF-8; null for a key that types nothing
};
constexpr Key keys[] = {
    {SCAN_BS, nullptr},
    {SCAN_DEL, nullptr},
    {SCAN_INS, nullptr},
    {SCAN_LEFT, nullptr},
    {SCAN_RIGHT, nullptr},
    {SCAN_UP, nullptr},
    {SCAN_DOWN, nullptr},
    {SCAN_TAB, nullptr},
    {SCAN_RETURN, nullptr},
    {SCAN_HOME_CLR, nullptr},
    {SCAN_HELP, nullptr},
    {SCAN_ROLL_UP, nullptr},
    {SCAN_ROLL_DOWN, nullptr},
    {SCAN_ESC, nullptr},
    {SCAN_F1, nullptr},
    {SCAN_SHIFT, nullptr},
    {SCAN_SPACE, " "},
    {SCAN_A, "a"},
    {0x03, "3"},
    {0x06, "6"},
    {SCAN_PERIOD, "."},
    {SCAN_MINUS, "-"},
    {SCAN_SLASH, "/"},
};
constexpr const char* commits[] = {"日本", "x", "36.5", "月", "ab"};
constexpr const char* initial_texts[] = {"", "36.5", "7", "ab", "日本語", "abcdefghij"};
constexpr const char* history_texts[] = {"abc", "ab日本", "36.5", "x"};

// The X server's auto-repeat: 660 ms after the press, then 25 a second.
constexpr int64_t repeat_delay_us = 660'000;
constexpr int64_t repeat_interval_us = 40'000;

struct Timeline {
    Script script;
    Column column;
    std::string text;  // the field at entry, Shift JIS
    uint16_t edit_pos;
    bool insert_mode;
    int history_entries;      // the first ones of history_texts, newest first
    int console_repeats = 0;  // host repeats that put a byte into the console
};

// Builds the script while keeping its clock: the repeats of the key pressed
// last fall in between the other events at their own times.
class Builder {
  public:
    explicit Builder(Script& s) : s_(s) {}

    void wait_us(int64_t us)
    {
        int64_t until = now_ + us;
        while (repeating_ && next_repeat_ <= until) {
            advance_to(next_repeat_);
            s_.repeat(repeating_->scan);
            if (repeating_->text)
                s_.type(repeating_->text);
            else
                console_repeats++;
            next_repeat_ += repeat_interval_us;
        }
        advance_to(until);
    }
    void press(const Key& key)
    {
        if (is_held(key.scan)) return;
        s_.press(key.scan);
        if (key.text) s_.type(key.text);
        held_.push_back(key);
        // Modifiers do not repeat; any press ends the repeat of the key before.
        repeating_.reset();
        if (key.scan != SCAN_SHIFT) {
            repeating_ = key;
            next_repeat_ = now_ + repeat_delay_us;
        }
    }
    void release(size_t index)
    {
        if (index >= held_.size()) return;
        uint8_t scan = held_[index].scan;
        s_.release(scan);
        held_.erase(held_.begin() + static_cast<long>(index));
        if (repeating_ && repeating_->scan == scan) repeating_.reset();
    }
    void release_all()
    {
        while (!held_.empty()) release(0);
    }
    size_t held() const { return held_.size(); }

    int console_repeats = 0;

  private:
    bool is_held(uint8_t scan) const
    {
        for (const Key& k : held_)
            if (k.scan == scan) return true;
        return false;
    }
    void advance_to(int64_t at)
    {
        s_.wait_us(at - now_);
        now_ = at;
    }

    Script& s_;
    int64_t now_ = 0;
    std::vector<Key> held_;
    std::optional<Key> repeating_;
    int64_t next_repeat_ = 0;
};

// A pause of one of the lengths that matter: within a pass, a few passes,
// a person's keystroke, past the half-second repeat delay.
template <typename Choose> int64_t pause_us(Choose& choose)
{
    switch (choose(4)) {
    case 0: return choose(EDITOR_PASS_US * 2);
    case 1: return choose(20) * EDITOR_PASS_US + choose(EDITOR_PASS_US);
    case 2: return 10'000 + choose(120) * 1000;
    default: return 300'000 + choose(1300) * 1000;
    }
}

// choose(n) gives a choice 0..n-1.
template <typename Choose> Timeline make_timeline(Choose& choose, int events)
{
    Timeline t;
    t.column = columns[choose(3)];
    t.text = to_sjis(initial_texts[choose(std::size(initial_texts))]);
    if (t.text.size() > static_cast<size_t>(t.column.maximum_length)) t.text.clear();
    t.edit_pos = static_cast<uint16_t>(choose(12));
    t.insert_mode = choose(2) == 0;
    t.history_entries = static_cast<int>(choose(std::size(history_texts) + 1));
    Builder b(t.script);
    b.wait_us(choose(2) ? 0 : choose(400) * EDITOR_PASS_US);
    for (int i = 0; i < events; i++) {
        switch (choose(10)) {
        case 0:
        case 1:
        case 2: b.press(keys[choose(std::size(keys))]); break;
        case 3:
        case 4: b.release(choose(static_cast<uint32_t>(b.held() + 1))); break;
        case 5: t.script.type(commits[choose(std::size(commits))]); break;
        case 6: t.script.mouse(choose(2), false); break;
        default: break;
        }
        b.wait_us(pause_us(choose));
    }
    b.release_all();
    t.script.mouse(false, false);
    b.wait_us(100'000);
    // Ends an edit still open: the timeline's end is not the editor's.
    t.script.press(SCAN_HELP);
    b.wait_us(40'000);
    t.script.release(SCAN_HELP);
    t.console_repeats = b.console_repeats;
    return t;
}

// What an edit leaves that a user or the diary could tell apart.
struct Outcome {
    int result = 0;
    int64_t returned_at = -1;
    std::string field;   // every byte of the field, its terminator's room included
    std::string screen;  // the field's cells
    uint16_t edit_pos = 0;
    bool insert_mode = false;
    std::vector<std::string> history;  // newest first
    std::string tones;                 // start, pitch and length of each
    std::string console_left;          // DOS console input waiting
    int buffer_left = 0;               // BIOS key codes waiting
    uint32_t passes = 0;

    bool operator==(const Outcome&) const = default;
};

inline std::string describe(const Outcome& o)
{
    std::ostringstream out;
    out << "result " << o.result << " at " << o.returned_at << " us, field";
    for (unsigned char c : o.field) out << ' ' << std::hex << int(c) << std::dec;
    out << ", screen \"" << o.screen << "\", edit_pos " << o.edit_pos << ", insert "
        << o.insert_mode << ", passes " << o.passes << ", console " << o.console_left.size()
        << " bytes, buffer " << o.buffer_left << ", history";
    for (const std::string& h : o.history) out << " \"" << h << '"';
    out << ", tones " << o.tones;
    return out.str();
}

// Runs the edit of t with the editor sleeping through the passes that only
// count, or with every pass run.
inline Outcome run(const Timeline& t, bool every_pass)
{
    reset_all_state();
    line_editor_run_every_pass(every_pass);
    line_editor.edit_pos = t.edit_pos;
    line_editor.insert_mode = t.insert_mode;
    InputHistory history{10, 0, nullptr, nullptr};
    for (int i = t.history_entries - 1; i >= 0; i--)
        history_add(&history, to_sjis(history_texts[i]).c_str());
    uint8_t field[82] = {};  // room for the longest field the editor takes
    std::memcpy(field, t.text.data(), t.text.size());
    console_move(t.column.screen_column, field_row);
    console_write(t.text.c_str());
    console_move(t.column.screen_column, field_row);

    Outcome o;
    o.result = run_scripted(t.script, [&] {
        int r = edit_line(field, t.column.maximum_length, t.column.mode, &history);
        o.returned_at = script_now_us();
        return r;
    });
    o.field.assign(reinterpret_cast<const char*>(field),
                   static_cast<size_t>(t.column.maximum_length) + 1);
    o.screen = text_row(field_row, t.column.screen_column,
                        t.column.screen_column + t.column.maximum_length - 1);
    o.edit_pos = line_editor.edit_pos;
    o.insert_mode = line_editor.insert_mode;
    for (const HistoryNode* n = history.newest; n; n = n->older) o.history.emplace_back(n->text);
    std::ostringstream tones;
    for (const Tone& tone : machine.speaker.log)
        tones << tone.start_us << ':' << tone.frequency_hz << ':' << tone.duration_us << ' ';
    o.tones = tones.str();
    uint8_t byte;
    while (console_input_take(&byte)) o.console_left.push_back(static_cast<char>(byte));
    o.buffer_left = machine.keyboard.buffer_count;
    o.passes = line_editor_pass_count();
    history_clear(&history);
    reset_all_state();
    return o;
}

}  // namespace editor_timeline
