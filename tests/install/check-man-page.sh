#!/usr/bin/env bash
# check-man-page.sh CLI MANPAGE: the man page is a section-1 page of CLI that renders without
# warnings and names every option that `CLI --help` prints, so the two stay in step.
source "$(dirname "$0")/../lib/cli.sh"

cli=$1 page=$2
name=$(basename "$cli")

expect_exit 0 "$cli" --help
# Options are words starting with "-" or "--" after a blank or bracket ("re-price" is none).
mapfile -t options < <(grep -oE '(^|[^[:alnum:]-])--?[[:alpha:]][[:alnum:]-]*' "$OUT" | sed -E 's/^[^-]*//' | sort -u)
[ ${#options[@]} -gt 0 ] || fail "$name --help names no option"

grep -qE "^\.TH \"?${name^^}\"? 1( |$)" "$page" || fail "$page: no '.TH ${name^^} 1' line"
# The page's text with roff's escaped minus signs and font changes undone.
text=$(sed -E 's/\\-/-/g; s/\\f(\[[^]]*\]|\(..|.)//g' "$page")
missing=()
for option in "${options[@]}"; do
    grep -qE -- "(^|[^[:alnum:]-])${option}([^[:alnum:]-]|$)" <<<"$text" || missing+=("$option")
done
[ ${#missing[@]} -eq 0 ] || fail "$page does not mention ${missing[*]} (from $name --help)"

if command -v man >/dev/null; then
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$OUT" 2>"$ERR" || fail "man -l $page failed"
    [ ! -s "$ERR" ] || fail "man -l $page: $(head -c 500 "$ERR")"
    grep -q "$name" "$OUT" || fail "man -l $page: the rendered page does not name $name"
fi
