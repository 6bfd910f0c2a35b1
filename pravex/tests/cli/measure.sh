#!/bin/bash
# pravex-cli measure: figures of a known capture, a range, status-line names and the errors.
source "$(dirname "$0")/lib.sh"
command -v python3 >/dev/null || { echo "python3 not installed"; exit 77; }

# check JSON PYTHON-EXPRESSION...: each expression, with the parsed answer as `m` and its channels by
# index as `c`, must be true.
check() {
    local json=$1
    shift
    python3 - "$json" "$@" <<'PY' || fail "measure answered: $json"
import json, sys
m = json.loads(sys.argv[1])
c = {ch["index"]: ch for ch in m["channels"]}
for expression in sys.argv[2:]:
    if not eval(expression):
        sys.exit("not true: " + expression)
PY
}

# Line 0 ("CLK") of the fixture at 1 MS/s reads 0111010000010110: edges at 1, 4, 5, 6, 11, 12, 13 and 15.
json=$("$CLI" measure --json "$DATA/triggered.pvx") || fail "measure failed"
check "$json" 'm["rate"] == 1e6 and m["samples"] == 16' 'sorted(c) == list(range(8))' \
    'c[0]["name"] == "CLK" and c[0]["rising"] == 4 and c[0]["falling"] == 4' \
    'c[0]["high"] == {"min": 1e-6, "max": 3e-6, "mean": 1.75e-6, "count": 4}' \
    'c[0]["low"]["count"] == 3 and c[0]["low"]["max"] == 5e-6' \
    'c[0]["period"] == {"min": 2e-6, "max": 6e-6, "mean": 4e-6, "count": 3}' \
    'c[0]["frequency"] == 250000 and c[0]["duty"] == 0.4375'

# Samples 4 to 11: the rise at 4 needs sample 3 and does not count.
json=$("$CLI" measure --json "$DATA/triggered.pvx" --from 4 --to 12) || fail "measure of a range failed"
check "$json" 'm["samples"] == 8' 'c[0]["rising"] == 2 and c[0]["falling"] == 1' \
    'c[0]["high"]["count"] == 1 and c[0]["low"]["min"] == 5e-6' \
    'abs(c[0]["frequency"] - 1e6 / 6) < 1e-6 and c[0]["duty"] == 0.25'
json=$("$CLI" measure --json "$DATA/triggered.pvx" --from 3 --to 3) || fail "measure of an empty range failed"
check "$json" 'm["samples"] == 0' 'all(ch["duty"] is None and ch["frequency"] is None for ch in c.values())' \
    'c[0]["high"] == {"min": None, "max": None, "mean": None, "count": 0}'

# A status-line capture records its lines: measure, info and export then name Err..Busy. Err toggles
# at every sample; Busy is inverted on the port, so a low script bit reads high.
printf '\x08\x00' > "$WORK/toggle.bin"
: > "$WORK/p.ini"
"$CLI" capture --port "script:$WORK/toggle.bin" --ini "$WORK/p.ini" --samples 100 --lines status --rate 1000 \
    -o "$WORK/status.pvx" >/dev/null || fail "status capture failed"
json=$("$CLI" measure --json "$WORK/status.pvx") || fail "measure of the status capture failed"
check "$json" '[ch["name"] for ch in m["channels"]] == ["Err", "Sel", "PE", "ACK", "Busy"]' \
    'c[3]["rising"] + c[3]["falling"] == 99 and c[3]["duty"] == 0.5' \
    'abs(c[3]["frequency"] * c[3]["period"]["mean"] - 1) < 1e-9' \
    'c[7]["duty"] == 1 and c[7]["rising"] == 0 and c[7]["frequency"] is None'
expect_contains "$("$CLI" info "$WORK/status.pvx")" "lines: status"
expect_contains "$("$CLI" info --json "$WORK/status.pvx")" '"lines": "status"'
"$CLI" export "$WORK/status.pvx" -o "$WORK/status.vcd" || fail "export of the status capture failed"
expect_contains "$(cat "$WORK/status.vcd")" ' Busy $end'
grep -q ' d0 \$end' "$WORK/status.vcd" && fail "a status capture was exported as data lines"
# A file that does not say keeps the data lines; --lines still decides.
expect_contains "$("$CLI" info "$DATA/triggered.pvx")" "lines: not recorded"
json=$("$CLI" measure --json --lines status "$DATA/triggered.pvx") || fail "measure --lines status failed"
check "$json" 'sorted(c) == [3, 4, 5, 6, 7]'

# The text form names the lines too.
expect_contains "$("$CLI" measure "$DATA/triggered.pvx")" 'line 0 "CLK": rising 4, falling 4'

# Nanoseconds at the rates of today's devices: d3 toggles at every sample of 1 GS/s.
"$CLI" capture --port "script:$WORK/toggle.bin" --ini "$WORK/p.ini" --samples 100 --lines data \
    --rate 1000000000 -o "$WORK/fast.pvx" >/dev/null || fail "fast capture failed"
text=$("$CLI" measure "$WORK/fast.pvx") || fail "measure of the fast capture failed"
expect_contains "$text" "high min/max/mean 1 ns / 1 ns / 1 ns"
expect_contains "$text" "period min/max/mean 2 ns / 2 ns / 2 ns"
expect_contains "$text" "frequency 500 MHz, duty 50 %"

expect_exit 2 "$CLI" measure "$DATA/triggered.pvx" --from 5 --to 3
expect_contains "$(cat "$ERR")" "--from 5 is after --to 3"
expect_exit 2 "$CLI" measure "$DATA/triggered.pvx" --from 20
expect_contains "$(cat "$ERR")" "does not lie in the capture"
expect_exit 2 "$CLI" measure "$DATA/triggered.pvx" --to 17
expect_exit 2 "$CLI" measure "$DATA/triggered.pvx" --from -1
expect_exit 1 "$CLI" measure "$WORK/missing.pvx"
echo ok
