#!/bin/bash
# pravex-cli refuses bad input with one line and a non-zero exit.
source "$(dirname "$0")/lib.sh"

# expect_error EXPECTED_TEXT COMMAND...
expect_error() {
    local expected=$1
    shift
    if "$@" >"$WORK/out" 2>"$WORK/err"; then
        fail "succeeded: $*"
    fi
    [ "$(wc -l < "$WORK/err")" -eq 1 ] || fail "not one line for: $* -> $(cat "$WORK/err")"
    expect_contains "$(cat "$WORK/err")" "$expected"
}

# expect_status STATUS EXPECTED_TEXT COMMAND...: one line, that exit status and nothing on stdout.
expect_status() {
    local want=$1
    shift
    expect_error "$@"
    shift
    local status=0
    "$@" >"$WORK/out" 2>/dev/null || status=$?
    [ "$status" -eq "$want" ] || fail "exit $status, not $want, for: $*"
    [ ! -s "$WORK/out" ] || fail "output before the error for: $* -> $(cat "$WORK/out")"
}
# A bad command line exits 2, a file or port that cannot be used 1.
expect_usage() { expect_status 2 "$@"; }
expect_file() { expect_status 1 "$@"; }

head -c 204 "$DATA/triggered.pvx" > "$WORK/short.pvx"
printf 'Pravex' | cat - <(tail -c +7 "$DATA/triggered.pvx") > "$WORK/foreign.pvx"

expect_error "no such file" "$CLI" info "$WORK/none.pvx"
expect_error "je poškozen!" "$CLI" info "$WORK/short.pvx"
expect_error "není souborem programu Pravex!!!" "$CLI" export "$WORK/foreign.pvx" -o "$WORK/x.vcd"
expect_error "unknown option --bogus" "$CLI" info --bogus "$DATA/triggered.pvx"
expect_error "--samples wants a number" "$CLI" capture --samples 0 -o "$WORK/x.pvx"
expect_error "--pretrigger wants a number" "$CLI" capture --pretrigger 60 -o "$WORK/x.pvx"
expect_error "--trigger wants" "$CLI" capture --trigger both -o "$WORK/x.pvx"
expect_error "capture wants -o" "$CLI" capture --port sim
expect_error "none.bin" "$CLI" capture --port "script:$WORK/none.bin" --rate 1000 -o "$WORK/x.pvx"
expect_error "unknown port selector" "$CLI" capture --port parport -o "$WORK/x.pvx"
# A selector from the settings file that cannot be used gives the program's own port message.
printf '[port]\ndevice=script:%s\n' "$WORK/none.bin" > "$WORK/bad.ini"
expect_error "Port LPT1 není přístupný!" "$CLI" capture --ini "$WORK/bad.ini" --rate 1000 -o "$WORK/x.pvx"
# An explicit settings file must be there; the capture's target is checked before any sampling.
mkdir "$WORK/folder"
expect_file "settings file $WORK/none.ini: no such file" "$CLI" capture --port sim --ini "$WORK/none.ini" -o "$WORK/x.pvx"
expect_file "is a folder" "$CLI" capture --port sim --ini "$WORK/folder" -o "$WORK/x.pvx"
expect_file "no such folder" "$CLI" capture --port sim --rate 1000 -o "$WORK/none/x.pvx"
expect_file "$WORK/folder: is a folder" "$CLI" capture --port sim --rate 1000 -o "$WORK/folder"
expect_file "$WORK/folder: is a folder" "$CLI" info "$WORK/folder"
for rate in nan -nan NaN 0 -5 inf 1e400; do
    expect_usage "--rate wants a number" "$CLI" capture --port sim --rate "$rate" -o "$WORK/x.pvx"
done
expect_error "unknown command" "$CLI" frobnicate
[ ! -e "$WORK/x.pvx" ] || fail "a refused capture wrote a file"
echo ok
