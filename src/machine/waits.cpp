// The machine's clock and waits. Every wait is a host_wait(): the host
// sleeps until the deadline or the next input.
#include <algorithm>

#include "machine/host.h"
#include "machine/machine.h"
#include "machine/machine_parts.h"

namespace {

// Every wait of the program goes to the host through here: the program has
// drawn what it had to, so the blink clock looks at what moved first.
void wait_in_host(int64_t deadline_us, bool wake_on_input)
{
    blink_follow_moves(host_now_us());
    host_wait(deadline_us, wake_on_input);
}

void sleep_until(int64_t deadline_us)
{
    while (host_now_us() < deadline_us) wait_in_host(deadline_us, false);
}

}  // namespace

// A tone left to the next pass wait is waited out before anything else.
void wait_out_tone_ending_pass()
{
    EditorClock& clock = machine.editor_clock;
    if (clock.tone_ends_us == NO_DEADLINE) return;
    int64_t ends = clock.tone_ends_us;
    clock.tone_ends_us = NO_DEADLINE;
    sleep_until(ends);
    clock.waited_since = true;
    clock.key_ended_wait = false;
}

void machine_sleep_us(int64_t duration_us)
{
    wait_out_tone_ending_pass();
    sleep_until(host_now_us() + (duration_us > 0 ? duration_us : 0));
    machine.editor_clock.waited_since = true;
    machine.editor_clock.key_ended_wait = false;
}

uint16_t machine_wait_key()
{
    wait_out_tone_ending_pass();
    for (;;) {
        if (machine.keyboard.close_requested) {
            machine.keyboard.close_requested = false;
            return KEY_CLOSE_REQUEST;
        }
        uint16_t code;
        if (keyboard_buffer_take(&code)) return code;
        wait_in_host(NO_DEADLINE, true);
    }
}

uint8_t machine_wait_console_byte()
{
    uint8_t byte;
    wait_out_tone_ending_pass();
    while (!console_input_take(&byte)) {
        wait_in_host(NO_DEADLINE, true);
        machine.editor_clock.waited_since = true;
        machine.editor_clock.key_ended_wait = true;
    }
    return byte;
}

void machine_start_editor_passes()
{
    wait_out_tone_ending_pass();
    machine.editor_clock = EditorClock{host_now_us(), 0, false};
}

namespace {

int64_t editor_pass_time(int64_t pass)
{
    return machine.editor_clock.start_us + pass * EDITOR_PASS_US;
}

// The first pass due at or after now.
int64_t editor_pass_at_or_after(int64_t now_us)
{
    int64_t since = now_us - machine.editor_clock.start_us;
    return since <= 0 ? 0 : (since + EDITOR_PASS_US - 1) / EDITOR_PASS_US;
}

}  // namespace

int64_t machine_wait_editor_passes(int64_t latest, bool passes_flush)
{
    EditorClock& clock = machine.editor_clock;
    if (clock.tone_ends_us != NO_DEADLINE) {
        // The pass that sounded ends with its tone. An input during the tone
        // is seen by the first pass after it, as by a look at the keys then.
        clock.start_us = clock.tone_ends_us - clock.passes * EDITOR_PASS_US;
        clock.tone_ends_us = NO_DEADLINE;
        clock.waited_since = false;
    } else if (clock.waited_since) {
        // The pass that waited ends now; the next is one pass on, or due at
        // once when a key ended the wait.
        int64_t ended = clock.passes + (clock.key_ended_wait ? 1 : 0);
        clock.start_us = host_now_us() - ended * EDITOR_PASS_US;
        clock.waited_since = false;
    }
    clock.key_ended_wait = false;
    const int64_t last_run = clock.passes;
    const bool until_input = latest == EDITOR_PASSES_UNTIL_INPUT;
    const int64_t last_due = until_input ? 0 : last_run + (latest > 1 ? latest : 1);
    const uint64_t inputs_seen = machine.keyboard.input_serial;
    machine.keyboard.repeats_wake = false;
    if (passes_flush) clock.flushing_through = until_input ? INT64_MAX : last_due - 1;
    int64_t due = last_due;
    int64_t last_let_go_by_us = NO_DEADLINE;
    for (;;) {
        int64_t now = host_now_us();
        if (machine.keyboard.input_serial != inputs_seen) {
            // The pass that sees the change is the first due after it, and
            // it runs now (a pass whose tone still sounds ends with it, no
            // sooner): the run counts on from it. The passes let go by
            // flushed by their own times.
            due = editor_pass_at_or_after(now);
            if (due <= last_run) due = last_run + 1;
            if (!until_input && due > last_due) due = last_due;
            if (passes_flush) clock.flushing_through = due - 1;
            last_let_go_by_us = editor_pass_time(due - 1);
            int64_t runs_at = std::max(now, editor_pass_time(last_run));
            if (editor_pass_time(due) > runs_at) clock.start_us = runs_at - due * EDITOR_PASS_US;
            sleep_until(editor_pass_time(due));
            break;
        }
        if (!until_input && now >= editor_pass_time(last_due)) break;  // on time, or late
        wait_in_host(until_input ? NO_DEADLINE : editor_pass_time(last_due), true);
    }
    machine.keyboard.repeats_wake = true;
    // The last pass let go by saw, and flushed, what had come by its time.
    if (last_let_go_by_us == NO_DEADLINE) last_let_go_by_us = editor_pass_time(due - 1);
    if (passes_flush && due - 1 > last_run) keyboard_buffer_clear_came_by(last_let_go_by_us);
    clock.flushing_through = 0;
    clock.passes = due;
    clock.waited_since = false;
    return due - last_run;
}

void machine_wait_any_input()
{
    wait_out_tone_ending_pass();
    uint64_t seen = machine.keyboard.input_serial;
    while (machine.keyboard.input_serial == seen) wait_in_host(NO_DEADLINE, true);
}

void machine_hold_screen()
{
    wait_out_tone_ending_pass();
    blink_follow_moves(host_now_us());
    host_hold_screen();
}
