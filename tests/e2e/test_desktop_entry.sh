#!/usr/bin/env bash
# The diary started as the desktop menu starts it: the entry's own Exec
# line (the installed entry beside an installed binary, else data/'s):
#   the month files go to ~/.local/share/diary98, made 0700 with the missing
#   folders above it, not into the folder the launcher runs in; the window's
#   class is the entry's StartupWMClass and its icon is the program's;
#   an absolute XDG_DATA_HOME moves the folder; a folder already there
#   keeps its mode and its months; a file in the folder's place stops the
#   start with status 2 and one line, before any window; with --dir as
#   well it is refused and nothing is made.
set -euo pipefail
here=$(dirname "$0")
source "$here/lib.sh"
e2e_begin "${1:?usage: $0 path/to/diary98}" desktop_entry

entry=$(dirname "$E2E_BINARY")/../share/applications/diary98.desktop
[[ -f $entry ]] || entry=$here/../../data/diary98.desktop
e2e_log "entry: $(readlink -f "$entry")"
entry_value() { sed -n "s/^$1=//p" "$entry"; }
# The entry uses no field codes or quoting: its Exec line is plain words.
read -ra command <<<"$(entry_value Exec)"
e2e_expect_eq "the entry's program" diary98 "${command[0]}"
arguments=("${command[@]:1}")

month=$(e2e_month_file)
mode_of() { stat -c %a "$1" 2>/dev/null || echo missing; }
home=$E2E_DIR/home
mkdir -m 0755 "$home"
unset XDG_DATA_HOME
data=$home/.local/share/diary98

# The first start from the menu, on an account that never had a .local.
E2E_EXTRA_ENV="HOME=$home"
e2e_start_diary "${arguments[@]}"
e2e_expect_eq "mode of ~/.local" 700 "$(mode_of "$home/.local")"
e2e_expect_eq "mode of ~/.local/share" 700 "$(mode_of "$home/.local/share")"
e2e_expect_eq "mode of the data folder" 700 "$(mode_of "$data")"
e2e_expect_eq "size of the new $month there" 0 "$(e2e_file_size "$data/$month")"
e2e_expect_eq "files in the launcher's folder" "" "$(ls -A "$E2E_WORK")"

class=$(xprop -id "$E2E_WINDOW" WM_CLASS)
e2e_expect_eq "the window's class" "WM_CLASS(STRING) = \"diary98\", \"$(entry_value StartupWMClass)\"" "$class"
# _NET_WM_ICON: width, height, then one ARGB word a pixel, row by row.
read -ra icon <<<"$(xprop -id "$E2E_WINDOW" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= //; s/,//g')"
e2e_expect_eq "the window icon's size" "64 64" "${icon[0]:-none} ${icon[1]:-none}"
pixel() { printf '%08X' "${icon[2 + $2 * 64 + $1]:-0}"; }
e2e_expect_eq "the icon's panel at (4, 32)" FF0000FF "$(pixel 4 32)"
e2e_expect_eq "the icon's first bar at (16, 11)" FF00FFFF "$(pixel 16 11)"
e2e_screenshot first-start

e2e_key Escape
e2e_key Return
e2e_wait_exit 10
e2e_expect_eq "status after save and quit" 0 "$E2E_STATUS"
e2e_expect_eq "size of the saved $month" 1736 "$(e2e_file_size "$data/$month")"
e2e_expect_quiet_stderr

# Started again with the folder there, made group-readable since: it keeps
# its mode, and the month saved in it is the one opened.
chmod 0750 "$data"
saved=$(md5sum <"$data/$month")
e2e_start_diary "${arguments[@]}"
e2e_key Escape
e2e_key Right
e2e_key Return
e2e_wait_exit 10
e2e_expect_eq "status after quit without saving" 0 "$E2E_STATUS"
e2e_expect_eq "mode of the data folder kept" 750 "$(mode_of "$data")"
e2e_expect_eq "the saved month unchanged" "$saved" "$(md5sum <"$data/$month")"

# XDG_DATA_HOME, when absolute, is where the data lives instead.
E2E_EXTRA_ENV="HOME=$home XDG_DATA_HOME=$E2E_DIR/xdg"
e2e_start_diary "${arguments[@]}"
e2e_expect_eq "mode of \$XDG_DATA_HOME/diary98" 700 "$(mode_of "$E2E_DIR/xdg/diary98")"
e2e_expect_eq "size of the new $month there" 0 "$(e2e_file_size "$E2E_DIR/xdg/diary98/$month")"
e2e_key Escape
e2e_key Right
e2e_key Return
e2e_wait_exit 10
e2e_expect_eq "the empty new month deleted" missing "$(e2e_file_size "$E2E_DIR/xdg/diary98/$month")"
e2e_expect_eq "files in the launcher's folder" "" "$(ls -A "$E2E_WORK")"

# A file where the folder would be: no window, one line, status 2.
mkdir "$E2E_DIR/blocked"
printf 'not a folder\n' >"$E2E_DIR/blocked/diary98"
status=0
(cd "$E2E_WORK" && env HOME="$home" XDG_DATA_HOME="$E2E_DIR/blocked" timeout 20 \
  "$E2E_BINARY" "${arguments[@]}" >"$E2E_DIR/blocked.stdout" 2>"$E2E_DIR/blocked.stderr") ||
  status=$?
e2e_expect_eq "status with a file in the folder's place" 2 "$status"
e2e_expect_eq "its standard output" "" "$(cat "$E2E_DIR/blocked.stdout")"
e2e_expect_eq "its report" "diary98: cannot make the data folder '$E2E_DIR/blocked/diary98': not a folder" \
  "$(cat "$E2E_DIR/blocked.stderr")"

# Refused together with --dir: status 2, and no folder made.
mkdir "$E2E_DIR/fresh"
status=0
(cd "$E2E_WORK" && env HOME="$E2E_DIR/fresh" timeout 20 "$E2E_BINARY" "${arguments[@]}" --dir . \
  >/dev/null 2>"$E2E_DIR/refused.stderr") || status=$?
e2e_expect_eq "status with --dir as well" 2 "$status"
e2e_expect_eq "its report" "diary98: --dir and --data-home name two folders: give one" \
  "$(cat "$E2E_DIR/refused.stderr")"
e2e_expect_eq "folders made" "" "$(ls -A "$E2E_DIR/fresh")"
