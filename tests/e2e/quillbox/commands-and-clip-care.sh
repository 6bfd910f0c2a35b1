#!/usr/bin/env bash
# quillbox's commands for the running copy (--clip, --slot, --menu, --picker) from another process,
# as a hotkey tool would run them; the clips looked after in the picker (pin, delete, edit); the
# window ignore list, the capture pause and PRIMARY on paste from the tray menu.
source "$SOURCE_DIR/tests/e2e/lib.sh"
app="$WORK/app" # a portable folder: the files go beside the program
mkdir -p "$app"
cp "$BIN/quillbox" "$app/quillbox"
: >"$app/portable"

# With no copy running each command says so and ends with 1; a bad number is a usage error (2).
for command in "--clip 1" "--slot 3" "--menu" "--picker"; do
    status=0
    # shellcheck disable=SC2086 # the command's words
    "$app/quillbox" $command 2>"$WORK/alone.err" || status=$?
    [ "$status" = 1 ] || fail "quillbox $command ended with $status, not 1"
    grep -qx "quillbox is not running" "$WORK/alone.err" || fail "quillbox $command said: $(cat "$WORK/alone.err")"
done
status=0
"$app/quillbox" --clip 13 2>"$WORK/usage.err" || status=$?
[ "$status" = 2 ] || fail "--clip 13 ended with $status, not 2"
grep -q "needs a number from 1 to 12" "$WORK/usage.err" || fail "--clip 13 said: $(cat "$WORK/usage.err")"

# No keys: the commands alone must do the work. Capture on for slots 0 and 2.
printf '[options]\rHotkeys=False\rNew Clips=5\rActive Hotkey=5\rSlotkeys=False\rActive Slotkey=5\rCurrent Slot=0\r' \
    >"$app/Quillbox.ini"
printf 'slot two' >"$app/Clip2_1.TXT"
start_tray
start_app target "$BIN/quillbox-paste-target"
wait_for 'grep -qx ready "$WORK/target.out"' || fail "paste target did not start"
start_app quillbox "$app/quillbox" --log-tips
q_pid=$APP_PID
tip() { grep -q " Quillbox - $1\$" "$WORK/quillbox.out"; }
wait_for 'tip "Slot 0 - 0 Clips"' || fail "no tip"
pasted() { [ "$(tail -n 1 "$WORK/target.out")" = "text: $1" ]; }

# The socket is the user's alone.
socket=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'quillbox-*.socket' | head -n 1)
[ -S "$socket" ] || fail "no command socket in $XDG_RUNTIME_DIR"
case $(stat -c %a "$socket") in 600 | 700) ;; *) fail "the socket's mode is $(stat -c %a "$socket")" ;; esac

# An empty slot: --clip and --menu say there is nothing (status 1); the copy goes on.
status=0
"$app/quillbox" --clip 1 2>"$WORK/empty.err" || status=$?
if [ "$status" != 1 ] || ! grep -qx "quillbox: slot 0 holds no clip 1" "$WORK/empty.err"; then
    fail "--clip 1 on an empty slot: status $status, $(cat "$WORK/empty.err")"
fi

printf 'alpha' | xclip -selection clipboard
wait_for 'tip "Slot 0 - 1 Clips"' 3 || fail "alpha not captured"
printf 'beta' | xclip -selection clipboard
wait_for 'tip "Slot 0 - 2 Clips"' 3 || fail "beta not captured"

# --clip 1 pastes clip 1 into the focused field, as Ctrl+Shift+F1 would.
target=$(wait_window "paste target")
xdotool windowfocus --sync "$target"
"$app/quillbox" --clip 1 || fail "--clip 1 failed"
wait_for 'pasted "alpha"' 5 || fail "--clip 1 did not paste: $(tail -n 1 "$WORK/target.out")"
[ "$(xclip -o -selection clipboard)" = alpha ] || fail "--clip 1 did not set the clipboard"

# --slot 2 switches; --clip 1 then pastes that slot's clip.
"$app/quillbox" --slot 2 || fail "--slot 2 failed"
wait_for 'tip "Slot 2 - 1 Clips"' 3 || fail "--slot 2 did not switch"
xdotool windowfocus --sync "$target"
"$app/quillbox" --clip=1 || fail "--clip=1 failed"
wait_for 'pasted "alphaslot two"' 5 || fail "--clip=1 in slot 2 did not paste: $(tail -n 1 "$WORK/target.out")"

# --menu: the clip menu at the mouse, and the command has returned while it is open.
xdotool mousemove 300 200
# shellcheck disable=SC2034 # read by the condition wait_for evaluates
menus_before=$(windows_of '^quillbox$')
timeout 3 "$app/quillbox" --menu || fail "--menu failed or waited for the menu"
wait_for '[ -n "$(comm -13 <(echo "$menus_before") <(windows_of "^quillbox\$"))" ]' 3 || fail "--menu showed no menu"
menu=$(comm -13 <(echo "$menus_before") <(windows_of '^quillbox$') | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$menu")"
[ "$X" -ge 290 ] && [ "$X" -le 310 ] && [ "$Y" -ge 190 ] && [ "$Y" -le 210 ] || fail "the menu is at $X,$Y, not at the mouse"
screen_shot quillbox-command-menu
xdotool key Escape
wait_for '[ -z "$(comm -13 <(echo "$menus_before") <(windows_of "^quillbox\$"))" ]' 3 || fail "Esc left the menu open"

# --picker: the search picker at the mouse.
timeout 3 "$app/quillbox" --picker || fail "--picker failed or waited for the picker"
picker=$(wait_window "^Search Clips$" 5)
wait_steady "$picker"

# In the picker (slot 2 current; slot 0 holds alpha and beta): Ctrl+P pins beta, which comes first.
xdotool type --delay 50 "beta"
xdotool key ctrl+p
xdotool key BackSpace BackSpace BackSpace BackSpace
wait_steady "$picker"
shot "$picker" quillbox-picker-pinned
# Delete removes alpha; slot 0's files close the gap at once.
xdotool type --delay 50 "alpha"
xdotool key Delete
wait_for '[ "$(cat "$app/Clip0_1.TXT")" = beta ] && [ ! -e "$app/Clip0_2.TXT" ]' 3 ||
    fail "Delete did not remove alpha: $(ls "$app")"
# Ctrl+E edits beta in a small editor; the text saved is that clip, and the picker comes back.
xdotool key BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 50 "beta"
xdotool key ctrl+e
editor=$(wait_window "^Edit Clip$" 5)
wait_steady "$editor"
xdotool key ctrl+a
xdotool type --delay 30 "beta, edited"
shot "$editor" quillbox-clip-editor
xdotool key ctrl+Return
wait_for '[ "$(cat "$app/Clip0_1.TXT")" = "beta, edited" ]' 3 || fail "the edit was not saved: $(cat "$app/Clip0_1.TXT")"
picker=$(wait_window "^Search Clips$" 5)
wait_steady "$picker"
shot "$picker" quillbox-picker-after-edit
xdotool key Escape
wait_for 'window_gone "^Search Clips\$"' 2 || fail "Esc did not close the picker"

# The tray menu, from its bottom: Close Quillbox, PRIMARY, Ignore the window, Pause/Resume.
icon=$(tray_icon '^quillbox$')
menu_pick() {
    local before
    before=$(windows_of '^quillbox$')
    xdotool mousemove --window "$icon" 8 8 click 3
    wait_for '[ -n "$(comm -13 <(echo "$before") <(windows_of "^quillbox\$"))" ]' 3 || fail "no main menu"
    [ -z "${2:-}" ] || screen_shot "$2"
    xdotool key --delay 50 $1 Return
    wait_for '[ -z "$(comm -13 <(echo "$before") <(windows_of "^quillbox\$"))" ]' 3 || fail "the main menu stayed"
}
# shellcheck disable=SC2034 # read by the conditions wait_for evaluates
root=$(xwininfo -root | awk '/Window id:/ {print $4}')
no_clip_holds() { ! grep -qx -- "$1" "$app"/Clip*.TXT; }

# A copy in the Qt field is kept (and its window is the one that copied last).
xdotool windowfocus --sync "$target"
xdotool key ctrl+a
xdotool type --delay 30 "from the field"
xdotool key ctrl+a ctrl+c
wait_for 'tip "Slot 2 - 2 Clips"' 3 || fail "the field's copy was not kept"

# A pause: the tip says until when, a copy meanwhile is not kept; "Resume capture" ends it.
menu_pick "Up Up Up Up" quillbox-main-menu
wait_for 'tip "Slot 2 - 2 Clips - capture paused until [0-9][0-9]:[0-9][0-9]"' 3 || fail "the tip does not show the pause"
printf 'during the pause' | xclip -selection clipboard
wait_for '[ "$(xclip -o -selection clipboard)" = "during the pause" ]' 3 || fail "the copy did not happen"
menu_pick "Up Up Up Up"
wait_for '[ "$(grep -c " Quillbox - Slot 2 - 2 Clips$" "$WORK/quillbox.out")" -ge 2 ]' 3 || fail "no tip after the resume"
no_clip_holds "during the pause" || fail "a copy during the pause was kept"

# Once the field's window is ignored, its copies are not kept.
menu_pick "Up Up Up"
xdotool windowfocus --sync "$target"
xdotool key ctrl+a
xdotool type --delay 30 "ignored text"
xdotool key ctrl+a ctrl+c
wait_for '[ "$(xclip -o -selection clipboard)" = "ignored text" ]' 3 || fail "the field did not copy"
# xclip's window has no class: the focused window counts, here none.
xdotool windowfocus "$root"
printf 'after the ignored one' | xclip -selection clipboard
wait_for 'tip "Slot 2 - 3 Clips"' 3 || fail "the copy after the ignored one was not kept"
no_clip_holds "ignored text" || fail "a copy of the ignored window was kept"
[ "$(cat "$app/Clip2_3.TXT")" = "after the ignored one" ] || fail "Clip2_3.TXT: $(cat "$app/Clip2_3.TXT")"
"$app/quillbox" --picker
picker=$(wait_window "^Search Clips$" 5)
wait_steady "$picker"
shot "$picker" quillbox-picker-without-ignored
xdotool key Escape
wait_for 'window_gone "^Search Clips\$"' 2 || fail "Esc did not close the picker"

# PRIMARY on paste: off by default, then switched on in the menu; --clip sets both selections.
printf 'old primary' | xclip -selection primary
xdotool windowfocus --sync "$target"
"$app/quillbox" --clip 1
wait_for '[ "$(xclip -o -selection clipboard)" = "slot two" ]' 3 || fail "--clip 1 did not set the clipboard"
[ "$(xclip -o -selection primary)" = "old primary" ] || fail "PRIMARY was set with the option off"
menu_pick "Up Up"
xdotool windowfocus --sync "$target"
"$app/quillbox" --clip 3
wait_for '[ "$(xclip -o -selection primary)" = "after the ignored one" ]' 3 || fail "--clip 3 did not set PRIMARY"

# The close keeps the pin, the ignored class and the option after the seven lines.
class=$(xprop -id "$target" WM_CLASS | sed 's/.*, "\(.*\)"$/\1/')
stop_app "$q_pid"
expected='[options]\rHotkeys=False\rNew Clips=5\rActive Hotkey=5\rSlotkeys=False\rActive Slotkey=5\rCurrent Slot=2\r'
expected+="Pins=0:1\\rIgnore Windows=$class\\rPrimary on Paste=True\\r"
# shellcheck disable=SC2059 # the expected bytes, with their CRs
printf "$expected" | cmp -s - "$app/Quillbox.ini" || fail "Quillbox.ini: $(tr '\r' '|' <"$app/Quillbox.ini")"
echo "PASS"
