#!/usr/bin/env bash
# rastrel under Xvfb: the about picture goes by itself; with the default port (no real port
# here, so the simulated one at the speed of real hardware) and every setting left as it is, a
# capture shows the signals; a capture of the fast simulated port with a long sample period
# draws eight lanes of real signals, and marks are set with the mouse.
source "$SOURCE_DIR/tests/e2e/lib.sh"

cd "$WORK"

# open_app [ARGS]: starts rastrel, moves its window into the screen and works out the layout.
open_app() {
    start_app rastrel "$BIN/rastrel" "$@"
    app_pid=$APP_PID
    wid=$(wait_window '^Rastrel$' 20)
    # The window opens at 396,321, partly beyond a 1024x768 screen.
    xdotool windowmove --sync "$wid" 0 0
    wait_drawn "$wid"
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    W=$WIDTH
    H=$HEIGHT
    mb=$((H - 572)) # menu bar: the window is 572 pixels of client area below it
    L=$(((H - 190) / 8))
    m=$((L / 10))
    S=$((L - 2 * m))
    gb=$((H - 150 + mb))
}
close_app() { stop_app "$app_pid"; }
# terminate_app WHAT: SIGTERM must run the window's own shut-down and end rastrel with status 0
# within a few seconds; a watchdog kills it otherwise. A capture thread left running when the
# program ends would abort it with a complaint on its output.
terminate_app() {
    forget_app "$app_pid"
    kill -TERM "$app_pid"
    await_exit "$app_pid" 5
    [ "$EXIT_STATUS" = 0 ] || fail "$1: SIGTERM ended rastrel with status $EXIT_STATUS"
    ! grep -q 'QThread' "$WORK/rastrel.err" || fail "$1: $(cat "$WORK/rastrel.err")"
}

# pixel X Y: the colour of one pixel of the window (client coordinates), as "#RRGGBB".
pixel() {
    import -window "$wid" -crop "1x1+$1+$(($2 + mb))" +repage -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -n 1
}
about_gone() { [ "$(pixel 300 $((L + 20)))" = "#000000" ]; }

sample() { xdotool mousemove --window "$wid" $((20 + 356)) $((gb + 62)) click 1; }
# sample_button: a checksum of the "Sample" button, which shows whether a capture runs.
sample_button() {
    import -window "$wid" -crop "80x24+$((20 + 356 - 40))+$((gb + 62 - 12 + mb))" +repage -depth 8 rgb:- 2>/dev/null | md5sum
}
# start_waiting_capture: "Sample" for a capture that waits for its trigger; returns when the
# button shows that the capture runs.
start_waiting_capture() {
    local idle
    idle=$(sample_button)
    sample
    wait_for '[ "$(sample_button)" != "$idle" ]' 10 || fail "the capture did not start"
}
# zoom_out: eight clicks on "-", from 100 samples to 25600.
zoom_out() { xdotool mousemove --window "$wid" $((20 + 88)) $((gb + 56)) click --repeat 8 --delay 20 1; }
# zoomed_out CHECK...: zooms out, then runs the check. The window takes no clicks while a capture
# runs, so the zoom is repeated until the check sees the capture.
zoomed_out() {
    zoom_out
    "$@"
}

# lime_on_row Y: how many lime (trace) pixels lie on one row of the trace area.
lime_on_row() {
    import -window "$wid" -crop "$((W - 83))x1+62+$(($1 + mb))" +repage -depth 8 txt:- 2>/dev/null | grep -c '#00FF00' || true
}
# lanes_with_signal: the channels (1..8) whose lane has trace pixels on both its low and high row
# (from one picture of the trace area).
lanes_with_signal() {
    local rows="" n width=$((W - 83))
    for n in 0 1 2 3 4 5 6 7; do
        rows="$rows $(((n + 1) * L + 10 - m)) $(((n + 1) * L + 10 - m - S))"
    done
    import -window "$wid" -crop "${width}x$((H - mb))+62+$mb" +repage -depth 8 "rgb:$WORK/trace.rgb" 2>/dev/null || return 0
    od -An -v -tx1 -w$((width * 3)) "$WORK/trace.rgb" | awk -v rows="$rows" '
        BEGIN { n = split(rows, r, " "); for (i = 1; i <= n; i++) wanted[r[i] + 1] = 1 }
        NR in wanted { c = 0; for (i = 1; i <= NF; i += 3) if ($i == "00" && $(i + 1) == "ff" && $(i + 2) == "00") c++; lime[NR - 1] = c }
        END { for (k = 0; k < 8; k++) if (lime[r[2 * k + 1]] > 0 && lime[r[2 * k + 2]] > 0) printf "%d", k + 1; print "" }'
}

# settings_field X Y TEXT: opens "Sample settings", replaces the text of the field at X, Y
# (client coordinates) and closes the group with "OK".
# (The window handles its input in order, so each click lands on what the one before showed.)
settings_field() {
    xdotool mousemove --window "$wid" 65 $((mb / 2)) click 1
    xdotool mousemove --window "$wid" "$1" $((mb + $2)) click 1 key ctrl+a type "$3"
    xdotool mousemove --window "$wid" $((276 + 301)) $((mb + 413 + 105)) click 1
}

# 1. Default port, default settings. Channel 1 (the 2 Hz heartbeat, also the trigger) may stay
# flat in 33 ms; channels 2 to 8 (serial text, PWM, 1 kHz and 10 kHz clocks, counter) must not.
open_app
[ "$(pixel 300 $((L + 20)))" != "#000000" ] || fail "no about picture at start"
shot "$wid" rastrel-start
wait_until 15 about_gone || fail "the about picture did not go within 15 s"
sample
default_lanes() { [[ "$(lanes_with_signal)" == *2345678 ]]; }
wait_until 60 zoomed_out default_lanes || fail "default capture: only channels '$(lanes_with_signal)' show both levels"
shot "$wid" rastrel-default-capture
close_app

# 2. The fast simulated port with a sample period of 100000 reads, so that even the slowest
# simulated line changes within the capture; the trigger stays on channel 1, the slow line.
open_app --port sim
wait_until 15 about_gone || fail "the about picture did not go within 15 s"
xdotool mousemove --window "$wid" 65 $((mb / 2)) click 1
xdotool mousemove --window "$wid" $((276 + 56)) $((mb + 413 + 99)) click 1 key ctrl+a type 100000
wait_steady "$wid"
shot "$wid" rastrel-settings
xdotool mousemove --window "$wid" $((276 + 301)) $((mb + 413 + 105)) click 1

sample
all_lanes() { [ "$(lanes_with_signal)" = 12345678 ]; }
wait_until 60 zoomed_out all_lanes || fail "only channels '$(lanes_with_signal)' show both levels after the capture"

# Marks: left and right button releases over the traces draw two red lines, at most a few
# columns left of the click (the sample under it is rounded down). Row 12 is above every trace.
xdotool mousemove --window "$wid" 200 $((mb + 100)) click 1
xdotool mousemove --window "$wid" 450 $((mb + 100)) click 3
red_at() {
    import -window "$wid" -crop "4x1+$(($1 - 3))+$((12 + mb))" +repage -depth 8 txt:- 2>/dev/null | grep -q '#FF0000'
}
wait_until 10 red_at 200 || fail "mark 1 not drawn"
wait_until 10 red_at 450 || fail "mark 2 not drawn"
shot "$wid" rastrel-capture

# Zoomed back in to 100 samples (a few milliseconds), the fast lines show their wave shapes.
xdotool mousemove --window "$wid" $((20 + 36)) $((gb + 56)) click --repeat 8 --delay 20 1
clock_visible() {
    [ "$(lime_on_row $((4 * L + 10 - m)))" -gt 0 ] && [ "$(lime_on_row $((4 * L + 10 - m - S)))" -gt 0 ]
}
wait_until 10 clock_visible || fail "the 1 kHz clock on channel 4 is not visible zoomed in"
shot "$wid" rastrel-detail

kill -0 "$app_pid" || fail "rastrel ended"
close_app

# 3. A trigger channel that never settles (the 1 kHz clock against the default 1000 checks at
# 1 us a read) keeps the capture waiting; Esc cancels it and the window takes input again: with
# the quiet phase off, the next capture shows the signals.
open_app
wait_until 15 about_gone || fail "the about picture did not go within 15 s"
settings_field $((276 + 56)) $((413 + 51)) 4
start_waiting_capture
wait_drawn "$wid"
shot "$wid" rastrel-waiting
xdotool windowfocus "$wid"
xdotool key Escape
settings_field $((276 + 140)) $((413 + 51)) 0
sample
wait_until 60 zoomed_out default_lanes || fail "after Esc: only channels '$(lanes_with_signal)' show both levels"
kill -0 "$app_pid" || fail "rastrel ended"
terminate_app "idle window"

# 4. SIGTERM during a capture that waits for ever for its trigger stops the capture and ends the
# program as the close box does.
open_app
wait_until 15 about_gone || fail "the about picture did not go within 15 s"
settings_field $((276 + 56)) $((413 + 51)) 4
start_waiting_capture
terminate_app "hanging capture"
echo "rastrel e2e passed"
