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

# An older analyzer's session declares 32 probes with one byte a sample: the 8 bits present open, as
# sigrok-cli shows them.
python3 -c '
import zipfile, sys
meta = "[device 1]\ncapturefile=logic-1\ntotal probes=32\nsamplerate=1 MHz\nunitsize=1\n"
meta += "".join("probe%d=P%d\n" % (n, n) for n in range(1, 33))
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("version", "1")
    z.writestr("metadata", meta)
    z.writestr("logic-1", bytes([0x01, 0x02, 0x04, 0x80, 0xFF, 0x00, 0x5A, 0xA5]))' "$WORK/old.sr"
expect_exit 0 "$CLI" export "$WORK/old.sr" -o "$WORK/old-back.sr"
expect_contains "$(cat "$ERR")" "24 kanálů"
sigrok-cli -i "$WORK/old.sr" -O bits -C P1,P2,P3,P4,P5,P6,P7,P8 | grep '^P' > "$WORK/want-bits"
sigrok-cli -i "$WORK/old-back.sr" -O bits | grep '^P' > "$WORK/got-bits"
[ -s "$WORK/got-bits" ] && cmp -s "$WORK/want-bits" "$WORK/got-bits" || fail "old session bits differ"

# 20,000,000 samples (twice our own largest capture): a UART frame past sample 15,000,000 is measured
# and decoded; info reads the size without unpacking the samples.
python3 -c '
import zipfile, sys
n, at, per = 20000000, 15000000, 100
data = bytearray(b"\x01") * n
for i, bit in enumerate([0] + [((0x4B >> b) & 1) for b in range(8)] + [1]):
    data[at + i * per : at + (i + 1) * per] = bytes([bit]) * per
meta = "[device 1]\ncapturefile=logic-1\ntotal probes=1\nsamplerate=1 MHz\nunitsize=1\nprobe1=RX\n"
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("version", "2")
    z.writestr("metadata", meta)
    for c in range(0, n, 4 << 20):
        z.writestr("logic-1-%d" % (c // (4 << 20) + 1), bytes(data[c : c + (4 << 20)]))' "$WORK/long20.sr"
expect_exit 0 "$CLI" info "$WORK/long20.sr"
expect_contains "$(cat "$OUT")" "samples: 20000000"
expect_exit 0 "$CLI" measure "$WORK/long20.sr" --json
expect_contains "$(cat "$OUT")" '"name": "RX", "rising": 4, "falling": 4'
expect_exit 0 "$CLI" decode "$WORK/long20.sr" -P uart:rx=RX:baudrate=10000
expect_contains "$(cat "$OUT")" "15000100-15000900 uart-1 rx-data: 4B"

# A VCD keeps its scopes in the names, offers a vector's bits and says what it leaves out.
cat > "$WORK/scoped.vcd" <<'VCD'
$timescale 1 us $end
$scope module tb $end $var wire 1 ! clk $end $var real 64 r level $end
$scope module dut $end $var wire 1 " clk $end $var wire 2 # bus [1:0] $end $upscope $end
$upscope $end $enddefinitions $end
#0 0! 0" b10 # r0.5 r
#1 1! 1" b01 #
#2
VCD
expect_exit 0 "$CLI" info --json "$WORK/scoped.vcd"
expect_contains "$(cat "$OUT")" '"names": ["tb.clk", "dut.clk", "bus[0]", "bus[1]", "", "", "", ""]'
expect_contains "$(cat "$ERR")" "level (real)"

# A VCD's rate may be chosen; a usage error when it is not a number.
expect_exit 0 "$CLI" info "$WORK/theirs.vcd" --rate 500000
expect_contains "$(cat "$OUT")" "samples: 8"
expect_exit 2 "$CLI" info "$WORK/theirs.vcd" --rate fast
echo ok
