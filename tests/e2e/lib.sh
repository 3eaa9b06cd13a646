# Functions for driving the real diary98 in a private X server, sourced by
# the test_*.sh scripts here and by scripts/measure-idle:
#
#   source lib.sh
#   e2e_begin "$binary" name    # Xvfb, a temporary directory, cleanup on exit
#   e2e_start_diary             # starts it there, waits for its first frame
#   e2e_key Escape; e2e_key Return
#   e2e_wait_exit 10            # sets E2E_STATUS
#
# Keys go in as real X key events through XTEST (xdotool), to the diary's
# focused window. Text typed with e2e_type arrives the way an input method
# commits it: characters with no key of their own come with no key held.

E2E_SKIP=77                 # CTest's "skipped": no X server, xdotool or python3 here
E2E_SETTLE=${E2E_SETTLE:-0.3}  # seconds for the diary to take in one key

e2e_log() { printf 'e2e: %s\n' "$*" >&2; }
e2e_fail() {
  e2e_log "FAIL: $*"
  e2e_screenshot failure || true
  e2e_keep_logs
  exit 1
}

# The logs of the run's programs (the diary's output, the X server's, an
# input method's) kept beside the screenshots, since the run's folder goes.
e2e_keep_logs() {
  [[ -n ${E2E_DIR:-} && -d $E2E_DIR && -n ${E2E_ARTEFACTS:-} ]] || return 0
  local kept="$E2E_ARTEFACTS/$E2E_NAME-logs"
  mkdir -p "$kept"
  find "$E2E_DIR" -maxdepth 1 -type f \( -name '*.log' -o -name '*.stderr' -o -name '*.stdout' \) \
    -exec cp {} "$kept/" \; 2>/dev/null || true
  e2e_log "logs: $kept"
}

e2e_need_tools() {
  local tool
  E2E_FAKETIME_LIBRARY=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
  if [[ -z $E2E_FAKETIME_LIBRARY ]]; then
    e2e_log "skipped: libfaketime is not installed (scripts/deps --test)"
    exit "$E2E_SKIP"
  fi
  for tool in Xvfb xdotool python3; do
    if ! command -v "$tool" >/dev/null; then
      e2e_log "skipped: $tool is not installed (scripts/deps --test)"
      exit "$E2E_SKIP"
    fi
  done
}

e2e_cleanup() {
  if [[ -n ${E2E_DIARY_PID:-} ]] && kill -0 "$E2E_DIARY_PID" 2>/dev/null; then
    kill -KILL "$E2E_DIARY_PID" 2>/dev/null || true
  fi
  if [[ -n ${E2E_XVFB_PID:-} ]]; then
    kill "$E2E_XVFB_PID" 2>/dev/null || true
    wait "$E2E_XVFB_PID" 2>/dev/null || true
  fi
  if [[ -n ${E2E_DIR:-} && -d $E2E_DIR ]]; then rm -rf "$E2E_DIR"; fi
}

# Starts Xvfb on a display number it picks itself (-displayfd: the first free
# one, written back once the server accepts connections), its screen
# E2E_SCREEN (width x height x depth) large. -noreset keeps the server as it
# is when its last client leaves, as a desktop's server stays.
E2E_SCREEN=${E2E_SCREEN:-1280x1024x24}
e2e_start_xvfb() {
  local fifo="$E2E_DIR/xvfb-display"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$E2E_SCREEN" -noreset -nolisten tcp 3>"$fifo" 2>"$E2E_DIR/xvfb.log" &
  E2E_XVFB_PID=$!
  local number=""
  read -r -t 20 number <"$fifo" || true
  [[ -n $number ]] || e2e_fail "Xvfb did not start: $(cat "$E2E_DIR/xvfb.log")"
  export DISPLAY=":$number"
  e2e_log "Xvfb on $DISPLAY"
}

# The X server gone, as when the desktop session ends, and a new one.
e2e_kill_xvfb() {
  kill -KILL "$E2E_XVFB_PID" 2>/dev/null || true
  wait "$E2E_XVFB_PID" 2>/dev/null || true
  E2E_XVFB_PID=""
}
e2e_restart_xvfb() {
  rm -f "$E2E_DIR/xvfb-display"
  e2e_start_xvfb
}

# e2e_begin BINARY NAME: the binary under test and a name for artefacts.
e2e_begin() {
  E2E_BINARY=$(readlink -f "$1")
  E2E_NAME=$2
  [[ -x $E2E_BINARY ]] || { e2e_log "no binary at $1"; exit 1; }
  e2e_need_tools
  E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/diary98-e2e.XXXXXX")
  E2E_WORK="$E2E_DIR/work"
  mkdir "$E2E_WORK"
  # What the diary keeps for its next start goes into the run's own folder,
  # not into the home of whoever runs the tests. (The sound library's client keeps its runtime link in the config folder.)
  export XDG_CACHE_HOME=${E2E_CACHE_HOME:-$E2E_DIR/cache} XDG_CONFIG_HOME=$E2E_DIR/config
  # The tests compare the program's messages in English, in whatever locale
  # the suite runs; the character type stays the session's, as input methods
  # need it. (An empty LC_ALL counts as unset.)
  export LC_ALL= LANGUAGE= LC_MESSAGES=C
  E2E_ARTEFACTS=${DIARY98_E2E_ARTEFACTS:-$(dirname "$E2E_BINARY")/e2e-artefacts}
  mkdir -p "$E2E_ARTEFACTS"
  trap e2e_cleanup EXIT
  e2e_start_xvfb
}

# The date the diary sees: fixed, so that a run across midnight at the end of
# a month cannot change its file. Only the wall clock is moved; the monotonic
# clock the host waits on stays real.
E2E_DATE=${E2E_DATE:-2026-12-20 12:00:00}

# The month file's name for that date: "nore" + (year - 1900) + two-digit
# month + ".dat".
e2e_month_file() {
  local year month
  year=$(date -d "$E2E_DATE" +%Y)
  month=$(date -d "$E2E_DATE" +%m)
  printf 'nore%d%s.dat' $((10#$year - 1900)) "$month"
}

e2e_file_size() { stat -c %s "$1" 2>/dev/null || echo missing; }

# e2e_start_diary [ARG...]: starts the diary in the work directory with the
# command line ARG... and waits until it shows its first frame: it presents
# only from inside its key wait, so from then on it reads keys. Sets
# E2E_DIARY_PID and E2E_WINDOW. The diary sees the fixed date unless
# E2E_REAL_DATE=1; E2E_EXTRA_ENV adds NAME=VALUE words to its environment.
#
# E2E_OUT names the files its standard output and error go to (default
# "diary": $E2E_DIR/diary.stdout, diary.stderr), so that a second copy can
# run beside the first. E2E_STDOUT=closed starts it with standard output
# closed, E2E_STDOUT=broken with a pipe whose reader has gone.
# E2E_FILE_LIMIT=N limits the files it writes to N kilobytes (prlimit
# --fsize), the diary starting with SIGXFSZ's default action, as a user's
# shell gives it: writes past the limit must fail as on a full disk, not end
# the program.
e2e_start_diary() {
  local out="$E2E_DIR/${E2E_OUT:-diary}"
  : >"$out.stderr"
  # The preload, not the faketime wrapper, which would run the diary as a
  # child and hide its process id.
  local environment=(LD_PRELOAD="$E2E_FAKETIME_LIBRARY" FAKETIME="@$E2E_DATE")
  [[ ${E2E_REAL_DATE:-} == 1 ]] && environment=()
  # shellcheck disable=SC2086 # E2E_EXTRA_ENV is a list of words
  (cd "$E2E_WORK" &&
     exec >"$out.stdout" 2>"$out.stderr" &&
     case ${E2E_STDOUT:-} in
       closed) exec >&- ;;
       broken) exec > >(exit 0) && sleep 0.2 ;;
     esac &&
     limit=() &&
     if [[ -n ${E2E_FILE_LIMIT:-} ]]; then
       limit=(prlimit --fsize=$((E2E_FILE_LIMIT * 1024)) env --default-signal=XFSZ)
     fi &&
     exec "${limit[@]}" env DIARY98_TRACE_STARTUP=1 FAKETIME_DONT_FAKE_MONOTONIC=1 \
     "${environment[@]}" ${E2E_EXTRA_ENV:-} "$E2E_BINARY" "$@") &
  E2E_DIARY_PID=$!
  local tries=0
  until grep -q 'first frame' "$out.stderr"; do
    kill -0 "$E2E_DIARY_PID" 2>/dev/null ||
      e2e_fail "diary98 ended before its first frame: $(cat "$out.stderr")"
    ((++tries > 400)) && e2e_fail "no first frame after 20 s"
    sleep 0.05
  done
  E2E_WINDOW=$(xdotool search --pid "$E2E_DIARY_PID" 2>/dev/null | head -n 1)
  [[ -n $E2E_WINDOW ]] || e2e_fail "no window of diary98"
  xdotool windowfocus --sync "$E2E_WINDOW"
  e2e_log "$(grep 'first frame' "$out.stderr")"
}

e2e_key() {
  xdotool key --clearmodifiers "$@"
  sleep "$E2E_SETTLE"
}
e2e_keydown() { xdotool keydown "$@"; sleep "$E2E_SETTLE"; }
e2e_keyup() { xdotool keyup "$@"; sleep "$E2E_SETTLE"; }
# Text, committed as an input method does: a character missing from the
# keymap goes on a key code of its own, which is no PC-98 key. The characters
# are bound before typing (see bind_keysyms.py) so that none is lost.
e2e_type() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/bind_keysyms.py" "$1"
  sleep "$E2E_SETTLE"
  xdotool type --delay 60 -- "$1"
  sleep "$E2E_SETTLE"
}

# Input focus away from the diary and back, as when the user clicks into
# another program and returns. The focus goes to the root window with the
# pointer off the diary's window (a root focus hands keys to the window
# under the pointer); the window is centred, so the corner is outside.
e2e_focus_away() {
  xdotool mousemove 0 0
  xdotool windowfocus "$(xwininfo -root | awk '/Window id:/ { print $4 }')"
  sleep "$E2E_SETTLE"
}
e2e_focus_back() {
  xdotool mousemove --window "$E2E_WINDOW" 10 10
  xdotool windowfocus --sync "$E2E_WINDOW"
  sleep "$E2E_SETTLE"
}

# The window manager's close button: a request the diary answers itself.
e2e_close_window() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/close_window.py" "$E2E_WINDOW"
  sleep "$E2E_SETTLE"
}

# e2e_wait_exit SECONDS: waits for the diary to end; sets E2E_STATUS.
e2e_wait_exit() {
  local limit=$(($1 * 10)) tries=0
  while kill -0 "$E2E_DIARY_PID" 2>/dev/null; do
    ((++tries > limit)) && e2e_fail "diary98 still running after $1 s"
    sleep 0.1
  done
  E2E_STATUS=0
  wait "$E2E_DIARY_PID" 2>/dev/null || E2E_STATUS=$?
  E2E_DIARY_PID=""
}

# The program prints nothing on standard error but the start-up trace the
# harness asks for.
e2e_expect_quiet_stderr() {
  local other
  other=$(grep -v 'first frame' "$E2E_DIR/diary.stderr" || true)
  [[ -z $other ]] || e2e_fail "standard error: $other"
  e2e_log "ok: nothing on standard error"
}

# A picture of the whole X screen, for people: $E2E_ARTEFACTS/NAME-STEP.png.
e2e_screenshot() {
  command -v import >/dev/null || return 0
  import -window root "$E2E_ARTEFACTS/$E2E_NAME-$1.png" 2>/dev/null &&
    e2e_log "screenshot: $E2E_ARTEFACTS/$E2E_NAME-$1.png"
}

# e2e_pixel FILE X Y: the colour of one pixel of a picture, as RRGGBB.
e2e_pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info:; }

e2e_expect_eq() {  # what, expected, actual
  [[ $2 == "$3" ]] || e2e_fail "$1: expected '$2', got '$3'"
  e2e_log "ok: $1 = $3"
}
