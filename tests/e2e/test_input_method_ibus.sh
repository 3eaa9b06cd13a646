#!/usr/bin/env bash
# Japanese typed through IBus with Anthy, as in a desktop session: a D-Bus
# session bus, the daemon, the engine, the diary started with the variables a
# desktop sets, and real key strokes (see input_method.sh): romaji composed
# at the field in the diary's colours, SPACE converts, the RETURN that takes
# the conversion leaves the edit open and the next one finishes the field,
# even pressed right behind it;
# the cursor's box IBus is told, where its candidate window opens, on the
# cell at window scales 17/16, 2 and 3; ESC while composing cancels the
# composition only; with the input method off ASCII is typed as ever; the
# numeric cells refuse what it commits, with the error tone; the month file
# holds the Shift JIS bytes.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/input_method.sh"
ime_enter_session "$@"
E2E_SCREEN=2048x1536x24 e2e_begin "${1:?usage: $0 path/to/diary98}" input_method_ibus
ime_begin
ibus_start anthy
ime_start_diary
ime_type_a_month
