#!/usr/bin/env bash
# rastrel-cli end to end: a scripted capture is byte-exact, stats counts between the marks and
# writes stat.txt to the current folder, and failures name their cause.
source "$(dirname "$0")/../../tests/lib/cli.sh"
set -eo pipefail
cli=$(cli_path rastrel-cli)
cd "$WORK"

# Script bytes 00 01 .. FF. No quiet phase (D 0); the trigger wait reads 01 then 02 (bit 0
# changes), so with P = 1 sample i is the byte 3 + 2i (mod 256).
for i in $(seq 0 255); do printf "\\x$(printf %02x "$i")"; done >ramp.bin
"$cli" capture --port script:ramp.bin --delay 0 --period 1 --channel 1 -o cap.rsq >/dev/null
[ "$(stat -c %s cap.rsq)" = 32767 ] || fail "capture is $(stat -c %s cap.rsq) bytes"
[ "$(od -An -tx1 -N4 cap.rsq | tr -d ' ')" = "03050709" ] || fail "first samples $(od -An -tx1 -N4 cap.rsq)"
[ "$(byte_at cap.rsq 32766)" = ff ] || fail "last sample $(byte_at cap.rsq 32766)"

# Bits 1..7 of 3 + 2i count i + 1: bit 1 flips on every sample, bit 2 every second, ...
"$cli" stats cap.rsq --mark1 10 --mark2 20 >out.txt
expected=$'Ch[0]: 0 Changes\nCh[1]: 11 Changes\nCh[2]: 6 Changes\nCh[3]: 3 Changes\nCh[4]: 1 Changes\nCh[5]: 1 Changes\nCh[6]: 0 Changes\nCh[7]: 0 Changes'
[ "$(cat out.txt)" = "$expected" ] || fail "stats printed: $(cat out.txt)"
cmp -s out.txt stat.txt || fail "stat.txt differs from what was printed"

# Marks in the wrong order count nothing.
"$cli" stats cap.rsq --mark1 20 --mark2 10 >/dev/null
[ "$(grep -c ': 0 Changes' stat.txt)" = 8 ] || fail "reversed marks: $(cat stat.txt)"

# An address with no device behind it reads FF; the data register of another base works too.
"$cli" capture --port script:ramp.bin --address 500 --delay 0 -o none.rsq >/dev/null
head -c 32767 /dev/zero | tr '\0' '\377' >ff.bin
cmp -s none.rsq ff.bin || fail "address 500 did not read FF"
"$cli" capture --port script:ramp.bin --address 0x278 --delay 0 --period 1 -o lpt2.rsq >/dev/null
cmp -s cap.rsq lpt2.rsq || fail "capture at 278 differs"

# Failures: exit status and a message naming the cause.
expect_error bogus "$cli" capture --port bogus -o x.rsq
expect_error sim:0 "$cli" capture --port sim:0 -o x.rsq

# Without a real port the default is the simulated port at the speed of real hardware.
if [ ! -e /dev/parport0 ]; then
    out=$("$cli" capture -o default.rsq) || fail "default capture failed: $out"
    [[ "$out" == *"(simulated port, 1000 ns a read)"* ]] || fail "default capture used: $out"
    out=$("$cli" capture --port sim --delay 0 -o fast.rsq) || fail "sim capture failed: $out"
    [[ "$out" == *"(simulated port)"* ]] || fail "--port sim used: $out"
fi
# --timeout: a trigger channel that changes faster than the quiet phase allows (the 1 kHz clock
# against 1000 checks of 1 us) would keep the capture waiting for ever; the timeout ends it with
# one line, status 1 and no file. A capture that comes in time is written as usual.
start=$(date +%s%N)
expect_exit 1 "$cli" capture --port sim:1000 --channel 4 --timeout 0.3 -o hang.rsq
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
[ "$elapsed_ms" -lt 10000 ] || fail "time-out of 0.3 s took $elapsed_ms ms"
[ ! -e hang.rsq ] || fail "a timed-out capture wrote its file"
[ "$(wc -l <"$ERR")" = 1 ] || fail "time-out message: $(cat "$ERR")"
expect_contains "$(cat "$ERR")" "0.3 s"
"$cli" capture --port script:ramp.bin --delay 0 --period 1 --timeout 5 -o timed.rsq >/dev/null ||
    fail "capture with a timeout failed"
cmp -s cap.rsq timed.rsq || fail "capture with a timeout differs"
for bad in 0 -1 nan inf -inf 1e999 abc 2s ""; do
    expect_usage_error --timeout "$cli" capture --port script:ramp.bin --timeout "$bad" -o bad.rsq
done
[ ! -e bad.rsq ] || fail "a refused --timeout wrote a file"

expect_error missing.rsq "$cli" stats missing.rsq
expect_usage_error --mark1 "$cli" stats cap.rsq --mark1 ten

# The command line: help and version on standard output with status 0, every mistake one line
# and status 2.
expect_exit 0 "$cli" --help
expect_contains "$(cat "$OUT")" "rastrel-cli capture"
expect_exit 0 "$cli" capture --help
expect_contains "$(cat "$OUT")" "--timeout S"
expect_exit 0 "$cli" --version
expect_contains "$(cat "$OUT")" "rastrel-cli "
[ "$(wc -l <"$OUT")" = 1 ] || fail "--version printed: $(cat "$OUT")"
expect_usage_error "unknown option --bogus" "$cli" capture --bogus -o x.rsq
expect_usage_error "--delay given twice" "$cli" capture --delay 0 --delay 1 -o x.rsq
expect_usage_error "--mark1 given twice" "$cli" stats cap.rsq --mark1 1 --mark1 2
expect_usage_error "-o" "$cli" capture --port sim
expect_usage_error "unknown command" "$cli" trace
expect_usage_error "command" "$cli"
expect_usage_error "unexpected argument" "$cli" stats cap.rsq other.rsq
[ ! -e x.rsq ] || fail "a refused command line wrote a file"
echo "rastrel-cli passed"
