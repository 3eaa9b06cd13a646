// The one-line editor. It does not read key codes: every pass polls the
// held-key table and acts on the editing and control keys by their bits,
// with its own edge detection and auto-repeat counted in passes; printable
// input alone comes as characters from the DOS console input (typed_input.cpp).
//
// One pass: poll, look the key word up in the key table, run the row's
// action, count `settle` down, wait for the next pass. Passes fall on the
// machine's clock, 600 a second. Passes that could only count down (a key
// held that waits for its repeat, a settle running out) are not run but
// counted when the editor wakes: it sleeps until the pass where a count
// reaches its step or until a key changes. Whatever else those passes would
// have done is done too, so that every timeline ends as with every pass run:
// a key that came during a pass's own wait (a tone, the console read) is let
// go by the next poll, which is therefore run; and the passes of a row that
// flushes the DOS input flush what came before each of them (a held key's
// host repeats leave their control bytes there). With nothing held and
// nothing settling or repeating it sleeps until the next input, and the
// passes start again from it.
#include "edit/line_editor.h"

#include <cassert>
#include <cstring>
#include <iterator>

#include "edit/line_edit_call.h"
#include "machine/machine.h"
#include "pc98/console.h"

LineEditorState line_editor;
LineEditCall edit_call;

namespace {

constexpr uint16_t key_word_of(uint8_t scan)
{
    return static_cast<uint16_t>((1u << (scan & 7)) << 8 | scan >> 3);
}
static_assert(key_word_of(SCAN_RETURN) == 0x1003);
static_assert(key_word_of(SCAN_HELP) == 0x8007);
static_assert(key_word_of(SCAN_STOP) == 0x010C);

constexpr InputState no_key{0, 0};
constexpr InputState esc_alone{key_word_of(SCAN_ESC), 0};
// The mark a deletion leaves in last_state: key word 1 belongs to no key.
constexpr InputState deletion_mark{0x0001, 0};

constexpr uint16_t entry_settle = 10 * repeat_unit;
constexpr uint16_t first_repeat_delay = 15 * repeat_unit;
constexpr uint16_t deletion_settle = 2 * repeat_unit;
constexpr uint16_t arrow_settle = 3 * repeat_unit;
constexpr uint16_t backspace_interval = 2 * repeat_unit;
constexpr uint16_t delete_interval = repeat_unit;
constexpr uint16_t arrow_interval = repeat_unit;
constexpr int first_function_key_group = 12;  // STOP, COPY, F1..F10

constexpr uint8_t overwrite_cursor_lines[2] = {0, 15};  // a full block
constexpr uint8_t insert_cursor_lines[2] = {8, 15};     // the lower half

enum class Trigger : uint8_t {
    new_press,        // the state differs from the last one recorded
    unless_esc_held,  // ESC: not while the entry's mark (ESC alone) stands
    after_release,    // RETURN: only once a pass has found nothing held
    when_settled,     // TAB: while settle is 0
    delete_repeat,
    arrow_repeat,
};

enum class Action : uint8_t {
    escape,
    help,
    stop,
    copy,
    home_clr,
    tab,
    enter,
    insert,
    backspace,
    del,
    left,
    right,
    up,
    down,
    roll_up,
    roll_down,
};

struct KeyRow {
    uint16_t key_word;
    Trigger trigger;
    Action action;
};

constexpr KeyRow key_table[] = {
    {key_word_of(SCAN_ESC), Trigger::unless_esc_held, Action::escape},
    {key_word_of(SCAN_HELP), Trigger::new_press, Action::help},
    {key_word_of(SCAN_STOP), Trigger::new_press, Action::stop},
    {key_word_of(SCAN_COPY), Trigger::new_press, Action::copy},
    {key_word_of(SCAN_HOME_CLR), Trigger::new_press, Action::home_clr},
    {key_word_of(SCAN_TAB), Trigger::when_settled, Action::tab},
    {key_word_of(SCAN_RETURN), Trigger::after_release, Action::enter},
    {key_word_of(SCAN_INS), Trigger::new_press, Action::insert},
    {key_word_of(SCAN_BS), Trigger::delete_repeat, Action::backspace},
    {key_word_of(SCAN_DEL), Trigger::delete_repeat, Action::del},
    {key_word_of(SCAN_LEFT), Trigger::arrow_repeat, Action::left},
    {key_word_of(SCAN_RIGHT), Trigger::arrow_repeat, Action::right},
    {key_word_of(SCAN_UP), Trigger::new_press, Action::up},
    {key_word_of(SCAN_DOWN), Trigger::new_press, Action::down},
    {key_word_of(SCAN_ROLL_UP), Trigger::new_press, Action::roll_up},
    {key_word_of(SCAN_ROLL_DOWN), Trigger::new_press, Action::roll_down},
};
static_assert(std::size(key_table) == 16);

const KeyRow* find_row(uint16_t key_word)
{
    for (const KeyRow& row : key_table)
        if (row.key_word == key_word) return &row;
    return nullptr;
}

// Every named key's row but ESC's drops, on every pass, the character a
// control key left in the DOS input: it is no typing.
bool flushes_dos_input(const KeyRow* row) { return row && row->action != Action::escape; }

// Counts a held key down to its next action; true when it acts now.
bool repeat_fires(bool held_since_last, uint16_t interval)
{
    LineEditCall& call = edit_call;
    if (held_since_last) {
        if (call.repeat_countdown > 0) {
            call.repeat_countdown--;
            return false;
        }
        call.repeat_countdown = interval;
    } else {
        call.repeat_countdown = first_repeat_delay;
    }
    return true;
}

// The state the typed-character step records: a key of groups 0..11 that
// no row names. Typing holds back no RETURN: its carriage return would have
// finished the edit in the console read anyway.
bool recorded_by_typing(InputState state)
{
    uint16_t group = state.key_word & 0xFF;
    return (state.key_word >> 8) != 0 && group < first_function_key_group &&
           !find_row(state.key_word);
}

bool return_counts()
{
    return edit_call.last_state == no_key || recorded_by_typing(edit_call.last_state);
}

bool trigger_fires(const KeyRow& row, InputState current)
{
    LineEditCall& call = edit_call;
    switch (row.trigger) {
    case Trigger::new_press:
        if (current == call.last_state) return false;
        call.last_state = current;
        return true;
    case Trigger::unless_esc_held: return !(call.last_state == esc_alone);
    case Trigger::after_release: return return_counts();
    case Trigger::when_settled: return call.settle == 0;
    case Trigger::delete_repeat: {
        uint16_t interval = row.action == Action::backspace ? backspace_interval : delete_interval;
        if (!repeat_fires(call.last_state == deletion_mark, interval)) return false;
        call.last_state = deletion_mark;
        call.settle = deletion_settle;
        return true;
    }
    case Trigger::arrow_repeat:
        if (!repeat_fires(call.arrow_repeat, arrow_interval)) return false;
        call.arrow_repeat = true;
        call.settle = arrow_settle;
        return true;
    }
    return false;
}

// The field keeps what was edited, cut at the current length: bytes left
// over by deletions behind it are not text.
PassOutcome end_as_edited(int16_t result)
{
    edit_call.field[edit_call.length] = 0;
    return end_edit(result);
}

// ESC or TAB inside a text empties the field. What they empty, the whole
// text and not only the part before the cursor, goes into the field's
// history as if it had been entered, so that up in the cell brings it back.
PassOutcome end_emptied()
{
    LineEditCall& call = edit_call;
    call.field[call.length] = 0;
    if (call.history) history_add(call.history, reinterpret_cast<const char*>(call.field));
    empty_field();
    blank_field();
    return end_edit(EDIT_EMPTIED);
}

// STOP, COPY and F1..F10 by their bits, with the modifiers held.
int16_t function_key_code(InputState current)
{
    uint8_t shift = static_cast<uint8_t>(current.aux_word);
    uint16_t modifier = EDIT_FUNCTION_KEY;
    if (shift != 0) {
        modifier = 0;
        if (shift & SHIFT_BIT_SHIFT) modifier += EDIT_FUNCTION_KEY_SHIFT;
        if (shift & SHIFT_BIT_GRPH) modifier += EDIT_FUNCTION_KEY_GRPH;
        if (shift & SHIFT_BIT_CTRL) modifier += EDIT_FUNCTION_KEY_CTRL;
    }
    uint16_t group = current.key_word & 0xFF;
    uint16_t bitmap = current.key_word >> 8;
    return static_cast<int16_t>(modifier + group * 0x100 + bitmap);
}

void toggle_insert_mode()
{
    line_editor.insert_mode = !line_editor.insert_mode;
    console_cursor_shape(line_editor.insert_mode ? 2 : 1);
}

void move_left()
{
    uint16_t& pos = line_editor.edit_pos;
    if (pos == 0) return refuse_ending_pass();
    edit_call.untouched = false;
    pos -= sjis_byte_type(edit_call.field, pos - 1) == 2 ? 2 : 1;
    cursor_at(pos);
}

void move_right()
{
    uint16_t& pos = line_editor.edit_pos;
    int step = sjis_byte_type(edit_call.field, pos) == 1 ? 2 : 1;
    if (pos + step > edit_call.length) return refuse_ending_pass();
    edit_call.untouched = false;
    pos = static_cast<uint16_t>(pos + step);
    cursor_at(pos);
}

void write_blanks(int count)
{
    for (int i = 0; i < count; i++) console_put(0x20);
}

void delete_before_cursor()
{
    LineEditCall& call = edit_call;
    uint16_t& pos = line_editor.edit_pos;
    if (pos == 0) return refuse_ending_pass();
    call.untouched = false;
    uint16_t n = sjis_byte_type(call.field, pos - 1) == 2 ? 2 : 1;
    if (!line_editor.insert_mode) {
        pos -= n;
        std::memset(call.field + pos, 0x20, n);
        cursor_at(pos);
        write_blanks(n);
        cursor_at(pos);
        return;
    }
    std::memmove(call.field + pos - n, call.field + pos, call.length - pos);
    console_copy_block(call.field_column + pos, call.field_row, call.field_column + call.length - 1,
                       call.field_row, call.field_column + pos - n, call.field_row);
    blank_cells(static_cast<uint16_t>(call.field_column + call.length - n),
                static_cast<uint16_t>(call.field_row), n);
    call.length -= n;
    pos -= n;
    cursor_at(pos);
}

void delete_at_cursor()
{
    LineEditCall& call = edit_call;
    uint16_t pos = line_editor.edit_pos;
    if (call.length == 0 || pos == call.length) return refuse_ending_pass();
    call.untouched = false;
    uint16_t n = sjis_byte_type(call.field, pos) == 1 ? 2 : 1;
    if (pos + n > call.length) n = 1;  // a lead byte standing alone at the end
    if (!line_editor.insert_mode) {
        std::memset(call.field + pos, 0x20, n);
        cursor_at(pos);
        write_blanks(n);
        cursor_at(pos);
        return;
    }
    std::memmove(call.field + pos, call.field + pos + n, call.length - pos - n);
    console_copy_block(call.field_column + pos + n, call.field_row,
                       call.field_column + call.length - 1, call.field_row, call.field_column + pos,
                       call.field_row);
    blank_cells(static_cast<uint16_t>(call.field_column + call.length - n),
                static_cast<uint16_t>(call.field_row), n);
    cursor_at(pos);
    call.length -= n;
}

PassOutcome run_action(Action action, InputState current)
{
    bool shift = current.aux_word & SHIFT_BIT_SHIFT;
    switch (action) {
    case Action::escape:
        if (line_editor.edit_pos == 0) return end_as_edited(EDIT_CANCELLED);
        return end_emptied();
    case Action::help: return end_as_edited(EDIT_HELP);
    case Action::stop: return end_as_edited(EDIT_STOP);
    case Action::copy: return end_as_edited(EDIT_COPY);
    case Action::home_clr: return end_as_edited(EDIT_HOME_CLR);
    case Action::tab:
        if (edit_call.length > 0 && line_editor.edit_pos > 0) return end_emptied();
        return end_as_edited(EDIT_TAB);
    case Action::enter: return finish();
    case Action::insert: toggle_insert_mode(); break;
    case Action::backspace: delete_before_cursor(); break;
    case Action::del: delete_at_cursor(); break;
    case Action::left: move_left(); break;
    case Action::right: move_right(); break;
    case Action::up: step(current, true); break;
    case Action::down: step(current, false); break;
    case Action::roll_up:
        if (!shift) return end_as_edited(EDIT_ROLL_UP);
        edit_call.untouched = false;
        step(current, true);
        break;
    case Action::roll_down:
        if (!shift) return end_as_edited(EDIT_ROLL_DOWN);
        edit_call.untouched = false;
        step(current, false);
        break;
    }
    return keep_editing;
}

PassOutcome run_pass(InputState current)
{
    LineEditCall& call = edit_call;
    if (const KeyRow* row = find_row(current.key_word)) {
        if (row->action == Action::enter) take_text_before_return();
        if (flushes_dos_input(row)) flush_dos_input();
        if (!trigger_fires(*row, current)) return keep_editing;
        return run_action(row->action, current);
    }
    if (current.key_word == 0) {
        call.last_state = no_key;
        if (call.settle == 0) call.arrow_repeat = false;
        return keep_editing;
    }
    if ((current.key_word & 0xFF) >= first_function_key_group) {
        if (current == call.last_state) return keep_editing;
        call.last_state = current;
        return end_as_edited(function_key_code(current));
    }
    return take_typed_characters(current);
}

constexpr int64_t until_input = EDITOR_PASSES_UNTIL_INPUT;

// How far the passes from the next on can only count down while the state
// stays as polled: the pass that may act, counted from the next (1: the
// next), or until_input when none will before a key changes.
int64_t passes_to_next_step(InputState current)
{
    const LineEditCall& call = edit_call;
    if (current.key_word == 0) return call.settle + (call.arrow_repeat ? 1 : 0);
    const KeyRow* row = find_row(current.key_word);
    if (!row) {
        bool function_key = (current.key_word & 0xFF) >= first_function_key_group;
        return function_key && current == call.last_state ? until_input : 1;
    }
    switch (row->trigger) {
    case Trigger::new_press: return current == call.last_state ? until_input : 1;
    case Trigger::unless_esc_held: return call.last_state == esc_alone ? until_input : 1;
    case Trigger::after_release: return return_counts() ? 1 : until_input;
    case Trigger::when_settled: return call.settle + 1;
    case Trigger::delete_repeat:
        return call.last_state == deletion_mark ? call.repeat_countdown + 1 : 1;
    case Trigger::arrow_repeat: return call.arrow_repeat ? call.repeat_countdown + 1 : 1;
    }
    return 1;
}

// What `count` passes over the same state do when no action runs: the
// settle and a repeat's countdown go down, and with nothing held a pass
// that begins with the settle run out ends the arrow's repeat.
void count_passes(InputState current, int64_t count)
{
    LineEditCall& call = edit_call;
    if (count <= 0) return;
    call.passes += static_cast<uint32_t>(count);
    if (current.key_word == 0 && count > call.settle) call.arrow_repeat = false;
    const KeyRow* row = find_row(current.key_word);
    bool repeating =
        row && ((row->trigger == Trigger::delete_repeat && call.last_state == deletion_mark) ||
                (row->trigger == Trigger::arrow_repeat && call.arrow_repeat));
    if (repeating) call.repeat_countdown -= static_cast<uint16_t>(count);
    call.settle = count >= call.settle ? 0 : static_cast<uint16_t>(call.settle - count);
}

void wait_for_next_pass(InputState current)
{
    const LineEditCall& call = edit_call;
    if (!(peek_input() == current) || keyboard_latch_pending()) {
        machine_wait_editor_passes(1);  // the next poll sees, or lets go, something else
    } else if (current.key_word == 0 && call.settle == 0 && !call.arrow_repeat) {
        machine_wait_any_input();
        machine_start_editor_passes();
    } else if (line_editor.every_pass_run) {
        machine_wait_editor_passes(1);
    } else {
        // The passes slept through flush as they would have, each in its turn.
        bool flushing = flushes_dos_input(find_row(current.key_word));
        count_passes(current,
                     machine_wait_editor_passes(passes_to_next_step(current), flushing) - 1);
    }
}

// The RETURN that opened the edit and any keys typed ahead are dropped. A
// close request ends the wait (false): the diary answers it.
bool wait_for_all_keys_released()
{
    for (;;) {
        if (close_requested()) return false;
        if (poll_input(0).key_word == 0) return true;
        if (peek_input().key_word != 0) machine_wait_any_input();
    }
}

void write_field_text()
{
    for (uint16_t i = 0; i < edit_call.length; i++) console_put(edit_call.field[i]);
}

void prepare_field()
{
    LineEditCall& call = edit_call;
    uint16_t& pos = line_editor.edit_pos;
    call.length = static_cast<uint16_t>(strnlen(reinterpret_cast<const char*>(call.field),
                                                static_cast<size_t>(call.maximum_length)));
    if (call.mode == EDIT_MODE_NUMERIC) {
        blank_field();
        write_field_text();
        pos = 0;
    } else {
        if (call.length == 0) {
            pos = 0;
            blank_field();
        }
        if (pos > call.length) pos = call.length;
        // A position kept from another field may split a character.
        if (pos > 0 && sjis_byte_type(call.field, pos) == 2) pos--;
    }
    cursor_at(pos);
}

// What the user deleted never reaches the record or the month file: the
// field's bytes after its terminator are zeros when an edit ends.
void zero_past_terminator()
{
    LineEditCall& call = edit_call;
    size_t end = strnlen(reinterpret_cast<const char*>(call.field),
                         static_cast<size_t>(call.maximum_length));
    std::memset(call.field + end, 0, static_cast<size_t>(call.maximum_length) + 1 - end);
}

void begin_call(uint8_t* field, int16_t maximum_length, int16_t mode, InputHistory* history)
{
    edit_call = LineEditCall{};
    LineEditCall& call = edit_call;
    call.field = field;
    call.maximum_length = maximum_length;
    call.mode = mode;
    call.history = history;
    call.field_column = console_column();
    call.field_row = console_row();
    call.untouched = true;
    call.last_state = esc_alone;
    call.settle = entry_settle;
}

}  // namespace

void cursor_at(int position)
{
    console_move(edit_call.field_column + position, edit_call.field_row);
}

void blank_field()
{
    blank_cells(static_cast<uint16_t>(edit_call.field_column),
                static_cast<uint16_t>(edit_call.field_row),
                static_cast<uint16_t>(edit_call.maximum_length));
}

void empty_field()
{
    std::memset(edit_call.field, 0, static_cast<size_t>(edit_call.maximum_length));
}

void refuse() { error_tone(2000); }

// The cursor and deletion keys refuse as the last act of their pass: the
// pass loop waits for the next pass at once, and the tone with it.
void refuse_ending_pass() { error_tone_ending_pass(2000); }

int16_t edit_line(uint8_t* field, int16_t maximum_length, int16_t mode, InputHistory* history)
{
    assert(maximum_length >= 1 && maximum_length <= LONGEST_FIELD);
    begin_call(field, maximum_length, mode, history);
    if (!wait_for_all_keys_released()) return EDIT_CLOSE_REQUEST;
    const uint8_t* lines = line_editor.insert_mode ? insert_cursor_lines : overwrite_cursor_lines;
    set_cursor_form(1, line_editor.cursor_blink, line_editor.cursor_blink_rate, lines[0], lines[1]);
    prepare_field();
    edit_call.open = true;
    machine_start_editor_passes();
    for (;;) {
        InputState current = poll_input(1);
        edit_call.passes++;
        edit_call.polls++;
        PassOutcome outcome = run_pass(current);
        if (outcome.ends) {
            take_stand_in_away();
            zero_past_terminator();
            edit_call.open = false;
            return outcome.result;
        }
        if (edit_call.settle > 0) edit_call.settle--;
        wait_for_next_pass(current);
    }
}

void line_editor_reset()
{
    line_editor = LineEditorState{};
    edit_call = LineEditCall{};
}

const uint8_t* line_editor_open_field(uint16_t* length)
{
    if (!edit_call.open) return nullptr;
    *length = edit_call.length;
    return edit_call.field;
}

void line_editor_run_every_pass(bool on) { line_editor.every_pass_run = on; }

uint32_t line_editor_pass_count() { return edit_call.passes; }
uint32_t line_editor_poll_count() { return edit_call.polls; }

bool line_editor_invariants_hold()
{
    const LineEditCall& call = edit_call;
    if (!call.field) return true;
    return line_editor.edit_pos <= call.length && call.length <= call.maximum_length &&
           std::memchr(call.field, 0, static_cast<size_t>(call.maximum_length) + 1) != nullptr;
}
