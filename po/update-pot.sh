#!/usr/bin/env bash
# Extracts the texts that the code hands to LoadLangString and FormatLangString (their first
# argument, written as a string literal), and the texts that constants hold marked with N_, into the template po/Z5Design.pot, or into the file named
# by the first argument.
#
# The loader is asked for each text without its leading and trailing spaces (the program keeps
# them around the translation), so the template's msgids are the texts trimmed of spaces, and two
# texts that differ only in those spaces are one message.
#
# After new texts appear in the template, add them to en.po and zh_TW.po with their translations.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-po/Z5Design.pot}
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT

find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort >"$tmp.files"
xgettext --from-code=UTF-8 --language=C++ --keyword= --keyword=LoadLangString \
  --keyword=FormatLangString:1 --keyword=N_ --flag=N_:1:no-c-format --flag=LoadLangString:1:no-c-format \
  --flag=FormatLangString:1:no-c-format --add-location=file --no-wrap \
  --package-name=z5pavinstall --files-from="$tmp.files" -o "$tmp"
rm -f "$tmp.files"
# Trim the msgids of spaces (never the header's empty msgid), then merge the texts that became one.
sed -E '/^msgid " /s/^msgid " +/msgid "/; /^msgid ".* "$/s/ +"$/"/' "$tmp" |
  msguniq --no-wrap --sort-output --use-first -o "$out" -
