#!/usr/bin/env bash
# What `cmake --install` puts on a system, as a desktop and Debian see it:
# every file in its place and nothing else, each icon at its size, the menu
# entry, the software centre's page and the manual page passing the tools
# made to check them, and the files agreeing with each other.
#   test_install.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: $0 build-dir}
root=$(mktemp -d "${TMPDIR:-/tmp}/diary98-install.XXXXXX")
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
usr=$root/usr
export LC_ALL= LANGUAGE= LC_MESSAGES=C  # English, as compared below, unless a check says otherwise

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
ok() { echo "ok: $*"; }
# ok_unless_failed SINCE WHAT: ok when no check failed since the count SINCE.
ok_unless_failed() { if ((failures == $1)); then ok "$2"; fi; }

icon_sizes=(16 22 24 32 48 64 128 256)
app_id=io.github.diary98.diary98
expected=(
  bin/diary98
  libexec/diary98/diary98-tools
  share/applications/diary98.desktop
  share/doc/diary98/changelog.gz
  share/doc/diary98/copyright
  share/icons/hicolor/scalable/apps/diary98.svg
  share/lintian/overrides/diary98
  share/locale/ja/LC_MESSAGES/diary98.mo
  share/man/ja/man1/diary98.1.gz
  share/man/man1/diary98.1.gz
  share/metainfo/$app_id.metainfo.xml
)
for size in "${icon_sizes[@]}"; do expected+=("share/icons/hicolor/${size}x$size/apps/diary98.png"); done

installed=$(cd "$usr" && find . -type f -printf '%P\n' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
if [[ $installed == "$wanted" ]]; then
  ok "the installed files: ${#expected[@]}, each in its place"
else
  fail "installed files differ from the expected ones:"$'\n'"$(diff <(echo "$wanted") <(echo "$installed"))"
fi

before=$failures
for size in "${icon_sizes[@]}"; do
  png=$usr/share/icons/hicolor/${size}x$size/apps/diary98.png
  [[ -f $png ]] || continue
  drawn=$(identify -format '%wx%h' "$png")
  [[ $drawn == "${size}x$size" ]] || fail "the ${size}x$size icon is $drawn"
done
ok_unless_failed "$before" "each icon drawn at its folder's size"
# Menus and docks load icons through gdk-pixbuf, which tells an SVG by its
# first bytes: a long comment before the <svg> tag hides it.
svg=$usr/share/icons/hicolor/scalable/apps/diary98.svg
if gdk-pixbuf-thumbnailer -s 48 "$svg" "$root/svg.png" 2>/dev/null &&
  [[ $(identify -format '%wx%h' "$root/svg.png") == 48x48 ]]; then
  ok "the SVG icon loads through gdk-pixbuf"
else
  fail "gdk-pixbuf cannot load the SVG icon"
fi

entry=$usr/share/applications/diary98.desktop
if report=$(desktop-file-validate "$entry" 2>&1) && [[ -z $report ]]; then
  ok "desktop-file-validate: the menu entry"
else
  fail "desktop-file-validate: $report"
fi
# validate-tree also checks that the page's launchable names an installed entry.
if report=$(appstreamcli validate-tree --no-net --pedantic "$usr" 2>&1) &&
  ! grep -qE '^ *[EWIP]: ' <<<"$report"; then
  ok "appstreamcli validate-tree: the software centre's page"
else
  fail "appstreamcli validate-tree: $report"
fi

# The checks lintian makes of a manual page: man-db's own warnings, groff's
# with every warning on, and the NAME line that whatis and apropos read; for
# the English page and the Japanese one.
page=$usr/share/man/man1/diary98.1.gz
page_ja=$usr/share/man/ja/man1/diary98.1.gz
before=$failures
for checked in "$page" "$page_ja"; do
  report=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$checked" 2>&1 >/dev/null)
  [[ -z $report ]] || fail "man --warnings $checked: $report"
  report=$(zcat "$checked" | groff -k -ww -z -man -Tutf8 2>&1)
  [[ -z $report ]] || fail "groff -ww $checked: $report"
  whatis=$(lexgrog "$checked" 2>&1 || true)
  [[ $whatis == *': "diary98 - '* ]] || fail "lexgrog finds no NAME line in $checked: $whatis"
done
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" | grep -q '^EXIT STATUS' || fail "man -l shows no EXIT STATUS"
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page_ja" | grep -q '^終了ステータス' || fail "the Japanese page shows no 終了ステータス"
ok_unless_failed "$before" "the manual pages, English and Japanese: man, groff and lexgrog clean"

# The entry starts the installed program under its own name and shows the
# installed icon; the page and the package describe the same release.
before=$failures
value() { sed -n "s/^$1=//p" "$entry"; }
read -r program _ <<<"$(value Exec)"
[[ -x $usr/bin/$program ]] || fail "Exec starts '$program', which is not installed"
[[ $(value Icon) == diary98 && $(value StartupWMClass) == diary98 ]] ||
  fail "Icon or StartupWMClass is not diary98"
metainfo=$usr/share/metainfo/$app_id.metainfo.xml
grep -q '<launchable type="desktop-id">diary98.desktop</launchable>' "$metainfo" ||
  fail "the page's launchable is not diary98.desktop"
release=$(grep -o -m 1 '<release version="[^"]*"' "$metainfo" | cut -d '"' -f 2)
changelog=$(zcat "$usr/share/doc/diary98/changelog.gz" | sed -n '1s/^diary98 (\([^)]*\)).*/\1/p')
manual=$(zcat "$page" | sed -n 's/^\.TH DIARY98 1 [^ ]* "diary98 \([^"]*\)".*/\1/p')
program=$("$usr/bin/diary98" --version | sed -n 's/^diary98 //p')
[[ -n $release && $release == "$changelog" && $release == "$manual" && $release == "$program" ]] ||
  fail "releases differ: page '$release', changelog '$changelog', manual '$manual', --version '$program'"
# Every option --help and the subcommands' --help offer is in both manual pages.
shown=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)
shown_ja=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page_ja" 2>/dev/null)
# The subcommands as the program's own table names them in --help.
subcommands=$("$usr/bin/diary98" --help | sed -n 's/^  diary98 \([a-z][a-z]*\) .*/\1/p')
[[ $(wc -w <<<"$subcommands") -ge 3 ]] || fail "--help names no subcommands: '$subcommands'"
offered=$(for command in "" $subcommands; do "$usr/bin/diary98" $command --help; done)
for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$offered" | sort -u); do
  grep -qF -- "$option" <<<"$shown" || fail "the manual page lacks $option"
  grep -qF -- "$option" <<<"$shown_ja" || fail "the Japanese manual page lacks $option"
done
ok_unless_failed "$before" "entry, page, changelog, manual and program agree (release $release)"

# The subcommands run in their own program from the libexec folder.
if usage=$("$usr/bin/diary98" export --help 2>&1) && [[ $usage == "Usage: diary98 export "* ]]; then
  ok "the installed diary98 runs its subcommands"
else
  fail "diary98 export --help from the installed tree: $usage"
fi

# In a Japanese session both installed programs find the installed catalogue
# from their own folders (bin, libexec/diary98), and say everything in Japanese.
before=$failures
japanese=(env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=ja_JP.UTF-8)
usage=$("${japanese[@]}" "$usr/bin/diary98" --help 2>&1) || true
[[ $usage == "使い方: diary98 "* ]] || fail "diary98 --help in ja_JP.UTF-8: $usage"
usage=$("${japanese[@]}" "$usr/bin/diary98" chart --help 2>&1) || true
[[ $usage == "使い方: diary98 chart "* ]] || fail "diary98 chart --help in ja_JP.UTF-8: $usage"
ok_unless_failed "$before" "the installed programs answer in Japanese in ja_JP.UTF-8"

((failures == 0)) || exit 1
