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
head -1 "$OUT" | grep -Eq '^[0-9]+-[0-9]+ uart-1 rx-data: Start bit$' || fail "not a line a start bit: $(head -1 "$OUT")"

# JSON: an array of objects with the decoder and all texts.
expect_exit 0 "$CLI" decode "$WORK/uart.pvx" -P uart:rx=d0:baudrate=9600:format=ascii --json
python3 -c '
import json, sys
items = json.load(open(sys.argv[1]))
data = [i for i in items if i["row"] == "rx-data" and not i["texts"][0].endswith("bit")]
assert [i["texts"][0] for i in data][:2] == ["H", "i"], data[:2]
assert all(i["decoder"] == "uart" and i["instance"] == "uart-1" and i["start"] < i["end"] for i in items)' "$OUT" ||
    fail "JSON output is wrong"

# A 16-channel session, "Hi" on D0 and "Yo" on D8: each UART by its channel's name, as sigrok-cli does with
# the same file, also with the channels taken in another order; a name that is one line's channel and
# another line's name is refused.
python3 - "$WORK/s16.sr" <<'PY'
import sys, zipfile, struct
def frames(text, idle):
    bits = [1] * idle
    for b in text:
        bits += [0] + [(b >> i) & 1 for i in range(8)] + [1, 1]
    return [x for bit in bits for x in [bit] * 104]
a, b = frames(b"Hi", 300), frames(b"Yo", 320)
n = max(len(a), len(b)) + 500
a += [1] * (n - len(a)); b += [1] * (n - len(b))
data = b"".join(struct.pack("<H", 0xFEFE | a[i] | b[i] << 8) for i in range(n))
meta = "[global]\nsigrok version=0.5.2\n\n[device 1]\ncapturefile=logic-1\ntotal probes=16\nsamplerate=1 MHz\n"
meta += "".join("probe%d=D%d\n" % (i + 1, i) for i in range(16)) + "unitsize=2\n"
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("version", "2"); z.writestr("metadata", meta); z.writestr("logic-1-1", data)
PY
two="-P uart:rx=D0:baudrate=9600 -P uart:rx=D8:baudrate=9600"
sigrok-cli -i "$WORK/s16.sr" $two -A uart=rx-data > "$WORK/want16.txt"
expect_eq "sigrok-cli's two UARTs" "$(tr '\n' ' ' < "$WORK/want16.txt")" "uart-1: 48 uart-1: 69 uart-2: 59 uart-2: 6F "
for channels in "" "--channels D0,D8" "--channels D0,D3,D8"; do
    # shellcheck disable=SC2086
    expect_exit 0 "$CLI" decode "$WORK/s16.sr" $channels $two
    grep ' rx-data: ' "$OUT" | grep -v ' bit$' | sed -E 's/^[0-9]+-[0-9]+ (uart-[12]) rx-data: /\1: /' > "$WORK/got16.txt"
    cmp -s "$WORK/want16.txt" "$WORK/got16.txt" || fail "$channels: $(tr '\n' ' ' < "$WORK/got16.txt")"
done
expect_exit 1 "$CLI" decode "$WORK/s16.sr" --channels D8,D0 -P uart:rx=D0:baudrate=9600
expect_contains "$(cat "$ERR")" 'Jméno "D0" je nejednoznačné: kanál D0 záznamu je na lince d1 (zadejte d1), linka d0 nese kanál D8 (zadejte D8).'
expect_exit 0 "$CLI" decode "$WORK/s16.sr" --channels D8,D0 -P uart:rx=d1:baudrate=9600:format=ascii
expect_eq "d1 is D0" "$(grep ' rx-data: .$' "$OUT" | sed 's/.*: //' | tr -d '\n')" "Hi"

# Rates that no capture was taken at are refused when the file is read, not decoded with a wrong or
# undefined rate (the decoder library refuses them too, for rates given on the command line).
for rate in "1e300 Hz" "0.000001 Hz" "200 GHz"; do
    python3 -c '
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z, zipfile.ZipFile(sys.argv[2], "w") as out:
    for name in z.namelist():
        data = z.read(name)
        if name == "metadata":
            data = data.replace(b"samplerate=1 MHz", ("samplerate=" + sys.argv[3]).encode())
        out.writestr(name, data)' "$WORK/s16.sr" "$WORK/rate.sr" "$rate"
    expect_exit 1 "$CLI" decode "$WORK/rate.sr" --channels D0 -P uart:rx=D0
    expect_contains "$(cat "$ERR")" "neplatná vzorkovací frekvence"
done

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
