#!/usr/bin/env bash
# A key held while the window loses the focus counts as released: BS held in
# the editor deletes once and then no more, though its release goes to
# another window. (Still held, it would repeat after half a second and empty
# the field.)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "${1:?usage: $0 path/to/diary98}" focus_loss

month=$(e2e_month_file)
e2e_start_diary
e2e_key Right Right    # the diary cell of day 1
e2e_key Return
e2e_type "abcdef"
xdotool keydown BackSpace
e2e_focus_away
sleep 1.5
xdotool keyup BackSpace
e2e_focus_back
e2e_key Return
e2e_key Escape
e2e_key Return
e2e_wait_exit 10
e2e_expect_eq "status after save and quit" 0 "$E2E_STATUS"
text=$(dd if="$E2E_WORK/$month" bs=1 skip=13 count=6 2>/dev/null | tr -d '\0')
e2e_expect_eq "diary text after BS held across the focus change" "abcde" "$text"
