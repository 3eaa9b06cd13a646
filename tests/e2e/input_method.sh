# Functions for typing into the real diary98 through a real input method, as
# a desktop session runs one, sourced after lib.sh by test_input_method_*.sh:
#
#   ime_enter_session "$@"          # first: the rest runs in a D-Bus session bus of its own
#   E2E_SCREEN=... e2e_begin "$1" NAME
#   ime_begin                       # a home for the session, cleanup on exit
#   ibus_start anthy                # or fcitx_start anthy
#   ime_start_diary                 # with the variables a desktop sets
#   ime_type_a_month                # the user's keys; then the month file and tones
#
# The input method's processes get the system's own PATH: their helpers are
# scripts that must find the system's interpreter and its bindings, not
# whatever python3 comes first on a developer's PATH. They keep their state in
# a home of the test's own. (Anthy alone keeps what it learns in the account's
# home directory whatever HOME says, so the test only ever takes the first
# candidate of a conversion: what it learns is what it found.)
#
# Each input method is driven through these, set by its start function:
#   ime_on, ime_off                 the user's key for switching it, until it has
#   ime_expect_box COLUMN ROW       its candidate window stands at that cell

IME_SYSTEM_PATH=/usr/sbin:/usr/bin:/sbin:/bin
IME_PIDS=()

ime_enter_session() {
  [[ -n ${IME_SESSION_BUS:-} ]] && return
  if ! command -v dbus-run-session >/dev/null; then
    e2e_log "skipped: dbus-run-session is not installed (scripts/deps --test)"
    exit "$E2E_SKIP"
  fi
  IME_SESSION_BUS=1 exec dbus-run-session -- "$0" "$@"
}

ime_need() {  # PROGRAM... : skipped unless each is there on the system's PATH
  local program
  for program in "$@"; do
    if ! PATH=$IME_SYSTEM_PATH command -v "$program" >/dev/null; then
      e2e_log "skipped: $program is not installed (scripts/deps --test)"
      exit "$E2E_SKIP"
    fi
  done
  command -v convert >/dev/null || { e2e_log "skipped: no ImageMagick"; exit "$E2E_SKIP"; }
}

ime_cleanup() {
  local pid
  for pid in "${IME_PIDS[@]}"; do
    # ibus-daemon leads a process group of its own, its engines in it.
    if [[ $(ps -o pgid= -p "$pid" 2>/dev/null | tr -d ' ') == "$pid" ]]; then
      kill -- "-$pid" 2>/dev/null || true
    else
      kill "$pid" 2>/dev/null || true
    fi
  done
  for pid in "${IME_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  local log
  for log in "$E2E_DIR"/*.log; do
    [[ -f $log ]] && cp "$log" "$E2E_ARTEFACTS/$E2E_NAME-$(basename "$log")"
  done
  e2e_cleanup
}

# The session's home, told to the bus as a desktop's session start-up does,
# for the services it starts on demand (IBus's portal, dconf).
ime_begin() {
  IME_HOME="$E2E_DIR/home"
  mkdir -p "$IME_HOME/.config" "$IME_HOME/.cache" "$IME_HOME/.local/share"
  IME_ENV=(HOME="$IME_HOME" XDG_CONFIG_HOME="$IME_HOME/.config" XDG_CACHE_HOME="$IME_HOME/.cache"
           XDG_DATA_HOME="$IME_HOME/.local/share")
  env "${IME_ENV[@]}" dbus-update-activation-environment DISPLAY HOME XDG_CONFIG_HOME \
    XDG_CACHE_HOME XDG_DATA_HOME
  trap ime_cleanup EXIT
}

ime_run() { env "${IME_ENV[@]}" PATH="$IME_SYSTEM_PATH" "$@"; }
# ime_spawn LOG COMMAND...: in the background, its process id last in IME_PIDS.
ime_spawn() {
  local log=$1
  shift
  (exec env "${IME_ENV[@]}" PATH="$IME_SYSTEM_PATH" "$@" >"$log" 2>&1) &
  IME_PIDS+=($!)
}

# ime_wait_for SECONDS WHAT COMMAND...: until the command succeeds. A
# command may leave what it last saw in IME_SEEN for the failure's message.
ime_wait_for() {
  local seconds=$1 what=$2
  local deadline=$((SECONDS + seconds))
  shift 2
  IME_SEEN=""
  until "$@"; do
    ((SECONDS > deadline)) && e2e_fail "$what: not within $seconds s${IME_SEEN:+, last $IME_SEEN}"
    sleep 0.05
  done
}

# The diary with the variables a desktop sets for its input method
# (IME_NAME: ibus or fcitx) and the session's home, which the input method's
# address is found in.
ime_start_diary() {
  E2E_EXTRA_ENV="${IME_ENV[*]} GTK_IM_MODULE=$IME_NAME QT_IM_MODULE=$IME_NAME"
  E2E_EXTRA_ENV+=" XMODIFIERS=@im=$IME_NAME SDL_IM_MODULE=$IME_NAME"
  IME_AUDIO_FILE="$E2E_DIR/audio.raw"
  E2E_EXTRA_ENV+=" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$IME_AUDIO_FILE"
  e2e_start_diary
}

# Keys typed one after another at a typist's pace, to the input method.
ime_keys() {
  xdotool type --delay 120 -- "$1"
  sleep "$E2E_SETTLE"
}

# --- the window and its cells ------------------------------------------------

# Sets WINDOW_X, WINDOW_Y (on the screen), WINDOW_W, WINDOW_H.
ime_window_geometry() {
  local info
  info=$(xwininfo -id "$E2E_WINDOW")
  WINDOW_X=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
  WINDOW_Y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
  WINDOW_W=$(awk '/Width:/ { print $2 }' <<<"$info")
  WINDOW_H=$(awk '/Height:/ { print $2 }' <<<"$info")
}

# "X Y WIDTH HEIGHT" on the screen of text cell (COLUMN, ROW). The 640 x 400
# frame stands centred at the largest whole scale that fits the window while
# the border it leaves is under a tenth of the window each way, otherwise at
# the largest number of sixteenths that fits (a picture of 40 x 25 pixels
# per sixteenth); a cell's edges fall on whole window pixels of that scale.
ime_cell_box() {
  ime_window_geometry
  local w=$WINDOW_W h=$WINDOW_H whole k
  whole=$((w / 640 < h / 400 ? w / 640 : h / 400))
  if ((whole >= 1 && (w - 640 * whole) * 10 < w && (h - 400 * whole) * 10 < h)); then
    k=$((16 * whole))
  else
    k=$((w / 40 < h / 25 ? w / 40 : h / 25))
  fi
  local left=$((($1 - 1) * 8)) top=$((($2 - 1) * 16))
  local x=$((WINDOW_X + (w - 40 * k) / 2 + left * k / 16))
  local y=$((WINDOW_Y + (h - 25 * k) / 2 + top * k / 16))
  echo "$x $y $(((left + 8) * k / 16 - left * k / 16)) $(((top + 16) * k / 16 - top * k / 16))"
}

ime_resize_window() {  # WIDTH HEIGHT: as a user drags the window's corner
  xdotool windowsize "$E2E_WINDOW" "$1" "$2"
  sleep "$E2E_SETTLE"
  e2e_log "window now $1 x $2"
}

ime_shot() {  # NAME: the whole screen, $E2E_DIR/NAME.png, a copy in the artefacts
  import -window root "$E2E_DIR/$1.png"
  cp "$E2E_DIR/$1.png" "$E2E_ARTEFACTS/$E2E_NAME-$1.png"
}

# ime_cells_ppm SHOT COLUMN ROW CELLS: text cells COLUMN.. of ROW of a shot,
# as a PPM file whose name it prints.
ime_cells_ppm() {
  local box out="$E2E_DIR/$1-$2-$3-$4.ppm"
  read -r -a box <<<"$(ime_cell_box "$2" "$3")"
  convert "$E2E_DIR/$1.png" -crop "$((box[2] * $4))x${box[3]}+${box[0]}+${box[1]}" +repage "$out"
  echo "$out"
}

# ime_rows_picture SHOT FIRST LAST NAME: text rows FIRST..LAST of the
# window in a shot, with whatever stands over them, as the artefact NAME.png.
ime_rows_picture() {
  local box
  read -r -a box <<<"$(ime_cell_box 1 "$2")"
  convert "$E2E_DIR/$1.png" -crop "$((box[2] * 80))x$((box[3] * ($3 - $2 + 1)))+${box[0]}+${box[1]}" \
    +repage "$E2E_ARTEFACTS/$E2E_NAME-$4.png"
  e2e_log "picture: $E2E_ARTEFACTS/$E2E_NAME-$4.png"
}

# ime_underline SHOT COLUMN ROW CELLS: for each of those cells, 1 when its
# last raster line is all white (the composition's underline), else 0.
ime_underline() {
  local box
  read -r -a box <<<"$(ime_cell_box "$2" "$3")"
  convert "$E2E_DIR/$1.png" -crop "$((box[2] * $4))x1+${box[0]}+$((box[1] + box[3] - 1))" +repage \
    txt:- | awk -F'[,:]' -v width="${box[2]}" -v cells="$4" '
      NR > 1 { cell = int($1 / width); if ($0 !~ /#FFFFFF/) plain[cell] = 1 }
      END { for (i = 0; i < cells; i++) printf "%d", !(i in plain); print "" }'
}
# ime_wait_underline NAME COLUMN ROW PATTERN: shots NAME until the cells
# from COLUMN on are underlined as PATTERN says (see ime_underline).
ime_wait_underline() {
  ime_wait_for 10 "the composition underlined at cell ($2, $3) as $4" ime_underline_is "$@"
}
ime_underline_is() {
  ime_shot "$1"
  IME_SEEN=$(ime_underline "$1" "$2" "$3" ${#4})
  [[ $IME_SEEN == "$4" ]]
}

# ime_white_dots SHOT COLUMN ROW CELLS: how many dots of those cells are
# the console's white.
ime_white_dots() {
  convert "$(ime_cells_ppm "$@")" txt:- | grep -c '#FFFFFF' || true
}

# A digest of the help lines (text rows 21 to 25) in a shot: they show the
# rules of what the user is doing, the editor's or the navigation's.
ime_help_lines() {
  local box
  read -r -a box <<<"$(ime_cell_box 1 21)"
  convert "$E2E_DIR/$1.png" -crop "$((box[2] * 80))x$((box[3] * 5))+${box[0]}+${box[1]}" \
    +repage ppm:- | md5sum | cut -c1-32
}

# --- IBus ----------------------------------------------------------------------

# The daemon without the desktop's panel: ibus_panel.py stands in for it,
# selects the engine and writes down where IBus was told the cursor is.
ibus_start() {  # ENGINE
  ime_need ibus-daemon ibus python3
  IME_NAME=ibus
  IBUS_PANEL_LOG="$E2E_DIR/ibus-panel.log"
  ime_spawn "$E2E_DIR/ibus.log" ibus-daemon --panel=disable --emoji-extension=disable --replace
  ime_spawn "$E2E_DIR/ibus-panel-errors.log" \
    python3 "$(dirname "${BASH_SOURCE[0]}")/ibus_panel.py" "$1" "$IBUS_PANEL_LOG"
  ime_wait_for 30 "the IBus panel" grep -qs '^panel ready' "$IBUS_PANEL_LOG"
  IBUS_ENGINE=$1
  ime_on() { ibus_switch あ; }
  ime_off() { ibus_switch _A; }
  ime_expect_box() { ibus_expect_box "$@"; }
  ime_ready() { ibus_ready; }
}

ibus_last() { grep "^$1 " "$IBUS_PANEL_LOG" | tail -n 1 | cut -d' ' -f2-; }
ibus_ready() {
  ime_wait_for 30 "IBus serving the diary with $IBUS_ENGINE" \
    grep -qx "engine $IBUS_ENGINE" "$IBUS_PANEL_LOG"
  e2e_log "ok: IBus serves the diary with $IBUS_ENGINE"
}
# Anthy's own key for on and off, which IBus hands it: Ctrl+J (or 半角/全角).
ibus_switch() {  # MODE: あ on, _A off
  xdotool key --clearmodifiers ctrl+j
  ime_wait_for 5 "Anthy's input mode $1" ibus_mode_is "$1"
  sleep "$E2E_SETTLE"
}
ibus_mode_is() { [[ $(ibus_last mode) == "$1" ]]; }
ibus_expect_box() {  # COLUMN ROW
  local expected
  expected=$(ime_cell_box "$1" "$2")
  ime_wait_for 5 "IBus told the cursor is at cell ($1, $2) = $expected" ibus_cursor_is "$expected"
  [[ $(ibus_last candidates) == 1\ * ]] || e2e_fail "IBus shows no candidates"
  e2e_log "ok: IBus has the candidate window at cell ($1, $2): $expected"
}
ibus_cursor_is() {
  IME_SEEN=$(ibus_last cursor)
  [[ $IME_SEEN == "$1" ]]
}

# --- Fcitx 5 -------------------------------------------------------------------

# The daemon with its own candidate window (classic UI) on the X display,
# the keyboard and ENGINE in its group, the keyboard first: off at the start.
fcitx_start() {  # ENGINE
  ime_need fcitx5 fcitx5-remote
  IME_NAME=fcitx
  mkdir -p "$IME_HOME/.config/fcitx5"
  cat >"$IME_HOME/.config/fcitx5/profile" <<EOF
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=$1

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=$1
Layout=

[GroupOrder]
0=Default
EOF
  # Without its IBus look-alike, the diary can only be talking Fcitx's own
  # protocol to it.
  ime_spawn "$E2E_DIR/fcitx5.log" fcitx5 --disable=ibusfrontend
  FCITX_PID=${IME_PIDS[-1]}
  ime_wait_for 30 "Fcitx 5" fcitx_remote_answers
  FCITX_ENGINE=$1
  ime_on() { fcitx_switch 2; }
  ime_off() { fcitx_switch 1; }
  ime_expect_box() { fcitx_expect_box "$@"; }
  ime_ready() { fcitx_ready; }
}

# Asked before it has taken its name on the bus, the bus would start one more.
fcitx_remote_answers() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null | grep -q 'boolean true'
}
fcitx_ready() {
  # A loaded machine takes its time to connect the two; waiting costs nothing when quick.
  ime_wait_for 30 "Fcitx 5 serving the diary" fcitx_state_is 1
  e2e_log "ok: Fcitx 5 serves the diary, $FCITX_ENGINE off"
}
fcitx_state_is() { [[ $(ime_run fcitx5-remote 2>/dev/null) == "$1" ]]; }
# Fcitx's own key for on and off: Ctrl+Space (or 半角/全角).
fcitx_switch() {  # STATE: 2 on, 1 off
  xdotool key --clearmodifiers ctrl+space
  ime_wait_for 5 "Fcitx 5 state $1" fcitx_state_is "$1"
  sleep "$E2E_SETTLE"
}
# Fcitx's candidate window opens just below the cursor's box.
fcitx_expect_box() {  # COLUMN ROW
  local box
  read -r -a box <<<"$(ime_cell_box "$1" "$2")"
  local expected="${box[0]} $((box[1] + box[3]))"
  ime_wait_for 5 "Fcitx's candidate window at $expected, below cell ($1, $2)" fcitx_popup_is "$expected"
  e2e_log "ok: Fcitx 5 has its candidate window below cell ($1, $2), at $expected"
}
fcitx_popup() {  # "X Y" of Fcitx's window that is shown, if one is
  local window info
  for window in $(xdotool search --pid "$FCITX_PID" 2>/dev/null); do
    info=$(xwininfo -id "$window")
    grep -q 'IsViewable' <<<"$info" || continue
    awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
         END { print x, y }' <<<"$info"
    return
  done
  echo none
}
fcitx_popup_is() {
  IME_SEEN=$(fcitx_popup)
  [[ $IME_SEEN == "$1" ]]
}

# --- the user's session ----------------------------------------------------------

# The beeper writes its sound to a file (SDL's disk driver), which it opens
# anew, empty, each time the device opens for a tone after a quiet spell.
IME_AUDIO_FILE=""
ime_audio_quiet() {
  local before
  before=$(e2e_file_size "$IME_AUDIO_FILE")
  sleep 0.5
  [[ $before == "$(e2e_file_size "$IME_AUDIO_FILE")" ]]
}
ime_tones() { python3 "$(dirname "${BASH_SOURCE[0]}")/tones.py" "$IME_AUDIO_FILE" | tr '\n' ';'; }
# ime_expect_error_tone WHAT: the editor's error tone (2000 Hz, 50 ms) and
# nothing else since the last check.
ime_expect_error_tone() {
  ime_wait_for 10 "$1: the beeper quiet again" ime_audio_quiet
  [[ -f $IME_AUDIO_FILE ]] || e2e_fail "$1: no tone"
  local tones
  tones=$(ime_tones)
  [[ $tones =~ ^(19[89][0-9]|20[01][0-9])\ (49|50|51)\;$ ]] ||
    e2e_fail "$1: expected the 2000 Hz 50 ms error tone alone, got: $tones"
  e2e_log "ok: $1: $tones"
  rm "$IME_AUDIO_FILE"
}
ime_expect_no_tone() {  # WHAT
  ime_wait_for 10 "the beeper quiet" ime_audio_quiet
  [[ ! -f $IME_AUDIO_FILE ]] || e2e_fail "$1: tones $(ime_tones)"
  e2e_log "ok: $1"
}

ime_expect_help_lines() {  # WHAT SHOT DIGEST
  [[ $(ime_help_lines "$2") == "$3" ]] || e2e_fail "$1"
  e2e_log "ok: $1"
}

# Day 1 typed in with the input method on and off, day 2 converted at every
# window scale, day 3 a composition cancelled with ESC, day 5 finished by a
# RETURN right after the one that took its conversion; saved and quit.
ime_type_a_month() {
  ime_ready
  ime_shot navigating
  local navigating editing_diary
  navigating=$(ime_help_lines navigating)

  # The temperature with the input method off, as ever.
  e2e_key Return
  ime_keys "36.5"
  e2e_key Return
  # Back on it: kana committed into the untouched field empty it, and their
  # first byte is refused (a tone); RETURN then accepts the field empty.
  e2e_key Left
  e2e_key Return
  ime_on
  ime_keys "ai"        # composed as あい
  e2e_key Return       # committed
  ime_expect_error_tone "the refused あい"
  e2e_key Return       # the empty field accepted; the cursor stays
  # The count: a 1 typed with the input method off stays when a committed
  # に after it is refused (a tone).
  e2e_key Right
  e2e_key Return
  ime_off
  ime_keys "1"
  ime_on
  ime_keys "ni"
  e2e_key Return       # に committed, refused
  ime_expect_error_tone "the refused に"
  e2e_key Return       # 1 accepted: on to the diary cell

  # The diary: romaji composed, SPACE converts, RETURN takes the conversion
  # and the edit goes on, the next RETURN finishes the field.
  e2e_key Return
  ime_keys "nihonbare"
  ime_wait_underline composing 38 5 11111111110    # にほんばれ, five characters
  e2e_key space
  ime_wait_underline composing 38 5 11111111000    # 日本晴れ, four
  editing_diary=$(ime_help_lines composing)
  e2e_key Return
  ime_wait_underline committed 38 5 00000000000
  ime_expect_help_lines "the editor's rules still shown after the RETURN that took the conversion" \
    committed "$editing_diary"
  local check
  check=$(python3 "$(dirname "${BASH_SOURCE[0]}")/preedit.py" 2 \
    "$(ime_cells_ppm composing 38 5 8)" "$(ime_cells_ppm committed 38 5 8)") ||
    e2e_fail "$check"
  e2e_log "ok: $check"
  e2e_key Return
  ime_shot finished
  ime_expect_help_lines "the navigation's rules back after the RETURN that finished the field" \
    finished "$navigating"

  # Day 2's diary: the candidate window at the cell at every scale of the
  # window, then the conversion cancelled and the text typed with the input
  # method off.
  e2e_key Right
  e2e_key Right
  e2e_key Return
  ime_keys "hare"
  e2e_key space
  e2e_key space        # the candidates listed
  ime_expect_box 38 6
  ime_shot candidates
  ime_rows_picture candidates 4 16 conversion
  ime_resize_window 700 450      # 17/16, smooth: 1x would leave 11 % black
  ime_expect_box 38 6
  ime_resize_window 1920 1200    # scale 3
  ime_expect_box 38 6
  ime_resize_window 1280 800
  ime_expect_box 38 6
  e2e_key Escape       # the conversion undone: はれ composed again
  e2e_key Escape       # the composition gone, the edit still open
  ime_off
  ime_keys "ok"
  e2e_key Return

  # Day 3's diary: ESC while composing cancels the composition, not the edit.
  e2e_key Right
  e2e_key Right
  e2e_key Return
  ime_on
  ime_keys "nihon"
  e2e_key Escape
  ime_keys "hare"
  e2e_key Return       # はれ committed as composed
  e2e_key Return

  # Day 5's diary: the RETURN that finishes the field right behind the one
  # that takes the conversion, a few milliseconds after its text arrives.
  e2e_key Down
  e2e_key Right
  e2e_key Right
  e2e_key Return
  ime_keys "nihonbare"
  ime_wait_underline composing-day-5 38 9 11111111110
  e2e_key space
  ime_wait_underline composing-day-5 38 9 11111111000
  xdotool key Return key --delay 50 Return
  sleep "$E2E_SETTLE"

  e2e_key Escape       # the exit menu, the edit being over
  ime_expect_no_tone "no other key refused"
  e2e_key Return       # save and quit
  e2e_wait_exit 10
  e2e_expect_eq "status after save and quit" 0 "$E2E_STATUS"
  e2e_expect_quiet_stderr
  ime_expect_month
}

ime_expect_month() {
  local file="$E2E_WORK/$(e2e_month_file)"
  e2e_expect_eq "size of the saved month" 1736 "$(e2e_file_size "$file")"
  # Record d (from 1) starts at 56 (d - 1): temperature_text at 4, sex_text
  # at 10, diary_text at 13.
  field() { dd if="$file" bs=1 skip=$((56 * ($1 - 1) + $2)) count="$3" 2>/dev/null | od -An -v -tx1 | tr -d ' \n'; }
  sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932 | od -An -v -tx1 | tr -d ' \n'; }
  e2e_expect_eq "day 1 temperature, emptied by the refused あい" "00" "$(field 1 4 1)"
  e2e_expect_eq "day 1 count, the 1 before the refused に" "$(sjis 1)00" "$(field 1 10 2)"
  e2e_expect_eq "day 1 diary" "$(sjis 日本晴れ)00" "$(field 1 13 9)"
  e2e_expect_eq "day 2 diary, typed with the input method off" "$(sjis ok)00" "$(field 2 13 3)"
  e2e_expect_eq "day 3 diary, after a cancelled composition" "$(sjis はれ)00" "$(field 3 13 5)"
  e2e_expect_eq "day 5 diary, finished right after its conversion" "$(sjis 日本晴れ)00" "$(field 5 13 9)"
}
