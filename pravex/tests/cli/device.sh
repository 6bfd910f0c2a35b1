#!/bin/bash
# Captures from libsigrok's demo device give, sample for sample, what sigrok-cli gives with the same
# channels, rate, count and trigger; the scan lists it; bad choices say what the device offers.
source "$(dirname "$0")/lib.sh"
command -v sigrok-cli >/dev/null || { echo "sigrok-cli not installed"; exit 77; }

ALL=D0,D1,D2,D3,D4,D5,D6,D7

expect_exit 0 "$CLI" devices
expect_contains "$(cat "$OUT")" "demo"
expect_contains "$(cat "$OUT")" "D0 D1 D2 D3 D4 D5 D6 D7"
expect_exit 0 "$CLI" devices --json
expect_contains "$(cat "$OUT")" '"driver": "demo"'
expect_contains "$(cat "$OUT")" '"rates": {"min": 1, "max": 1000000000, "step": 1}'

# same NAME OURS THEIRS: the logic bytes of our session equal sigrok-cli's raw output (and are not empty).
same() {
    unzip -p "$2" logic-1-1 >"$WORK/ours.bin" || fail "$1: no logic in $2"
    [ -s "$3" ] || fail "$1: sigrok-cli wrote nothing"
    cmp "$WORK/ours.bin" "$3" || fail "$1: samples differ from sigrok-cli's"
}

# Free running, the first 8 channels, 200000 samples at 2 MHz.
expect_exit 0 "$CLI" capture --device demo --rate 2000000 --samples 200000 -o "$WORK/free.sr"
sigrok-cli -d demo --config samplerate=2000000 --samples 200000 -C $ALL -O binary -o "$WORK/free.bin" ||
    fail "sigrok-cli capture failed"
same "free running" "$WORK/free.sr" "$WORK/free.bin"
expect_exit 0 "$CLI" info --json "$WORK/free.sr"
expect_contains "$(cat "$OUT")" '"samples": 200000, "sample_rate": 2000000'
expect_contains "$(cat "$OUT")" '"names": ["D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7"]'

# Triggered on a rising d3 with 20 % before it (the demo sends at most 4096 samples after a trigger).
expect_exit 0 "$CLI" capture --device demo --rate 1000000 --samples 3000 --trigger rise --source 3 --pretrigger 20 \
    -o "$WORK/trig.sr"
sigrok-cli -d demo --config samplerate=1000000:captureratio=20 --samples 3000 -C $ALL -t D3=r -O binary \
    -o "$WORK/trig.bin" || fail "sigrok-cli triggered capture failed"
same "triggered" "$WORK/trig.sr" "$WORK/trig.bin"

# Chosen channels in the user's order: bit n of ours is the n-th chosen channel of theirs.
expect_exit 0 "$CLI" capture --device demo --rate 1000000 --samples 5000 --channels D6,2,D5 -o "$WORK/some.sr"
unzip -p "$WORK/some.sr" logic-1-1 | od -An -v -tu1 -w1 >"$WORK/got.txt"
sigrok-cli -d demo --config samplerate=1000000 --samples 5000 -C D0,D1,D2,D3,D4,D5,D6 -O binary |
    od -An -v -tu1 -w1 | awk '{v = $1; print int(v / 64) % 2 + 2 * (int(v / 2) % 2) + 4 * (int(v / 32) % 2)}' \
        >"$WORK/want.txt"
[ "$(wc -l <"$WORK/got.txt")" -eq 5000 ] || fail "chosen channels: not 5000 samples"
diff <(awk '{print $1 + 0}' "$WORK/got.txt") "$WORK/want.txt" >/dev/null || fail "chosen channels differ from sigrok-cli's"

# What the device does not offer is listed; nothing is written.
expect_exit 1 "$CLI" capture --device demo --rate 2000000000 -o "$WORK/bad.sr"
expect_contains "$(cat "$ERR")" "nenabízí vzorkovací kmitočet 2 GHz. Nabízí: 1 Hz až 1 GHz po 1 Hz."
expect_exit 1 "$CLI" capture --device demo --channels D0,A0 -o "$WORK/bad.sr"
expect_contains "$(cat "$ERR")" 'nemá kanál "A0". Nabízí: 1 D0,'
expect_exit 1 "$CLI" capture --device nosuch -o "$WORK/bad.sr"
expect_contains "$(cat "$ERR")" 'Ovladač "nosuch" knihovna libsigrok nezná.'
expect_exit 2 "$CLI" capture --device demo:conn -o "$WORK/bad.sr"
expect_exit 2 "$CLI" capture --device demo --port sim -o "$WORK/bad.sr"
[ ! -e "$WORK/bad.sr" ] || fail "a failed capture left a file"
echo "ok"
