#!/usr/bin/env bash
# A save that fails (files are limited to 1 KiB with prlimit, SIGXFSZ at its
# default action, as on a full disk) with standard output closed at launch,
# or a pipe whose reader has gone: neither the write past the limit
# (SIGXFSZ) nor the report (SIGPIPE) may end the program, and the report
# must not go into the display connection (which would take descriptor 1).
# The menu comes back, answers, stderr names the file and the reason, and
# no temporary file is left.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "${1:?usage: $0 path/to/diary98}" failing_save_output

# On the real date: the date's preload opens a file of its own before the
# program starts, which would take the closed descriptor first.
export E2E_REAL_DATE=1
E2E_DATE=$(date '+%Y-%m-%d %H:%M:%S')
month=$(e2e_month_file)

for how in closed broken; do
  E2E_STDOUT=$how E2E_FILE_LIMIT=1 e2e_start_diary
  if [[ $how == closed ]]; then
    e2e_expect_eq "descriptor 1 of a diary started without one" /dev/null \
      "$(readlink "/proc/$E2E_DIARY_PID/fd/1")"
  fi
  e2e_key Escape
  e2e_key Return
  kill -0 "$E2E_DIARY_PID" 2>/dev/null || e2e_fail "diary98 ended on a failed save, stdout $how"
  e2e_screenshot "failed-save-stdout-$how"
  e2e_key Right
  e2e_key Return
  e2e_wait_exit 10
  e2e_expect_eq "status after quitting, stdout $how" 0 "$E2E_STATUS"
  e2e_expect_eq "the new month gone again, stdout $how" missing "$(e2e_file_size "$E2E_WORK/$month")"
  e2e_expect_eq "nothing left in the folder, stdout $how" "" "$(ls -A "$E2E_WORK")"
  grep -q "^diary98: $month: File too large$" "$E2E_DIR/diary.stderr" ||
    e2e_fail "stderr does not name the file and the reason: $(cat "$E2E_DIR/diary.stderr")"
  e2e_log "ok: stdout $how: the menu came back after the failed save"
done
