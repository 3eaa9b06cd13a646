#!/usr/bin/env bash
# With no display the program says so in one line on standard error, ends
# with a non-zero status and touches nothing (no month file).
set -euo pipefail
binary=$(readlink -f "${1:?usage: $0 path/to/diary98}")
work=$(mktemp -d "${TMPDIR:-/tmp}/diary98-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME="$work/.cache"  # the fonts unpacked go there, not into the home
export LC_ALL= LANGUAGE= LC_MESSAGES=C  # the messages compared are the English ones
status=0
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER \
   timeout 20 "$binary" >"$work/.stdout" 2>"$work/.stderr") || status=$?
fail() { echo "e2e: FAIL: $*" >&2; exit 1; }
((status != 0 && status != 124)) || fail "status $status"
[[ $(wc -l <"$work/.stderr") == 1 ]] || fail "not one line: $(cat "$work/.stderr")"
grep -q 'no display.*DISPLAY' "$work/.stderr" || fail "does not name DISPLAY: $(cat "$work/.stderr")"
[[ ! -s $work/.stdout ]] || fail "wrote to standard output"
[[ -z $(ls "$work") ]] || fail "left files: $(ls "$work")"
echo "e2e: ok: status $status, $(cat "$work/.stderr")" >&2
