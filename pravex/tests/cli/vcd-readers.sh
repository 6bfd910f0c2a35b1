#!/bin/bash
# Exported VCDs that other tools refused or could not finish: Czech channel names (GTKWave refuses a
# file with any byte outside ASCII) and a full-speed capture (readers make one sample per time unit).
# Runs under Xvfb, which GTKWave needs even for a script.
source "$(dirname "$0")/lib.sh"
command -v gtkwave >/dev/null || { echo "gtkwave not installed"; exit 77; }
command -v sigrok-cli >/dev/null || { echo "sigrok-cli not installed"; exit 77; }

cat > "$WORK/facs.tcl" <<'TCL'
set n [gtkwave::getNumFacs]
for {set i 0} {$i < $n} {incr i} { puts "fac: [gtkwave::getFacName $i]" }
puts "end: [gtkwave::getMaxTime]"
gtkwave::/File/Quit
TCL
# gtkwave_reads FILE: the wires and the last time GTKWave read from FILE, one a line.
gtkwave_reads() {
    timeout 60 gtkwave -S "$WORK/facs.tcl" "$1" 2>&1 | grep -E '^(fac|end): ' | sort
}

# Lines 0 and 1 named "Čas" and "Žluťoučký" (code page 1250 in the file).
cp "$DATA/triggered.pvx" "$WORK/cz.pvx"
printf '\xC8as      ' | dd of="$WORK/cz.pvx" bs=1 seek=14 conv=notrunc status=none
printf '\x8Elu\x9Dou\xE8k\xFD' | dd of="$WORK/cz.pvx" bs=1 seek=23 conv=notrunc status=none
"$CLI" export "$WORK/cz.pvx" -o "$WORK/cz.vcd" || fail "export with Czech names failed"
read_back=$(gtkwave_reads "$WORK/cz.vcd")
expect_contains "$read_back" "fac: pravex.Cas"
expect_contains "$read_back" "fac: pravex.Zlutoucky"
expect_contains "$read_back" "end: 16"
[ "$(grep -c '^fac: ' <<<"$read_back")" -eq 8 ] || fail "GTKWave read: $read_back"
expect_contains "$(cat "$WORK/cz.vcd")" '$comment Cas: \u010Cas $end'
sigrok-cli -I vcd -i "$WORK/cz.vcd" -O binary > "$WORK/cz.bin" || fail "sigrok-cli could not read cz.vcd"
tail -c 16 "$WORK/cz.bin" | cmp -s - "$DATA/triggered.logical.bin" || fail "Czech names changed the samples"

# A capture on the simulated port runs at hundreds of megasamples a second.
: > "$WORK/p.ini"
"$CLI" capture --port sim --ini "$WORK/p.ini" --lines data --samples 10000 -o "$WORK/fast.pvx" >/dev/null ||
    fail "simulated capture failed"
"$CLI" export "$WORK/fast.pvx" -o "$WORK/fast.vcd" || fail "export of the fast capture failed"
read_back=$(gtkwave_reads "$WORK/fast.vcd")
[ "$(grep -c '^fac: ' <<<"$read_back")" -eq 8 ] || fail "GTKWave read of the fast capture: $read_back"
# sigrok makes one sample per time unit: about 100 to 1000 of them per sample of ours, not millions.
sigrok-cli -I vcd -i "$WORK/fast.vcd" -O binary > "$WORK/fast.bin" || fail "sigrok-cli could not read fast.vcd"
made=$(stat -c %s "$WORK/fast.bin")
[ "$made" -ge 1000000 ] && [ "$made" -le 10100000 ] || fail "sigrok made $made samples of 10000"
echo ok
