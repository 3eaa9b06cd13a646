#!/usr/bin/env bash
# A month file that cannot be opened (a directory holds its name): the report
# goes to standard output and stays on the screen until a key is pressed;
# then the program ends with status 1.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "${1:?usage: $0 path/to/diary98}" fatal_error

month=$(e2e_month_file)
mkdir "$E2E_WORK/$month"

e2e_start_diary
sleep 1
kill -0 "$E2E_DIARY_PID" 2>/dev/null || e2e_fail "diary98 did not keep its report on the screen"
e2e_screenshot report
e2e_key space
e2e_wait_exit 10
e2e_expect_eq "status after the report" 1 "$E2E_STATUS"
expected=$(printf '\nERROR CODE 1\nファイルがオープンできません．')
e2e_expect_eq "report on standard output" "$expected" "$(cat "$E2E_DIR/diary.stdout")"
