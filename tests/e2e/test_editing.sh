#!/usr/bin/env bash
# Day 1 typed in from the keyboard of a real X server: a temperature and a
# count by their keys, a Japanese diary text committed as text with no key
# held (as an input method commits it), then saved through the exit menu.
# Text typed with GRPH (Alt) held and a character Shift JIS lacks never
# arrive.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "${1:?usage: $0 path/to/diary98}" editing

month=$(e2e_month_file)
diary_text="今日は晴れ〜"
typed_text="今日は晴れ😀〜"

e2e_start_diary
e2e_key Return
e2e_type "36.5"
e2e_key Return         # accepted: on to the SEX cell
e2e_key Return
e2e_type "2"
e2e_key Return         # accepted: on to the diary cell
e2e_key Return
e2e_key alt+x
e2e_type "$typed_text"
e2e_screenshot diary-text-typed
e2e_key Return
e2e_screenshot day-1-filled
e2e_key Escape
e2e_key Return
e2e_wait_exit 10
e2e_expect_eq "status after save and quit" 0 "$E2E_STATUS"
file="$E2E_WORK/$month"
e2e_expect_eq "size of the saved $month" 1736 "$(e2e_file_size "$file")"

# Day 1's record: temperature_text at 4, sex_text at 10, diary_text at 13
# (Shift JIS), bar_end at 54 (little-endian 16 bits).
field() { dd if="$file" bs=1 skip="$1" count="$2" 2>/dev/null | od -An -v -tx1 | tr -d ' \n'; }
hex() { printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n'; }
e2e_expect_eq "temperature" "$(hex 36.5)00" "$(field 4 5)"
e2e_expect_eq "count" "$(hex 2)00" "$(field 10 2)"
sjis=$(printf '%s' "$diary_text" | iconv -f UTF-8 -t CP932 | od -An -v -tx1 | tr -d ' \n')
e2e_expect_eq "diary text" "${sjis}00" "$(field 13 $((${#sjis} / 2 + 1)))"
# 36.5 degrees: the bar ends at x 223 = 00DFh
e2e_expect_eq "bar end" "df00" "$(field 54 2)"
