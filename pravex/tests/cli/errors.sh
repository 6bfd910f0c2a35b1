#!/bin/bash
# pravex-cli refuses bad input with one line and a non-zero exit.
source "$(dirname "$0")/lib.sh"

# expect_file NEEDLE COMMAND...: a file or port that cannot be used: exit 1, one line holding
# NEEDLE and nothing on standard output.
expect_file() {
    local needle=$1
    shift
    expect_exit 1 "$@"
    [ ! -s "$OUT" ] || fail "output before the error for: $* -> $(cat "$OUT")"
    [ "$(wc -l <"$ERR")" -eq 1 ] || fail "not one line for: $* -> $(cat "$ERR")"
    expect_contains "$(cat "$ERR")" "$needle"
}

head -c 204 "$DATA/triggered.pvx" > "$WORK/short.pvx"
printf 'Pravex' | cat - <(tail -c +7 "$DATA/triggered.pvx") > "$WORK/foreign.pvx"

expect_error "no such file" "$CLI" info "$WORK/none.pvx"
expect_error "je poškozen!" "$CLI" info "$WORK/short.pvx"
expect_error "není souborem programu Pravex!!!" "$CLI" export "$WORK/foreign.pvx" -o "$WORK/x.vcd"
expect_usage_error "unknown option --bogus" "$CLI" info --bogus "$DATA/triggered.pvx"
expect_usage_error "--samples wants a number" "$CLI" capture --samples 0 -o "$WORK/x.pvx"
expect_usage_error "--pretrigger wants a number" "$CLI" capture --pretrigger 60 -o "$WORK/x.pvx"
expect_usage_error "--trigger wants" "$CLI" capture --trigger both -o "$WORK/x.pvx"
expect_usage_error "--lines wants data or status" "$CLI" export "$DATA/triggered.pvx" --lines all -o "$WORK/x.vcd"
expect_usage_error "capture needs -o FILE.pvx" "$CLI" capture --port sim
expect_usage_error "export needs -o FILE.vcd" "$CLI" export "$DATA/triggered.pvx"
expect_usage_error "info needs FILE" "$CLI" info --json
expect_usage_error 'unexpected argument "extra"' "$CLI" capture extra -o "$WORK/x.pvx"
expect_usage_error "--samples given twice" "$CLI" capture --samples 10 --samples 20 -o "$WORK/x.pvx"
expect_usage_error "none.bin" "$CLI" capture --port "script:$WORK/none.bin" --rate 1000 -o "$WORK/x.pvx"
expect_usage_error "unknown port selector" "$CLI" capture --port parport -o "$WORK/x.pvx"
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
for rate in nan NaN 0 -5 inf 1e400; do
    expect_usage_error "--rate wants a number" "$CLI" capture --port sim --rate "$rate" -o "$WORK/x.pvx"
done
# A value that looks like an option needs the "=" form to reach the number check.
expect_usage_error "--rate wants a number" "$CLI" capture --port sim --rate=-nan -o "$WORK/x.pvx"
expect_usage_error 'unknown command "frobnicate"' "$CLI" frobnicate
expect_usage_error "a command is needed" "$CLI"
[ ! -e "$WORK/x.pvx" ] || fail "a refused capture wrote a file"

# Help and version win anywhere, on standard output with exit 0.
for args in "--help" "-h" "help" "capture --help" "export -o --help"; do
    # shellcheck disable=SC2086
    expect_exit 0 "$CLI" $args
    expect_contains "$(cat "$OUT")" "pravex-cli capture [--port SELECTOR]"
    [ ! -s "$ERR" ] || fail "help wrote to standard error: $(cat "$ERR")"
done
expect_exit 0 "$CLI" info --version
expect_eq "version" "$(cat "$OUT")" "pravex-cli $PRAVEX_VERSION"
echo ok
