#!/usr/bin/env bash
# The shared start-up and tray icon on a real X server: one copy per display, the note about a
# missing tray, the icon showing up when a tray appears later, its clicks, and SIGTERM closing
# the window so the program ends its own way, and the save that runs when the X server goes away.
source "$SOURCE_DIR/tests/e2e/lib.sh"

start_app first "$BIN/qtgui-tray-probe"
probe_pid=$APP_PID
wait_until 10 grep -qx "lock Acquired" "$WORK/first.out" || fail "first copy did not take the lock"
wait_window "probe window" >/dev/null

set +e
"$BIN/qtgui-tray-probe" >"$WORK/second.out" 2>/dev/null
second=$?
set -e
[ "$second" = 3 ] && grep -qx "lock HeldByAnother" "$WORK/second.out" || fail "second copy was not told: $(cat "$WORK/second.out")"

wait_until 5 grep -q "no system tray" "$WORK/first.err" || fail "no note about the missing tray"
grep -qx "trayprobe: no system tray is available; the window stays usable without its tray icon" "$WORK/first.err" ||
    fail "unexpected note: $(cat "$WORK/first.err")"

start_tray
wait_until 10 grep -qx shown "$WORK/first.out" || fail "the icon did not appear in the tray that came later"
[ "$(grep -c "no system tray" "$WORK/first.err")" = 1 ] || fail "the note was repeated"

# The icon: the probe's window that is not its main window.
icon_window() {
    local wid
    for wid in $(xdotool search --class '^trayprobe$' 2>/dev/null || true); do
        [ "$(xdotool getwindowname "$wid" 2>/dev/null)" != "probe window" ] && { echo "$wid"; return 0; }
    done
    return 1
}
wait_for icon_window 5 || fail "no tray icon window"
icon=$(icon_window)
xdotool mousemove --window "$icon" 8 8 click 1
wait_until 5 grep -qx Trigger "$WORK/first.out" || fail "left click not reported"
xdotool mousemove --window "$icon" 8 8 click 3
wait_until 5 grep -qx Context "$WORK/first.out" || fail "right click not reported"
wait_until 5 grep -qx hidden "$WORK/first.out" || fail "the icon was not taken away in its own click"
gone() { ! xdotool search --onlyvisible --class '^trayprobe$' 2>/dev/null | grep -vx "$(xdotool search --name '^probe window$')"; }
wait_until 5 gone || fail "the icon stayed after Hide"

kill -TERM "$probe_pid"
await_exit "$probe_pid" 5
grep -qx closed "$WORK/first.out" || fail "SIGTERM did not close the window"
grep -qx "exit 0" "$WORK/first.out" && [ "$EXIT_STATUS" = 0 ] || fail "program did not end its own way (status $EXIT_STATUS)"

# A server of its own, to be killed under the probe.
Xvfb -displayfd 5 -screen 0 640x480x24 -nolisten tcp -noreset 5>"$WORK/display" 2>/dev/null &
xvfb_pid=$!
e2e_on_exit 'kill "$xvfb_pid" 2>/dev/null'
wait_until 10 test -s "$WORK/display" || fail "the second X server did not start"
DISPLAY=":$(cat "$WORK/display")" start_app gone "$BIN/qtgui-tray-probe"
probe_pid=$APP_PID
wait_until 10 grep -qx "lock Acquired" "$WORK/gone.out" || fail "probe on the second server did not start"
DISPLAY=":$(cat "$WORK/display")" wait_window "probe window" >/dev/null
forget_app "$probe_pid"
kill -KILL "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
await_exit "$probe_pid" 10
grep -qx "display gone" "$WORK/gone.out" || fail "no save when the display went away: $(cat "$WORK/gone.out" "$WORK/gone.err")"
grep -qx saved "$WORK/gone.out" || fail "the save's message box waited on the dead display"
[ "$EXIT_STATUS" = 1 ] || fail "status $EXIT_STATUS after the display went away"
echo "PASS"
