#!/usr/bin/env bash
# Keys held in the editor repeat on the clock, as a keyboard's auto-repeat
# does, whatever the machine's load: held for a second, → moves at once,
# again after half a second and then every 35 ms, 16 cells in all (15 to 17
# allowed for the X server's delivery), and DEL deletes as many characters.
# The auto-repeats of a held key leave the window's user time at its press,
# and wake the diary no more than its own steps do.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "${1:?usage: $0 path/to/diary98}" held_keys

month=$(e2e_month_file)
text=abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN  # 40: the diary cell full
room=${text:0:39}  # room for the mark

# hold KEY SECONDS: down and up from one process, as exactly as it can.
hold() { xdotool keydown "$1" sleep "$2" keyup "$1"; sleep "$E2E_SETTLE"; }
# The time of the user's latest interaction, as the window tells the window
# manager: the press of a held key, not its auto-repeats.
user_time() { xprop -id "$E2E_WINDOW" _NET_WM_USER_TIME | awk '{ print $NF }'; }
# How often the diary has gone to sleep so far.
sleeps() { cat /proc/"$E2E_DIARY_PID"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }

e2e_start_diary
e2e_key Right Right    # day 1's diary
e2e_key Return
# → in the empty cell is refused at every step, with the tone: about 12
# steps a second, while the X server repeats the key 25 times a second
# from 660 ms on.
xdotool keydown Right
sleep 1
slept=$(sleeps)
sleep 1
slept=$(($(sleeps) - slept))
xdotool keyup Right
sleep "$E2E_SETTLE"
e2e_log "→ held in an empty cell: the diary slept $slept times in 1 s"
((slept < 20)) || e2e_fail "→ held: the diary woke $slept times in 1 s, not fewer than 20"
e2e_type "$room"
xdotool keydown Left   # back to the start: 72 moves for the 39 cells
sleep 0.3              # before the X server repeats it
pressed_at=$(user_time)
sleep 2.7
repeated_at=$(user_time)
xdotool keyup Left
sleep "$E2E_SETTLE"
[[ $pressed_at =~ ^[0-9]+$ ]] || e2e_fail "no user time on the window: $pressed_at"
e2e_expect_eq "the user time while ← is held" "$pressed_at" "$repeated_at"
hold Right 1
e2e_type "|"           # marks where the cursor stopped
e2e_key Return         # accepted: on to day 2's temperature
e2e_key Right Right
e2e_key Return
e2e_type "$text"
hold Left 3
hold Delete 1
e2e_key Return
e2e_key Escape
e2e_key Return         # save and quit
e2e_wait_exit 10
e2e_expect_eq "status after save and quit" 0 "$E2E_STATUS"

# Day d's diary text (from 1) at 56 (d - 1) + 13, 41 bytes.
diary() { dd if="$E2E_WORK/$month" bs=1 skip=$((56 * ($1 - 1) + 13)) count=41 2>/dev/null | tr -d '\0'; }
moved=$(diary 1)
moved=${moved%%|*}
e2e_log "→ held 1 s moved ${#moved} cells"
((${#moved} >= 15 && ${#moved} <= 17)) || e2e_fail "→ held 1 s moved ${#moved} cells, not 15 to 17"
[[ $(diary 1) == "$moved|${room:${#moved}}" ]] || e2e_fail "day 1: $(diary 1)"
left=$(diary 2)
deleted=$((40 - ${#left}))
e2e_log "DEL held 1 s deleted $deleted characters"
((deleted >= 15 && deleted <= 17)) || e2e_fail "DEL held 1 s deleted $deleted, not 15 to 17"
e2e_expect_eq "day 2: the text after the deleted ones" "${text:$deleted}" "$left"
