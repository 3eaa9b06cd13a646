// The line editor's sleeping passes against every pass run: a timeline of a
// person at the window (keys held with the X server's auto-repeat, commits,
// buttons, pauses; tests/edit/editor_timeline.h) drawn from the fuzzer's
// bytes is edited both ways, and the two edits must end alike: result and
// its time, the field's bytes, the screen, the cursor, the history, the
// tones, what waits in the console and the BIOS buffer, the passes counted.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "../tests/edit/editor_timeline.h"

namespace {

constexpr size_t longest_input = 512;

// Choices from the fuzzer's bytes, front to back; zeros once they run out.
struct Choices {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint32_t next() { return at < size ? data[at++] : 0; }
    uint32_t operator()(uint32_t n)
    {
        if (n <= 1) return 0;
        uint32_t v = next();
        if (n > 256) v = v << 8 | next();
        return v % n;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > longest_input) return -1;
    Choices choose{data, size};
    editor_timeline::Timeline t = editor_timeline::make_timeline(choose, 2 + choose(40));
    editor_timeline::Outcome sleeping = editor_timeline::run(t, false);
    editor_timeline::Outcome every_pass = editor_timeline::run(t, true);
    if (sleeping == every_pass) return 0;
    std::fprintf(stderr,
                 "editor passes fuzz: the edits differ\n  sleeping:   %s\n  every pass: %s\n",
                 describe(sleeping).c_str(), describe(every_pass).c_str());
    std::abort();
}
