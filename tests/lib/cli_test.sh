#!/usr/bin/env bash
# The shared CLI test helpers: each check that should pass passes, and each that should fail ends
# its (sub)shell with status 1 and a message on standard error.
source "$(dirname "$0")/cli.sh"
set -e

# must_fail COMMAND...: the helper, run in a subshell, must fail with status 1 and say FAIL.
must_fail() {
    local status=0
    ("$@") 2>"$WORK/why" || status=$?
    [ "$status" -eq 1 ] || { echo "FAIL: status $status for: $*" >&2; exit 1; }
    grep -q '^FAIL: ' "$WORK/why" || { echo "FAIL: no message for: $*" >&2; exit 1; }
}

[ -d "$WORK" ] && [ "$work" = "$WORK" ] || { echo "FAIL: no work folder" >&2; exit 1; }
[ "$XDG_CONFIG_HOME" = "$WORK/config" ] || { echo "FAIL: settings not private" >&2; exit 1; }

expect_exit 0 true
expect_exit 3 sh -c 'echo out; echo err >&2; exit 3'
expect_eq "captured stdout" "$(cat "$OUT")" out
expect_eq "captured stderr" "$(cat "$ERR")" err
must_fail expect_exit 0 false
must_fail expect_exit 2 true

expect_contains "tool: unknown option --x" "option --x"
expect_contains 'a*b' '*'
must_fail expect_contains "abc" "abd"
must_fail expect_contains "abc" "a*c" # a plain substring, not a pattern
expect_not_contains "abc" "x"
must_fail expect_not_contains "abc" "b"
expect_eq same a a
must_fail expect_eq differ a b

printf 'one\ntwo [x]\n' >"$WORK/f.txt"
expect_file_contains "$WORK/f.txt" "two [x]"
must_fail expect_file_contains "$WORK/f.txt" "three"
must_fail expect_file_contains "$WORK/none.txt" "one"

expect_error "bad thing" sh -c 'echo "tool: bad thing" >&2; exit 1'
must_fail expect_error "bad" sh -c 'echo "tool: bad" >&2; exit 0'
must_fail expect_error "bad" sh -c 'printf "tool: bad\nusage: ...\n" >&2; exit 2'
expect_usage_error "unknown" sh -c 'echo "tool: unknown option (try --help)" >&2; exit 2'
must_fail expect_usage_error "unknown" sh -c 'echo "tool: unknown" >&2; exit 1'
must_fail expect_usage_error "unknown" sh -c 'echo partial; echo "tool: unknown" >&2; exit 2'

printf '\x00\xab\xff' >"$WORK/b.bin"
expect_eq "byte 1" "$(byte_at "$WORK/b.bin" 1)" ab
must_fail fail "always"

# The folder goes when the script ends.
left=$(bash -c 'source "$1"; echo "$WORK"' _ "$(dirname "$0")/cli.sh")
[ -n "$left" ] && [ ! -e "$left" ] || { echo "FAIL: $left was left behind" >&2; exit 1; }
echo "cli.sh helpers: all passed"
