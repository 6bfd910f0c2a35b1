#!/usr/bin/env bash
# tarimetr at the edges of a session: SIGTERM, SIGINT or SIGHUP while the tariff dialog, the
# billing-period dialog, a file dialog, a question or the tray icon's menu is open ends the program
# within two seconds with its shut-down done (a running connection logged, the settings written);
# the second copy's "already running" box ends on a signal too; and a killed X server still leaves
# the running connection in the log and the settings written.
source "$SOURCE_DIR/tests/e2e/lib.sh"

work=$(mktemp -d)
app_pid=""
xvfb_pid=""
trayer_pid=""
cleanup() {
    [ -n "$trayer_pid" ] && kill "$trayer_pid" 2>/dev/null || true
    [ -n "$app_pid" ] && { kill -KILL "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; } || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
e2e_on_exit cleanup

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TZ=Europe/Prague
mkdir -p "$HOME"
conf="$XDG_CONFIG_HOME/Halvendor/Tarimetr.conf"
log="$work/protokol.txt"

# start: runs tarimetr and finds its strip (the wide one of its windows); sets strip, bx and by
# (the font's base units, worked out from the strip's 195 x 10 dialog units).
strip=""
bx=0
by=0
start() {
    "$BIN/tarimetr" >"$work/app.out" 2>&1 &
    app_pid=$!
    strip=""
    find_strip() {
        local w
        for w in $(xdotool search --onlyvisible --class '^tarimetr$' 2>/dev/null || true); do
            eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null || echo WIDTH=0)"
            [ "$WIDTH" -gt 100 ] && strip=$w
        done
        [ -n "$strip" ] && return 0
        kill -0 "$app_pid" 2>/dev/null || fail "tarimetr ended at start: $(cat "$work/app.out")"
        return 1
    }
    wait_for find_strip 10 || fail "no main window"
    eval "$(xdotool getwindowgeometry --shell "$strip")"
    bx=0
    by=0
    for b in $(seq 4 16); do [ $(((195 * b + 2) / 4)) = "$WIDTH" ] && bx=$b; done
    for b in $(seq 8 24); do [ $(((10 * b + 4) / 8)) = "$HEIGHT" ] && by=$b; done
    [ "$bx" != 0 ] && [ "$by" != 0 ] || fail "strip ${WIDTH}x$HEIGHT is not 195 x 10 dialog units of any font"
}
# click_du X Y: a click at dialog units X, Y of the strip.
click_du() { click_at "$strip" $((($1 * bx + 2) / 4)) $((($2 * by + 4) / 8)); }
height_is() { eval "$(xdotool getwindowgeometry --shell "$strip")" && [ "$HEIGHT" -gt "$1" ]; }
unfold() {
    click_du 170 5
    wait_until 5 height_is 100 || fail "Info did not unfold the strip"
}

# ends_on SIGNAL WHAT: sends SIGNAL with WHAT open; the program must be gone within 2 s, status 0.
ends_on() {
    rm -f "$conf"
    kill "-$1" "$app_pid"
    wait_until 2 sh -c "! kill -0 $app_pid" || fail "$1 with $2 open: still running after 2 s"
    set +e
    wait "$app_pid"
    local status=$?
    set -e
    app_pid=""
    [ "$status" = 0 ] || fail "$1 with $2 open: status $status: $(cat "$work/app.out")"
    grep -q "^delka=" "$conf" || fail "$1 with $2 open: the settings were not written"
}

# Logging on (the chooser takes a new file), a connection running, then the tariff dialog.
start
unfold
click_du 10 117
chooser=$(wait_window "Výběr protokolovacího souboru")
xdotool windowfocus --sync "$chooser" key ctrl+a
xdotool type --delay 5 "$log"
xdotool key Return
wait_until 5 test -s "$log" || fail "the log was not created"
wait_until 5 height_is $(((200 * by + 4) / 8)) || fail "logging on did not show the analysis panel"
click_du 10 221 # short connections are logged too
click_du 144 5
sleep 1.2 # a connection of at least a second, so that it has a record
click_du 140 62
wait_window "^Volba cenového programu$" >/dev/null
ends_on TERM "the tariff dialog and a running connection"
[ "$(stat -c %s "$log")" = 124 ] || fail "the running connection was not logged ($(stat -c %s "$log") bytes)"
grep -qx "protokolovat=1" "$conf" || fail "logging not kept: $(cat "$conf")"

# The second copy's box, then the billing-period dialog.
start
"$BIN/tarimetr" >"$work/second.out" 2>&1 &
second_pid=$!
wait_window "^Tarimetr - Info$" >/dev/null
kill -TERM "$second_pid"
wait_until 2 sh -c "! kill -0 $second_pid" || fail "the second copy's box stayed after SIGTERM"
kill -0 "$app_pid" || fail "the first copy went away"
unfold
click_du 40 157
wait_window "^Zvolte si vlastní účetní období$" >/dev/null
ends_on INT "the billing-period dialog"

# The alert sound's file dialog, then its question.
start
unfold
click_du 10 95
wait_window "^Výběr zvukového upozornění$" >/dev/null
ends_on HUP "a file dialog"
start
unfold
click_du 10 95
sound=$(wait_window "^Výběr zvukového upozornění$")
xdotool windowfocus --sync "$sound" key Return
wait_window "^Potvrzení vybraného zvuku$" >/dev/null
ends_on TERM "a question"

# The tray icon's menu (with a tray host).
trayer --edge top --align left --widthtype request --height 24 --SetDockType true >/dev/null 2>&1 &
trayer_pid=$!
wait_until 10 xdotool search --class trayer || fail "no tray host"
start
icon=""
find_icon() {
    for w in $(xdotool search --onlyvisible --class '^tarimetr$' 2>/dev/null || true); do
        eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null || echo WIDTH=0)"
        [ "$WIDTH" -gt 0 ] && [ "$WIDTH" -le 32 ] && icon=$w
    done
    [ -n "$icon" ]
}
wait_until 10 find_icon || fail "no tray icon"
shown=$(xdotool search --onlyvisible --class '^tarimetr$' | wc -l)
xdotool mousemove --window "$icon" 8 8 click 3
menu_open() { [ "$(xdotool search --onlyvisible --class '^tarimetr$' | wc -l)" -gt "$shown" ]; }
wait_until 5 menu_open || fail "the tray menu did not open"
ends_on TERM "the tray menu"
kill "$trayer_pid"
wait "$trayer_pid" 2>/dev/null || true
trayer_pid=""

# The X server goes away during a connection (on a server of its own).
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -noreset 5>"$work/display" 2>/dev/null &
xvfb_pid=$!
wait_until 10 test -s "$work/display" || fail "the second X server did not start"
export DISPLAY=":$(cat "$work/display")"
start
click_du 144 5
sleep 1.2
rm -f "$conf"
before=$(stat -c %s "$log")
kill -KILL "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""
wait_until 5 sh -c "! kill -0 $app_pid" || fail "tarimetr outlived its X server"
set +e
wait "$app_pid"
set -e
app_pid=""
[ "$(stat -c %s "$log")" = $((before + 62)) ] || fail "the connection was not logged when the X server went away"
grep -q "^delka=" "$conf" || fail "the settings were not written when the X server went away"
echo PASS
