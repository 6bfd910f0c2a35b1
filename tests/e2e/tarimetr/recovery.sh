#!/usr/bin/env bash
# tarimetr when a run ends badly: killed (SIGKILL) during a connection after logging was switched on
# in that same run, the next start still logs the connection in the log that run chose; and a
# start-up over a log that is no log, whose messages come one after another, ends within two
# seconds of a SIGTERM whatever it would show next.
source "$SOURCE_DIR/tests/e2e/tarimetr/tarimetr.sh"

# A first run: logging switched on (the chooser takes a new file), short connections logged too,
# a connection started; killed once the running connection has been saved with that rule.
start crashed
unfold
log_on "$log"
click_du 144 5 # Start
saved_with_rule() { grep -qx "logging=1" "$XDG_DATA_HOME"/tarimetr/bezici-spojeni.txt 2>/dev/null; }
wait_for saved_with_rule 5 || fail "the running connection was not saved with logging on"
forget_app "$app_pid"
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null || true
[ ! -e "$conf" ] || fail "the killed run wrote its settings: the test would not show the loss"
[ "$(stat -c %s "$log")" = 62 ] || fail "the log holds more than its header before the next start"

# The next start knows nothing of that run's settings (logging off), yet logs the connection in
# the log that run chose and says so.
# The message comes before the window.
start_app recovered "$BIN/tarimetr"
app_pid=$APP_PID
box=$(wait_window "^Tarimetr - Upozornění$")
wait_drawn "$box"
shot "$box" tarimetr-recovered-after-kill
[ "$(stat -c %s "$log")" = 124 ] || fail "the connection of the killed run was not logged ($(stat -c %s "$log") bytes)"
[ ! -e "$XDG_DATA_HOME/tarimetr/bezici-spojeni.txt" ] || fail "the running-connection file stayed after logging it"
xdotool windowfocus --sync "$box" key Return
wait_until 5 window_gone "^Tarimetr - Upozornění$" || fail "the message did not close"
stop_app "$app_pid"

# Logging on to a file that is no log: start-up shows its messages one after another. A SIGTERM
# while the first is open ends the program within 2 s, with its settings written.
mkdir -p "$(dirname "$conf")"
printf 'this is no log\r\n' >"$WORK/nolog.txt"
printf '[General]\nprotokolovat=1\nsoubor=%s\n' "$WORK/nolog.txt" >"$conf"
start_app damaged "$BIN/tarimetr"
app_pid=$APP_PID
wait_window "^Tarimetr - Chyba$" >/dev/null
rm -f "$conf"
forget_app "$app_pid"
kill -TERM "$app_pid"
wait_for '! alive "$app_pid"' 2 || fail "SIGTERM during a start-up message: still running after 2 s"
status=0
wait "$app_pid" || status=$?
[ "$status" = 0 ] || fail "SIGTERM during a start-up message: status $status"
grep -q "^delka=" "$conf" || fail "SIGTERM during a start-up message: the settings were not written"
echo PASS
