#!/usr/bin/env bash
# tarimetr at the edges of a session: SIGTERM, SIGINT or SIGHUP while the tariff dialog, the
# billing-period dialog, a file dialog, a question or the tray icon's menu is open ends the program
# within two seconds with its shut-down done (a running connection logged, the settings written);
# the second copy's "already running" box ends on a signal too; and a killed X server still leaves
# the running connection in the log and the settings written.
source "$SOURCE_DIR/tests/e2e/tarimetr/tarimetr.sh"

# ends_on SIGNAL WHAT: sends SIGNAL with WHAT open; the program must be gone within 2 s, status 0.
ends_on() {
    rm -f "$conf"
    forget_app "$app_pid"
    kill "-$1" "$app_pid"
    wait_for '! alive "$app_pid"' 2 || fail "$1 with $2 open: still running after 2 s"
    local status=0
    wait "$app_pid" || status=$?
    [ "$status" = 0 ] || fail "$1 with $2 open: status $status"
    grep -q "^delka=" "$conf" || fail "$1 with $2 open: the settings were not written"
}

# Logging on (the chooser takes a new file), a connection running, then the tariff dialog.
start tariff
unfold
log_on "$log"
click_du 144 5
sleep 1.2 # a connection of at least a second, so that it has a record
click_du 140 62
wait_window "^Volba cenového programu$" >/dev/null
ends_on TERM "the tariff dialog and a running connection"
[ "$(stat -c %s "$log")" = 124 ] || fail "the running connection was not logged ($(stat -c %s "$log") bytes)"
grep -qx "protokolovat=1" "$conf" || fail "logging not kept: $(cat "$conf")"

# The second copy's box, then the billing-period dialog.
start period
start_app second "$BIN/tarimetr"
second_pid=$APP_PID
forget_app "$second_pid"
wait_window "^Tarimetr - Info$" >/dev/null
kill -TERM "$second_pid"
wait_for '! alive "$second_pid"' 2 || fail "the second copy's box stayed after SIGTERM"
alive "$app_pid" || fail "the first copy went away"
unfold
click_du 40 157
wait_window "^Zvolte si vlastní účetní období$" >/dev/null
ends_on INT "the billing-period dialog"

# The alert sound's file dialog, then its question.
start sound-file
unfold
click_du 10 95
wait_window "^Výběr zvukového upozornění$" >/dev/null
ends_on HUP "a file dialog"
start sound-question
unfold
click_du 10 95
sound=$(wait_window "^Výběr zvukového upozornění$")
xdotool windowfocus --sync "$sound" key Return
wait_window "^Potvrzení vybraného zvuku$" >/dev/null
ends_on TERM "a question"

# The tray icon's menu (with a tray host).
start_tray left
start tray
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
stop_app "$TRAY_PID"

# The X server goes away during a connection (on a server of its own).
start_app xvfb Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -noreset 5>"$WORK/display"
xvfb_pid=$APP_PID
wait_until 10 test -s "$WORK/display" || fail "the second X server did not start"
export DISPLAY=":$(cat "$WORK/display")"
start display-gone
click_du 144 5
sleep 1.2
rm -f "$conf"
before=$(stat -c %s "$log")
forget_app "$app_pid"
forget_app "$xvfb_pid"
kill -KILL "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
wait_for '! alive "$app_pid"' 5 || fail "tarimetr outlived its X server"
wait "$app_pid" || true
[ "$(stat -c %s "$log")" = $((before + 62)) ] || fail "the connection was not logged when the X server went away"
grep -q "^delka=" "$conf" || fail "the settings were not written when the X server went away"
echo PASS
