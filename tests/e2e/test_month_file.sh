#!/usr/bin/env bash
# The real binary in an X server, through the exit menu:
#   new month: the file is there and empty; ESC, RETURN (save and quit)
#              leaves the 1736-byte month and status 0;
#   saved month: ESC, ->, RETURN (quit without saving) keeps its bytes;
#   new month again: ESC, ->, RETURN deletes the still empty file.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "${1:?usage: $0 path/to/diary98}" month_file

month=$(e2e_month_file)

e2e_start_diary
e2e_expect_eq "size of the new $month" 0 "$(e2e_file_size "$E2E_WORK/$month")"
e2e_screenshot diary-screen
e2e_key Escape
e2e_screenshot exit-menu
e2e_key Return
e2e_wait_exit 10
e2e_expect_eq "status after save and quit" 0 "$E2E_STATUS"
e2e_expect_eq "size of the saved $month" 1736 "$(e2e_file_size "$E2E_WORK/$month")"
saved=$(md5sum <"$E2E_WORK/$month")

e2e_start_diary
e2e_key Escape
e2e_key Right
e2e_key Return
e2e_wait_exit 10
e2e_expect_eq "status after quit without saving" 0 "$E2E_STATUS"
e2e_expect_eq "the saved month unchanged" "$saved" "$(md5sum <"$E2E_WORK/$month")"

rm "$E2E_WORK/$month"
e2e_start_diary
e2e_expect_eq "size of the new $month" 0 "$(e2e_file_size "$E2E_WORK/$month")"
e2e_key Escape
e2e_key Right
e2e_key Return
e2e_wait_exit 10
e2e_expect_eq "status after quit without saving" 0 "$E2E_STATUS"
e2e_expect_eq "the empty month deleted" missing "$(e2e_file_size "$E2E_WORK/$month")"
e2e_expect_quiet_stderr
