# Sourced by the scripts/measure-* scripts: the end-to-end harness's private X
# server and key sending, with the diary started as a user starts it (no
# fixed date preloaded), so that nothing stands between the program and what
# is measured. MEASURE_ENV adds variables to its environment.

source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh"
E2E_SETTLE=0

# measure_begin BINARY NAME: Xvfb and a work directory, as e2e_begin.
measure_begin() {
  export DIARY98_E2E_ARTEFACTS=${DIARY98_E2E_ARTEFACTS:-$(dirname "$(readlink -f "$1")")/e2e-artefacts}
  e2e_begin "$1" "$2" 2>/dev/null
}

# Starts the diary as a user does (the real date, nothing preloaded) and
# waits for its first frame; sets E2E_DIARY_PID and E2E_WINDOW, and leaves its
# standard error in $E2E_DIR/diary.stderr.
measure_start_diary() {
  E2E_REAL_DATE=1 E2E_EXTRA_ENV=${MEASURE_ENV:-} e2e_start_diary
}

measure_stop_diary() {
  kill -KILL "$E2E_DIARY_PID" 2>/dev/null || true
  wait "$E2E_DIARY_PID" 2>/dev/null || true
  E2E_DIARY_PID=""
}

# verdict VALUE LIMIT: "met" when VALUE < LIMIT.
verdict() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v < limit) ? "met" : "NOT MET" }'; }
