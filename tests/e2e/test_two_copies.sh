#!/usr/bin/env bash
# Two copies of the diary on one folder: the second one on the same month
# says so in the fatal report's style and ends with status 1, the first one
# untouched and still saving what it was given; another month of the folder
# opens beside it. Another program's rename of a new file over the month
# does not let a second copy in.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "${1:?usage: $0 path/to/diary98}" two_copies

month=$(e2e_month_file)
file="$E2E_WORK/$month"
field() { dd if="$file" bs=1 skip="$1" count="$2" 2>/dev/null | od -An -v -tx1 | tr -d ' \n'; }
hex() { printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n'; }

e2e_start_diary
first_pid=$E2E_DIARY_PID first_window=$E2E_WINDOW
e2e_key Return
e2e_type "36.5"
e2e_key Return

E2E_OUT=second e2e_start_diary
e2e_screenshot second-copy
e2e_key space
e2e_wait_exit 10
e2e_expect_eq "status of the second copy" 1 "$E2E_STATUS"
expected=$(printf '\nERROR CODE 5\nファイルは他で使用中です．')
e2e_expect_eq "second copy's report" "$expected" "$(cat "$E2E_DIR/second.stdout")"
e2e_expect_eq "second copy's reason on standard error" \
  "diary98: $month: in use by another copy of the diary" \
  "$(grep -v 'first frame' "$E2E_DIR/second.stderr")"

E2E_OUT=november E2E_DATE="2026-11-20 12:00:00" e2e_start_diary
e2e_key Escape
e2e_key Right
e2e_key Return
e2e_wait_exit 10
e2e_expect_eq "status of another month's copy" 0 "$E2E_STATUS"

E2E_DIARY_PID=$first_pid E2E_WINDOW=$first_window
kill -0 "$E2E_DIARY_PID" 2>/dev/null || e2e_fail "the first copy ended"
xdotool windowfocus --sync "$E2E_WINDOW"
e2e_key Escape
e2e_key Return
e2e_wait_exit 10
e2e_expect_eq "status of the first copy" 0 "$E2E_STATUS"
e2e_expect_eq "day 1 saved by the first copy" "$(hex 36.5)00" "$(field 4 5)"
e2e_expect_quiet_stderr

# A new file renamed over the month while the first copy has it.
E2E_OUT=renamed e2e_start_diary
first_pid=$E2E_DIARY_PID first_window=$E2E_WINDOW
e2e_key Return
e2e_type "36.6"
e2e_key Return
cp "$file" "$E2E_DIR/other.dat"
mv "$E2E_DIR/other.dat" "$file"
E2E_OUT=second_after_rename e2e_start_diary
e2e_key space
e2e_wait_exit 10
e2e_expect_eq "status of a second copy after the rename" 1 "$E2E_STATUS"
e2e_expect_eq "its report" "$expected" "$(cat "$E2E_DIR/second_after_rename.stdout")"
E2E_DIARY_PID=$first_pid E2E_WINDOW=$first_window
xdotool windowfocus --sync "$E2E_WINDOW"
e2e_key Escape
e2e_key Right
e2e_key Return
e2e_wait_exit 10
e2e_expect_eq "status of the first copy, leaving without saving" 0 "$E2E_STATUS"
e2e_expect_eq "its recovery file gone with it" missing "$(e2e_file_size "$E2E_WORK/.$month.unsaved")"
