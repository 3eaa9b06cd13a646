#!/usr/bin/env bash
# Another user races diary98 chart in a folder every user may write (0777,
# no sticky bit): each time the chart's new file appears beside its output,
# the racer, running as nobody, replaces it with a link to a file of the
# user's. The chart must never write into that file: it writes through the
# descriptor of the file it made, and refuses to rename what is no longer
# that file. Needs root, to be both users.
set -euo pipefail
binary=${1:?usage: $0 path/to/diary98}
export LC_ALL= LANGUAGE= LC_MESSAGES=C  # the messages compared are the English ones
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "skipped: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

[[ $(id -u) == 0 ]] || skip "needs root to run a second user"
id nobody >/dev/null 2>&1 || skip "no user nobody"
command -v setpriv >/dev/null || skip "no setpriv"
python=/usr/bin/python3  # the system's, which nobody may run
[[ -x $python ]] || skip "no $python"

work=$(mktemp -d /tmp/diary98-race-XXXXXX)
racer_pid=""
cleanup() {
  if [[ -n $racer_pid ]]; then
    kill "$racer_pid" 2>/dev/null || true
    wait "$racer_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
chmod 0711 "$work"
mkdir -m 0700 "$work/mine"
mkdir -m 0777 "$work/shared"
mkdir -m 0700 "$work/racer" && chown nobody "$work/racer"
printf 'date,temperature\n2026-10-01,36.5\n2026-10-02,36.7\n' >"$work/mine/in.csv"
"$binary" import "$work/mine/in.csv" --dir "$work/mine" >/dev/null
precious="$work/mine/precious.txt"
printf 'nobody may change this\n' >"$precious"

setpriv --reuid=nobody --regid=nogroup --clear-groups \
  "$python" "$here/output_racer.py" "$work/shared" chart.png. "$precious" "$work/racer/log" &
racer_pid=$!
for _ in $(seq 100); do
  grep -qs ready "$work/racer/log" && break
  sleep 0.05
done
grep -qs ready "$work/racer/log" || fail "the racer did not start"

runs=10 refused=0
for _ in $(seq $runs); do
  status=0
  "$binary" chart --dir "$work/mine" 2026-10 -o "$work/shared/chart.png" 2>"$work/mine/err" || status=$?
  cmp -s "$precious" <(printf 'nobody may change this\n') || fail "the chart was written into the user's file"
  if ((status == 0)); then
    [[ -f $work/shared/chart.png && ! -L $work/shared/chart.png ]] || fail "status 0 without a chart"
  else
    grep -q "taken by another program before the rename" "$work/mine/err" ||
      fail "status $status: $(cat "$work/mine/err")"
    refused=$((refused + 1))
  fi
done
taken=$(grep -vc ready "$work/racer/log" || true)
((taken > 0)) || fail "the racer never got to the chart's new file: nothing was tested"
echo "the racer took the new file $taken times in $runs runs; the chart refused $refused times; the user's file unchanged"
