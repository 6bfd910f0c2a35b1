#!/usr/bin/env bash
# tarimetr under Xvfb with a tray host: the strip's place and size, "Info" unfolding to the
# settings and, with logging on, to the analysis panel, a timed connection appending one record
# that matches the command-line stopwatch's record for the same start and length, a second copy
# refused, dragging, the two dialogs, and "X" writing every setting.
source "$SOURCE_DIR/tests/e2e/tarimetr/tarimetr.sh"

start_tray left

start_app first "$BIN/tarimetr"
app_pid=$APP_PID

wait_for find_strip 10 || fail "no main window"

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
click_du() { click_at "$strip" "$(dx "$1")" "$(dy "$2")"; }
# wait_geometry TEST: waits until the strip's geometry (X, Y, WIDTH, HEIGHT) passes TEST.
wait_geometry() { wait_for "geometry && $1" 5; }

[ "$X" = $((1024 - W - 80)) ] && [ "$Y" = 0 ] || fail "strip at $X,$Y, not at the top edge 80 pixels left of the right"
wait_drawn "$strip"
shot "$strip" tarimetr-strip

# "Info": the settings without the analysis panel end 3 pixels below the logging box.
click_du 170 5
wait_geometry '[ "$HEIGHT" -gt "$(dy 10)" ]' || fail "Info did not unfold the strip"
wait_steady "$strip"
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
wait_drawn "$chooser"
shot "$chooser" tarimetr-log-chooser
xdotool windowfocus --sync "$chooser" key ctrl+a
xdotool type --delay 5 "$log"
xdotool key Return
wait_until 5 test -s "$log" || fail "the log was not created"
wait_geometry '[ "$HEIGHT" = "$(dy 233)" ]' || fail "with logging the window is $HEIGHT high, not the full $(dy 233)"
[ "$(stat -c %s "$log")" = 62 ] || fail "a new log holds its header only"

# Short connections are logged too, then a connection of a few seconds.
click_du 10 221
started=$(date +%s%N)
click_du 144 5
# The connection itself lasts a little over two seconds (not a wait for anything).
screen_shot tarimetr-running-screen
left=$((2300 - ($(date +%s%N) - started) / 1000000))
[ "$left" -le 0 ] || sleep "$((left / 1000)).$(printf %03d $((left % 1000)))"
click_du 144 5
wait_until 5 test "$(stat -c %s "$log")" = 124 || fail "Stop did not append one record ($(stat -c %s "$log") bytes)"
wait_steady "$strip"
shot "$strip" tarimetr-unfolded-logging

# The record matches the command-line stopwatch run from the same start for the same length.
record=$(tail -c 62 "$log" | od -An -c | tr -d '\n')
start_date=$(tail -c 62 "$log" | cut -c1-10 | tr . -)
start_time=$(tail -c 62 "$log" | cut -c21-28)
duration=$(tail -c 62 "$log" | cut -c44-50)
IFS=: read -r hh mm ss <<<"$duration"
seconds=$((10#$hh * 3600 + 10#$mm * 60 + 10#$ss))
[ "$seconds" -ge 2 ] && [ "$seconds" -le 5 ] || fail "connection of $duration"
"$BIN/tarimetr-cli" simulate --start "$start_date $start_time" --seconds "$seconds" --program 2 --log "$WORK/cli.txt" >/dev/null
[ "$(tail -c 62 "$WORK/cli.txt")" = "$(tail -c 62 "$log")" ] ||
    fail "window and CLI records differ: $record / $(tail -c 62 "$WORK/cli.txt" | od -An -c | tr -d '\n')"

# A second copy is refused with its message and leaves the first alone.
start_app second "$BIN/tarimetr"
second_pid=$APP_PID
info=$(wait_window "^Tarimetr - Info$")
forget_app "$second_pid"
wait_drawn "$info"
shot "$info" tarimetr-already-running
xdotool windowfocus --sync "$info" key Return
await_exit "$second_pid"
[ "$EXIT_STATUS" = 0 ] || fail "the second copy ended with status $EXIT_STATUS"
kill -0 "$app_pid" || fail "the first copy went away"

# The two dialogs.
click_du 140 62
tariff=$(wait_window "^Volba cenového programu$")
wait_drawn "$tariff"
shot "$tariff" tarimetr-tariff-dialog
xdotool windowfocus --sync "$tariff" key Escape
wait_until 5 window_gone '^Volba cenového programu$' || fail "tariff dialog stayed"
click_du 40 157
period=$(wait_window "^Zvolte si vlastní účetní období$")
wait_drawn "$period"
shot "$period" tarimetr-billing-dialog
xdotool windowfocus --sync "$period" key Escape
wait_until 5 window_gone '^Zvolte si vlastní účetní období$' || fail "period dialog stayed"

# "Info" folds; dragging the strip's own surface (the "Kč" label) moves it; a click on the tray
# icon leaves it where it is.
click_du 170 5
wait_geometry '[ "$HEIGHT" = "$(dy 10)" ]' || fail "folded height $HEIGHT"
xdotool mousemove --window "$strip" "$(dx 122)" "$(dy 5)" mousedown 1
xdotool mousemove_relative --sync -- -100 60
xdotool mouseup 1
wait_geometry '[ "$X" = $((1024 - W - 80 - 100)) ] && [ "$Y" = 60 ]' || fail "dragged to $X,$Y"
icon=""
for w in $(xdotool search --class '^tarimetr$' 2>/dev/null || true); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$WIDTH" -le 32 ] && icon=$w
done
[ -n "$icon" ] || fail "no tray icon"
xdotool mousemove --window "$icon" 8 8 click 1
# "Info" after the tray click: once the strip has unfolded, the click before it has been handled too.
click_du 170 5
wait_geometry '[ "$HEIGHT" -gt "$(dy 10)" ]' || fail "Info did not unfold the strip after the tray click"
[ "$X" = $((1024 - W - 80 - 100)) ] && [ "$Y" = 60 ] || fail "a tray click moved the strip to $X,$Y"

# "X" ends the program; every setting is written.
forget_app "$app_pid"
click_du 188 5
await_exit "$app_pid"
[ "$EXIT_STATUS" = 0 ] || fail "tarimetr ended with status $EXIT_STATUS"
for key in protokolovat soubor kratka delka zvukUpozorneni zvukPerioda zvuk cenovyProgram internetovyCenovyProgram \
    oznamenaStaraPolozkaVProtokolu casPosledniKontrolyNoveVerze kontrolovatNovouVerzi uctStart uctStartNext \
    dodrzovatMesic filtrDenVTydnu filtrAnalyzaPasmo; do
    grep -q "^$key=" "$conf" || fail "setting $key not written: $(cat "$conf")"
done
grep -qx "protokolovat=1" "$conf" && grep -qx "kratka=0" "$conf" && grep -qx "soubor=$log" "$conf" ||
    fail "settings do not hold the choices: $(cat "$conf")"
echo PASS
