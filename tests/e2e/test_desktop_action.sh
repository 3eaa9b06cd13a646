#!/usr/bin/env bash
# The menu entry's action "Make a temperature chart" (基礎体温表を作る), its
# own Exec line run as a menu runs it, with no terminal (the installed entry
# beside an installed binary, else data/'s), on a real X server:
#   with four months in the menu's folder, the desktop's opener (a fake
#   xdg-open on the PATH that keeps what it was given) gets a PDF of the last
#   three, written in the cache and not in the launcher's folder;
#   with no months, and with no program to show the chart, the run fails
#   with status 1 and says so where a menu user sees it: a Notify call on
#   the session's bus, and as that bus has no notification service, a
#   message box on the display, which waits for its OK.
set -euo pipefail
here=$(dirname "$0")
source "$here/lib.sh"
e2e_begin "${1:?usage: $0 path/to/diary98}" desktop_action
for tool in dbus-daemon dbus-monitor pdfinfo pdftotext; do
  command -v "$tool" >/dev/null || { e2e_log "skipped: no $tool (scripts/deps --test)"; exit "$E2E_SKIP"; }
done

entry=$(dirname "$E2E_BINARY")/../share/applications/diary98.desktop
[[ -f $entry ]] || entry=$here/../../data/diary98.desktop
e2e_log "entry: $(readlink -f "$entry")"
e2e_expect_eq "the entry's actions" "chart;" "$(sed -n 's/^Actions=//p' "$entry")"
# The action's own group: its Exec line, plain words (no field codes).
action_value() { sed -n '/^\[Desktop Action chart\]/,/^\[/'"s/^$1=//p" "$entry"; }
e2e_expect_eq "the action's Japanese name" "基礎体温表を作る" "$(action_value 'Name\[ja\]')"
read -ra command <<<"$(action_value Exec)"
e2e_expect_eq "the action's program" diary98 "${command[0]}"
arguments=("${command[@]:1}")

home=$E2E_DIR/home
mkdir "$home"
bin=$E2E_DIR/bin
mkdir "$bin"
cat >"$bin/xdg-open" <<'EOF'
#!/bin/sh
# The desktop's opener, as the test has it: keeps what it was asked to open.
printf '%s\n' "$@" >>"$OPENED_LIST"
cp "$1" "$OPENED_LIST.$(wc -l <"$OPENED_LIST")"
exit "${OPENER_STATUS:-0}"
EOF
chmod +x "$bin/xdg-open"
export OPENED_LIST=$E2E_DIR/opened

# run_action HOME PATH...: the action's command line as the menu starts it:
# in the launcher's folder, no terminal on any descriptor; sets status.
run_action() {
  local run_home=$1 run_path=$2
  status=0
  (cd "$E2E_WORK" && env HOME="$run_home" XDG_DATA_HOME= PATH="$run_path" \
     "$E2E_BINARY" "${arguments[@]}" </dev/null >"$E2E_DIR/action.stdout" 2>"$E2E_DIR/action.stderr") ||
    status=$?
}

# Four months in the menu's folder; the chart is the last three.
printf 'date,temperature\n2026-09-01,36.2\n2026-10-01,36.3\n2026-11-05,36.4\n2026-12-20,36.9\n' \
  >"$E2E_DIR/months.csv"
HOME=$home XDG_DATA_HOME= "$E2E_BINARY" import "$E2E_DIR/months.csv" --data-home >/dev/null
run_action "$home" "$bin:$PATH"
e2e_expect_eq "status of the action" 0 "$status"
chart=$XDG_CACHE_HOME/diary98/charts/chart-2026-10-2026-12.pdf
e2e_expect_eq "what xdg-open was given" "$chart" "$(cat "$OPENED_LIST")"
e2e_expect_eq "the opened file's title" "基礎体温表 2026-10 – 2026-12" \
  "$(pdfinfo "$OPENED_LIST.1" | sed -n 's/^Title: *//p')"
text=$(pdftotext "$OPENED_LIST.1" -)
grep -q '2026年10月' <<<"$text" && grep -q '2026年12月' <<<"$text" && ! grep -q '2026年9月' <<<"$text" ||
  e2e_fail "the PDF is not October to December: $(head -5 <<<"$text")"
e2e_log "ok: a PDF of October to December 2026"
e2e_expect_eq "files in the launcher's folder" "" "$(ls -A "$E2E_WORK")"

# The failures, told on a session bus that has no notification service.
dbus-daemon --session --fork --nopidfile --print-address=3 3>"$E2E_DIR/bus" >/dev/null
read -r address <"$E2E_DIR/bus"
export DBUS_SESSION_BUS_ADDRESS=$address
dbus-monitor "interface='org.freedesktop.Notifications',member='Notify'" >"$E2E_DIR/monitor" 2>&1 &
monitor=$!
bus_pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
  org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.DBus | awk '/uint32/ { print $2 }')
trap 'kill "$monitor" "$bus_pid" 2>/dev/null || true; e2e_cleanup' EXIT
sleep 0.5

# The top-level window of that title (xdotool's search does not see SDL's box).
window_named() {
  xwininfo -root -tree | awk -F'"' -v name="$1" '$2 == name { split($1, id, " "); print id[1]; exit }'
}

# expect_told WHAT SUMMARY MESSAGE HOME PATH: the action fails with status
# 1, MESSAGE on stderr after the command's name, a Notify call with SUMMARY and MESSAGE, and a message
# box titled SUMMARY, answered with RETURN.
expect_told() {
  local what=$1 summary=$2 message=$3
  rm -f "$E2E_DIR/action.status"
  (run_action "$4" "$5" && echo "$status" >"$E2E_DIR/action.status") &
  local runner=$! box="" tries=0
  until [[ -n $box ]]; do
    ((++tries > 100)) && e2e_fail "$what: no message box '$summary': $(cat "$E2E_DIR/action.stderr")"
    sleep 0.2
    box=$(window_named "$summary")
  done
  xdotool windowfocus --sync "$box" key Return
  timeout 20 tail --pid="$runner" -f /dev/null || e2e_fail "$what: the action did not end after OK"
  e2e_expect_eq "$what: status" 1 "$(cat "$E2E_DIR/action.status")"
  grep -qF "diary98 chart: $message" "$E2E_DIR/action.stderr" || e2e_fail "$what: stderr: $(cat "$E2E_DIR/action.stderr")"
  grep -qF "string \"$summary\"" "$E2E_DIR/monitor" || e2e_fail "$what: no Notify: $(cat "$E2E_DIR/monitor")"
  grep -qF "$message" "$E2E_DIR/monitor" || e2e_fail "$what: the Notify lacks '$message'"
  e2e_log "ok: $what: told on the desktop and answered"
}

mkdir "$E2E_DIR/new-home" "$E2E_DIR/nobin"
expect_told "no months" "The temperature chart could not be made" \
  "no month files in $E2E_DIR/new-home/.local/share/diary98" "$E2E_DIR/new-home" "$bin:$PATH"
export OPENER_STATUS=3
expect_told "no viewer" "The temperature chart could not be shown" \
  "$chart is written, but no program showed it (xdg-open ended with status 3): install a PDF viewer" "$home" "$bin:$PATH"
unset OPENER_STATUS
expect_told "no xdg-open" "The temperature chart could not be shown" \
  "$chart is written, but it cannot be shown: xdg-open cannot be run" "$home" "$E2E_DIR/nobin"
e2e_expect_eq "files in the launcher's folder" "" "$(ls -A "$E2E_WORK")"
