#!/usr/bin/env bash
# huestep-cli: the gradients of the edge cases, the options and the errors.
#   huestep-cli-test.sh PATH-TO-huestep-cli PROJECT-VERSION
source "$SOURCE_DIR/tests/lib/cli.sh"
set -eo pipefail
cli=$1
version=$2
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

# Too short: the message on standard error, exit status 2, nothing on standard output. Characters
# are user-perceived: "ae" with a combining acute accent is two of them.
for short in ab $'ae\xCC\x81' $'\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xF0\x9F\x87\xA8\xF0\x9F\x87\xBF'; do
    expect_exit 2 "$cli" "$short"
    expect_eq "too short: $short" "$(cat "$ERR")" "At least three characters needed!"
    [ ! -s "$OUT" ] || fail "too short wrote to standard output: $short"
done

# At most 2046 user-perceived characters are coloured, however many code points they take: of
# 2047 accented letters 2046 are kept, the last of them whole and in the end colour.
accented=$(printf 'e\xCC\x81%.0s' $(seq 2047))
expect_exit 0 "$cli" --loose "$accented"
expect_eq "tags of 2047 accented letters" "$(grep -o '<FONT COLOR=' "$OUT" | wc -l)" 2046
expect_contains "$(tail -c 40 "$OUT")" $'<FONT COLOR=#FF0000>e\xCC\x81</FONT>'

# --help and --version answer on standard output with status 0.
expect_exit 0 "$cli" --help
expect_contains "$(cat "$OUT")" "usage: huestep-cli [--c1 COLOR] [--c2 COLOR] [--sym] [--loose] [TEXT]"
expect_exit 0 "$cli" abc --version
expect_eq version "$(cat "$OUT")" "huestep-cli $version"

# Usage errors: one line on standard error, status 2, never mistaken for a result.
expect_usage_error "--bogus" "$cli" --bogus abc
expect_usage_error "--c1" "$cli" abc --c1
expect_usage_error "unexpected argument" "$cli" abc def
expect_usage_error "--sym" "$cli" --sym=1 abc

[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all huestep-cli checks passed"
