#!/usr/bin/env bash
# tarimetr under Xvfb with a tray host: the strip's place and size, "Info" unfolding to the
# settings and, with logging on, to the analysis panel, a timed connection appending one record
# that matches the command-line stopwatch's record for the same start and length, a second copy
# refused, dragging, the two dialogs, and "X" writing every setting.
source "$SOURCE_DIR/tests/e2e/lib.sh"

work=$(mktemp -d)
app_pid=""
trayer_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$trayer_pid" ] && kill "$trayer_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TZ=Europe/Prague
mkdir -p "$HOME"
conf="$XDG_CONFIG_HOME/Halvendor/Tarimetr.conf"
log="$work/protokol.txt"

trayer --edge top --align left --widthtype request --height 24 --SetDockType true >/dev/null 2>&1 &
trayer_pid=$!
wait_until 10 xdotool search --class trayer || fail "no tray host"

"$BIN/tarimetr" >"$work/first.out" 2>&1 &
app_pid=$!

# The strip: the tarimetr window that is not the tray icon (the icon is small).
strip=""
for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible --class '^tarimetr$' 2>/dev/null || true); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "$WIDTH" -gt 100 ] && strip=$w
    done
    [ -n "$strip" ] && break
    sleep 0.1
done
[ -n "$strip" ] || fail "no main window"

geometry() { eval "$(xdotool getwindowgeometry --shell "$strip")"; }
geometry
W=$WIDTH
# Dialog units of the 8-point font, worked out from the strip: 195 units wide, 10 units high.
bx=0
for b in $(seq 4 16); do [ $(((195 * b + 2) / 4)) = "$W" ] && bx=$b; done
by=0
for b in $(seq 8 24); do [ $(((10 * b + 4) / 8)) = "$HEIGHT" ] && by=$b; done
[ "$bx" != 0 ] && [ "$by" != 0 ] || fail "strip ${W}x$HEIGHT is not 195 x 10 dialog units of any font"
dx() { echo $((($1 * bx + 2) / 4)); }
dy() { echo $((($1 * by + 4) / 8)); }
# click_du X Y: a click at dialog units X, Y of the strip.
click_du() { click_at "$strip" "$(dx "$1")" "$(dy "$2")"; sleep 0.3; }

[ "$X" = $((1024 - W - 80)) ] && [ "$Y" = 0 ] || fail "strip at $X,$Y, not at the top edge 80 pixels left of the right"
shot "$strip" tarimetr-strip

# "Info": the settings without the analysis panel end 3 pixels below the logging box.
click_du 170 5
geometry
[ "$HEIGHT" = $(($(dy 112) + $(dy 10) + 3)) ] || fail "unfolded without logging: height $HEIGHT"
shot "$strip" tarimetr-unfolded-nolog
# The greeting banner is drawn yellow on pure blue.
pixel() { import -window "$strip" -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -n 1; }
[ "$(pixel "$(dx 103)" "$(dy 76)")" = "#0000FF" ] || fail "the banner is not blue: $(pixel "$(dx 103)" "$(dy 76)")"
banner_yellow=$(import -window "$strip" -crop "$(dx 92)x$(dy 14)+$(dx 101)+$(dy 74)" +repage -depth 8 txt:- | grep -cE '#[C-F][0-9A-F][C-F][0-9A-F][0-7][0-9A-F]' || true)
[ "$banner_yellow" -gt 20 ] || fail "no yellow greeting on the banner"

# Logging on: the file chooser takes a name that does not exist yet.
click_du 10 117
chooser=$(wait_window "Výběr protokolovacího souboru")
shot "$chooser" tarimetr-log-chooser
xdotool windowfocus --sync "$chooser" key ctrl+a
xdotool type --delay 5 "$log"
xdotool key Return
wait_until 5 test -s "$log" || fail "the log was not created"
geometry
[ "$HEIGHT" = "$(dy 233)" ] || fail "with logging the window is $HEIGHT high, not the full $(dy 233)"
[ "$(stat -c %s "$log")" = 62 ] || fail "a new log holds its header only"

# Short connections are logged too, then a connection of a few seconds.
click_du 10 221
click_du 144 5
sleep 1.5
import -window root "$SHOT_DIR/tarimetr-running-screen.png"
sleep 1.7
click_du 144 5
wait_until 5 test "$(stat -c %s "$log")" = 124 || fail "Stop did not append one record ($(stat -c %s "$log") bytes)"
sleep 0.5
shot "$strip" tarimetr-unfolded-logging

# The record matches the command-line stopwatch run from the same start for the same length.
record=$(tail -c 62 "$log" | od -An -c | tr -d '\n')
start_date=$(tail -c 62 "$log" | cut -c1-10 | tr . -)
start_time=$(tail -c 62 "$log" | cut -c21-28)
duration=$(tail -c 62 "$log" | cut -c44-50)
IFS=: read -r hh mm ss <<<"$duration"
seconds=$((10#$hh * 3600 + 10#$mm * 60 + 10#$ss))
[ "$seconds" -ge 2 ] && [ "$seconds" -le 5 ] || fail "connection of $duration"
"$BIN/tarimetr-cli" simulate --start "$start_date $start_time" --seconds "$seconds" --program 2 --log "$work/cli.txt" >/dev/null
[ "$(tail -c 62 "$work/cli.txt")" = "$(tail -c 62 "$log")" ] ||
    fail "window and CLI records differ: $record / $(tail -c 62 "$work/cli.txt" | od -An -c | tr -d '\n')"

# A second copy is refused with its message and leaves the first alone.
"$BIN/tarimetr" >"$work/second.out" 2>&1 &
second_pid=$!
info=$(wait_window "^Tarimetr - Info$")
shot "$info" tarimetr-already-running
xdotool windowfocus --sync "$info" key Return
wait "$second_pid" || fail "the second copy ended with status $?"
kill -0 "$app_pid" || fail "the first copy went away"

# The two dialogs.
click_du 140 62
tariff=$(wait_window "^Volba cenového programu$")
shot "$tariff" tarimetr-tariff-dialog
xdotool windowfocus --sync "$tariff" key Escape
wait_until 5 sh -c "! xdotool search --onlyvisible --name '^Volba cenového programu$'" || fail "tariff dialog stayed"
click_du 40 157
period=$(wait_window "^Zvolte si vlastní účetní období$")
shot "$period" tarimetr-billing-dialog
xdotool windowfocus --sync "$period" key Escape
wait_until 5 sh -c "! xdotool search --onlyvisible --name '^Zvolte si vlastní účetní období$'" || fail "period dialog stayed"

# "Info" folds; dragging the strip's own surface (the "Kč" label) moves it; a click on the tray
# icon leaves it where it is.
click_du 170 5
geometry
[ "$HEIGHT" = "$(dy 10)" ] || fail "folded height $HEIGHT"
xdotool mousemove --window "$strip" "$(dx 122)" "$(dy 5)" mousedown 1
xdotool mousemove_relative --sync -- -100 60
xdotool mouseup 1
sleep 0.3
geometry
[ "$X" = $((1024 - W - 80 - 100)) ] && [ "$Y" = 60 ] || fail "dragged to $X,$Y"
icon=""
for w in $(xdotool search --class '^tarimetr$' 2>/dev/null || true); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$WIDTH" -le 32 ] && icon=$w
done
[ -n "$icon" ] || fail "no tray icon"
xdotool mousemove --window "$icon" 8 8 click 1
sleep 0.3
geometry
[ "$X" = $((1024 - W - 80 - 100)) ] && [ "$Y" = 60 ] || fail "a tray click moved the strip to $X,$Y"

# "X" ends the program; every setting is written.
click_du 188 5
wait "$app_pid" || fail "tarimetr ended with status $?"
app_pid=""
for key in protokolovat soubor kratka delka zvukUpozorneni zvukPerioda zvuk cenovyProgram internetovyCenovyProgram \
    oznamenaStaraPolozkaVProtokolu casPosledniKontrolyNoveVerze kontrolovatNovouVerzi uctStart uctStartNext \
    dodrzovatMesic filtrDenVTydnu filtrAnalyzaPasmo; do
    grep -q "^$key=" "$conf" || fail "setting $key not written: $(cat "$conf")"
done
grep -qx "protokolovat=1" "$conf" && grep -qx "kratka=0" "$conf" && grep -qx "soubor=$log" "$conf" ||
    fail "settings do not hold the choices: $(cat "$conf")"
echo PASS
