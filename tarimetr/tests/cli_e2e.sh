#!/usr/bin/env bash
# End-to-end runs of tarimetr-cli: pricing, a simulated connection written to a log, the report
# over that log, a damaged log and the holiday calendar. Times are Prague time.
set -euo pipefail
cli=$1
export TZ=Europe/Prague
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
expect() { # expect NAME ACTUAL WANTED
    [ "$2" = "$3" ] || fail "$1: got '$2', wanted '$3'"
}

out=$("$cli" price --date 2002-03-04 --start 17:59:30 --duration 0:03:00 --program 2 --json)
expect "price over 18:00" "$out" \
    '{"segments":[{"date":"2002-03-04","band":"Peak","seconds":120,"price":280},{"date":"2002-03-04","band":"OffPeak","seconds":60,"price":110}],"total":390}'

out=$("$cli" price --date 2002-03-04 --start 21:50:00 --duration 0:30:00 --program 2 --iprogram 1 --json)
expect "NONSTOP into the night" "$out" \
    '{"segments":[{"date":"2002-03-04","band":"OffPeak","seconds":660,"price":550},{"date":"2002-03-04","band":"Night","seconds":1140,"price":300}],"total":850}'

# The live stopwatch over the same connection as the first price: 180 s seen by a tick.
out=$("$cli" simulate --start "2002-03-04 17:59:30" --seconds 180 --program 2 --log "$work/p.txt" --json)
expect "simulate" "$out" '{"elapsed":"0:03:00","countdown":" 1:00","price":"  3,90","price_hal":390}'
"$cli" simulate --start "2002-03-04 09:00:00" --seconds 30 --program 2 --log "$work/p.txt" >/dev/null
[ "$(stat -c %s "$work/p.txt")" = 186 ] || fail "log is not header + two 62-byte records"
head -c 62 "$work/p.txt" | grep -q '^2002.02.01 0-0' || fail "no header record"

out=$("$cli" report --log "$work/p.txt" --json)
expect "report" "$out" \
    '{"total_price_hal":670,"total_seconds":210,"charged_seconds":300,"price_text":"   6,70 Kč","time_text":"   0:03:30","charged_text":"   0:05:00","old_records":false}'
out=$("$cli" report --log "$work/p.txt" --year 2002 --month 3 --band 2 --json)
expect "report off-peak" "$out" \
    '{"total_price_hal":110,"total_seconds":60,"charged_seconds":60,"price_text":"   1,10 Kč","time_text":"   0:01:00","charged_text":"   0:01:00","old_records":false}'

# A record cut short at the end of the log.
head -c 150 "$work/p.txt" > "$work/cut.txt"
if "$cli" report --log "$work/cut.txt" 2>"$work/err"; then fail "damaged log accepted"; fi
grep -q 'Chyba v protokolovacím souboru (načtení řádku)' "$work/err" || fail "no record message"
grep -q 'Nepodařilo se načíst protokol!' "$work/err" || fail "no load message"

out=$("$cli" holidays 2002 | tr '\n' ' ')
expect "holidays 2002" "$out" \
    '2002-01-01 2002-03-31 2002-04-01 2002-05-01 2002-05-08 2002-07-05 2002-07-06 2002-09-28 2002-10-28 2002-11-17 2002-12-24 2002-12-25 2002-12-26 '

if "$cli" price --date 2002-02-30 --start 09:00:00 --duration 0:00:30 --program 2 2>/dev/null; then
    fail "30 February accepted"
fi
echo "tarimetr-cli end-to-end: all passed"
