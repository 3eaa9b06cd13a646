#!/usr/bin/env bash
# Whatever ends the diary after an accepted edit, the edit is not lost: each
# of the signals that end a session (SIGTERM, SIGHUP, SIGINT, SIGQUIT),
# SIGKILL, and the X server going away. The process ends as that end ends a
# process (128 + the signal, 1 for the display); the next start offers the
# edit (復元する), and restored and saved it is in the month file. Text typed
# into a cell and not yet accepted is kept as well by a signal or the lost
# display (SIGKILL gives no chance). With its folder removed under it, the
# diary says the edits could not be kept rather than that they were.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "${1:?usage: $0 path/to/diary98}" sudden_end
ulimit -c 0  # SIGQUIT's core is of no interest here

month=$(e2e_month_file)
file="$E2E_WORK/$month"
recovery="$E2E_WORK/.$month.unsaved"
field() { dd if="$file" bs=1 skip="$1" count="$2" 2>/dev/null | od -An -v -tx1 | tr -d ' \n'; }
hex() { printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n'; }

accept_day_one() {
  e2e_key Return
  e2e_type "$1"
  e2e_key Return
}

# The next start asks; the first choice restores, then ESC RETURN saves.
restore_and_save() {
  e2e_start_diary
  e2e_screenshot "question-$1"
  e2e_key Return
  e2e_key Escape
  e2e_key Return
  e2e_wait_exit 10
  e2e_expect_eq "status after restoring and saving ($1)" 0 "$E2E_STATUS"
  e2e_expect_eq "day 1 after $1" "$(hex "$2")00" "$(field 4 5)"
  e2e_expect_eq "recovery file after the save ($1)" missing "$(e2e_file_size "$recovery")"
}

expect_note() {
  grep -q "the unsaved edits are kept in .$month.unsaved" "$E2E_DIR/diary.stderr" ||
    e2e_fail "no word of the kept edits on standard error after $1: $(cat "$E2E_DIR/diary.stderr")"
}

declare -A status=([TERM]=143 [HUP]=129 [INT]=130 [QUIT]=131 [KILL]=137)
n=0
for signal in TERM HUP INT QUIT KILL; do
  n=$((n + 1))
  rm -f "$file"  # a new month each time, as the first run of a month
  e2e_start_diary
  accept_day_one "36.$n"
  kill -s "$signal" "$E2E_DIARY_PID"
  e2e_wait_exit 10
  e2e_expect_eq "status after SIG$signal" "${status[$signal]}" "$E2E_STATUS"
  e2e_expect_eq "month file after SIG$signal" 0 "$(e2e_file_size "$file")"
  [[ $signal == KILL ]] || expect_note "SIG$signal"
  restore_and_save "SIG$signal" "36.$n"
done

# The X server killed under the diary, as when the desktop session ends.
e2e_start_diary
accept_day_one "37.1"
e2e_kill_xvfb
e2e_wait_exit 10
e2e_expect_eq "status after the display went away" 1 "$E2E_STATUS"
expect_note "the display went away"
e2e_restart_xvfb
restore_and_save "a lost display" "37.1"

# Typed into day 1's cell, RETURN never pressed: kept by the signal and by
# the lost display all the same.
for end in TERM display; do
  rm -f "$file"
  e2e_start_diary
  e2e_key Return
  e2e_type "36.8"
  if [[ $end == TERM ]]; then
    kill -s TERM "$E2E_DIARY_PID"
    e2e_wait_exit 10
    e2e_expect_eq "status after SIGTERM while typing" 143 "$E2E_STATUS"
  else
    e2e_kill_xvfb
    e2e_wait_exit 10
    e2e_expect_eq "status after the display went away while typing" 1 "$E2E_STATUS"
    e2e_restart_xvfb
  fi
  expect_note "$end while typing"
  restore_and_save "$end while typing" "36.8"
done

# The folder removed under a running diary (rm -rf): nothing can be kept,
# and standard error says so.
rm -f "$file"
e2e_start_diary
accept_day_one "36.9"
rm -rf "$E2E_WORK"
kill -s TERM "$E2E_DIARY_PID"
e2e_wait_exit 10
e2e_expect_eq "status after SIGTERM with the folder gone" 143 "$E2E_STATUS"
grep -q "the unsaved edits could not be kept in .$month.unsaved" "$E2E_DIR/diary.stderr" ||
  e2e_fail "no word of the lost edits: $(cat "$E2E_DIR/diary.stderr")"
grep -q "are kept in" "$E2E_DIR/diary.stderr" && e2e_fail "claims a file that is not there"
e2e_log "ok: the edits are said to be lost with their folder"
mkdir "$E2E_WORK"
