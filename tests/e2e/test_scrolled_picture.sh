#!/usr/bin/env bash
# What a scroll leaves in the window is the picture itself: after the day
# rows have scrolled down and back (their kept rows copied inside the X
# server, the rest drawn), a screenshot matches the same screen drawn whole
# (the window resized away and back), at a whole multiple and at a smooth
# scale, and with the window hanging off the screen's bottom edge, where a
# copy's source is off the screen and the server leaves its part undone.
# The highlighted cell blinks, so it is left out of the comparison.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
E2E_SCREEN=1920x1200x24
e2e_begin "${1:?usage: $0 path/to/diary98}" scrolled_picture
command -v compare >/dev/null || { e2e_log "skipped: imagemagick is not installed"; exit "$E2E_SKIP"; }

# December 2026 with every day filled in, each day's text and bar its own.
python3 - "$E2E_WORK/$(e2e_month_file)" <<'PY'
import struct, sys
with open(sys.argv[1], "wb") as f:
    for i in range(31):
        diary = ("%d日目、今日は晴れ。公園まで散歩" % (i + 1)).encode("cp932")[:40]
        tenths = 362 + i % 8
        f.write(struct.pack("<hBB6s3s41sh", 126, 12, i + 1, b"%d.%d" % (tenths // 10, tenths % 10),
                            b"%d" % (i % 3), diary, 153 + (tenths - 355) * 7))
PY

e2e_start_diary
xdotool windowmove --sync "$E2E_WINDOW" 0 0
# window size -> sixteenths; the highlight ends on day 5's temperature, the
# first day row: dots 80..119 x 64..79.
declare -A sixteenths=(["1280 800"]=32 ["1720 1075"]=43)
for size in "1280 800" "1720 1075"; do
  # shellcheck disable=SC2086 # width and height
  xdotool windowsize --sync "$E2E_WINDOW" $size
  sleep "$E2E_SETTLE"
  xdotool key --delay 40 $(printf 'Down %.0s' $(seq 24)) $(printf 'Up %.0s' $(seq 20))
  sleep "$E2E_SETTLE"
  name=${size/ /x}
  import -window "$E2E_WINDOW" "$E2E_DIR/scrolled-$name.png"
  # shellcheck disable=SC2086
  xdotool windowsize --sync "$E2E_WINDOW" 700 500
  sleep "$E2E_SETTLE"
  # shellcheck disable=SC2086
  xdotool windowsize --sync "$E2E_WINDOW" $size
  sleep "$E2E_SETTLE"
  import -window "$E2E_WINDOW" "$E2E_DIR/whole-$name.png"
  cp "$E2E_DIR/scrolled-$name.png" "$E2E_DIR/whole-$name.png" "$E2E_ARTEFACTS/"
  k=${sixteenths[$size]}
  highlight="rectangle $((80 * k / 16 - 1)),$((64 * k / 16 - 1)) $((120 * k / 16 + 1)),$((80 * k / 16 + 1))"
  for shot in scrolled whole; do
    convert "$E2E_DIR/$shot-$name.png" -fill black -draw "$highlight" "$E2E_DIR/$shot-$name-masked.png"
  done
  differing=$(compare -metric AE "$E2E_DIR/scrolled-$name-masked.png" "$E2E_DIR/whole-$name-masked.png" null: 2>&1 || true)
  e2e_expect_eq "$name: pixels differing between the scrolled and the whole picture" 0 "$differing"
done

# 1280 x 800 at 2x, the lower 200 lines off the 1200-line screen: the last
# day rows (frame lines 272-303) straddle the edge, so scrolling down copies
# unseen pixels up into the rows above them.
xdotool windowsize --sync "$E2E_WINDOW" 1280 800
xdotool windowmove --sync "$E2E_WINDOW" 0 600
sleep "$E2E_SETTLE"
visible=1280x600+0+600
xdotool key --delay 40 $(printf 'Up %.0s' $(seq 4)) $(printf 'Down %.0s' $(seq 24))
sleep "$E2E_SETTLE"
import -window root -crop "$visible" +repage "$E2E_DIR/scrolled-off-edge.png"
xdotool windowsize --sync "$E2E_WINDOW" 700 500
sleep "$E2E_SETTLE"
xdotool windowsize --sync "$E2E_WINDOW" 1280 800
sleep "$E2E_SETTLE"
import -window root -crop "$visible" +repage "$E2E_DIR/whole-off-edge.png"
cp "$E2E_DIR/scrolled-off-edge.png" "$E2E_DIR/whole-off-edge.png" "$E2E_ARTEFACTS/"
# The highlight ends on day 24's temperature, the last day row (dots
# 80..119 x 288..303, screen lines 1176..1207 at 2x).
for shot in scrolled whole; do
  convert "$E2E_DIR/$shot-off-edge.png" -fill black -draw "rectangle 159,575 241,600" \
    "$E2E_DIR/$shot-off-edge-masked.png"
done
differing=$(compare -metric AE "$E2E_DIR/scrolled-off-edge-masked.png" "$E2E_DIR/whole-off-edge-masked.png" null: 2>&1 || true)
e2e_expect_eq "off the screen's edge: pixels differing between the scrolled and the whole picture" 0 "$differing"
e2e_expect_quiet_stderr
