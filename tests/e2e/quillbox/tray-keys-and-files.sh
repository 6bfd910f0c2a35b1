#!/usr/bin/env bash
# quillbox on a real X server: the note about a missing tray and about a key another program
# owns, a second start refused, twelve copied texts captured (with the time from the copy to the
# new tip) and an owner-less clipboard not, the paste hotkey into a Qt text field (also with
# NumLock or CapsLock on), the hotkey clip menu, the tray menus, a slot key, SIGTERM saving the
# slot and the options byte for byte, the about box, and "Close Quillbox" doing the same.
source "$SOURCE_DIR/tests/e2e/lib.sh"
app="$WORK/app" # a portable folder (it holds the marker): the files go beside the program
mkdir -p "$app" "$WORK/data"
cp "$BIN/quillbox" "$app/quillbox"
: >"$app/portable"
export XDG_DATA_HOME="$WORK/data"

# windows: the ids of quillbox's visible windows (the tray icon, menus, boxes, tray messages).
windows() { windows_of '^quillbox$'; }

# balloon: whether a wider mapped window of quillbox (a tray message) is showing.
balloon() {
    local wid
    for wid in $(windows); do
        eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null || echo WIDTH=0)"
        [ "$WIDTH" -gt 48 ] && return 0
    done
    return 1
}

# Hotkeys Ctrl+Shift, slot keys Ctrl+Alt, capture on for slot 0 only.
printf '[options]\rHotkeys=True\rNew Clips=1\rActive Hotkey=5\rSlotkeys=True\rActive Slotkey=4\rCurrent Slot=0\r' \
    >"$app/Quillbox.ini"

start_app target "$BIN/quillbox-paste-target" --grab
wait_until 10 grep -qx ready "$WORK/target.out" || fail "paste target did not start"
grep -qx grabbed "$WORK/target.out" || fail "paste target could not grab Ctrl+Alt+9"

start_app q "$app/quillbox" --log-tips
q_pid=$APP_PID
tip_count() { grep -c "^tip [0-9]* $1\$" "$WORK/q.out" || true; }
wait_until 10 grep -q " Quillbox - Slot 0 - 0 Clips$" "$WORK/q.out" || fail "no tip: $(cat "$WORK/q.out" "$WORK/q.err")"

wait_until 5 grep -q "no system tray" "$WORK/q.err" || fail "no note about the missing tray"
grep -qx "quillbox: no system tray is available; the hotkeys, the slot keys and the clip capture work without the tray icon" \
    "$WORK/q.err" || fail "unexpected tray note: $(cat "$WORK/q.err")"
grep -qx "quillbox: These keys are already taken by another program and do nothing in Quillbox: Ctrl+Alt+9." \
    "$WORK/q.err" || fail "not told of the taken key: $(cat "$WORK/q.err")"

# A second copy says so in a box titled "Quillbox", ends with 0 and leaves the first alone.
start_app second "$app/quillbox"
second_pid=$APP_PID
box=$(wait_window "^Quillbox$")
forget_app "$second_pid"
wait_drawn "$box"
shot "$box" quillbox-already-running
xdotool windowfocus --sync "$box" && xdotool key Return
await_exit "$second_pid"
[ "$EXIT_STATUS" = 0 ] || fail "second start ended with $EXIT_STATUS"
kill -0 "$q_pid" || fail "the first copy was disturbed"

start_tray
icon=$(tray_icon '^quillbox$')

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
    wait_until 5 grep -q " Quillbox - Slot 0 - $i Clips$" "$WORK/q.out" || fail "clip $i not captured"
    if [ "$i" = 1 ]; then
        # The copying program goes away: the clipboard has no owner and no text, which is no clip
        # (one would show as a tip from before the next copy).
        kill "$owner_pid"
        wait "$owner_pid" 2>/dev/null || true
    fi
    at=$(grep " Quillbox - Slot 0 - $i Clips$" "$WORK/q.out" | head -n 1 | cut -d' ' -f2)
    [ "$at" -ge "$before" ] || fail "clip $i was there before its copy: an owner-less clipboard became a clip"
    ms=$(((at - before) / 1000000))
    [ "$ms" -gt "$worst" ] && worst=$ms
done
echo "capture latency (copy to tip, xclip start included): worst ${worst} ms over 12 copies"
echo "resident memory with twelve clips, idle: $(grep VmRSS /proc/$q_pid/status | tr -s ' ')"

# Ctrl+Shift+F1 pastes clip 1 into the focused Qt field; with NumLock on, Ctrl+Shift+F2 adds clip 2.
target=$(wait_window "paste target")
xdotool windowfocus --sync "$target"
xdotool key ctrl+shift+F1
wait_until 5 grep -qx "text: fish & chips" "$WORK/target.out" || fail "F1 did not paste: $(cat "$WORK/target.out")"
xdotool key Num_Lock
xdotool key ctrl+shift+F2
xdotool key Num_Lock
wait_until 5 grep -qx "text: fish & chipssecond clip" "$WORK/target.out" || fail "F2 with NumLock did not paste"
xdotool key Caps_Lock
xdotool key ctrl+shift+F4
xdotool key Caps_Lock
wait_until 5 grep -qx "text: fish & chipssecond clipfour" "$WORK/target.out" || fail "F4 with CapsLock did not paste"
shot "$target" quillbox-pasted
# (A paste captured again would shift the clips: the files compared at the end would show it.)

# Ctrl+Shift+Backspace: the clip menu at the top right; clip 3 chosen goes on the clipboard only.
lines_before=$(wc -l <"$WORK/target.out")
before=$(windows)
xdotool key ctrl+shift+BackSpace
new_window '^quillbox$' "$before" >/dev/null
screen_shot quillbox-hotkey-menu
xdotool key Down Down Down Down Return
wait_until 5 sh -c "[ \"\$(xclip -o -selection clipboard)\" = 'third clip' ]" || fail "clip 3 not put on the clipboard"
# (Whether that choice pasted is looked at later, when a paste would long have arrived.)

# The tray menus: clips on a left click, the main menu on a right click.
before=$(windows)
xdotool mousemove --window "$icon" 8 8 click 1
menu=$(new_window '^quillbox$' "$before")
screen_shot quillbox-tray-clip-menu
xdotool key Escape
wait_until 5 not_viewable "$menu" || fail "Escape did not close the clip menu"
xdotool mousemove --window "$icon" 8 8 click 3
menu=$(new_window '^quillbox$' "$before")
screen_shot quillbox-main-menu
xdotool key Escape
wait_until 5 not_viewable "$menu" || fail "Escape did not close the main menu"

# Slot key Ctrl+Alt+1 saves slot 0 and opens the empty slot 1; Ctrl+Alt+0 comes back.
xdotool key ctrl+alt+1
wait_until 5 grep -q " Quillbox - Slot 1 - 0 Clips$" "$WORK/q.out" || fail "slot key 1 did nothing"
xdotool key ctrl+alt+0
wait_until 5 grep -q " Quillbox - Slot 0 - 12 Clips$" "$WORK/q.out" || fail "slot key 0 did nothing"
[ "$(tip_count "Quillbox - Slot 0 - 12 Clips")" = 2 ] || fail "slot 0 did not come back with its clips"

check_files() {
    local i
    for i in $(seq 1 12); do
        printf '%s' "${texts[$((i - 1))]}" | cmp -s - "$app/Clip0_$i.TXT" || fail "Clip0_$i.TXT differs"
    done
    [ ! -e "$app/Clip0_13.TXT" ] && [ ! -e "$app/Clip1_1.TXT" ] || fail "stray clip files"
    printf '[options]\rHotkeys=True\rNew Clips=1\rActive Hotkey=5\rSlotkeys=True\rActive Slotkey=4\rCurrent Slot=0\r' \
        | cmp - "$app/Quillbox.ini" || fail "Quillbox.ini differs: $(od -c "$app/Quillbox.ini")"
    [ -z "$(ls -A "$WORK/data")" ] || fail "files went to the data folder of a portable install"
}

[ "$(wc -l <"$WORK/target.out")" = "$lines_before" ] || fail "choosing from the clip menu pasted"

# SIGTERM: the shut-down sequence runs and the program ends normally.
rm -f "$app"/Clip0_*.TXT "$app/Quillbox.ini"
forget_app "$q_pid"
kill -TERM "$q_pid"
await_exit "$q_pid" 5
[ "$EXIT_STATUS" = 0 ] || fail "quillbox ended with $EXIT_STATUS after SIGTERM"
check_files

# "Close Quillbox" from the main menu (its last item) does the same.
start_app q2 "$app/quillbox" --log-tips
q_pid=$APP_PID
wait_until 10 grep -q " Quillbox - Slot 0 - 12 Clips$" "$WORK/q2.out" || fail "second run did not load slot 0"
icon=$(tray_icon '^quillbox$')
# With a tray this time, the taken key is told in a tray message.
wait_until 5 balloon || fail "no tray message about the taken key"
import -window root "$SHOT_DIR/quillbox-tray-message.png"
echo "screenshot: $SHOT_DIR/quillbox-tray-message.png"
grep -q "already taken" "$WORK/q2.err" && fail "the taken key was told on stderr although a tray was there"
# "About Quillbox", the main menu's first item.
before=$(windows)
xdotool mousemove --window "$icon" 8 8 click 3
new_window '^quillbox$' "$before" >/dev/null
xdotool key Down Return
about=$(wait_window "^Quillbox 1.3$")
wait_drawn "$about"
shot "$about" quillbox-about
xdotool windowfocus --sync "$about" && xdotool key Return
wait_until 5 window_gone "^Quillbox 1.3$" || fail "Return did not close the about box"
rm -f "$app"/Clip0_*.TXT "$app/Quillbox.ini"
before=$(windows)
xdotool mousemove --window "$icon" 8 8 click 3
new_window '^quillbox$' "$before" >/dev/null
forget_app "$q_pid"
xdotool key Up Return
await_exit "$q_pid" 5
[ "$EXIT_STATUS" = 0 ] || fail "quillbox ended with $EXIT_STATUS after Close Quillbox"
check_files

# The X server goes away (the end of many X sessions): Qt ends the process, the files are written.
mkdir -p "$WORK/app2"
cp "$BIN/quillbox" "$WORK/app2/quillbox"
: >"$WORK/app2/portable"
printf '[options]\rHotkeys=False\rNew Clips=1\rActive Hotkey=5\rSlotkeys=False\rActive Slotkey=5\rCurrent Slot=0\r' \
    >"$WORK/app2/Quillbox.ini"
start_app xvfb2 Xvfb -displayfd 5 -screen 0 640x480x24 -nolisten tcp -noreset 5>"$WORK/display2"
xvfb2_pid=$APP_PID
wait_until 5 test -s "$WORK/display2" || fail "second X server did not start"
start_app q3 env DISPLAY=":$(cat "$WORK/display2")" "$WORK/app2/quillbox" --log-tips
q_pid=$APP_PID
wait_until 10 grep -q " Quillbox - Slot 0 - 0 Clips$" "$WORK/q3.out" || fail "no start on the second server"
printf 'kept at the end' | DISPLAY=":$(cat "$WORK/display2")" xclip -selection clipboard
wait_until 5 grep -q " Quillbox - Slot 0 - 1 Clips$" "$WORK/q3.out" || fail "no capture on the second server"
rm "$WORK/app2/Quillbox.ini"
forget_app "$q_pid"
stop_app "$xvfb2_pid"
await_exit "$q_pid" 5
printf 'kept at the end' | cmp -s - "$WORK/app2/Clip0_1.TXT" || fail "the clip was lost with the X server"
printf '[options]\rHotkeys=False\rNew Clips=1\rActive Hotkey=5\rSlotkeys=False\rActive Slotkey=5\rCurrent Slot=0\r' \
    | cmp -s - "$WORK/app2/Quillbox.ini" || fail "Quillbox.ini not written when the X server went away"
echo "PASS"
