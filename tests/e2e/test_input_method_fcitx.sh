#!/usr/bin/env bash
# Japanese typed through Fcitx 5 with Anthy, as in a desktop session: a D-Bus
# session bus, the daemon, the engine, the diary started with the variables a
# desktop sets, and real key strokes (see input_method.sh): romaji composed
# at the field in the diary's colours, SPACE converts, the RETURN that takes
# the conversion leaves the edit open and the next one finishes the field,
# even pressed right behind it;
# the candidate window at the cell at window scales 17/16, 2 and 3; ESC while
# composing cancels the composition only; with the input method off ASCII
# is typed as ever; the numeric cells refuse what it commits, with the error
# tone; the month file holds the Shift JIS bytes.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/input_method.sh"
ime_enter_session "$@"
E2E_SCREEN=2048x1536x24 e2e_begin "${1:?usage: $0 path/to/diary98}" input_method_fcitx
ime_begin
fcitx_start anthy
ime_start_diary
ime_type_a_month

# Switched off from the desktop's own menu while composing (fcitx5-remote
# asks as the tray icon does), Fcitx 5 commits the text: it stands in the
# field once, and the composition is gone from after it.
ime_start_diary
ime_ready
e2e_key Down
e2e_key Down
e2e_key Down
e2e_key Right
e2e_key Right
e2e_key Return       # day 4's diary
ime_on
ime_keys "hare"
ime_run fcitx5-remote -c
ime_wait_for 5 "Fcitx 5 off" fcitx_state_is 1
sleep "$E2E_SETTLE"
ime_shot switched-off
# はれ committed in cells 38 to 41 of row 8, the cursor after it in 42.
e2e_expect_eq "white dots in cells 44 and 45 after the commit" 0 "$(ime_white_dots switched-off 44 8 2)"
ime_keys "ok"
e2e_key Return
e2e_key Escape
e2e_key Return
e2e_wait_exit 10
e2e_expect_eq "status after save and quit" 0 "$E2E_STATUS"
day4=$(dd if="$E2E_WORK/$(e2e_month_file)" bs=1 skip=$((56 * 3 + 13)) count=7 2>/dev/null | od -An -v -tx1 | tr -d ' \n')
e2e_expect_eq "day 4 diary" "$(printf 'はれok' | iconv -f UTF-8 -t CP932 | od -An -v -tx1 | tr -d ' \n')00" "$day4"
