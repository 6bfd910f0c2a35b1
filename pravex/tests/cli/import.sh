#!/bin/bash
# Sessions and dumps written by sigrok-cli from our own exports open in pravex-cli with the same
# samples, names and rate; wide sessions need a choice of channels, analog-only ones are refused.
source "$(dirname "$0")/lib.sh"
command -v sigrok-cli >/dev/null || { echo "sigrok-cli not installed"; exit 77; }

# The 16 logical samples of the fixture, as info's and measure's JSON see them.
"$CLI" measure "$DATA/triggered.pvx" --json > "$WORK/want.json" || fail "measure of the fixture failed"

# .pvx -> .sr (ours) -> sigrok-cli's own session and dump -> pravex-cli again.
"$CLI" export "$DATA/triggered.pvx" -o "$WORK/ours.sr" || fail "export failed"
sigrok-cli -i "$WORK/ours.sr" -o "$WORK/theirs.sr" || fail "sigrok-cli could not rewrite the session"
sigrok-cli -i "$WORK/ours.sr" -O vcd -o "$WORK/theirs.vcd" || fail "sigrok-cli could not write a VCD"
for file in ours.sr theirs.sr theirs.vcd; do
    expect_exit 0 "$CLI" measure "$WORK/$file" --json
    expect_eq "measure of $file" "$(cat "$OUT")" "$(cat "$WORK/want.json")"
    expect_exit 0 "$CLI" info "$WORK/$file"
    expect_contains "$(cat "$OUT")" 'line 1: name "Čas"'
done

# Round trip back to our own file keeps every sample.
"$CLI" export "$WORK/theirs.sr" -o "$WORK/back.sr" || fail "export of an opened session failed"
[ "$(unzip -p "$WORK/back.sr" logic-1-1 | od -An -tx1)" = "$(unzip -p "$WORK/ours.sr" logic-1-1 | od -An -tx1)" ] ||
    fail "samples changed on the way back"

# A session with 12 channels (two bytes a sample) lists them until 8 at most are chosen.
sigrok-cli -d demo:logic_channels=12:analog_channels=0 --samples 64 -o "$WORK/wide.sr" || fail "demo capture failed"
expect_exit 1 "$CLI" info "$WORK/wide.sr"
expect_contains "$(cat "$ERR")" "má 12 logických kanálů"
expect_contains "$(cat "$ERR")" "12 D11"
expect_exit 0 "$CLI" export "$WORK/wide.sr" --channels D11,D3 -o "$WORK/two.sr"
sigrok-cli -i "$WORK/wide.sr" -O csv -C D11,D3 | grep -v '^;' | tail -n +2 | awk -F, '{print $2 "," $1}' > "$WORK/want.csv"
sigrok-cli -i "$WORK/two.sr" -O csv -C D11,D3 | grep -v '^;' | tail -n +2 > "$WORK/got.csv"
[ -s "$WORK/got.csv" ] && cmp -s "$WORK/want.csv" "$WORK/got.csv" || fail "chosen channels differ"

# Analog-only and damaged files are refused with a message.
sigrok-cli -d demo --channels A0 --samples 16 -o "$WORK/analog.sr" || fail "analog capture failed"
expect_exit 1 "$CLI" info "$WORK/analog.sr"
expect_contains "$(cat "$ERR")" "jen analogové kanály"
head -c 100 "$WORK/ours.sr" > "$WORK/cut.sr"
expect_exit 1 "$CLI" info "$WORK/cut.sr"
expect_contains "$(cat "$ERR")" "je poškozen"

# A VCD's rate may be chosen; a usage error when it is not a number.
expect_exit 0 "$CLI" info "$WORK/theirs.vcd" --rate 500000
expect_contains "$(cat "$OUT")" "samples: 8"
expect_exit 2 "$CLI" info "$WORK/theirs.vcd" --rate fast
echo ok
