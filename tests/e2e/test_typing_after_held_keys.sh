#!/usr/bin/env bash
# What is typed right after a key held in the editor reaches the cell. The
# X server's auto-repeats of a held ↓ or BS leave a control byte each in the
# DOS console; the editor sleeps through the passes that would each have
# flushed them, and must leave the console as they would: "ab", ↓ held
# 1.5 s, SPACE, ←, x gives "abx ", and a SPACE after BS held for a second
# is kept (the → after it, which flushes the console, would otherwise drop
# it), three times over.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "${1:?usage: $0 path/to/diary98}" typing_after_held_keys

month=$(e2e_month_file)
text=abcdefghijklmnopqrstuvwxyz

# hold KEY SECONDS: down and up from one process, as exactly as it can.
hold() { xdotool keydown "$1" sleep "$2" keyup "$1"; sleep "$E2E_SETTLE"; }

e2e_start_diary
e2e_key Right Right # day 1's diary
e2e_key Return
e2e_type ab
hold Down 1.5
e2e_key space Left x
e2e_key Return # accepted: on to day 2's temperature
for day in 2 3 4; do
  e2e_key Right Right
  e2e_key Return
  e2e_type "$text"
  hold BackSpace 1.03
  e2e_key space Right # refused at the end, and flushes what stood in the console
  e2e_key Return
done
e2e_key Escape
e2e_key Return # save and quit
e2e_wait_exit 10
e2e_expect_eq "status after save and quit" 0 "$E2E_STATUS"

# Day d's diary text (from 1) at 56 (d - 1) + 13, 41 bytes.
diary() { dd if="$E2E_WORK/$month" bs=1 skip=$((56 * ($1 - 1) + 13)) count=41 2>/dev/null | tr -d '\0'; }
lost=0
e2e_log "day 1: ab, down held, space, left, x: '$(diary 1)'"
[[ $(diary 1) == "abx " ]] || lost=1
for day in 2 3 4; do
  kept=$(diary "$day")
  e2e_log "day $day: BS held 1 s, then space and right: '$kept'"
  [[ $kept == *" " && $text == "${kept% }"* && ${#kept} -lt ${#text} ]] || lost=1
done
((lost == 0)) || e2e_fail "what was typed after a held key is lost"
