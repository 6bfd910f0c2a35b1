#!/bin/sh
# comma-locale.sh DIR: makes sure a locale whose decimal point is a comma is there for the tests:
# one installed, or cs_CZ.UTF-8 built into DIR (once; later runs keep it). Without localedef or
# the locale sources the tests that need one are skipped, so this never fails.
dir=$1
locale -a 2>/dev/null | grep -qiE '^(cs_CZ|de_DE|fr_FR)\.utf-?8$' && exit 0
[ -f "$dir/cs_CZ.UTF-8/LC_NUMERIC" ] && exit 0
mkdir -p "$dir"
# Built beside and moved into place, so an interrupted build never leaves half a locale.
tmp=$(mktemp -d "$dir/.build-XXXXXX") || exit 0
localedef -i cs_CZ -f UTF-8 "$tmp/cs_CZ.UTF-8" >/dev/null 2>&1
if [ -f "$tmp/cs_CZ.UTF-8/LC_NUMERIC" ]; then
    mv -T "$tmp/cs_CZ.UTF-8" "$dir/cs_CZ.UTF-8" 2>/dev/null || true
else
    echo "no locale with a decimal comma could be built here: the tests that need one are skipped"
fi
rm -rf "$tmp"
exit 0
