#!/usr/bin/env bash
# Ctrl+V in the editor types the clipboard's text as if typed: ASCII with its
# newline left out (it ends nothing), Japanese as Shift JIS, a text too long
# for the field kept as far as it fits (the rest refused with the error tone),
# a character Shift JIS lacks left out on its own. Shift+Insert stays the
# PC-98's SHIFT+INS: it switches between inserting and overwriting.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "${1:?usage: $0 path/to/diary98}" paste
command -v xclip >/dev/null || { e2e_log "skipped: xclip is not installed (scripts/deps --test)"; exit "$E2E_SKIP"; }
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_DIR/audio.raw"

month=$(e2e_month_file)
fits=あいうえおかきくけこさしすせそたちつてと  # 20 characters, the 40 bytes of the field
too_long=${fits}なにぬねの

# The clipboard's text, served by xclip in the background until replaced.
clip() {
  printf "%s" "$1" | xclip -selection clipboard 2>/dev/null
  sleep "$E2E_SETTLE"
}
paste_into_diary() {  # TEXT: on the next day's diary cell, pasted and accepted
  clip "$1"
  e2e_key Return
  e2e_key ctrl+v
  e2e_key Return         # accepted: on to the next day's temperature
  e2e_key Right Right
}

e2e_start_diary
e2e_key Right Right      # day 1's diary
paste_into_diary $'good\nday\r\n'
paste_into_diary "晴れのち曇り〜"
paste_into_diary "$too_long"
paste_into_diary "a😀b"
clip "PASTE"             # day 5: Shift+Insert switches to overwriting, pastes nothing
e2e_key Return
e2e_type "xyz"
e2e_key Left            # one by one: an arrow pressed again within 100 ms goes on
e2e_key Left            # counting its repeat instead of moving
e2e_key Left
# As a hand does it, SHIFT let go last: SHIFT let go while INS is still
# down makes a new chord, INS alone, and would switch back.
xdotool keydown shift keydown Insert keyup Insert keyup shift
sleep "$E2E_SETTLE"
e2e_type "Q"
e2e_key Right           # overwriting ends the text at the cursor
e2e_key Right
e2e_key Return
e2e_key Escape
e2e_key Return           # save and quit
e2e_wait_exit 10
e2e_expect_eq "status after save and quit" 0 "$E2E_STATUS"

diary() {  # DAY: its diary text as hex
  dd if="$E2E_WORK/$month" bs=1 skip=$((56 * ($1 - 1) + 13)) count=41 2>/dev/null |
    tr -d '\0' | od -An -v -tx1 | tr -d ' \n'
}
sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932 | od -An -v -tx1 | tr -d ' \n'; }
e2e_expect_eq "day 1: ASCII, the newlines left out" "$(sjis goodday)" "$(diary 1)"
e2e_expect_eq "day 2: Japanese" "$(sjis 晴れのち曇り〜)" "$(diary 2)"
e2e_expect_eq "day 3: as far as it fits" "$(sjis "$fits")" "$(diary 3)"
e2e_expect_eq "day 4: what Shift JIS lacks left out" "$(sjis ab)" "$(diary 4)"
e2e_expect_eq "day 5: Shift+Insert switched to overwriting" "$(sjis Qyz)" "$(diary 5)"

tones=$(python3 "$(dirname "$0")/tones.py" "$SDL_DISKAUDIOFILE" | tr '\n' ';')
[[ $tones =~ ^(19[89][0-9]|20[01][0-9])\ (49|50|51)\;$ ]] ||
  e2e_fail "expected one error tone (the text too long), got: $tones"
e2e_log "ok: one error tone, for the text too long: $tones"
