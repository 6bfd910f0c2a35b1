#!/usr/bin/env bash
# pravex under Xvfb: the "Zobrazení" menu, the drawing mode that marks every change (a one-sample
# pulse the picking rule misses shows), "Soubor" > "Exportovat..." writing the same VCD as
# pravex-cli export, a cursor placed with Shift on the nearest edge, and the "Měření" panel with the
# read-out of the pulse under the mouse.
source "$SOURCE_DIR/tests/e2e/pravex/pravex.sh"
printf '[port]\ndevice=sim\ninput=data links\n' >"$ini"

# blue_columns ROW: the trace columns of plot row ROW that are blue.
blue_columns() {
    import -window "$wid" -crop "504x1+31+$(($1 + mb + 8))" +repage -depth 8 txt:- 2>/dev/null |
        awk -F'[,:]' '/#0000FF/ { print $1 + 31 }'
}

# 100,000 samples, all low but a one-sample pulse of d0 at every 997th sample.
awk 'BEGIN { for (i = 0; i < 997; i++) printf "%c", (i == 500 ? 1 : 0) }' >"$WORK/glitch.bin"
"$BIN/pravex-cli" capture --port "script:$WORK/glitch.bin" --ini "$ini" --lines data --samples 100000 \
    --rate 1000000 -o "$WORK/glitch.pvx" >/dev/null || fail "the fixture capture failed"
open_window "$WORK/glitch.pvx"
# The 560 x 419 window: d0's band starts at plot row 196; its 1 row is 201, its 0 row 217.
middle=$((196 + 13))

# About 200 samples a column, three picks each: nearly all pulses fall between the picks.
plain=$(blue_columns $middle | wc -l)
[ "$plain" -lt 10 ] || fail "the picking rule drew $plain of the 100 pulses"
shot "$wid" pravex-picking-rule

# "Zobrazení" lies right of "Nastavení"; its first item switches the mode on.
before=$(windows_of '^pravex$')
xdotool windowfocus --sync "$wid"
click_at "$wid" 20 $((mb / 2))
new_window '^pravex$' "$before" >/dev/null
xdotool key Right Right
menu=$(new_window '^pravex$' "$before")
wait_steady "$menu"
screen_shot pravex-menu-view
xdotool key Return
# 100 pulses over 504 columns: one mark per pulse, none elsewhere.
marks_shown() { [ "$(blue_columns $middle | wc -l)" -ge 99 ]; }
wait_until 5 marks_shown || fail "the marks did not come: $(blue_columns $middle | wc -l) columns"
count=$(blue_columns $middle | wc -l)
[ "$count" -le 101 ] || fail "$count columns are marked, not one a pulse"
shot "$wid" pravex-all-changes

# "Exportovat..." (Ctrl+E): the dialog offers VCD and a sigrok session; the VCD equals the CLI's.
keys "$wid" ctrl+e
dlg=$(wait_window '^Exportovat záznam$' 10)
wait_drawn "$dlg"
shot "$dlg" pravex-export-dialog
keys "$dlg" ctrl+a
xdotool type "$WORK/window"
keys "$dlg" Return
wait_until 10 test -s "$WORK/window.vcd" || fail "Exportovat... wrote no window.vcd (the extension is added)"
"$BIN/pravex-cli" export "$WORK/glitch.pvx" -o "$WORK/cli.vcd" || fail "the CLI export failed"
wait_until 5 cmp -s "$WORK/window.vcd" "$WORK/cli.vcd" || fail "the window's VCD differs from the CLI's"
stop_app "$app_pid"

# The 16-sample capture at 1 MS/s: d0 ("CLK") reads 0111010000010110, edges at 1, 4, 5, 6, 11, 12, 13
# and 15; sample k (1-based) lies at column round((k - 1) x 31.5) + 31.
open_window "$SOURCE_DIR/pravex/tests/data/triggered.pvx"
d0=$((196 + 13 + mb + 8))
# Shift with the left button at sample 7 (0-based, column 251) on d0: the edge at 6 (column 220) is
# nearer than the one at 11. The cursor is red on the band's white above the trace rows.
xdotool mousemove --window "$wid" 251 "$d0" keydown shift click 1 keyup shift
cursor_at() { [ "$(pixel_of "$wid" "$1" $((mb + 8 + 2)))" = "#FF0000" ]; }
wait_until 5 cursor_at 220 || fail "the snapped cursor is not at column 220"
cursor_at 251 && fail "the cursor stayed where it was clicked"
# Without Shift, cursor 2 goes to the sample under the mouse (column 300 is sample 10, at column 315).
xdotool mousemove --window "$wid" 300 "$d0" click 3
wait_until 5 cursor_at 315 || fail "cursor 2 is not at column 315"

# "Měření" (Ctrl+M) beside the window, the mouse over the pulse at samples 1..3 of d0: the tip shows.
keys "$wid" ctrl+m
panel=$(wait_window '^Měření$' 10)
wait_drawn "$panel"
before=$(windows_of '^pravex$')
xdotool mousemove --window "$wid" 94 "$d0" mousemove --window "$wid" 95 "$d0"
tip=$(new_window '^pravex$' "$before")
wait_steady "$tip"
wait_steady "$panel"
screen_shot pravex-measure-panel
echo "pravex measure e2e passed"
