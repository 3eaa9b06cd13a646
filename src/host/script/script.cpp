// The script host: host_wait() replays the timeline on a virtual clock.
#include "host/script/script.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "app/diary.h"
#include "host/common/local_date.h"
#include "host/common/tap_keys.h"
#include "host/script/png.h"
#include "machine/host.h"
#include "machine/jis.h"
#include "sjis/shift_jis.h"

namespace {

// Virtual time a run may go on with no event left before it counts as ended:
// covers a key held down by the last event, which keeps the editor polling.
constexpr int64_t idle_grace_us = 10'000'000;

struct ScriptEndedSignal {};
struct ScriptExitSignal {
    int status;
};

// The script's events, and the keys of its touches as each touch lands.
std::vector<ScriptEvent> running;
std::vector<ScriptEvent>* timeline = nullptr;
size_t next_event = 0;
int64_t now_us = 0;
int64_t sleeps_to_deadline = 0;  // what a window's host would wake for: its timers

void schedule(ScriptEvent::Kind kind, uint8_t scan, int64_t at_us)
{
    ScriptEvent e;
    e.kind = kind;
    e.scan = scan;
    e.at_us = at_us;
    auto later = std::upper_bound(
        timeline->begin() + static_cast<std::ptrdiff_t>(next_event), timeline->end(), at_us,
        [](int64_t at, const ScriptEvent& other) { return at < other.at_us; });
    timeline->insert(later, std::move(e));
}

// The tap's keys as a person's strokes, the next one after the program has
// long taken the last.
void schedule_touch(int x, int y)
{
    TapKeys keys = keys_for_tap(machine.text, x, y);
    for (int i = 0; i < keys.count; i++) {
        int64_t at = now_us + i * TOUCH_STROKE_US;
        schedule(ScriptEvent::Press, keys.scans[i], at);
        schedule(ScriptEvent::Release, keys.scans[i], at + TOUCH_STROKE_US / 2);
    }
}

void apply(const ScriptEvent& e)
{
    switch (e.kind) {
    case ScriptEvent::Press: keyboard_press(e.scan, false); break;
    case ScriptEvent::Repeat: keyboard_press(e.scan, true); break;
    case ScriptEvent::Release: keyboard_release(e.scan); break;
    case ScriptEvent::Type:
        keyboard_type(reinterpret_cast<const uint8_t*>(e.bytes.data()), e.bytes.size());
        break;
    case ScriptEvent::Mouse: keyboard_mouse(e.left, e.right); break;
    case ScriptEvent::Close: keyboard_request_close(); break;
    case ScriptEvent::Touch: schedule_touch(e.x, e.y); break;
    case ScriptEvent::Check: e.check(); break;
    }
}

bool has_next() { return timeline && next_event < timeline->size(); }
int64_t last_event_us() { return timeline && !timeline->empty() ? timeline->back().at_us : 0; }

// Applies every event due at the time of the next one; true when one was an input.
bool apply_next_instant()
{
    int64_t at = (*timeline)[next_event].at_us;
    if (at > now_us) now_us = at;
    bool input = false;
    while (has_next() && (*timeline)[next_event].at_us <= now_us) {
        // A copy: a touch adds events to the timeline.
        ScriptEvent e = (*timeline)[next_event++];
        apply(e);
        input = input || (e.kind != ScriptEvent::Check && e.kind != ScriptEvent::Touch);
    }
    return input;
}

}  // namespace

// --- the host contract ------------------------------------------------------------

int64_t host_now_us() { return now_us; }

void host_wait(int64_t deadline_us, bool wake_on_input)
{
    for (;;) {
        if (deadline_us != NO_DEADLINE && deadline_us <= now_us) return;
        if (has_next() &&
            (deadline_us == NO_DEADLINE || (*timeline)[next_event].at_us <= deadline_us)) {
            if (apply_next_instant() && wake_on_input) return;
            continue;
        }
        if (deadline_us == NO_DEADLINE || deadline_us > last_event_us() + idle_grace_us)
            throw ScriptEndedSignal{};
        now_us = deadline_us;
        sleeps_to_deadline++;
        return;
    }
}

// Tests that need a date fix the machine's (machine.fixed_date).
HostDate host_today() { return local_today(); }

void host_sound(int, int64_t) {}

void host_exit(int status) { throw ScriptExitSignal{status}; }

void host_hold_screen() {}

// --- building timelines -------------------------------------------------------------

ScriptEvent& Script::add(ScriptEvent::Kind kind)
{
    ScriptEvent e;
    e.kind = kind;
    e.at_us = cursor_us_;
    events_.push_back(std::move(e));
    return events_.back();
}

Script& Script::wait_us(int64_t us)
{
    cursor_us_ += us;
    return *this;
}

Script& Script::press(uint8_t scan)
{
    add(ScriptEvent::Press).scan = scan;
    return *this;
}

Script& Script::repeat(uint8_t scan)
{
    add(ScriptEvent::Repeat).scan = scan;
    return *this;
}

Script& Script::release(uint8_t scan)
{
    add(ScriptEvent::Release).scan = scan;
    return *this;
}

Script& Script::tap(uint8_t scan) { return press(scan).release(scan); }

Script& Script::stroke(uint8_t scan) { return press(scan).wait_ms(40).release(scan).wait_ms(40); }

Script& Script::type(const std::string& utf8) { return type_sjis(to_sjis(utf8)); }

Script& Script::type_sjis(const std::string& sjis)
{
    add(ScriptEvent::Type).bytes = sjis;
    return *this;
}

Script& Script::key_text(uint8_t scan, const std::string& utf8)
{
    return press(scan).type(utf8).wait_ms(40).release(scan).wait_ms(40);
}

Script& Script::mouse(bool left, bool right)
{
    ScriptEvent& e = add(ScriptEvent::Mouse);
    e.left = left;
    e.right = right;
    return *this;
}

Script& Script::close()
{
    add(ScriptEvent::Close);
    return *this;
}

Script& Script::touch(int x, int y)
{
    ScriptEvent& e = add(ScriptEvent::Touch);
    e.x = x;
    e.y = y;
    return *this;
}

Script& Script::check(std::function<void()> fn)
{
    add(ScriptEvent::Check).check = std::move(fn);
    return *this;
}

// --- running --------------------------------------------------------------------------

void reset_all_state()
{
    // The diary's state first: the input histories free their texts through
    // their nodes, which live in the DOS memory that machine_reset frees.
    diary_reset_state();
    machine_reset();
}

int run_scripted(const Script& script, const std::function<int()>& body)
{
    running = script.events();
    timeline = &running;
    next_event = 0;
    now_us = 0;
    sleeps_to_deadline = 0;
    int result;
    try {
        result = body();
    } catch (const ScriptEndedSignal&) {
        result = SCRIPT_ENDED;
    } catch (const ScriptExitSignal& e) {
        result = e.status;
    }
    // Checks scheduled after the end still run, against the final state.
    while (has_next()) {
        const ScriptEvent& e = (*timeline)[next_event++];
        if (e.kind == ScriptEvent::Check) e.check();
    }
    timeline = nullptr;
    running.clear();
    return result;
}

int64_t script_now_us() { return now_us; }
int64_t script_sleeps_to_deadline() { return sleeps_to_deadline; }

// --- texts and frames -----------------------------------------------------------------

std::string to_sjis(const std::string& utf8)
{
    EncodedText encoded = encode_sjis(utf8);
    if (encoded.not_utf8 || !encoded.unconvertible.empty())
        throw std::runtime_error("text cannot be converted");
    return encoded.sjis;
}

std::string text_row(int row, int first, int last)
{
    std::string out;
    for (int column = first; column <= last; column++) {
        uint16_t w = machine.text.chars[(row - 1) * TEXT_COLUMNS + column - 1];
        if (text_word_is_double(w)) {
            if (text_word_is_right(w)) {
                if (column == first) out += ' ';  // the left half lies outside the range
                continue;
            }
            uint16_t s = jis_to_sjis(text_word_jis(w));
            out += static_cast<char>(s >> 8);
            out += static_cast<char>(s & 0xFF);
            if (column == last) out.pop_back(), out.pop_back(), out += ' ';
            continue;
        }
        uint8_t code = static_cast<uint8_t>(w & 0xFF);
        out += static_cast<char>((w >> 8) != 0 || code == 0 ? ' ' : code);
    }
    return out;
}

uint8_t text_attr(int column, int row)
{
    return machine.text.attrs[(row - 1) * TEXT_COLUMNS + column - 1];
}

bool write_frame_png(const std::string& path)
{
    static uint32_t pixels[GRAPHICS_WIDTH * GRAPHICS_HEIGHT];
    compose_frame(pixels, now_us);
    return write_png_rgb(path.c_str(), pixels, GRAPHICS_WIDTH, GRAPHICS_HEIGHT);
}
