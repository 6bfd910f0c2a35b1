#!/usr/bin/env bash
# quillbox on a real X server: the note about a missing tray and about a key another program
# owns, a second start refused, twelve copied texts captured (with the time from the copy to the
# new tip) and an owner-less clipboard not, the paste hotkey into a Qt text field (also with
# NumLock or CapsLock on), the hotkey clip menu, the tray menus, a slot key, SIGTERM saving the
# slot and the options byte for byte, the about box, and "Close Quillbox" doing the same.
source "$SOURCE_DIR/tests/e2e/lib.sh"
out=$(mktemp -d)
app="$out/app"           # a portable folder (it holds the marker): the files go beside the program
mkdir -p "$app" "$out/data"
cp "$BIN/quillbox" "$app/quillbox"
: >"$app/portable"
export XDG_DATA_HOME="$out/data"
q_pid=""
target_pid=""
trayer_pid=""
cleanup() {
    [ -n "$q_pid" ] && kill "$q_pid" 2>/dev/null || true
    [ -n "$target_pid" ] && kill "$target_pid" 2>/dev/null || true
    [ -n "$trayer_pid" ] && kill "$trayer_pid" 2>/dev/null || true
    rm -rf "$out"
}
trap cleanup EXIT

# tray_icon: the id of quillbox's icon window in the tray, waiting for it. It is the small one of
# its mapped windows; the other may be a tray message.
tray_icon() {
    local wid="" found=""
    for _ in $(seq 100); do
        for wid in $(xdotool search --onlyvisible --class '^quillbox$' 2>/dev/null || true); do
            eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null || echo WIDTH=0)"
            [ "$WIDTH" -gt 0 ] && [ "$WIDTH" -le 48 ] && found=$wid
        done
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.1
    done
}

# balloon: whether a wider mapped window of quillbox (a tray message) is showing.
balloon() {
    local wid
    for wid in $(xdotool search --onlyvisible --class '^quillbox$' 2>/dev/null || true); do
        eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null || echo WIDTH=0)"
        [ "$WIDTH" -gt 48 ] && return 0
    done
    return 1
}

# Hotkeys Ctrl+Shift, slot keys Ctrl+Alt, capture on for slot 0 only.
printf '[options]\rHotkeys=True\rNew Clips=1\rActive Hotkey=5\rSlotkeys=True\rActive Slotkey=4\rCurrent Slot=0\r' \
    >"$app/Quillbox.ini"

"$BIN/quillbox-paste-target" --grab >"$out/target.out" 2>"$out/target.err" &
target_pid=$!
wait_until 10 grep -qx ready "$out/target.out" || fail "paste target did not start"
grep -qx grabbed "$out/target.out" || fail "paste target could not grab Ctrl+Alt+9"

"$app/quillbox" --log-tips >"$out/q.out" 2>"$out/q.err" &
q_pid=$!
tip_count() { grep -c "^tip [0-9]* $1\$" "$out/q.out" || true; }
wait_until 10 grep -q " Quillbox - Slot 0 - 0 Clips$" "$out/q.out" || fail "no tip: $(cat "$out/q.out" "$out/q.err")"

wait_until 5 grep -q "no system tray" "$out/q.err" || fail "no note about the missing tray"
grep -qx "quillbox: no system tray is available; the hotkeys, the slot keys and the clip capture work without the tray icon" \
    "$out/q.err" || fail "unexpected tray note: $(cat "$out/q.err")"
grep -qx "quillbox: These keys are already taken by another program and do nothing in Quillbox: Ctrl+Alt+9." \
    "$out/q.err" || fail "not told of the taken key: $(cat "$out/q.err")"

# A second copy says so in a box titled "Quillbox", ends with 0 and leaves the first alone.
"$app/quillbox" >"$out/second.out" 2>&1 &
second_pid=$!
box=$(wait_window "^Quillbox$")
shot "$box" quillbox-already-running
xdotool windowfocus --sync "$box" && xdotool key Return
set +e
wait "$second_pid"
second=$?
set -e
[ "$second" = 0 ] || fail "second start ended with $second"
kill -0 "$q_pid" || fail "the first copy was disturbed"

trayer --edge top --align right --widthtype request --height 24 --SetDockType true >/dev/null 2>&1 &
trayer_pid=$!
icon=$(tray_icon)
[ -n "$icon" ] || fail "no tray icon window after the tray appeared"

# Twelve texts copied by another program; the time from just before the copy to the new tip.
texts=("fish & chips" "second clip" "third clip" "four" "five" "six" "seven" "eight" "nine" "ten" "eleven"
       "the twelfth clip is long enough to be cut in the menus somewhere here")
worst=0
for i in $(seq 1 12); do
    before=$(date +%s%N)
    if [ "$i" = 1 ]; then
        printf '%s' "${texts[0]}" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
        owner_pid=$!
    else
        printf '%s' "${texts[$((i - 1))]}" | xclip -selection clipboard
    fi
    wait_until 5 grep -q " Quillbox - Slot 0 - $i Clips$" "$out/q.out" || fail "clip $i not captured"
    if [ "$i" = 1 ]; then
        # The copying program goes away: the clipboard has no owner and no text, which is no clip.
        kill "$owner_pid"
        wait "$owner_pid" 2>/dev/null || true
        sleep 0.5
        grep -q " Quillbox - Slot 0 - 2 Clips$" "$out/q.out" && fail "an owner-less clipboard became a clip"
    fi
    at=$(grep " Quillbox - Slot 0 - $i Clips$" "$out/q.out" | head -n 1 | cut -d' ' -f2)
    ms=$(((at - before) / 1000000))
    [ "$ms" -gt "$worst" ] && worst=$ms
done
echo "capture latency (copy to tip, xclip start included): worst ${worst} ms over 12 copies"
sleep 1
echo "resident memory with twelve clips, idle: $(grep VmRSS /proc/$q_pid/status | tr -s ' ')"

# Ctrl+Shift+F1 pastes clip 1 into the focused Qt field; with NumLock on, Ctrl+Shift+F2 adds clip 2.
target=$(wait_window "paste target")
xdotool windowfocus --sync "$target"
xdotool key ctrl+shift+F1
wait_until 5 grep -qx "text: fish & chips" "$out/target.out" || fail "F1 did not paste: $(cat "$out/target.out")"
xdotool key Num_Lock
xdotool key ctrl+shift+F2
xdotool key Num_Lock
wait_until 5 grep -qx "text: fish & chipssecond clip" "$out/target.out" || fail "F2 with NumLock did not paste"
xdotool key Caps_Lock
xdotool key ctrl+shift+F4
xdotool key Caps_Lock
wait_until 5 grep -qx "text: fish & chipssecond clipfour" "$out/target.out" || fail "F4 with CapsLock did not paste"
shot "$target" quillbox-pasted
# (A paste captured again would shift the clips: the files compared at the end would show it.)

# Ctrl+Shift+Backspace: the clip menu at the top right; clip 3 chosen goes on the clipboard only.
lines_before=$(wc -l <"$out/target.out")
xdotool key ctrl+shift+BackSpace
sleep 0.5
import -window root "$SHOT_DIR/quillbox-hotkey-menu.png"
echo "screenshot: $SHOT_DIR/quillbox-hotkey-menu.png"
xdotool key Down Down Down Down Return
wait_until 5 sh -c "[ \"\$(xclip -o -selection clipboard)\" = 'third clip' ]" || fail "clip 3 not put on the clipboard"
sleep 0.3
[ "$(wc -l <"$out/target.out")" = "$lines_before" ] || fail "choosing from the clip menu pasted"

# The tray menus: clips on a left click, the main menu on a right click.
xdotool mousemove --window "$icon" 8 8 click 1
sleep 0.5
import -window root "$SHOT_DIR/quillbox-tray-clip-menu.png"
echo "screenshot: $SHOT_DIR/quillbox-tray-clip-menu.png"
xdotool key Escape
sleep 0.3
xdotool mousemove --window "$icon" 8 8 click 3
sleep 0.5
import -window root "$SHOT_DIR/quillbox-main-menu.png"
echo "screenshot: $SHOT_DIR/quillbox-main-menu.png"
xdotool key Escape
sleep 0.3

# Slot key Ctrl+Alt+1 saves slot 0 and opens the empty slot 1; Ctrl+Alt+0 comes back.
xdotool key ctrl+alt+1
wait_until 5 grep -q " Quillbox - Slot 1 - 0 Clips$" "$out/q.out" || fail "slot key 1 did nothing"
xdotool key ctrl+alt+0
wait_until 5 grep -q " Quillbox - Slot 0 - 12 Clips$" "$out/q.out" || fail "slot key 0 did nothing"
[ "$(tip_count "Quillbox - Slot 0 - 12 Clips")" = 2 ] || fail "slot 0 did not come back with its clips"

check_files() {
    local i
    for i in $(seq 1 12); do
        printf '%s' "${texts[$((i - 1))]}" | cmp -s - "$app/Clip0_$i.TXT" || fail "Clip0_$i.TXT differs"
    done
    [ ! -e "$app/Clip0_13.TXT" ] && [ ! -e "$app/Clip1_1.TXT" ] || fail "stray clip files"
    printf '[options]\rHotkeys=True\rNew Clips=1\rActive Hotkey=5\rSlotkeys=True\rActive Slotkey=4\rCurrent Slot=0\r' \
        | cmp - "$app/Quillbox.ini" || fail "Quillbox.ini differs: $(od -c "$app/Quillbox.ini")"
    [ -z "$(ls -A "$out/data")" ] || fail "files went to the data folder of a portable install"
}

# SIGTERM: the shut-down sequence runs and the program ends normally.
rm -f "$app"/Clip0_*.TXT "$app/Quillbox.ini"
kill -TERM "$q_pid"
set +e
wait "$q_pid"
status=$?
set -e
q_pid=""
[ "$status" = 0 ] || fail "quillbox ended with $status after SIGTERM"
check_files

# "Close Quillbox" from the main menu (its last item) does the same.
"$app/quillbox" --log-tips >"$out/q2.out" 2>"$out/q2.err" &
q_pid=$!
wait_until 10 grep -q " Quillbox - Slot 0 - 12 Clips$" "$out/q2.out" || fail "second run did not load slot 0"
icon=$(tray_icon)
[ -n "$icon" ] || fail "no tray icon in the second run"
# With a tray this time, the taken key is told in a tray message.
wait_until 5 balloon || fail "no tray message about the taken key"
import -window root "$SHOT_DIR/quillbox-tray-message.png"
echo "screenshot: $SHOT_DIR/quillbox-tray-message.png"
grep -q "already taken" "$out/q2.err" && fail "the taken key was told on stderr although a tray was there"
# "About Quillbox", the main menu's first item.
xdotool mousemove --window "$icon" 8 8 click 3
sleep 0.5
xdotool key Down Return
about=$(wait_window "^Quillbox 1.3$")
shot "$about" quillbox-about
xdotool windowfocus --sync "$about" && xdotool key Return
sleep 0.3
rm -f "$app"/Clip0_*.TXT "$app/Quillbox.ini"
xdotool mousemove --window "$icon" 8 8 click 3
sleep 0.5
xdotool key Up Return
set +e
wait "$q_pid"
status=$?
set -e
q_pid=""
[ "$status" = 0 ] || fail "quillbox ended with $status after Close Quillbox"
check_files

# The X server goes away (the end of many X sessions): Qt ends the process, the files are written.
mkdir -p "$out/app2"
cp "$BIN/quillbox" "$out/app2/quillbox"
: >"$out/app2/portable"
printf '[options]\rHotkeys=False\rNew Clips=1\rActive Hotkey=5\rSlotkeys=False\rActive Slotkey=5\rCurrent Slot=0\r' \
    >"$out/app2/Quillbox.ini"
Xvfb -displayfd 5 -screen 0 640x480x24 -nolisten tcp 5>"$out/display2" 2>/dev/null &
xvfb2_pid=$!
wait_until 5 test -s "$out/display2" || fail "second X server did not start"
DISPLAY=":$(cat "$out/display2")" "$out/app2/quillbox" --log-tips >"$out/q3.out" 2>/dev/null &
q_pid=$!
wait_until 10 grep -q " Quillbox - Slot 0 - 0 Clips$" "$out/q3.out" || fail "no start on the second server"
printf 'kept at the end' | DISPLAY=":$(cat "$out/display2")" xclip -selection clipboard
wait_until 5 grep -q " Quillbox - Slot 0 - 1 Clips$" "$out/q3.out" || fail "no capture on the second server"
rm "$out/app2/Quillbox.ini"
kill "$xvfb2_pid"
wait "$xvfb2_pid" 2>/dev/null || true
set +e
wait "$q_pid"
set -e
q_pid=""
printf 'kept at the end' | cmp -s - "$out/app2/Clip0_1.TXT" || fail "the clip was lost with the X server"
printf '[options]\rHotkeys=False\rNew Clips=1\rActive Hotkey=5\rSlotkeys=False\rActive Slotkey=5\rCurrent Slot=0\r' \
    | cmp -s - "$out/app2/Quillbox.ini" || fail "Quillbox.ini not written when the X server went away"
echo "PASS"
