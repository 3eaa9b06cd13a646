#!/usr/bin/env bash
# Japanese typed through IBus with Anthy, as in a desktop session: a D-Bus
# session bus, the daemon, the engine selected, the diary started with the
# variables a desktop sets, and real key strokes (see input_method.sh).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/input_method.sh"
ime_enter_session "$@"
E2E_SCREEN=2048x1536x24 e2e_begin "${1:?usage: $0 path/to/diary98}" input_method_ibus
ime_begin
ibus_start anthy
ime_start_diary
ime_type_a_month
