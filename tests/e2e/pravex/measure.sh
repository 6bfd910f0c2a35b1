#!/usr/bin/env bash
# pravex under Xvfb: the "Zobrazení" menu, the drawing mode that marks every change (a one-sample
# pulse the picking rule misses shows), "Soubor" > "Exportovat..." writing the same VCD as
# pravex-cli export, a cursor placed with Shift on the nearest edge, and the "Měření" panel with the
# read-out of the pulse under the mouse.
source "$SOURCE_DIR/tests/e2e/lib.sh"
export LANG=C.UTF-8 # xdotool reads the Czech titles only in a UTF-8 locale

workdir=$(mktemp -d)
app_pid=""
cleanup() {
    local status=$?
    if [ -n "$app_pid" ]; then
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    if [ "$status" != 0 ] && [ -s "$workdir/pravex.log" ]; then
        echo "--- pravex output:" >&2
        cat "$workdir/pravex.log" >&2
    fi
    rm -rf "$workdir"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$workdir/config"
ini="$XDG_CONFIG_HOME/pravex/pravex.ini"
mkdir -p "$(dirname "$ini")"
printf '[port]\ndevice=sim\ninput=data links\n' >"$ini"

keys() {
    xdotool windowfocus "$1" 2>/dev/null || true
    sleep 0.1
    shift
    xdotool key "$@"
}
raw_pixel() {
    local text
    text=$(import -window "$wid" -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null || true)
    grep -o '#[0-9A-F]\{6\}' <<<"$text" | head -n 1 || true
}
# blue_columns ROW: the trace columns of plot row ROW that are blue.
blue_columns() {
    import -window "$wid" -crop "504x1+31+$(($1 + mb + 8))" +repage -depth 8 txt:- 2>/dev/null |
        awk -F'[,:]' '/#0000FF/ { print $1 + 31 }'
}

# 100,000 samples at 1 MS/s, all low but a one-sample pulse of d0 at every 997th sample.
awk 'BEGIN { for (i = 0; i < 997; i++) printf "%c", (i == 500 ? 1 : 0) }' >"$workdir/glitch.bin"
"$BIN/pravex-cli" capture --port "script:$workdir/glitch.bin" --ini "$ini" --lines data --samples 100000 \
    --rate 1000000 -o "$workdir/glitch.pvx" >/dev/null || fail "the fixture capture failed"

"$BIN/pravex" "$workdir/glitch.pvx" >>"$workdir/pravex.log" 2>&1 &
app_pid=$!
wid=$(wait_window '^Pravex v2.0beta$' 20)
splash_gone() { [ -z "$(xdotool search --onlyvisible --name '^loading$' 2>/dev/null || true)" ]; }
wait_until 5 splash_gone || fail "the splash is still on the screen"
sleep 0.5
mb=""
for y in $(seq 0 60); do
    if [ "$(raw_pixel 100 "$y")" = "#000000" ]; then
        mb=$((y - 8))
        break
    fi
done
[ -n "$mb" ] || fail "no band frame found"
# The 560 x 419 window: d0's band starts at plot row 196; its 1 row is 201, its 0 row 217.
middle=$((196 + 13))

# About 200 samples a column, three picks each: nearly all pulses fall between the picks.
plain=$(blue_columns $middle | wc -l)
[ "$plain" -lt 10 ] || fail "the picking rule drew $plain of the 100 pulses"
shot "$wid" pravex-picking-rule

# "Zobrazení" lies right of "Nastavení"; its first item switches the mode on.
xdotool windowfocus "$wid" 2>/dev/null || true
click_at "$wid" 20 $((mb / 2))
sleep 0.3
xdotool key Right Right
sleep 0.8
shot root pravex-menu-view # the menu is a window of its own
xdotool key Return
marks_shown() { [ "$(blue_columns $middle | wc -l)" -ge 90 ]; }
wait_until 5 marks_shown || fail "the marks did not come: $(blue_columns $middle | wc -l) columns"
# 100 pulses over 504 columns: one mark per pulse, none elsewhere.
count=$(blue_columns $middle | wc -l)
[ "$count" -ge 99 ] && [ "$count" -le 101 ] || fail "$count columns are marked, not one a pulse"
shot "$wid" pravex-all-changes

# "Exportovat..." (Ctrl+E): the dialog offers VCD and a sigrok session; the VCD equals the CLI's.
keys "$wid" ctrl+e
dlg=$(wait_window '^Exportovat záznam$' 10)
sleep 0.3
shot "$dlg" pravex-export-dialog
keys "$dlg" ctrl+a
xdotool type "$workdir/window"
keys "$dlg" Return
wait_until 10 test -s "$workdir/window.vcd" || fail "Exportovat... wrote no window.vcd (the extension is added)"
"$BIN/pravex-cli" export "$workdir/glitch.pvx" -o "$workdir/cli.vcd" || fail "the CLI export failed"
cmp -s "$workdir/window.vcd" "$workdir/cli.vcd" || fail "the window's VCD differs from the CLI's"
kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""

# The 16-sample capture at 1 MS/s: d0 ("CLK") reads 0111010000010110, edges at 1, 4, 5, 6, 11, 12, 13
# and 15; sample k (1-based) lies at column round((k - 1) x 31.5) + 31.
"$BIN/pravex" "$SOURCE_DIR/pravex/tests/data/triggered.pvx" >>"$workdir/pravex.log" 2>&1 &
app_pid=$!
wid=$(wait_window '^Pravex v2.0beta$' 20)
wait_until 5 splash_gone || fail "the splash is still on the screen"
sleep 0.5
d0=$((196 + 13 + mb + 8))
# Shift with the left button at sample 7 (0-based, column 251) on d0: the edge at 6 (column 220) is
# nearer than the one at 11. The cursor is red on the band's white above the trace rows.
xdotool mousemove --window "$wid" 251 "$d0" keydown shift click 1 keyup shift
cursor_at() { [ "$(raw_pixel "$1" $((mb + 8 + 2)))" = "#FF0000" ]; }
wait_until 5 cursor_at 220 || fail "the snapped cursor is not at column 220"
cursor_at 251 && fail "the cursor stayed where it was clicked"
# Without Shift, cursor 2 goes where the right button is pressed.
xdotool mousemove --window "$wid" 300 "$d0" click 3
wait_until 5 cursor_at 300 || fail "cursor 2 is not at column 300"

# "Měření" (Ctrl+M) beside the window, the mouse over the pulse at samples 1..3 of d0.
keys "$wid" ctrl+m
panel=$(wait_window '^Měření$' 10)
xdotool mousemove --window "$wid" 94 "$d0"
sleep 0.3
xdotool mousemove --window "$wid" 95 "$d0"
sleep 1
shot root pravex-measure-panel
keys "$panel" alt+F4 2>/dev/null || true
echo "pravex measure e2e passed"
