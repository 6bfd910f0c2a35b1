#!/bin/bash
# A VCD written by pravex-cli export reads back with the same sample values in another tool.
source "$(dirname "$0")/lib.sh"
command -v sigrok-cli >/dev/null || { echo "sigrok-cli not installed"; exit 77; }

# sigrok's binary output starts with one "META ..." text line, then one byte a sample.
samples_of() {
    local header
    header=$(head -n 1 "$1" | wc -c)
    tail -c +$((header + 1)) "$1" | od -An -v -tu1 | tr -s ' \n' ' '
}

"$CLI" export "$DATA/triggered.pvx" -o "$WORK/data.vcd" || fail "export failed"
sigrok-cli -I vcd -i "$WORK/data.vcd" -O binary > "$WORK/data.bin" || fail "sigrok-cli could not read data.vcd"
expected=$(od -An -v -tu1 "$DATA/triggered.logical.bin" | tr -s ' \n' ' ')
[ "$(samples_of "$WORK/data.bin")" = "$expected" ] || fail "data lines differ: $(samples_of "$WORK/data.bin") vs $expected"

# Names that are no VCD token ("$end", a blank) still give eight channels with the same samples.
cp "$DATA/triggered.pvx" "$WORK/names.pvx"
printf '$end' | dd of="$WORK/names.pvx" bs=1 seek=14 conv=notrunc status=none
printf 'a b' | dd of="$WORK/names.pvx" bs=1 seek=23 conv=notrunc status=none
"$CLI" export "$WORK/names.pvx" -o "$WORK/names.vcd" || fail "export with odd names failed"
sigrok-cli -I vcd -i "$WORK/names.vcd" -O binary > "$WORK/names.bin" || fail "sigrok-cli could not read names.vcd"
[ "$(samples_of "$WORK/names.bin")" = "$expected" ] || fail "odd names lost lines: $(samples_of "$WORK/names.bin")"

# Status lines: five wires, Err..Busy, which sigrok packs into bits 0..4.
"$CLI" export "$DATA/triggered.pvx" --lines status -o "$WORK/status.vcd" || fail "status export failed"
sigrok-cli -I vcd -i "$WORK/status.vcd" -O binary > "$WORK/status.bin" || fail "sigrok-cli could not read status.vcd"
status_expected=""
for v in $expected; do
    status_expected+=" $((v >> 3))"
done
[ "$(samples_of "$WORK/status.bin")" = "$status_expected " ] ||
    fail "status lines differ: $(samples_of "$WORK/status.bin") vs $status_expected"
echo ok
