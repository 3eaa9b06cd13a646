#!/usr/bin/env bash
# Closing the window is a request, not an end: the diary answers it with its
# exit menu, and RETURN there saves and quits as usual.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "${1:?usage: $0 path/to/diary98}" close_request

month=$(e2e_month_file)

e2e_start_diary
e2e_close_window
kill -0 "$E2E_DIARY_PID" 2>/dev/null || e2e_fail "diary98 ended on a close request"
e2e_screenshot after-close-request
e2e_key Return
e2e_wait_exit 10
e2e_expect_eq "status after save and quit" 0 "$E2E_STATUS"
e2e_expect_eq "size of the saved $month" 1736 "$(e2e_file_size "$E2E_WORK/$month")"
