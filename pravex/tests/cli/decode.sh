#!/bin/bash
# pravex-cli decode gives the bytes sigrok-cli decodes from the same capture exported as a session,
# over every file kind it opens, and clear errors for a bad decoder stack.
source "$(dirname "$0")/lib.sh"
command -v sigrok-cli >/dev/null || { echo "sigrok-cli not installed"; exit 77; }

# "Hi, 0x00 0xFF!" as 9600-baud 8N1 on d0 at 1 MHz, d1 held high.
python3 -c '
import sys
out = bytearray([3]) * 300
for b in b"Hi\x00\xff!":
    for bit in [0] + [(b >> i) & 1 for i in range(8)] + [1]:
        out += bytes([2 | bit]) * 104
out += bytes([3]) * 400
sys.stdout.buffer.write(out)' > "$WORK/uart.bin"
n=$(stat -c %s "$WORK/uart.bin")
: > "$WORK/p.ini"
"$CLI" capture --port "script:$WORK/uart.bin" --ini "$WORK/p.ini" --samples "$n" --lines data --rate 1000000 \
    -o "$WORK/uart.pvx" > /dev/null || fail "capture failed"
"$CLI" export "$WORK/uart.pvx" -o "$WORK/uart.sr" || fail "export failed"
"$CLI" export "$WORK/uart.pvx" -o "$WORK/uart.vcd" || fail "export failed"
sigrok-cli -i "$WORK/uart.sr" -P uart:rx=d0:baudrate=9600 -A uart=rx-data | sed 's/^uart-1: //' > "$WORK/want.txt"
expect_eq "sigrok-cli's bytes" "$(tr '\n' ' ' < "$WORK/want.txt")" "48 69 00 FF 21 "

for file in uart.pvx uart.sr uart.vcd; do
    expect_exit 0 "$CLI" decode "$WORK/$file" -P uart:rx=d0:baudrate=9600
    grep ' rx-data: ' "$OUT" | grep -v ' bit$' | sed 's/.*: //' > "$WORK/got.txt"
    cmp -s "$WORK/want.txt" "$WORK/got.txt" || fail "$file: bytes differ: $(tr '\n' ' ' < "$WORK/got.txt")"
done
head -1 "$OUT" | grep -Eq '^[0-9]+-[0-9]+ rx-data: Start bit$' || fail "not a line a start bit: $(head -1 "$OUT")"

# JSON: an array of objects with the decoder and all texts.
expect_exit 0 "$CLI" decode "$WORK/uart.pvx" -P uart:rx=d0:baudrate=9600:format=ascii --json
python3 -c '
import json, sys
items = json.load(open(sys.argv[1]))
data = [i for i in items if i["row"] == "rx-data" and not i["texts"][0].endswith("bit")]
assert [i["texts"][0] for i in data][:2] == ["H", "i"], data[:2]
assert all(i["decoder"] == "uart" and i["start"] < i["end"] for i in items)' "$OUT" || fail "JSON output is wrong"

# The list names the decoders with their channels and options.
expect_exit 0 "$CLI" decode --list
expect_contains "$(cat "$OUT")" "i2c - Inter-Integrated Circuit: Two-wire, multi-master, serial bus."
expect_contains "$(cat "$OUT")" "  channels: scl, sda"
expect_exit 0 "$CLI" decode --list --json
python3 -c 'import json, sys; d = {x["id"]: x for x in json.load(open(sys.argv[1]))}; assert "rx" in d["uart"]["optional_channels"]' \
    "$OUT" || fail "decoder list JSON is wrong"

# Errors: one line on stderr, status 1 (2 for usage errors).
expect_exit 1 "$CLI" decode "$WORK/uart.pvx" -P nosuch
expect_contains "$(cat "$ERR")" 'Dekodér "nosuch" není nainstalován.'
expect_exit 1 "$CLI" decode "$WORK/uart.pvx" -P i2c:scl=d1
expect_contains "$(cat "$ERR")" "chybí povinný kanál sda"
expect_exit 1 "$CLI" decode "$WORK/uart.pvx" -P uart:rx=d0:parity=maybe
expect_contains "$(cat "$ERR")" "může být: none, odd, even"
expect_exit 2 "$CLI" decode "$WORK/uart.pvx"
expect_exit 2 "$CLI" decode "$WORK/uart.pvx" -P uart:rx
echo ok
