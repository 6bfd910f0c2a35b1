#!/bin/bash
# pravex-cli capture on a scripted and on the simulated port.
source "$(dirname "$0")/lib.sh"

# Data lines: the port check reads the data register twice and the trigger takes one reading as
# the previous value, so the first stored sample is script byte 3 and the rise is byte 4.
printf '\x00\x00\x00\x00\x80\x40\x20\x10' > "$WORK/rise.bin"
: > "$WORK/p.ini"
out=$("$CLI" capture --port "script:$WORK/rise.bin" --ini "$WORK/p.ini" --samples 16 --lines data \
    --trigger rise --source 7 --pretrigger 0 --rate 1000 -o "$WORK/rise.pvx") || fail "capture failed: $out"
# The trigger sample counts from 0, as measure and the exports do: the first sample here.
expect_contains "$out" "trigger: fired at sample 0 (17 samples read)"
expect_contains "$out" "samples: 16"
info=$("$CLI" info --json "$WORK/rise.pvx") || fail "info failed"
expect_contains "$info" '"samples": 16'
expect_contains "$info" '"ring_start": 2'
# The rate given is the capture's, not how fast this machine played the script back.
expect_contains "$out" "sample rate: 1000 Hz"
expect_contains "$info" '"sample_rate": 1000,'

# No edge within the time-out: 1 s at the 1000 S/s given is 1000 samples.
printf '\x00' > "$WORK/flat.bin"
out=$("$CLI" capture --port "script:$WORK/flat.bin" --samples 100 --lines data --trigger fall --source 3 \
    --timeout 1 --rate 1000 -o "$WORK/flat.pvx" 2>"$WORK/err") || fail "timed-out capture failed: $out"
expect_contains "$out" "trigger: timed out after 1000 samples"
expect_contains "$(cat "$WORK/err")" "Vzorkování přerušeno nastaveným časovým omezením 1s."
info=$("$CLI" info --json "$WORK/flat.pvx") || fail "info of the timed-out capture failed"
expect_contains "$info" '"ring_start": 1'

# The settings file gives what the options do not: status lines, so no port check reads.
printf '[sampling]\nbuffer size=100000\n[port]\ninput=status links\ndevice=script:%s\n' "$WORK/rise.bin" > "$WORK/s.ini"
out=$("$CLI" capture --ini "$WORK/s.ini" --rate 1000 -o "$WORK/s.pvx") || fail "capture from ini failed: $out"
expect_contains "$out" "port: script"
expect_contains "$out" "samples: 100000"

# The simulated port's lines change all the time: a trigger on any line fires at once.
out=$("$CLI" capture --port sim --samples 100000 --lines data --trigger change --source 8 --timeout 5 \
    -o "$WORK/sim.pvx") || fail "simulated capture failed: $out"
expect_contains "$out" "port: simulated port"
expect_contains "$out" "trigger: fired"
# Control characters of a name reach the terminal escaped.
cp "$DATA/triggered.pvx" "$WORK/names.pvx"
printf 'a\x1b[2Jb' | dd of="$WORK/names.pvx" bs=1 seek=14 conv=notrunc status=none
info=$("$CLI" info "$WORK/names.pvx") || fail "info of a name with control characters failed"
expect_contains "$info" 'line 0: name "a\x1B[2Jb"'
case "$info" in *$'\x1b'*) fail "a control character reached the output" ;; esac

# Too little memory for a 10,000,000-sample buffer: the program's message and exit 1, no abort.
# (A sanitizer's shadow memory needs far more address space than any such limit; clang links the
# sanitizer in, so look for it in the binary itself.)
if ! grep -q __asan_init "$CLI"; then
    printf '\x05' > "$WORK/const.bin"
    "$CLI" capture --port "script:$WORK/const.bin" --samples 10000000 --rate 1000 -o "$WORK/big.pvx" >/dev/null ||
        fail "capture of 10,000,000 samples failed"
    for command in "info $WORK/big.pvx" "export $WORK/big.pvx -o $WORK/big.vcd" "export $WORK/big.pvx -o $WORK/big.sr" \
        "capture --port script:$WORK/const.bin --samples 10000000 --rate 1000 -o $WORK/big2.pvx"; do
        status=0
        # shellcheck disable=SC2086
        # The limit leaves room for the shared libraries (the decoder library brings its interpreter,
        # about 10 MB of mappings; libsigrok and its USB and serial libraries a few MB more) but not
        # for the buffer.
        (ulimit -v 30000; exec "$CLI" $command) >"$WORK/out" 2>"$WORK/err" || status=$?
        [ "$status" -eq 1 ] || fail "$command with little memory exited $status: $(cat "$WORK/err")"
        [ "$(cat "$WORK/err")" = "pravex-cli: Málo paměti pro alokaci bufferu!" ] ||
            fail "$command with little memory said: $(cat "$WORK/err")"
    done
fi

# A save that fails half-way (a 1 kB file-size limit) keeps the file it was to replace.
cp "$DATA/triggered.pvx" "$WORK/keep.pvx"
printf '\x00\xff' > "$WORK/alternate.bin"
status=0
(trap '' XFSZ; ulimit -f 1; exec "$CLI" capture --port "script:$WORK/alternate.bin" --samples 1000 --rate 1000 \
    -o "$WORK/keep.pvx") >"$WORK/out" 2>"$WORK/err" || status=$?
[ "$status" -eq 1 ] || fail "a failed save exited $status"
expect_contains "$(cat "$WORK/err")" "keep.pvx"
cmp -s "$DATA/triggered.pvx" "$WORK/keep.pvx" || fail "a failed save changed the previous file"
[ -z "$(find "$WORK" -maxdepth 1 -name '.keep.pvx*')" ] || fail "a failed save left a temporary file"
echo ok
