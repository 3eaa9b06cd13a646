#!/usr/bin/env bash
# The picture at any window size: the largest that fits, never cropped, black
# bars around it. At each size a screenshot of the window shows known parts
# of the first screen where they belong (the middle of a part several dots
# across, so that the blend where two dots meet cannot touch it) and black
# just outside the picture.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
E2E_SCREEN=3840x2160x24
e2e_begin "${1:?usage: $0 path/to/diary98}" window_sizes
command -v convert >/dev/null || { e2e_log "skipped: imagemagick is not installed"; exit "$E2E_SKIP"; }

# Frame dots of the first screen and their colours: the title bar's right
# end, the empty graph, the help panel at its left and its bottom right.
known=("560 8 00FFFF" "200 200 000000" "4 340 0000FF" "620 392 0000FF")

# window size -> where the picture lies in it: x y width height
declare -A pictures=(
  ["320 200"]="0 0 320 200"            # half size
  ["639 399"]="19 12 600 375"          # just below the frame: 15/16
  ["1000 700"]="0 37 1000 625"         # 1x would leave a third black
  ["1920 1080"]="100 2 1720 1075"
  ["3840 2160"]="200 5 3440 2150"
)

e2e_start_diary
xdotool windowmove --sync "$E2E_WINDOW" 0 0
for size in "320 200" "639 399" "1000 700" "1920 1080" "3840 2160"; do
  # shellcheck disable=SC2086 # width and height
  xdotool windowsize --sync "$E2E_WINDOW" $size
  sleep "$E2E_SETTLE"
  shot="$E2E_DIR/window-${size/ /x}.png"
  import -window "$E2E_WINDOW" "$shot"
  cp "$shot" "$E2E_ARTEFACTS/$E2E_NAME-${size/ /x}.png"
  read -r x y width height <<<"${pictures[$size]}"
  for point in "${known[@]}"; do
    read -r dot_x dot_y colour <<<"$point"
    at_x=$((x + (2 * dot_x + 1) * width / 1280))
    at_y=$((y + (2 * dot_y + 1) * height / 800))
    e2e_expect_eq "$size: dot $dot_x,$dot_y at $at_x,$at_y" "$colour" "$(e2e_pixel "$shot" $at_x $at_y)"
  done
  ((x > 0)) && e2e_expect_eq "$size: left of the picture" 000000 "$(e2e_pixel "$shot" $((x - 1)) $((y + height / 2)))"
  ((y > 0)) && e2e_expect_eq "$size: below the picture" 000000 "$(e2e_pixel "$shot" $((x + width / 2)) $((y + height)))"
done
e2e_key Escape
kill -0 "$E2E_DIARY_PID" 2>/dev/null || e2e_fail "diary98 ended"
e2e_expect_quiet_stderr
