#!/usr/bin/env bash
# huestep on a real X display: the clipboard text is taken at start, "Dump HTML" puts the
# gradient HTML on the clipboard (read back by another program), the context menu opens on a
# right click, "QUIT" stores the flags, and SIGTERM ends the program the same way.
source "$SOURCE_DIR/tests/e2e/lib.sh"

export XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$XDG_CONFIG_HOME/huestep"
printf '[huestep]\r\nc1=#0000FF\r\nc2=#FF0000\r\n' >"$XDG_CONFIG_HOME/huestep/QUENTARO.INI"
# xclip stays in the background to serve its text until another program takes the clipboard.
printf 'Hi <there>' | xclip -selection clipboard
start_app huestep "$BIN/huestep"
pid=$APP_PID
wid=$(wait_window '^Huestep$')
wait_drawn "$wid"
shot "$wid" huestep

# Controls sit at fixed dialog units; the window is 229 x 75 of them.
read -r width height < <(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
click_du() { # click_du X Y [BUTTON]: clicks at a point given in dialog units
    click_at "$wid" $(($1 * width / 229)) $(($2 * height / 75)) "${3:-1}"
}

"$BIN/huestep-cli" --c1 '#0000FF' --c2 '#FF0000' 'Hi <there>' >"$WORK/expected"
click_du 197 64 # "Dump HTML"
wait_until 10 bash -c "xclip -selection clipboard -o >'$WORK/clipboard' && cmp -s '$WORK/clipboard' '$WORK/expected'" ||
    fail "clipboard after Dump HTML: '$(cat "$WORK/clipboard")', expected '$(cat "$WORK/expected")'"
grep -q '<FONT COLOR="#0000FF">H</FONT>' "$WORK/clipboard" || fail "first character not in the start colour"

# A right click on the dialog's own surface (right of the check box) opens the context menu.
click_du 212 28 3
wait_until 10 bash -c "xdotool search --onlyvisible --class huestep | grep -vx '$wid'" || fail "no context menu"
screen_shot huestep-menu
xdotool key Escape
wait_until 10 bash -c "! xdotool search --onlyvisible --class huestep | grep -vx '$wid'" || fail "menu stayed open"

forget_app "$pid"
click_du 208 10 # "QUIT"
await_exit "$pid"
[ "$EXIT_STATUS" -eq 0 ] || fail "QUIT ended huestep with status $EXIT_STATUS"
ini=$(tr -d '\r' <"$XDG_CONFIG_HOME/huestep/QUENTARO.INI")
for line in c1=#0000FF c2=#FF0000 sym=0 validHTML=1 topmost=1; do
    grep -qx "$line" <<<"$ini" || fail "options file lacks $line: $ini"
done

# A termination signal runs the same shut-down as "QUIT": the flags changed in the dialog (not
# stored until the end) reach the options file, and the program ends with status 0.
start_app huestep "$BIN/huestep"
pid=$APP_PID
wid=$(wait_window '^Huestep$')
click_du 130 29 # "Symmetrical output"
click_du 212 28 3
wait_until 10 bash -c "xdotool search --onlyvisible --class huestep | grep -vx '$wid'" || fail "no context menu"
xdotool key Down Down Return # "Valid HTML"
wait_until 10 bash -c "! xdotool search --onlyvisible --class huestep | grep -vx '$wid'" || fail "menu stayed open"
grep -qx 'sym=0' <(tr -d '\r' <"$XDG_CONFIG_HOME/huestep/QUENTARO.INI") || fail "flags stored before the end"
forget_app "$pid"
kill -TERM "$pid"
await_exit "$pid"
[ "$EXIT_STATUS" -eq 0 ] || fail "huestep ended with status $EXIT_STATUS after SIGTERM"
ini=$(tr -d '\r' <"$XDG_CONFIG_HOME/huestep/QUENTARO.INI")
for line in c1=#0000FF c2=#FF0000 sym=1 validHTML=0 topmost=1; do
    grep -qx "$line" <<<"$ini" || fail "options file after SIGTERM lacks $line: $ini"
done
echo "huestep e2e passed"
