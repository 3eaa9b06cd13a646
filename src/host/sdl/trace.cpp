#include "host/sdl/trace.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "machine/host.h"
#include "machine/machine.h"

namespace {

struct TraceState {
    bool startup = false;        // DIARY98_TRACE_STARTUP=1 (or steps)
    bool startup_steps = false;  // DIARY98_TRACE_STARTUP=steps
    bool response = false;       // DIARY98_TRACE_RESPONSE=1 (or drawing)
    bool drawing = false;        // DIARY98_TRACE_RESPONSE=drawing
    std::string drawn;           // what the present being drawn does, as it is told
    bool first_frame_shown = false;
    int64_t main_at = 0;                    // host clock when main began
    int64_t key_waiting_at = NO_DEADLINE;   // the oldest key no changed frame has answered yet
    bool key_taken = false;                 // the program has run since that key arrived
    int64_t key_answered_at = NO_DEADLINE;  // the key the pending present answers
};

TraceState trace;

bool asked_for(const char* name, const char* answer = "1")
{
    const char* value = std::getenv(name);
    return value && std::strcmp(value, answer) == 0;
}

// Microseconds since the kernel started this process, from /proc/self/stat
// (its start time is kept in clock ticks, so this is good to one tick).
long long microseconds_since_process_start()
{
    FILE* f = std::fopen("/proc/self/stat", "r");
    if (!f) return -1;
    char line[1024];
    size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = '\0';
    const char* p = std::strrchr(line, ')');  // the command name may hold spaces
    if (!p) return -1;
    // Field 22 is the start time; p stands before field 3.
    for (int field = 2; field < 22 && p; field++) p = std::strchr(p + 1, ' ');
    if (!p) return -1;
    long long start_ticks = std::atoll(p + 1);
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    long long now_us = now.tv_sec * 1'000'000LL + now.tv_nsec / 1000;
    return now_us - start_ticks * 1'000'000LL / sysconf(_SC_CLK_TCK);
}

}  // namespace

void trace_open()
{
    trace.startup_steps = asked_for("DIARY98_TRACE_STARTUP", "steps");
    trace.startup = trace.startup_steps || asked_for("DIARY98_TRACE_STARTUP");
    trace.drawing = asked_for("DIARY98_TRACE_RESPONSE", "drawing");
    trace.response = trace.drawing || asked_for("DIARY98_TRACE_RESPONSE");
    trace.main_at = host_now_us();
    if (trace.startup_steps)
        std::fprintf(stderr, "diary98: main %lld us after process start\n",
                     microseconds_since_process_start());
}

void trace_startup_step(const char* step)
{
    if (trace.startup_steps && !trace.first_frame_shown)
        std::fprintf(stderr, "diary98: %s %lld us into main\n", step,
                     static_cast<long long>(host_now_us() - trace.main_at));
}

void trace_key_arrived()
{
    if (!trace.response || trace.key_waiting_at != NO_DEADLINE) return;
    trace.key_waiting_at = host_now_us();
    trace.key_taken = false;
}

void trace_program_resumes() { trace.key_taken = trace.key_waiting_at != NO_DEADLINE; }

void trace_frame_changed()
{
    if (trace.key_waiting_at == NO_DEADLINE || !trace.key_taken) return;
    trace.key_answered_at = trace.key_waiting_at;
    trace.key_waiting_at = NO_DEADLINE;
}

void trace_drawn_copy(int x, int y, int width, int height, int to_x, int to_y)
{
    if (!trace.drawing) return;
    char part[96];
    std::snprintf(part, sizeof part, " copy %d,%d,%d,%d,%d,%d", x, y, width, height, to_x, to_y);
    trace.drawn += part;
}

void trace_drawn_push(int x, int y, int width, int height)
{
    if (!trace.drawing) return;
    char part[64];
    std::snprintf(part, sizeof part, " push %d,%d,%d,%d", x, y, width, height);
    trace.drawn += part;
}

void trace_frame_presented()
{
    if (trace.key_answered_at != NO_DEADLINE) {
        std::fprintf(stderr, "diary98: response %lld us%s%s\n",
                     static_cast<long long>(host_now_us() - trace.key_answered_at),
                     trace.drawing ? "; drew" : "", trace.drawn.c_str());
        trace.key_answered_at = NO_DEADLINE;
    }
    trace.drawn.clear();
    if (trace.startup && !trace.first_frame_shown)
        std::fprintf(stderr,
                     "diary98: first frame %lld us into main (%lld us after process start)\n",
                     static_cast<long long>(host_now_us() - trace.main_at),
                     microseconds_since_process_start());
    trace.first_frame_shown = true;
}
