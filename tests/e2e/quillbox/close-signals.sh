#!/usr/bin/env bash
# quillbox ended by SIGTERM, SIGINT or SIGHUP while its tray menu, the "Open ..." sub-menu or the
# about box is open: the menu or box goes as if cancelled, then the usual shut-down writes the slot
# and the options, and the program ends with status 0 within two seconds (the icon's removal must
# not come while its own click is still being handled). A second copy's "already running" box
# ends on a signal too.
source "$SOURCE_DIR/tests/e2e/lib.sh"
out=$(mktemp -d)
app="$out/app" # a portable folder (it holds the marker): the files go beside the program
mkdir -p "$app" "$out/data"
cp "$BIN/quillbox" "$app/quillbox"
: >"$app/portable"
export XDG_DATA_HOME="$out/data"
q_pid=""
trayer_pid=""
cleanup() {
    [ -n "$q_pid" ] && { kill -KILL "$q_pid" 2>/dev/null; wait "$q_pid" 2>/dev/null; } || true
    [ -n "$trayer_pid" ] && kill "$trayer_pid" 2>/dev/null || true
    rm -rf "$out"
}
e2e_on_exit cleanup

trayer --edge top --align right --widthtype request --height 24 --SetDockType true >/dev/null 2>&1 &
trayer_pid=$!
wait_until 10 xdotool search --class trayer || fail "no tray host"

# windows WIDER|NARROWER: how many mapped quillbox windows are wider (or no wider) than 48 pixels:
# the icon is narrow, menus and boxes are wide.
windows() {
    local wid count=0
    for wid in $(xdotool search --onlyvisible --class '^quillbox$' 2>/dev/null || true); do
        eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null || echo WIDTH=0)"
        if [ "$1" = WIDER ] && [ "$WIDTH" -gt 48 ]; then count=$((count + 1)); fi
        if [ "$1" = NARROWER ] && [ "$WIDTH" -gt 0 ] && [ "$WIDTH" -le 48 ]; then count=$((count + 1)); fi
    done
    echo "$count"
}
wide_windows_are() { [ "$(windows WIDER)" = "$1" ]; }

# close_with SIGNAL WHAT KEYS...: starts quillbox, opens its main menu, types KEYS, waits for WHAT
# (a count of wide windows, or a window name), sends SIGNAL and checks the ending.
close_with() {
    local signal=$1 what=$2
    shift 2
    printf '[options]\rHotkeys=False\rNew Clips=1\rActive Hotkey=5\rSlotkeys=False\rActive Slotkey=5\rCurrent Slot=0\r' \
        >"$app/Quillbox.ini"
    rm -f "$app"/Clip*.TXT
    "$app/quillbox" --log-tips >"$out/q.out" 2>"$out/q.err" &
    q_pid=$!
    wait_until 10 grep -q " Quillbox - Slot 0 - 0 Clips$" "$out/q.out" || fail "no start: $(cat "$out/q.err")"
    printf 'kept %s' "$signal" | xclip -selection clipboard
    wait_until 5 grep -q " Quillbox - Slot 0 - 1 Clips$" "$out/q.out" || fail "no capture"
    local icon=""
    wait_for '[ "$(windows NARROWER)" -ge 1 ]' 10 || fail "no tray icon"
    for wid in $(xdotool search --onlyvisible --class '^quillbox$'); do
        eval "$(xdotool getwindowgeometry --shell "$wid")"
        [ "$WIDTH" -le 48 ] && icon=$wid
    done
    [ -n "$icon" ] || fail "no tray icon"
    xdotool mousemove --window "$icon" 8 8 click 3
    wait_until 5 wide_windows_are 1 || fail "the main menu did not open"
    [ $# -gt 0 ] && xdotool key --delay 50 "$@"
    case $what in
    [0-9]) wait_until 5 wide_windows_are "$what" || fail "$signal: $(windows WIDER) wide windows, not $what" ;;
    *) wait_window "$what" >/dev/null ;;
    esac
    rm -f "$app/Quillbox.ini" "$app"/Clip*.TXT
    kill "-$signal" "$q_pid"
    wait_until 2 sh -c "! kill -0 $q_pid" || fail "$signal with $what open: still running after 2 s"
    set +e
    wait "$q_pid"
    local status=$?
    set -e
    q_pid=""
    [ "$status" = 0 ] || fail "$signal with $what open: ended with $status"
    printf 'kept %s' "$signal" | cmp -s - "$app/Clip0_1.TXT" || fail "$signal: the slot was not written"
    [ -s "$app/Quillbox.ini" ] || fail "$signal: the options were not written"
}

# A second copy's "already running" box ends on a signal; the first copy stays.
"$app/quillbox" --log-tips >"$out/q.out" 2>"$out/q.err" &
q_pid=$!
wait_until 10 grep -q " Quillbox - Slot 0 - " "$out/q.out" || fail "no start: $(cat "$out/q.err")"
"$app/quillbox" >"$out/second.out" 2>&1 &
second_pid=$!
wait_window "^Quillbox$" >/dev/null
kill -TERM "$second_pid"
wait_until 2 sh -c "! kill -0 $second_pid" || fail "the second copy's box stayed after SIGTERM"
status=0
wait "$second_pid" || status=$?
[ "$status" = 0 ] || fail "the second copy ended with $status"
kill -0 "$q_pid" || fail "the first copy went away"
kill -TERM "$q_pid"
wait "$q_pid"
q_pid=""

close_with TERM 1
close_with INT 2 Down Down Down Down Right # "Open ..."
close_with HUP "^Quillbox 1.3$" Down Return # "About Quillbox"
echo "PASS"
