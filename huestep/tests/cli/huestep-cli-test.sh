#!/usr/bin/env bash
# huestep-cli: the gradients of the edge cases, the options and the errors.
#   huestep-cli-test.sh PATH-TO-huestep-cli
set -euo pipefail
cli=$1
failures=0

# expect NAME EXPECTED-OUTPUT ARGS...: the output (as the clipboard would get it) must match exactly.
expect() {
    local name=$1 expected=$2 actual
    shift 2
    actual=$("$cli" "$@")
    if [ "$actual" != "$(printf '%b' "$expected")" ]; then
        echo "FAIL $name"
        echo "  expected: $(printf '%b' "$expected" | od -c | head -n 5)"
        echo "  actual:   $(printf '%s' "$actual" | od -c | head -n 5)"
        failures=$((failures + 1))
    fi
}

expect three-plain '<FONT COLOR="#000000">a</FONT><FONT COLOR="#7F0000">b</FONT><FONT COLOR="#FF0000">c</FONT>' abc
expect five-symmetrical '<FONT COLOR=#000000>a<FONT COLOR=#7F0000>b<FONT COLOR=#FF0000>c<FONT COLOR=#7F0000>d<FONT COLOR=#000000>e</FONT>' --sym --loose abcde
expect four-symmetrical '<FONT COLOR=#000000>a<FONT COLOR=#FF0000>b<FONT COLOR=#FF0000>c<FONT COLOR=#000000>d</FONT>' --loose --sym abcd
expect seven-plain '<FONT COLOR=#000000>1<FONT COLOR=#2A0000>2<FONT COLOR=#550000>3<FONT COLOR=#7F0000>4<FONT COLOR=#AA0000>5<FONT COLOR=#D40000>6<FONT COLOR=#FF0000>7</FONT>' --loose 1234567
expect space-keeps-its-place '<FONT COLOR=#000000>a\r\n<FONT COLOR=#FF0000>c</FONT>' --loose 'a c'
expect colour-texts '<FONT COLOR=#ABC000>a<FONT COLOR=#786000>b<FONT COLOR=#450000>c</FONT>' --loose --c1 '#abc' --c2 45 abc
expect bad-colour-keeps-default '<FONT COLOR=#000000>a<FONT COLOR=#7F0000>b<FONT COLOR=#FF0000>c</FONT>' --loose --c2 xyz abc
expect escaped '<FONT COLOR=#000000>&lt;<FONT COLOR=#7F0000>&amp;<FONT COLOR=#FF0000>&gt;</FONT>' --loose -- '<&>'
expect utf8-characters '<FONT COLOR=#000000>č<FONT COLOR=#7F0000>€<FONT COLOR=#FF0000>ž</FONT>' --loose 'č€ž'

# Standard input, without its final line break.
actual=$(printf 'abc\n' | "$cli" --loose)
[ "$actual" = '<FONT COLOR=#000000>a<FONT COLOR=#7F0000>b<FONT COLOR=#FF0000>c</FONT>' ] || {
    echo "FAIL stdin: $actual"
    failures=$((failures + 1))
}

# Two characters: the message on standard error, exit status 2, nothing on standard output.
set +e
out=$("$cli" ab 2>/tmp/huestep-cli-err.$$)
status=$?
set -e
err=$(cat /tmp/huestep-cli-err.$$)
rm -f /tmp/huestep-cli-err.$$
if [ "$status" != 2 ] || [ -n "$out" ] || [ "$err" != "At least three characters needed!" ]; then
    echo "FAIL two-characters: status $status, out '$out', err '$err'"
    failures=$((failures + 1))
fi

# A usage error is not mistaken for a result.
if "$cli" --bogus abc >/dev/null 2>&1; then
    echo "FAIL unknown option accepted"
    failures=$((failures + 1))
fi

[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all huestep-cli checks passed"
