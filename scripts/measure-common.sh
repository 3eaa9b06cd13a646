# Sourced by the scripts/measure-* scripts: the end-to-end harness's private X
# server (with -noreset, so that nothing resets it between launches) and key
# sending, with the diary started as a user starts it (no fixed date
# preloaded), so that nothing stands between the program and what is
# measured. MEASURE_ENV adds variables to its environment; E2E_SCREEN sets
# the X server's screen.

source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh"
E2E_SETTLE=0

# measure_binary [PATH]: the diary to measure, by default the newest
# build-*/diary98 (build it as Release for figures worth comparing); sets
# MEASURE_BINARY, and MEASURE_PROBE to the key_to_pixels tool built beside it.
measure_binary() {
  local top
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  MEASURE_BINARY=${1:-$(ls -t "$top"/build-*/diary98 2>/dev/null | head -n 1 || true)}
  [[ -n $MEASURE_BINARY && -x $MEASURE_BINARY ]] ||
    { echo "no diary98 binary: build it or name it" >&2; exit 2; }
  MEASURE_BINARY=$(readlink -f "$MEASURE_BINARY")
  MEASURE_PROBE=$(dirname "$MEASURE_BINARY")/key_to_pixels
  [[ -x $MEASURE_PROBE ]] ||
    { echo "no key_to_pixels beside $MEASURE_BINARY (scripts/deps --test, then build)" >&2; exit 2; }
}

# measure_begin NAME: Xvfb and a work directory, as e2e_begin.
measure_begin() {
  export DIARY98_E2E_ARTEFACTS=${DIARY98_E2E_ARTEFACTS:-$(dirname "$MEASURE_BINARY")/e2e-artefacts}
  e2e_begin "$MEASURE_BINARY" "$1" 2>/dev/null
}

# Starts the diary as a user does (the real date, nothing preloaded) and
# waits for its first frame; sets E2E_DIARY_PID and E2E_WINDOW, and leaves its
# standard error in $E2E_DIR/diary.stderr.
measure_start_diary() {
  E2E_REAL_DATE=1 E2E_EXTRA_ENV=${MEASURE_ENV:-} e2e_start_diary 2>/dev/null
}

measure_stop_diary() {
  kill -KILL "$E2E_DIARY_PID" 2>/dev/null || true
  wait "$E2E_DIARY_PID" 2>/dev/null || true
  E2E_DIARY_PID=""
}

# verdict VALUE LIMIT: "met" when VALUE < LIMIT.
verdict() { awk -v v="$1" -v limit="$2" 'BEGIN { print (v < limit) ? "met" : "NOT MET" }'; }

# The machine's state over a measurement: machine_begin before it, then
# machine_report prints the load averages, how busy all cores were and the
# steal time (what the hypervisor gave other guests) in between.
machine_begin() { MACHINE_STAT_BEGIN=$(head -n 1 /proc/stat); }
machine_report() {
  local now
  now=$(head -n 1 /proc/stat)
  printf '%s\n%s\n' "$MACHINE_STAT_BEGIN" "$now" | awk -v cores="$(nproc)" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" '
    { total[NR] = 0; for (i = 2; i <= NF; i++) total[NR] += $i
      idle[NR] = $5 + $6; steal[NR] = $9 }
    END {
      t = total[2] - total[1]; if (t <= 0) t = 1
      printf "machine   load %s (1, 5, 15 min) on %d cores; in this run %.1f %% busy, steal %.2f %%\n",
        load, cores, 100 * (t - (idle[2] - idle[1])) / t, 100 * (steal[2] - steal[1]) / t
    }'
}

# cpu_ns PID: CPU time of all the process's threads so far, in nanoseconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ n += $1 } END { printf "%d\n", n }'; }

# stats: reads numbers (microseconds), prints "median 99th worst count" in ms.
stats() {
  sort -n | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "- - - 0"; exit }
    p = int(NR * 0.99 + 0.999); if (p > NR) p = NR
    printf "%.3f %.3f %.3f %d\n", v[int((NR + 1) / 2)] / 1000, v[p] / 1000, v[NR] / 1000, NR }'
}
