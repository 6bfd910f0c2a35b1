#!/usr/bin/env bash
# huestep on a real X display: the clipboard text is taken at start, "Dump HTML" puts the
# gradient HTML on the clipboard (read back by another program), the context menu opens on a
# right click, "QUIT" stores the flags, and SIGTERM ends the program the same way.
source "$SOURCE_DIR/tests/e2e/lib.sh"

work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/huestep"
printf '[huestep]\r\nc1=#0000FF\r\nc2=#FF0000\r\n' >"$XDG_CONFIG_HOME/huestep/QUENTARO.INI"
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# xclip stays in the background to serve its text until another program takes the clipboard.
printf 'Hi <there>' | xclip -selection clipboard
"$BIN/huestep" &
pid=$!
wid=$(wait_window '^Huestep$')
shot "$wid" huestep

# Controls sit at fixed dialog units; the window is 229 x 75 of them.
read -r width height < <(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
click_du() { # click_du X Y [BUTTON]: clicks at a point given in dialog units
    click_at "$wid" $(($1 * width / 229)) $(($2 * height / 75)) "${3:-1}"
}

"$BIN/huestep-cli" --c1 '#0000FF' --c2 '#FF0000' 'Hi <there>' >"$work/expected"
click_du 197 64 # "Dump HTML"
wait_until 10 bash -c "xclip -selection clipboard -o >'$work/clipboard' && cmp -s '$work/clipboard' '$work/expected'" ||
    fail "clipboard after Dump HTML: '$(cat "$work/clipboard")', expected '$(cat "$work/expected")'"
grep -q '<FONT COLOR="#0000FF">H</FONT>' "$work/clipboard" || fail "first character not in the start colour"

# A right click on the dialog's own surface (right of the check box) opens the context menu.
click_du 212 28 3
wait_until 10 bash -c "xdotool search --onlyvisible --class huestep | grep -vx '$wid'" || fail "no context menu"
import -window root "$SHOT_DIR/huestep-menu.png"
echo "screenshot: $SHOT_DIR/huestep-menu.png"
xdotool key Escape
wait_until 10 bash -c "! xdotool search --onlyvisible --class huestep | grep -vx '$wid'" || fail "menu stayed open"

click_du 208 10 # "QUIT"
wait_until 10 bash -c "! kill -0 $pid" || fail "QUIT did not end the program"
pid=""
ini=$(tr -d '\r' <"$XDG_CONFIG_HOME/huestep/QUENTARO.INI")
for line in c1=#0000FF c2=#FF0000 sym=0 validHTML=1 topmost=1; do
    grep -qx "$line" <<<"$ini" || fail "options file lacks $line: $ini"
done

# A termination signal runs the same shut-down as "QUIT": the flags changed in the dialog (not
# stored until the end) reach the options file, and the program ends with status 0.
"$BIN/huestep" &
pid=$!
wid=$(wait_window '^Huestep$')
click_du 130 29 # "Symmetrical output"
click_du 212 28 3
wait_until 10 bash -c "xdotool search --onlyvisible --class huestep | grep -vx '$wid'" || fail "no context menu"
xdotool key Down Down Return # "Valid HTML"
wait_until 10 bash -c "! xdotool search --onlyvisible --class huestep | grep -vx '$wid'" || fail "menu stayed open"
grep -qx 'sym=0' <(tr -d '\r' <"$XDG_CONFIG_HOME/huestep/QUENTARO.INI") || fail "flags stored before the end"
kill -TERM "$pid"
wait_until 10 bash -c "! kill -0 $pid" || fail "SIGTERM did not end huestep"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "huestep ended with status $status after SIGTERM"
ini=$(tr -d '\r' <"$XDG_CONFIG_HOME/huestep/QUENTARO.INI")
for line in c1=#0000FF c2=#FF0000 sym=1 validHTML=0 topmost=1; do
    grep -qx "$line" <<<"$ini" || fail "options file after SIGTERM lacks $line: $ini"
done
echo "huestep e2e passed"
