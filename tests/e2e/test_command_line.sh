#!/usr/bin/env bash
# The command line without a display: --help and --version answer on
# standard output with status 0; every refusal is one line on standard error
# naming the problem, status 2, and the folder is left exactly as it was
# (nothing created, nothing changed). With no display at all, whatever tried
# to open the window would say "no display" instead.
set -euo pipefail
binary=$(readlink -f "${1:?usage: $0 path/to/diary98}")
work=$(mktemp -d "${TMPDIR:-/tmp}/diary98-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME="$work/.cache"  # the fonts unpacked go there, not into the home
export LC_ALL= LANGUAGE= LC_MESSAGES=C  # the messages compared are the English ones
fail() { echo "e2e: FAIL: $*" >&2; exit 1; }

# What the refusals must not touch: a month file, a file that is none, a
# FIFO (which would hang a reader), a folder.
folder="$work/folder"
mkdir "$folder" "$folder/sub"
head -c 1736 /dev/urandom >"$folder/nore12611.dat"
printf 'not a month\n' >"$folder/notes.txt"
mkfifo "$folder/nore12612.dat"
state() { (cd "$folder" && find . -printf '%p %y %s %m %T@\n' | sort && md5sum nore12611.dat notes.txt); }
before=$(state)

# run ARG...: the binary in the folder with no display; sets status, out, err.
run() {
  status=0
  (cd "$folder" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER \
     timeout 20 "$binary" "$@" >"$work/.stdout" 2>"$work/.stderr") || status=$?
  out=$(cat "$work/.stdout")
  err=$(cat "$work/.stderr")
}

# answers PATTERN ARG...: status 0, stdout matches, stderr empty.
answers() {
  local pattern=$1
  shift
  run "$@"
  ((status == 0)) || fail "$*: status $status, $err"
  [[ -z $err ]] || fail "$*: standard error: $err"
  grep -qE -- "$pattern" <<<"$out" || fail "$*: standard output lacks /$pattern/: $out"
  echo "e2e: ok: $* answers on standard output" >&2
}

# refuses PATTERN ARG...: status 2, one line "diary98: ..." matching, stdout empty.
refuses() {
  local pattern=$1
  shift
  run "$@"
  ((status == 2)) || fail "$*: status $status ($err)"
  [[ -z $out ]] || fail "$*: wrote to standard output: $out"
  [[ $(printf '%s\n' "$err" | wc -l) == 1 ]] || fail "$*: not one line: $err"
  [[ $err == "diary98: "* ]] || fail "$*: not named diary98: $err"
  grep -qE -- "$pattern" <<<"$err" || fail "$*: message lacks /$pattern/: $err"
  [[ $(state) == "$before" ]] || fail "$*: the folder changed"
  echo "e2e: ok: $* -> $err" >&2
}

answers '^Usage: diary98 \[--dir DIR \| --data-home\] \[MONTH \| FILE\]' --help
answers '^Usage: diary98' -h
answers '^Usage: diary98' 2026-13 --help
answers '^diary98 [0-9]+\.[0-9]+' --version
answers '^diary98 [0-9]+\.[0-9]+' -V
[[ $(printf '%s\n' "$out" | wc -l) == 1 ]] || fail "--version: not one line: $out"
help=$("$binary" --help)
for wanted in 'Page Down' 'diary98 export ' 'diary98 import ' 'diary98 chart '; do
  grep -qF -- "$wanted" <<<"$help" || fail "--help does not name '$wanted'"
done

refuses "unknown option '--frobnicate'" --frobnicate
refuses "unknown option '-x'" -x
refuses "'--dir' needs a folder" --dir
refuses "--dir 'missing': No such file" --dir missing 2026-11
refuses "--dir 'notes.txt': not a folder" --dir notes.txt
refuses "'2026-13': no such month" 2026-13
refuses "'2026-00': no such month" 2026-00
refuses "'2026/13': no such month" 2026/13
refuses "'202600': no such month" 202600
refuses "'1899-12': no such month" 1899-12
refuses "'10000-01': no such month" 10000-01
refuses "'abc': no such month or month file" abc
refuses "'nore12610.dat': no such month or month file" nore12610.dat
refuses "'sub/nore12611.dat': no such month or month file" sub/nore12611.dat
refuses "'notes.txt': not a month file \(no valid date" notes.txt
refuses "'sub': not a month file \(not a regular file\)" sub
refuses "'nore12612.dat': not a month file \(not a regular file\)" nore12612.dat
refuses "one month at most: '2026-12' is one too many" 2026-11 2026-12
refuses "give FILE or --dir, not both" --dir sub nore12611.dat
refuses "give FILE or --data-home, not both" --data-home nore12611.dat
refuses "--dir and --data-home name two folders" --data-home --dir sub

# The control: with no display, an accepted command line reaches the window
# and says so; a refusal above never did.
run 2026-11
((status == 2)) && grep -q 'no display' <<<"$err" || fail "accepted line without display: $status $err"
[[ $(state) == "$before" ]] || fail "the folder changed without a display"
echo "e2e: ok: an accepted line gets as far as the display" >&2
