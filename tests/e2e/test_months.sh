#!/usr/bin/env bash
# Any month, with the real binary in an X server (today is 2026-12-20):
#   each accepted form of the command line opens its month, which a save
#   leaves in the file the rule names (or the FILE given), with that month's
#   dates and number of days;
#   2026-11 opened by argument, day 30 typed in, PageDown answered with
#   "save and go", day 1 of December typed in and saved: both files hold
#   what was typed;
#   a step into a month another copy of the diary has is reported as at
#   start-up, and the diary stays on its month (saved on the way or not).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "${1:?usage: $0 path/to/diary98}" months

# "YYYY-MM days": the month day 1's record names and how many records in a
# row carry that month's dates.
month_of() {
  python3 - "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
year, month, _ = struct.unpack_from("<hBB", data, 0)
days = 0
while days < 31 and struct.unpack_from("<hBB", data, 56 * days) == (year, month, days + 1):
    days += 1
print(f"{year + 1900:04d}-{month:02d} {days}")
EOF
}
# A text field of a day: temperature (offset 4, 6 bytes) or diary (13, 41).
day_field() {  # file day offset size
  dd if="$1" bs=1 skip=$((56 * ($2 - 1) + $3)) count="$4" 2>/dev/null | tr -d '\0'
}

# opens EXPECTED-FILE "YYYY-MM days" ARG...: the diary started with ARG...,
# saved at once; the file holds that month.
opens() {
  local file=$1 month=$2
  shift 2
  e2e_start_diary "$@"
  e2e_key Escape
  e2e_key Return
  e2e_wait_exit 10
  e2e_expect_eq "status of diary98 $*" 0 "$E2E_STATUS"
  e2e_expect_eq "size of $file" 1736 "$(e2e_file_size "$E2E_WORK/$file")"
  e2e_expect_eq "month in $file" "$month" "$(month_of "$E2E_WORK/$file")"
  e2e_expect_quiet_stderr
}

mkdir "$E2E_WORK/sub" "$E2E_WORK/old"
opens nore12611.dat "2026-11 30" 2026-11
rm "$E2E_WORK/nore12611.dat"
opens nore12611.dat "2026-11 30" 2026/11
rm "$E2E_WORK/nore12611.dat"
opens nore12611.dat "2026-11 30" 202611
opens nore005.dat "1900-05 31" 1900-05
opens nore809912.dat "9999-12 31" 9999-12
opens sub/nore20002.dat "2100-02 28" --dir sub 2100-02
opens sub/nore10002.dat "2000-02 29" 2000-02 --dir=sub
opens sub/nore12612.dat "2026-12 31" -d sub
# A FILE: its month from its records (whatever its name), else from its name.
cp "$E2E_WORK/sub/nore20002.dat" "$E2E_WORK/old/backup.dat"
opens old/backup.dat "2100-02 28" old/backup.dat
# Records without dates: September by the name; the step goes to the
# October of the file's own folder.
head -c 100 /dev/zero >"$E2E_WORK/old/nore12609.dat"
e2e_start_diary "$E2E_WORK/old/nore12609.dat"
e2e_key Next
e2e_key Escape
e2e_key Return
e2e_wait_exit 10
e2e_expect_eq "status after a step from a FILE" 0 "$E2E_STATUS"
e2e_expect_eq "September left as it was" 100 "$(e2e_file_size "$E2E_WORK/old/nore12609.dat")"
e2e_expect_eq "month in old/nore12610.dat" "2026-10 31" "$(month_of "$E2E_WORK/old/nore12610.dat")"
e2e_expect_eq "files left" \
  "nore005.dat nore12611.dat nore809912.dat old/backup.dat old/nore12609.dat old/nore12610.dat sub/nore10002.dat sub/nore12612.dat sub/nore20002.dat" \
  "$(cd "$E2E_WORK" && find . -type f -printf '%P\n' | sort | tr '\n' ' ' | sed 's/ $//')"

# November's day 30, then December through the question.
rm "$E2E_WORK/nore12611.dat"
e2e_start_diary 2026-11
xdotool key --clearmodifiers --delay 60 $(printf 'Down %.0s' {1..29})
sleep "$E2E_SETTLE"
e2e_key Return
e2e_type "36.8"
e2e_key Return
e2e_key Tab
e2e_key Return
e2e_type "霜月の終わり"
e2e_key Return
e2e_screenshot november-day-30
e2e_key Next
e2e_screenshot question
e2e_key Return
e2e_expect_eq "November saved on the way" 1736 "$(e2e_file_size "$E2E_WORK/nore12611.dat")"
e2e_expect_eq "December created" 0 "$(e2e_file_size "$E2E_WORK/nore12612.dat")"
e2e_key Return
e2e_type "36.3"
e2e_key Return
e2e_screenshot december-day-1
e2e_key Escape
e2e_key Return
e2e_wait_exit 10
e2e_expect_eq "status after save and quit" 0 "$E2E_STATUS"
november="$E2E_WORK/nore12611.dat"
december="$E2E_WORK/nore12612.dat"
e2e_expect_eq "month of $november" "2026-11 30" "$(month_of "$november")"
e2e_expect_eq "November 30's temperature" 36.8 "$(day_field "$november" 30 4 6)"
e2e_expect_eq "November 30's diary" "霜月の終わり" "$(day_field "$november" 30 13 41 | iconv -f CP932 -t UTF-8)"
e2e_expect_eq "November 29 left empty" "" "$(day_field "$november" 29 4 6)"
e2e_expect_eq "month of $december" "2026-12 31" "$(month_of "$december")"
e2e_expect_eq "December 1's temperature" 36.3 "$(day_field "$december" 1 4 6)"
e2e_expect_quiet_stderr

# A second copy on the month stepped into.
E2E_OUT=january e2e_start_diary 2027-01
january_pid=$E2E_DIARY_PID january_window=$E2E_WINDOW
e2e_start_diary 2026-12
e2e_key Return
e2e_type "37.1"
e2e_key Return
e2e_key Next
e2e_key Return          # save and go: saved, but January is had elsewhere
e2e_screenshot step-refused
e2e_expect_eq "report of the refused step" "$(printf '\nERROR CODE 5\nファイルは他で使用中です．')" \
  "$(cat "$E2E_DIR/diary.stdout")"
e2e_expect_eq "its reason on standard error" \
  "diary98: nore12701.dat: in use by another copy of the diary; the diary stays on its month" \
  "$(grep -v 'first frame' "$E2E_DIR/diary.stderr")"
e2e_key Left            # still December, on day 1: its temperature again
e2e_key Return
e2e_type "37.2"
e2e_key Return
e2e_key Escape
e2e_key Right
e2e_key Return          # quit without saving: December keeps the step's save
e2e_wait_exit 10
e2e_expect_eq "status of the copy that stayed" 0 "$E2E_STATUS"
e2e_expect_eq "December 1 as saved on the way" 37.1 "$(day_field "$december" 1 4 6)"
E2E_DIARY_PID=$january_pid E2E_WINDOW=$january_window
xdotool windowfocus --sync "$E2E_WINDOW"
e2e_key Escape
e2e_key Right
e2e_key Return
e2e_wait_exit 10
e2e_expect_eq "status of the copy on January" 0 "$E2E_STATUS"
e2e_expect_eq "January left as it was" missing "$(e2e_file_size "$E2E_WORK/nore12701.dat")"
