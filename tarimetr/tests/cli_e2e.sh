#!/usr/bin/env bash
# End-to-end runs of tarimetr-cli: pricing, a simulated connection written to a log, the report
# over that log, a damaged log, the holiday calendar and the command-line rules. Times are Prague time.
source "$(dirname "$0")/../../tests/lib/cli.sh"
set -eo pipefail
cli=$1
export TZ=Europe/Prague

out=$("$cli" price --date 2002-03-04 --start 17:59:30 --duration 0:03:00 --program 2 --json)
expect_eq "price over 18:00" "$out" \
    '{"segments":[{"date":"2002-03-04","band":"Peak","seconds":120,"price":280},{"date":"2002-03-04","band":"OffPeak","seconds":60,"price":110}],"total":390}'

out=$("$cli" price --date 2002-03-04 --start 21:50:00 --duration 0:30:00 --program 2 --iprogram 1 --json)
expect_eq "NONSTOP into the night" "$out" \
    '{"segments":[{"date":"2002-03-04","band":"OffPeak","seconds":660,"price":550},{"date":"2002-03-04","band":"Night","seconds":1140,"price":300}],"total":850}'

# The live stopwatch over the same connection as the first price: 180 s seen by a tick.
out=$("$cli" simulate --start "2002-03-04 17:59:30" --seconds 180 --program 2 --log "$WORK/p.txt" --json)
expect_eq "simulate" "$out" '{"elapsed":"0:03:00","countdown":" 1:00","price":"  3,90","price_hal":390}'
"$cli" simulate --start "2002-03-04 09:00:00" --seconds 30 --program 2 --log "$WORK/p.txt" >/dev/null
expect_eq "log size" "$(stat -c %s "$WORK/p.txt")" 186 # header + two 62-byte records
head -c 62 "$WORK/p.txt" | grep -q '^2002.02.01 0-0' || fail "no header record"

out=$("$cli" report --log "$WORK/p.txt" --json)
expect_eq "report" "$out" \
    '{"total_price_hal":670,"total_seconds":210,"charged_seconds":300,"price_text":"   6,70 Kč","time_text":"   0:03:30","charged_text":"   0:05:00","old_records":false}'
out=$("$cli" report --log "$WORK/p.txt" --year 2002 --month 3 --band 2 --json)
expect_eq "report off-peak" "$out" \
    '{"total_price_hal":110,"total_seconds":60,"charged_seconds":60,"price_text":"   1,10 Kč","time_text":"   0:01:00","charged_text":"   0:01:00","old_records":false}'

# The same connections as CSV for a spreadsheet in Czech settings: the rows price what the report
# prices, piece by band.
out=$("$cli" export --log "$WORK/p.txt" -o "$WORK/p.csv")
expect_eq "export summary" "$out" "2 connections,    0:03:30,    6,70 Kč"
expect_eq "export csv" "$(od -An -c "$WORK/p.csv" | head -1 | tr -s ' ')" " 357 273 277 D a t u m ; Z a p o 304 215 t"
expect_eq "export rows" "$(tail -n +2 "$WORK/p.csv" | tr -d '\r')" \
    "4.3.2002;4.3.2002;17:59:30;18:02:30;0:03:00;0:02:00;0:01:00;0:00:00;3,90
4.3.2002;4.3.2002;9:00:00;9:00:30;0:00:30;0:00:30;0:00:00;0:00:00;2,80"
total=$(tail -n +2 "$WORK/p.csv" | awk -F';' '{ sub(/\r$/, "", $9); sub(",", "", $9); s += $9 } END { print s }')
expect_eq "export total equals report" "$total" 670
# The CSV is the user's file: the umask decides who may read it.
expect_eq "export mode" "$(stat -c %a "$WORK/p.csv")" "$(printf '%o' $((0666 & ~$(umask))))"
(umask 027 && "$cli" export --log "$WORK/p.txt" -o "$WORK/group.csv" >/dev/null)
expect_eq "export mode under umask 027" "$(stat -c %a "$WORK/group.csv")" 640
"$cli" export --log "$WORK/p.txt" --band 2 --from 4.3.2002 --to 4.3.2002 -o "$WORK/offpeak.csv" >/dev/null
expect_eq "export off-peak" "$(tail -n +2 "$WORK/offpeak.csv" | tr -d '\r')" "4.3.2002;4.3.2002;17:59:30;18:02:30;0:01:00;0:00:00;0:01:00;0:00:00;1,10"
# A connection past midnight: a row for each day it is counted under, and a range that ends at
# midnight keeps only its own day's part.
"$cli" simulate --start "2002-03-31 23:50:00" --seconds 1800 --program 2 --log "$WORK/night.txt" >/dev/null
"$cli" export --log "$WORK/night.txt" -o "$WORK/night.csv" >/dev/null
expect_eq "export past midnight" "$(tail -n +2 "$WORK/night.csv" | cut -d';' -f1-5 | tr -d '\r' | tr '\n' ' ')" \
    "31.3.2002;31.3.2002;23:50:00;0:20:00;0:11:00 31.3.2002;1.4.2002;23:50:00;0:20:00;0:19:00 "
"$cli" export --log "$WORK/night.txt" --to 31.3.2002 -o "$WORK/night.csv" >/dev/null
expect_eq "export to the edge" "$(tail -n +2 "$WORK/night.csv" | cut -d';' -f1-5 | tr -d '\r')" \
    "31.3.2002;31.3.2002;23:50:00;0:20:00;0:11:00"
# A log that cannot be read leaves no CSV, not even an empty one.
expect_exit 1 "$cli" export --log "$WORK/missing.txt" -o "$WORK/missing.csv"
[[ ! -e "$WORK/missing.csv" ]] || fail "a CSV was left for a log that could not be read"
"$cli" export --log "$WORK/p.txt" --from 5.3.2002 -o "$WORK/none.csv" >/dev/null
expect_eq "export after the last day" "$(wc -l <"$WORK/none.csv")" 1
expect_usage_error "bad date '31.2.2002' (D.M.YYYY)" "$cli" export --log "$WORK/p.txt" --to 31.2.2002 -o "$WORK/x.csv"
expect_usage_error "export needs -o" "$cli" export --log "$WORK/p.txt"
expect_usage_error "--from 5.3.2002 is after --to 4.3.2002" \
    "$cli" report --log "$WORK/p.txt" --from 5.3.2002 --to 4.3.2002

# A record cut short at the end of the log.
head -c 150 "$WORK/p.txt" >"$WORK/cut.txt"
expect_exit 1 "$cli" report --log "$WORK/cut.txt"
expect_file_contains "$ERR" 'Chyba v protokolovacím souboru (načtení řádku)'
expect_file_contains "$ERR" 'Nepodařilo se načíst protokol!'

# A blank line after the header is damage, not the start of "old" records left out of the totals.
{ head -c 62 "$WORK/p.txt"; printf '\r\n'; tail -c 124 "$WORK/p.txt"; } >"$WORK/blank.txt"
expect_exit 1 "$cli" report --log "$WORK/blank.txt"
expect_file_contains "$ERR" 'Chyba v protokolovacím souboru (zpracování řádku)'

# A log path that is no regular file is refused at once instead of read for ever.
expect_exit 1 timeout 10 "$cli" report --log /dev/zero
expect_file_contains "$ERR" 'Nepodařilo se načíst protokol!'
# Nor is one appended to: a FIFO nobody reads would hold the writer for ever.
mkfifo "$WORK/fifo"
expect_exit 1 timeout 10 "$cli" simulate --start "2002-03-04 09:00:00" --seconds 60 --program 2 --log "$WORK/fifo"
expect_file_contains "$ERR" 'Nepodařilo se zapsat do souboru!'

out=$("$cli" holidays 2002 | tr '\n' ' ')
expect_eq "holidays 2002" "$out" \
    '2002-01-01 2002-03-31 2002-04-01 2002-05-01 2002-05-08 2002-07-05 2002-07-06 2002-09-28 2002-10-28 2002-11-17 2002-12-24 2002-12-25 2002-12-26 '

# The command-line rules: help and version on standard output, every mistake one line and status 2.
expect_exit 0 "$cli" --help
expect_file_contains "$OUT" "tarimetr-cli holidays YEAR"
expect_exit 0 "$cli" price --version
[[ "$(cat "$OUT")" =~ ^tarimetr-cli\ [0-9]+\.[0-9]+ ]] || fail "version: $(cat "$OUT")"
expect_usage_error "bad date '2002-02-30'" \
    "$cli" price --date 2002-02-30 --start 09:00:00 --duration 0:00:30 --program 2
# A two-digit year is not the year 2.
expect_usage_error "bad date '02-03-04'" "$cli" price --date 02-03-04 --start 09:00:00 --duration 0:00:30 --program 2
expect_usage_error "bad moment '02-03-04 09:00:00'" "$cli" simulate --start "02-03-04 09:00:00" --seconds 1 --program 2
expect_usage_error "bad time '24:00:00'" "$cli" price --date 2002-03-04 --start 24:00:00 --duration 0:00:30 --program 2
expect_usage_error "price needs --program" "$cli" price --date 2002-03-04 --start 09:00:00 --duration 0:00:30
expect_usage_error "--program wants a number from 0 to 9" \
    "$cli" price --date 2002-03-04 --start 09:00:00 --duration 0:00:30 --program 10
expect_usage_error "--year must be 0 (all years) or from 2002 on" "$cli" report --log "$WORK/p.txt" --year 2001
expect_usage_error "unknown option --bogus" "$cli" report --log "$WORK/p.txt" --bogus
expect_usage_error "holidays needs YEAR" "$cli" holidays
expect_usage_error "YEAR wants a number from 1 to 9999" "$cli" holidays 0
echo "tarimetr-cli end-to-end: all passed"
