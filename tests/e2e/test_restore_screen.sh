#!/usr/bin/env bash
# After 復元する the window shows the restored month exactly as a start on
# it does: a diary text shortened from "abcdefgh" to "ab" and kept only in
# the recovery file of a run that was killed leaves nothing of "cdefgh" on
# the screen once restored. The restored month, saved, is started again and
# the two pictures are compared (the blinking highlight left out).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "${1:?usage: $0 path/to/diary98}" restore_screen
command -v compare >/dev/null || { e2e_log "skipped: imagemagick is not installed"; exit "$E2E_SKIP"; }

month=$(e2e_month_file)
file="$E2E_WORK/$month"
# December 2026, day 1's diary "abcdefgh" and a temperature on days 1 and 2.
python3 - "$file" <<'PY'
import struct, sys
with open(sys.argv[1], "wb") as f:
    for i in range(31):
        text, diary, bar = {0: (b"36.5", b"abcdefgh", 223), 1: (b"37.2", b"", 272)}.get(i, (b"", b"", 153))
        f.write(struct.pack("<hBB6s3s41sh", 126, 12, i + 1, text, b"", diary, bar))
PY
diary() { dd if="$file" bs=1 skip=$((56 * ($1 - 1) + 13)) count=41 2>/dev/null | tr -d '\0'; }

# The window's picture, the highlight on day 1's temperature (dots 80..119
# x 64..79 at 1x) painted over.
picture() {
  import -window "$E2E_WINDOW" "$E2E_DIR/$1.png"
  cp "$E2E_DIR/$1.png" "$E2E_ARTEFACTS/restore_screen-$1.png"
  convert "$E2E_DIR/$1.png" -fill black -draw "rectangle 79,63 120,80" "$E2E_DIR/$1-masked.png"
}

e2e_start_diary
e2e_key Right Right # day 1's diary
e2e_key Return
# One key at a time: an arrow or BS pressed again within its settle only
# goes on counting its repeat.
for _ in 1 2 3 4 5 6 7 8; do e2e_key Right; done # to the text's end
for _ in 1 2 3 4 5 6; do e2e_key BackSpace; done
e2e_key Return # "ab" accepted and kept in the recovery file
kill -KILL "$E2E_DIARY_PID"
e2e_wait_exit 10
e2e_expect_eq "day 1 in the month file after the kill" abcdefgh "$(diary 1)"

e2e_start_diary
e2e_key Return # 復元する
picture restored
e2e_key Escape
e2e_key Return # save and quit
e2e_wait_exit 10
e2e_expect_eq "day 1 saved after restoring" ab "$(diary 1)"

e2e_start_diary
picture fresh
differing=$(compare -metric AE "$E2E_DIR/restored-masked.png" "$E2E_DIR/fresh-masked.png" null: 2>&1 || true)
e2e_expect_eq "pixels differing between the restored month and a start on it" 0 "$differing"
