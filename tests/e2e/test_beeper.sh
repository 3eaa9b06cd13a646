#!/usr/bin/env bash
# The beeper through SDL's audio, written to a file by its disk driver:
# a refused key in the editor sounds the 50 ms error tone at 2000 Hz, an
# out-of-range temperature the 0.1 s beep of tone 4 (timer count 932:
# 2636.9 Hz). Once quiet, the device closes and the file stops growing.
# Through ALSA on a machine that may have no sound card the same keys work
# (silently, then) and nothing is said about it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "${1:?usage: $0 path/to/diary98}" beeper
command -v python3 >/dev/null || { e2e_log "skipped: no python3"; exit "$E2E_SKIP"; }
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_DIR/audio.raw"

e2e_start_diary
e2e_key Return
e2e_type "a"           # not a digit: refused with the error tone
e2e_type "40"
e2e_key Return         # 40 lies off the graph: the beep
sleep 4
size=$(e2e_file_size "$SDL_DISKAUDIOFILE")
sleep 1.5
e2e_expect_eq "audio written once quiet" "$size" "$(e2e_file_size "$SDL_DISKAUDIOFILE")"

tones=$(python3 "$(dirname "$0")/tones.py" "$SDL_DISKAUDIOFILE" | tr '\n' ';')
e2e_log "tones (Hz ms): $tones"
[[ $tones =~ ^(19[89][0-9]|20[01][0-9])\ (49|50|51)\;(26[0-6][0-9])\ (99|100|101)\;$ ]] ||
  e2e_fail "expected a 2000 Hz 50 ms tone then a 2637 Hz 100 ms one, got: $tones"

e2e_key Escape
e2e_key Right
e2e_key Return
e2e_wait_exit 10
e2e_expect_eq "status after quit without saving" 0 "$E2E_STATUS"
e2e_expect_quiet_stderr

export SDL_AUDIODRIVER=alsa
e2e_start_diary
e2e_key Return
e2e_type "a"
e2e_type "40"
e2e_key Return
e2e_key Escape
e2e_key Right
e2e_key Return
e2e_wait_exit 10
e2e_expect_eq "status after quit without saving, through ALSA" 0 "$E2E_STATUS"
e2e_expect_quiet_stderr
