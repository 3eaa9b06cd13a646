#!/usr/bin/env bash
# A character and ESC 3 ms apart, as a fast hand types them, five times: each
# time the edit ends and the diary answers the next key, its ESC bringing the
# exit menu (its rule line, 【第12条】, on row 22) and the next RETURN a new
# edit; a text typed at the end is saved.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/input_method.sh"
e2e_begin "${1:?usage: $0 path/to/diary98}" fast_keys
command -v convert >/dev/null || { e2e_log "skipped: no ImageMagick"; exit "$E2E_SKIP"; }

month=$(e2e_month_file)

# A digest of text row 22 in a shot of the screen.
rule_line() {
  local box
  import -window root "$E2E_DIR/shot.png"
  read -r -a box <<<"$(ime_cell_box 1 22)"
  convert "$E2E_DIR/shot.png" -crop "$((box[2] * 80))x${box[3]}+${box[0]}+${box[1]}" +repage \
    ppm:- | md5sum | cut -c1-32
}

e2e_start_diary
e2e_key Right Right    # day 1's diary
e2e_key Escape
menu=$(rule_line)
e2e_key Right Right Return   # back to input
[[ $(rule_line) != "$menu" ]] || e2e_fail "the exit menu's rule line stays after going back"
for round in 1 2 3 4 5; do
  e2e_key Return
  xdotool key --delay 3 a Escape
  sleep "$E2E_SETTLE"
  e2e_key Escape
  [[ $(rule_line) == "$menu" ]] || e2e_fail "round $round: ESC after the edit brought no exit menu"
  e2e_log "ok: round $round: the exit menu"
  e2e_key Right Right Return
done
e2e_key Return
e2e_type "ok"
e2e_key Return
e2e_key Escape
e2e_key Return         # save and quit
e2e_wait_exit 10
e2e_expect_eq "status after save and quit" 0 "$E2E_STATUS"
text=$(dd if="$E2E_WORK/$month" bs=1 skip=13 count=41 2>/dev/null | tr -d '\0')
e2e_expect_eq "day 1's diary" "ok" "$text"
