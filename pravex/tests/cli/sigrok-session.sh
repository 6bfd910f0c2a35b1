#!/bin/bash
# A sigrok session written by pravex-cli export reads back in sigrok with the capture's samples,
# one a capture sample, its exact rate and its channel names.
source "$(dirname "$0")/lib.sh"
command -v sigrok-cli >/dev/null || { echo "sigrok-cli not installed"; exit 77; }

# The capture's samples as sigrok's CSV rows: one column a line, bit 0 first.
expected_rows() { # FIRST_BIT LAST_BIT < bytes
    local first=$1 last=$2 v row bit
    for v in $(od -An -v -tu1); do
        row=""
        for ((bit = first; bit <= last; bit++)); do
            row+="${row:+,}$(((v >> bit) & 1))"
        done
        echo "$row"
    done
}
csv_rows() {
    grep -v '^;' "$1" | tail -n +2
}

# The fixture at a measured rate: 961 360.25 Hz, in the header's hundredths and the exact field.
cp "$DATA/triggered.pvx" "$WORK/rate.pvx"
printf '\x40\xF0\xBA\x05' | dd of="$WORK/rate.pvx" bs=1 seek=10 conv=notrunc status=none
printf 'rate=961360.25' | dd of="$WORK/rate.pvx" bs=1 seek=130 conv=notrunc status=none
"$CLI" export "$WORK/rate.pvx" -o "$WORK/data.sr" || fail "export failed"
sigrok-cli -i "$WORK/data.sr" --show > "$WORK/show.txt" 2>&1 || fail "sigrok-cli cannot show data.sr: $(cat "$WORK/show.txt")"
expect_contains "$(cat "$WORK/show.txt")" "Samplerate: 961360"
sigrok-cli -i "$WORK/data.sr" -O csv > "$WORK/data.csv" || fail "sigrok-cli could not read data.sr"
expect_contains "$(cat "$WORK/data.csv")" "; Channels (8/8): CLK, Čas, d2, d3, d4, d5, d6, DATA7"
expect_contains "$(cat "$WORK/data.csv")" "; Samplerate: 961.36 kHz"
[ "$(csv_rows "$WORK/data.csv")" = "$(expected_rows 0 7 < "$DATA/triggered.logical.bin")" ] ||
    fail "data lines differ: $(csv_rows "$WORK/data.csv" | tr '\n' ' ')"

# A name with a backslash (an escape character to sigrok) and comment characters keeps the file readable.
cp "$WORK/rate.pvx" "$WORK/odd.pvx"
printf 'a\\bc;#' | dd of="$WORK/odd.pvx" bs=1 seek=14 conv=notrunc status=none
"$CLI" export "$WORK/odd.pvx" -o "$WORK/odd.sr" || fail "export with an odd name failed"
sigrok-cli -i "$WORK/odd.sr" -O csv > "$WORK/odd.csv" 2>&1 || fail "sigrok-cli could not read odd.sr: $(cat "$WORK/odd.csv")"
expect_contains "$(cat "$WORK/odd.csv")" '; Channels (8/8): a\bc;#, Čas,'
[ "$(csv_rows "$WORK/odd.csv")" = "$(expected_rows 0 7 < "$DATA/triggered.logical.bin")" ] ||
    fail "odd names lost samples: $(csv_rows "$WORK/odd.csv" | tr '\n' ' ')"

# Status lines: five channels from bits 3..7, named Err..Busy where the capture names none.
"$CLI" export "$WORK/rate.pvx" --lines status -o "$WORK/status.sr" || fail "status export failed"
sigrok-cli -i "$WORK/status.sr" -O csv > "$WORK/status.csv" || fail "sigrok-cli could not read status.sr"
expect_contains "$(cat "$WORK/status.csv")" "; Channels (5/5): Err, Sel, PE, ACK, DATA7"
[ "$(csv_rows "$WORK/status.csv")" = "$(expected_rows 3 7 < "$DATA/triggered.logical.bin")" ] ||
    fail "status lines differ: $(csv_rows "$WORK/status.csv" | tr '\n' ' ')"

# A capture longer than one member of the archive gives every sample, the same as the VCD export at
# 1 MHz, where one time unit is one sample. Runs of random length keep the VCD small.
python3 -c '
import random, sys
r = random.Random(7); out = bytearray()
while len(out) < 300000:
    out += bytes([r.randrange(256)]) * r.randrange(1, 300)
sys.stdout.buffer.write(out)' > "$WORK/runs.bin"
: > "$WORK/p.ini"
"$CLI" capture --port "script:$WORK/runs.bin" --ini "$WORK/p.ini" --samples 4500000 --lines data --rate 1000000 \
    -o "$WORK/long.pvx" >/dev/null || fail "scripted capture failed"
printf '\x00\xE1\xF5\x05' | dd of="$WORK/long.pvx" bs=1 seek=10 conv=notrunc status=none
printf '%69s' '' | dd of="$WORK/long.pvx" bs=1 seek=130 conv=notrunc status=none
"$CLI" export "$WORK/long.pvx" -o "$WORK/long.sr" || fail "long export failed"
"$CLI" export "$WORK/long.pvx" -o "$WORK/long.vcd" || fail "long VCD export failed"
sigrok-cli -i "$WORK/long.sr" -O binary > "$WORK/long-sr.bin" || fail "sigrok-cli could not read long.sr"
sigrok-cli -I vcd -i "$WORK/long.vcd" -O binary > "$WORK/long-vcd.bin" || fail "sigrok-cli could not read long.vcd"
# The VCD's binary output starts with one "META ..." text line.
tail -c +$(($(head -n 1 "$WORK/long-vcd.bin" | wc -c) + 1)) "$WORK/long-vcd.bin" > "$WORK/long-vcd.samples"
[ "$(stat -c %s "$WORK/long-sr.bin")" -eq 4500000 ] || fail "long.sr holds $(stat -c %s "$WORK/long-sr.bin") samples"
cmp -s "$WORK/long-sr.bin" "$WORK/long-vcd.samples" || fail "long.sr and long.vcd differ"

# A write that fails (here: the file size limit) gives one line, exit 1, and keeps the file it would replace.
mkdir "$WORK/out"
echo old > "$WORK/out/x.sr"
status=0
(trap '' XFSZ; ulimit -f 8; "$CLI" export "$WORK/long.pvx" -o "$WORK/out/x.sr") 2>"$WORK/err" || status=$?
[ "$status" -eq 1 ] || fail "exit status $status for a failed write"
[ "$(wc -l <"$WORK/err")" -eq 1 ] || fail "not one line: $(cat "$WORK/err")"
expect_contains "$(cat "$WORK/err")" "pravex-cli: $WORK/out/x.sr: "
[ "$(cat "$WORK/out/x.sr")" = old ] || fail "the failed write changed x.sr"
[ "$(ls -A "$WORK/out")" = x.sr ] || fail "the failed write left: $(ls -A "$WORK/out")"
echo ok
