// The line editor fed an arbitrary timeline: key presses, releases, taps and
// host repeats of any scan code, typed bytes (valid or broken Shift JIS,
// control bytes, bursts longer than the field), mouse buttons and pauses, in
// the field of any of the diary's three columns. After every event the edit
// must keep 0 <= edit_pos <= length <= maximum and a zero inside the field's
// bytes, and an edit that ends leaves zeros after its terminator; the field
// is a heap block of exactly those bytes, so a write past it is caught by the
// address sanitizer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "edit/history.h"
#include "edit/line_editor.h"
#include "host/script/script.h"
#include "pc98/console.h"

namespace {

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
constexpr size_t longest_input = 1024;

void fail(const char* what)
{
    std::fprintf(stderr, "line editor fuzz: %s\n", what);
    std::abort();
}

// Reads the fuzzer's bytes front to back; zeros once they run out.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint8_t next() { return at < size ? data[at++] : 0; }
};

uint8_t* checked_field = nullptr;
int16_t checked_maximum = 0;

void check_field()
{
    if (!line_editor_invariants_hold()) fail("edit_pos, length or the terminator out of bounds");
    if (!std::memchr(checked_field, 0, static_cast<size_t>(checked_maximum) + 1))
        fail("the field lost its terminator");
}

// One event of the timeline from two bytes, followed by a check.
void add_event(Script& s, Reader& in)
{
    uint8_t op = in.next();
    uint8_t arg = in.next();
    uint8_t scan = arg & 0x7F;
    switch (op % 8) {
    case 0: s.press(scan); break;
    case 1: s.release(scan); break;
    case 2: s.tap(scan); break;
    case 3: s.repeat(scan); break;
    case 4: {
        // A burst of typed bytes, up to twice the longest field.
        std::string bytes;
        for (int n = arg % 96 + 1; n > 0 && in.more(); n--)
            bytes.push_back(static_cast<char>(in.next()));
        s.type_sjis(bytes);
        break;
    }
    case 5: s.wait_passes(arg * 4); break;  // past the half-second repeat delay
    case 6: s.mouse(arg & 1, arg & 2); break;
    default: s.wait_us(arg * 97); break;  // between passes
    }
    s.check(check_field);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > longest_input) return -1;
    Reader in{data, size};
    const Column& column = columns[in.next() % 3];
    const size_t field_size = static_cast<size_t>(column.maximum_length) + 1;
    std::unique_ptr<uint8_t[]> field(new uint8_t[field_size]());
    // The text the field starts with: any bytes, kept terminated.
    size_t initial = in.next() % field_size;
    for (size_t i = 0; i < initial; i++) field[i] = in.next();
    field[column.maximum_length] = 0;

    Script script;
    while (in.more()) add_event(script, in);

    reset_all_state();
    InputHistory history{10, 0, nullptr, nullptr};
    checked_field = field.get();
    checked_maximum = column.maximum_length;
    console_move(column.screen_column, field_row);
    line_editor.cursor_blink_rate = 12;
    int result = run_scripted(script, [&] {
        return edit_line(field.get(), column.maximum_length, column.mode, &history);
    });
    check_field();
    if (result != SCRIPT_ENDED) {
        const uint8_t* end = static_cast<const uint8_t*>(std::memchr(field.get(), 0, field_size));
        for (const uint8_t* b = end; b < field.get() + field_size; b++)
            if (*b != 0) fail("a byte after the terminator of the stored field");
    }
    history_clear(&history);
    reset_all_state();
    return 0;
}
