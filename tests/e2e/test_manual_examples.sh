#!/usr/bin/env bash
# The manual page's EXAMPLES, run as written, in order, by a user whose
# desktop menu already keeps October to December 2026 (today is 2026-12-20):
# a subcommand must end with status 0 and leave the file it names; a window
# must open the month the example says (its file locked by the diary), and
# its exit menu's "quit without saving" ends it with status 0.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "${1:?usage: $0 path/to/diary98}" manual_examples
manual=$(dirname "$0")/../../data/diary98.1

home=$E2E_DIR/home
menu=$home/.local/share/diary98
mkdir "$home"
session=(HOME="$home" XDG_DATA_HOME=)
E2E_EXTRA_ENV="HOME=$home XDG_DATA_HOME="
printf 'date,temperature,sex,diary\n2026-10-09,36.7,,\n2026-11-01,36.3,,\n2026-12-01,36.5,,\n' \
  >"$E2E_DIR/months.csv"
env "${session[@]}" "$E2E_BINARY" import "$E2E_DIR/months.csv" --data-home >/dev/null

# Each example's command: the .B line after .TP in EXAMPLES, roff's \- as -.
examples=$(awk '/^\.SH EXAMPLES/ { on = 1; next } /^\.SH/ { on = 0 } on && /^\.B / { sub(/^\.B /, ""); print }' \
  "$manual" | sed 's/\\-/-/g')
[[ $(wc -l <<<"$examples") -ge 3 ]] || e2e_fail "EXAMPLES has no commands: $examples"

# The subcommands as the program's own table names them in --help.
subcommands=" $("$E2E_BINARY" --help | sed -n 's/^  diary98 \([a-z][a-z]*\) .*/\1/p' | tr '\n' ' ')"
[[ $(wc -w <<<"$subcommands") -ge 3 ]] || e2e_fail "--help names no subcommands: '$subcommands'"

# The file a window example opens: its month's, in its folder.
window_file() {
  local folder=$E2E_WORK month=2026-12 word
  for word in "$@"; do
    case $word in
      --data-home) folder=$menu ;;
      [0-9][0-9][0-9][0-9]-[0-9][0-9]) month=$word ;;
    esac
  done
  printf '%s/nore%d%s.dat' "$folder" $((10#${month%-*} - 1900)) "${month#*-}"
}

# The names an example's -o gives, to find its output.
output_of() {
  local previous="" word
  for word in "$@"; do
    [[ $previous == -o ]] && printf '%s' "$word"
    previous=$word
  done
}

# Whether the running diary has the file open.
holds_open() {
  local fd
  for fd in /proc/"$E2E_DIARY_PID"/fd/*; do
    [[ $(readlink "$fd") == "$1" ]] && return 0
  done
  return 1
}

while read -r -a words; do
  [[ ${words[0]} == diary98 ]] || e2e_fail "an example that is not diary98: ${words[*]}"
  arguments=("${words[@]:1}")
  kind=window
  [[ -n ${arguments[0]:-} && $subcommands == *" ${arguments[0]} "* ]] && kind=subcommand
  case $kind in
    subcommand)
      status=0
      (cd "$E2E_WORK" && env "${session[@]}" "$E2E_BINARY" "${arguments[@]}" \
         >"$E2E_DIR/example.out" 2>"$E2E_DIR/example.err") || status=$?
      e2e_expect_eq "status of ${words[*]} ($(cat "$E2E_DIR/example.err"))" 0 "$status"
      output=$(output_of "${arguments[@]}")
      if [[ -n $output ]]; then
        [[ -s $E2E_WORK/$output ]] || e2e_fail "${words[*]} left no $output"
        e2e_log "ok: ${words[*]} wrote $output"
      fi
      ;;
    window)
      file=$(window_file "${arguments[@]}")
      e2e_start_diary "${arguments[@]}"
      holds_open "$file" || e2e_fail "${words[*]}: $file is not the diary's"
      e2e_log "ok: ${words[*]} has $file open"
      e2e_key Escape
      e2e_key Right
      e2e_key Return
      e2e_wait_exit 10
      e2e_expect_eq "status of ${words[*]}" 0 "$E2E_STATUS"
      ;;
  esac
done <<<"$examples"

# What the chart example drew: its three months.
if [[ -f $E2E_WORK/chart.pdf ]]; then
  text=$(pdftotext "$E2E_WORK/chart.pdf" - 2>/dev/null | tr -d '\n')
  for month in 2026年10月 2026年11月 2026年12月; do
    [[ $text == *"$month"* ]] || e2e_fail "chart.pdf lacks $month"
  done
  e2e_log "ok: chart.pdf shows October to December"
fi
