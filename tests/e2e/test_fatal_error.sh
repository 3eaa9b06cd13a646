#!/usr/bin/env bash
# A month file that cannot be opened: a directory of its name, a FIFO (which
# must not hang the diary before its first frame), a device behind a link,
# a link planted by another user. The report goes to standard output and
# stays on the screen until a key is pressed; the program then ends with
# status 1; standard error names the file and the reason; nothing behind it
# is touched.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin "${1:?usage: $0 path/to/diary98}" fatal_error

month=$(e2e_month_file)
victim="$E2E_DIR/victim"
printf 'a letter' >"$victim"

declare -A reasons=(
  [directory]="a folder, not a month file"
  [fifo]="a FIFO, not a month file"
  [device]="a device, not a month file"  # named by the file behind the link
  [foreign-link]="a symbolic link owned by another user"
)
for kind in directory fifo device foreign-link; do
  rm -rf "${E2E_WORK:?}/$month"
  case $kind in
    directory) mkdir "$E2E_WORK/$month" ;;
    fifo) mkfifo "$E2E_WORK/$month" ;;
    device) ln -s /dev/zero "$E2E_WORK/$month" ;;
    foreign-link)
      ln -s "$victim" "$E2E_WORK/$month"
      chown -h nobody "$E2E_WORK/$month"
      ;;
  esac
  e2e_start_diary
  sleep 1
  kill -0 "$E2E_DIARY_PID" 2>/dev/null || e2e_fail "diary98 did not keep its report on the screen ($kind)"
  e2e_screenshot "report-$kind"
  e2e_key space
  e2e_wait_exit 10
  e2e_expect_eq "status after the report ($kind)" 1 "$E2E_STATUS"
  expected=$(printf '\nERROR CODE 1\nファイルがオープンできません．')
  e2e_expect_eq "report on standard output ($kind)" "$expected" "$(cat "$E2E_DIR/diary.stdout")"
  path=$month
  [[ $kind == device ]] && path=/dev/zero
  e2e_expect_eq "reason on standard error ($kind)" "diary98: $path: ${reasons[$kind]}" \
    "$(grep -v 'first frame' "$E2E_DIR/diary.stderr")"
done
e2e_expect_eq "the link's target" "a letter" "$(cat "$victim")"
e2e_expect_eq "the folder holds only the link" "$month" "$(ls -A "$E2E_WORK")"
