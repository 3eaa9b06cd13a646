#!/usr/bin/env bash
# On the 21st, Home (the PC-98's HOME/CLR) takes the highlight from day 1 to
# day 21's temperature, scrolling the window, and what is typed there lands
# on day 21. A diary text typed and then emptied by ESC comes back with ↑
# in the emptied cell. Both are saved through the exit menu.
set -euo pipefail
E2E_DATE="2026-12-21 12:00:00"
source "$(dirname "$0")/lib.sh"
e2e_begin "${1:?usage: $0 path/to/diary98}" today_and_undo

month=$(e2e_month_file)
diary_text="晴れ"

e2e_start_diary
e2e_key Home
e2e_screenshot at-today
e2e_key Return
e2e_type "36.7"
e2e_key Return         # accepted: on to day 21's SEX cell
e2e_key Right
e2e_key Return
e2e_type "$diary_text"
e2e_key Escape         # the cursor stands after the text: the cell is emptied
e2e_key Return
e2e_key Up             # the emptied text, from the cell's history
e2e_key Return
e2e_screenshot text-back
e2e_key Escape
e2e_key Return
e2e_wait_exit 10
e2e_expect_eq "status after save and quit" 0 "$E2E_STATUS"
file="$E2E_WORK/$month"
e2e_expect_eq "size of the saved $month" 1736 "$(e2e_file_size "$file")"

# Record i (day i + 1) at 56 * i: temperature_text at 4, diary_text at 13.
field() { dd if="$file" bs=1 skip="$1" count="$2" 2>/dev/null | od -An -v -tx1 | tr -d ' \n'; }
hex() { printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n'; }
day21=$((56 * 20))
e2e_expect_eq "day 21's temperature" "$(hex 36.7)00" "$(field $((day21 + 4)) 5)"
sjis=$(printf '%s' "$diary_text" | iconv -f UTF-8 -t CP932 | od -An -v -tx1 | tr -d ' \n')
e2e_expect_eq "day 21's diary text" "${sjis}00" "$(field $((day21 + 13)) 5)"
e2e_expect_eq "day 1's temperature, left alone" "0000000000" "$(field 4 5)"
