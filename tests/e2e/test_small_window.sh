#!/usr/bin/env bash
# A window smaller than the frame (a tiling window manager ignores the
# minimum size): the parts of the frame that change are pushed to the window
# cut to its size, so the diary goes on, and saves, at any size.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "${1:?usage: $0 path/to/diary98}" small_window

month=$(e2e_month_file)

e2e_start_diary
for size in "500 300" "640 300" "300 500"; do
  # shellcheck disable=SC2086 # width and height
  xdotool windowsize --sync "$E2E_WINDOW" $size
  sleep "$E2E_SETTLE"
  e2e_key Escape
  kill -0 "$E2E_DIARY_PID" 2>/dev/null || e2e_fail "diary98 ended in a window of $size"
  e2e_screenshot "menu-${size/ /x}"
  e2e_key Left
  e2e_key Return
  e2e_key Down
done
e2e_key Escape
e2e_key Return
e2e_wait_exit 10
e2e_expect_eq "status after save and quit" 0 "$E2E_STATUS"
e2e_expect_eq "size of the saved $month" 1736 "$(e2e_file_size "$E2E_WORK/$month")"
e2e_expect_quiet_stderr
