#!/usr/bin/env bash
# Every message the sources mark is in each po/LANG.po, translated and not
# fuzzy; each .po holds no message the sources no longer have; and every
# translation keeps its message's printf conversions (msgfmt --check).
#   test_catalog.sh SOURCE_DIR
set -euo pipefail
top=${1:?usage: $0 source-dir}
work=$(mktemp -d "${TMPDIR:-/tmp}/diary98-catalog.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

"$top/scripts/update-po" --pot "$work/diary98.pot"
count=$(msgattrib --no-obsolete "$work/diary98.pot" | grep -c '^msgid ' || true)
((count > 100)) || fail "the template holds only $count messages: is xgettext finding the marks?"


for po in "$top"/po/*.po; do
  language=$(basename "$po" .po)
  report=$(msgfmt --check --output-file=/dev/null "$po" 2>&1) || fail "$language: msgfmt --check: $report"
  merged=$work/$language.po
  msgmerge --quiet --no-fuzzy-matching --output-file="$merged" "$po" "$work/diary98.pot"
  untranslated=$(msgattrib --untranslated --no-obsolete "$merged" | msgcat --no-location - |
    grep -A1 '^msgid ' | grep -v -e '^msgid ""$' -e '^--$' -e '^msgstr' || true)
  [[ -z $untranslated ]] || fail "$language: untranslated:"$'\n'"$untranslated"
  fuzzy=$(msgattrib --only-fuzzy --no-obsolete "$merged" | grep '^msgid ' || true)
  [[ -z $fuzzy ]] || fail "$language: fuzzy:"$'\n'"$fuzzy"
  obsolete=$(msgattrib --only-obsolete "$merged" | grep '^#~ msgid ' || true)
  [[ -z $obsolete ]] || fail "$language: no longer in the sources (scripts/update-po):"$'\n'"$obsolete"
  ((failures == 0)) && echo "ok: $language: all $count messages translated"
done
((failures == 0))
