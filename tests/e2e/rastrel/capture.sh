#!/usr/bin/env bash
# rastrel under Xvfb: the about picture goes by itself, a capture of the simulated port draws
# eight lanes of real signals, and marks are set with the mouse.
source "$SOURCE_DIR/tests/e2e/lib.sh"

workdir=$(mktemp -d)
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    rm -rf "$workdir"
}
trap cleanup EXIT

# xwd is not on every machine; import (ImageMagick) grabs a window as well.
grab() {
    if command -v xwd >/dev/null 2>&1; then
        shot "$1" "$2"
    else
        import -window "$1" "$SHOT_DIR/$2.png"
        echo "screenshot: $SHOT_DIR/$2.png"
    fi
}

cd "$workdir"
"$BIN/rastrel" --port sim >"$workdir/rastrel.log" 2>&1 &
app_pid=$!
wid=$(wait_window '^Rastrel$' 20)
# The window opens at 396,321, partly beyond a 1024x768 screen.
xdotool windowmove "$wid" 0 0
sleep 0.5

eval "$(xdotool getwindowgeometry --shell "$wid")"
W=$WIDTH
H=$HEIGHT
mb=$((H - 572)) # menu bar: the window is 572 pixels of client area below it
L=$(((H - 190) / 8))
m=$((L / 10))
S=$((L - 2 * m))

# pixel X Y: the colour of one pixel of the window (client coordinates), as "#RRGGBB".
pixel() {
    import -window "$wid" -crop "1x1+$1+$(($2 + mb))" +repage -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -n 1
}
about_gone() { [ "$(pixel 300 $((L + 20)))" = "#000000" ]; }

[ "$(pixel 300 $((L + 20)))" != "#000000" ] || fail "no about picture at start"
grab "$wid" rastrel-start
wait_until 15 about_gone || fail "the about picture did not go within 15 s"

# Settings: sample period 100000 reads and trigger channel 4 (the slow line), so that even the
# slowest simulated line changes within the capture.
xdotool mousemove --window "$wid" 65 $((mb / 2)) click 1
sleep 0.5
xdotool mousemove --window "$wid" $((276 + 56)) $((mb + 413 + 99)) click 1 key ctrl+a type 100000
xdotool mousemove --window "$wid" $((276 + 56)) $((mb + 413 + 51)) click 1 key ctrl+a type 4
sleep 0.3
grab "$wid" rastrel-settings
xdotool mousemove --window "$wid" $((276 + 301)) $((mb + 413 + 105)) click 1
sleep 0.5

gb=$((H - 150 + mb))
xdotool mousemove --window "$wid" $((20 + 356)) $((gb + 62)) click 1
for _ in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$wid" $((20 + 88)) $((gb + 56)) click 1
    sleep 0.1
done

# lane_levels N: how many lime pixels lie on the low and on the high row of lane N (1..8).
lime_on_row() {
    import -window "$wid" -crop "$((W - 83))x1+62+$(($1 + mb))" +repage -depth 8 txt:- 2>/dev/null | grep -c '#00FF00' || true
}
lanes_with_signal() {
    local count=0 n low high
    for n in 0 1 2 3 4 5 6 7; do
        low=$(lime_on_row $(((n + 1) * L + 10 - m)))
        high=$(lime_on_row $(((n + 1) * L + 10 - m - S)))
        [ "$low" -gt 0 ] && [ "$high" -gt 0 ] && count=$((count + 1))
    done
    echo "$count"
}
all_lanes() { [ "$(lanes_with_signal)" -eq 8 ]; }
wait_until 60 all_lanes || fail "only $(lanes_with_signal) of 8 lanes show both levels after the capture"

# Marks: left and right button releases over the traces draw two red lines, at most a few
# columns left of the click (the sample under it is rounded down). Row 12 is above every trace.
xdotool mousemove --window "$wid" 200 $((mb + 100)) click 1
xdotool mousemove --window "$wid" 450 $((mb + 100)) click 3
red_at() {
    import -window "$wid" -crop "4x1+$(($1 - 3))+$((12 + mb))" +repage -depth 8 txt:- 2>/dev/null | grep -q '#FF0000'
}
wait_until 10 red_at 200 || fail "mark 1 not drawn"
wait_until 10 red_at 450 || fail "mark 2 not drawn"
grab "$wid" rastrel-capture

# Zoomed back in to 100 samples (a few milliseconds), the fast lines show their wave shapes.
for _ in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$wid" $((20 + 36)) $((gb + 56)) click 1
    sleep 0.1
done
clock_visible() {
    [ "$(lime_on_row $((L + 10 - m)))" -gt 0 ] && [ "$(lime_on_row $((L + 10 - m - S)))" -gt 0 ]
}
wait_until 10 clock_visible || fail "the 1 kHz clock on channel 1 is not visible zoomed in"
grab "$wid" rastrel-detail

kill -0 "$app_pid" || fail "rastrel ended"
echo "rastrel e2e passed"
