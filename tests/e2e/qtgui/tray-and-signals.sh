#!/usr/bin/env bash
# The shared start-up and tray icon on a real X server: one copy per display, the note about a
# missing tray, the icon showing up when a tray appears later, its clicks, and SIGTERM closing
# the window so the program ends its own way, and the save that runs when the X server goes away.
source "$SOURCE_DIR/tests/e2e/lib.sh"
out=$(mktemp -d)
probe_pid=""
trayer_pid=""
xvfb_pid=""
cleanup() {
    [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null || true
    [ -n "$trayer_pid" ] && kill "$trayer_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$out"
}
trap cleanup EXIT

"$BIN/qtgui-tray-probe" >"$out/first.out" 2>"$out/first.err" &
probe_pid=$!
wait_until 10 grep -qx "lock Acquired" "$out/first.out" || fail "first copy did not take the lock"
wait_window "probe window" >/dev/null

set +e
"$BIN/qtgui-tray-probe" >"$out/second.out" 2>/dev/null
second=$?
set -e
[ "$second" = 3 ] && grep -qx "lock HeldByAnother" "$out/second.out" || fail "second copy was not told: $(cat "$out/second.out")"

wait_until 5 grep -q "no system tray" "$out/first.err" || fail "no note about the missing tray"
grep -qx "trayprobe: no system tray is available; the window stays usable without its tray icon" "$out/first.err" \
    || fail "unexpected note: $(cat "$out/first.err")"

trayer --edge top --align right --widthtype request --height 24 --SetDockType true >/dev/null 2>&1 &
trayer_pid=$!
wait_until 10 grep -qx shown "$out/first.out" || fail "the icon did not appear in the tray that came later"
[ "$(grep -c "no system tray" "$out/first.err")" = 1 ] || fail "the note was repeated"

icon=""
for _ in $(seq 50); do
    icon=$(xdotool search --class '^trayprobe$' 2>/dev/null | while read -r wid; do
        [ "$(xdotool getwindowname "$wid" 2>/dev/null)" != "probe window" ] && echo "$wid"
    done | head -n 1 || true)
    [ -n "$icon" ] && break
    sleep 0.1
done
[ -n "$icon" ] || fail "no tray icon window"
xdotool mousemove --window "$icon" 8 8 click 1
wait_until 5 grep -qx Trigger "$out/first.out" || fail "left click not reported"
xdotool mousemove --window "$icon" 8 8 click 3
wait_until 5 grep -qx Context "$out/first.out" || fail "right click not reported"

kill -TERM "$probe_pid"
set +e
wait "$probe_pid"
status=$?
set -e
probe_pid=""
grep -qx closed "$out/first.out" || fail "SIGTERM did not close the window"
grep -qx "exit 0" "$out/first.out" && [ "$status" = 0 ] || fail "program did not end its own way (status $status)"

# A server of its own, to be killed under the probe.
Xvfb -displayfd 5 -screen 0 640x480x24 -nolisten tcp -noreset 5>"$out/display" 2>/dev/null &
xvfb_pid=$!
wait_until 10 test -s "$out/display" || fail "the second X server did not start"
DISPLAY=":$(cat "$out/display")" "$BIN/qtgui-tray-probe" >"$out/gone.out" 2>"$out/gone.err" &
probe_pid=$!
wait_until 10 grep -qx "lock Acquired" "$out/gone.out" || fail "probe on the second server did not start"
DISPLAY=":$(cat "$out/display")" wait_window "probe window" >/dev/null
kill -KILL "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=""
set +e
wait "$probe_pid"
status=$?
set -e
probe_pid=""
grep -qx "display gone" "$out/gone.out" || fail "no save when the display went away: $(cat "$out/gone.out" "$out/gone.err")"
grep -qx saved "$out/gone.out" || fail "the save's message box waited on the dead display"
[ "$status" = 1 ] || fail "status $status after the display went away"
echo "PASS"
