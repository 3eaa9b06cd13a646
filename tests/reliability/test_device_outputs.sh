#!/usr/bin/env bash
# As root, an output that is a device or a link to one is written in place
# with its errors reported, or refused; never replaced by a regular file.
# Run in a mount namespace of its own, over a /dev of its own (a tmpfs), so
# that a program that did replace them would replace only these.
set -euo pipefail
binary=${1:?usage: $0 path/to/diary98}
export LC_ALL= LANGUAGE= LC_MESSAGES=C  # the messages compared are the English ones
skip() { echo "skipped: $*"; exit 77; }

[[ $(id -u) == 0 ]] || skip "needs root: device files are what root may replace"
command -v unshare >/dev/null || skip "no unshare"
unshare --mount --propagation private true 2>/dev/null || skip "no mount namespace here"

work=$(mktemp -d /tmp/diary98-devices-XXXXXX)
trap 'rm -rf "$work"' EXIT
printf 'date,temperature\n2026-10-01,36.5\n' >"$work/in.csv"
"$binary" import "$work/in.csv" --dir "$work" >/dev/null
expected=$(printf 'date,temperature,sex,diary\r\n2026-10-01,36.5,,\r')

unshare --mount --propagation private bash -s "$binary" "$work" "$expected" <<'INSIDE'
set -euo pipefail
binary=$1 work=$2 expected=$3
mount -t tmpfs -o mode=0755 diary98-dev /dev
mknod -m 0666 /dev/null c 1 3
mknod -m 0666 /dev/full c 1 7
mknod -m 0660 /dev/chart.pdf c 1 3
mknod -m 0660 /dev/disk b 240 0  # a block device of no driver: never written, whatever happens
ln -s /proc/self/fd/1 /dev/stdout
fail() { echo "FAIL: $*" >&2; exit 1; }
kind() { LC_ALL=C stat -c '%F %a' "$1"; }  # stat names the kind in the user's language
expect_kind() {
  [[ $(kind "$1") == "$2" ]] || fail "$1 is now $(kind "$1"), not $2"
}
expect_status() {
  local want=$1 message=$2 status=0
  shift 2
  "$@" >"$work/out" 2>"$work/err" || status=$?
  ((status == want)) || fail "$* gave status $status, not $want: $(cat "$work/err")"
  [[ -z $message ]] || grep -qF "$message" "$work/err" || fail "$*: $(cat "$work/err")"
}

expect_status 0 "" "$binary" export --dir "$work" -o /dev/null
expect_kind /dev/null "character special file 666"
expect_status 1 "/dev/full: No space left on device" "$binary" export --dir "$work" -o /dev/full
expect_kind /dev/full "character special file 666"
expect_status 1 "/dev/disk: a block device, which is not written to" \
  "$binary" export --dir "$work" -o /dev/disk
expect_kind /dev/disk "block special file 660"
expect_status 0 "" "$binary" chart --dir "$work" 2026-10 -o /dev/chart.pdf
expect_kind /dev/chart.pdf "character special file 660"

# /dev/stdout, a pipe here: the CSV comes through it.
got=$("$binary" export --dir "$work" -o /dev/stdout | cat)
[[ $got == "$expected"* ]] || fail "through /dev/stdout came: $got"
[[ -L /dev/stdout ]] || fail "/dev/stdout is no longer a link"
[[ -z $(ls -A /dev | grep -v -x -e null -e full -e chart.pdf -e disk -e stdout) ]] ||
  fail "left in /dev: $(ls -A /dev)"
echo "devices written in place or refused, none replaced"
INSIDE
