#!/usr/bin/env bash
# quillbox and other programs' clipboards on a real X server: a clip on disk within a second of a
# copy, the clipboard kept alive after the copying program exits, copied files (text/uri-list)
# giving no clip, a clipboard owner that never answers not holding up the hotkey menu, an old
# CP1250 clip file pasted as its letters with its bytes kept, the search picker (screenshots),
# twelve clips of 1 MB (read in increments) with the resident memory they take and the memory the
# picker gives back when it closes, and a slow owner's text read in increments over two seconds.
source "$SOURCE_DIR/tests/e2e/lib.sh"
app="$WORK/app" # a portable folder (it holds the marker): the files go beside the program
mkdir -p "$app"
cp "$BIN/quillbox" "$app/quillbox"
: >"$app/portable"

# Hotkeys Ctrl+Shift, slot keys Ctrl+Alt, capture on for slots 0 and 7.
printf '[options]\rHotkeys=True\rNew Clips=129\rActive Hotkey=5\rSlotkeys=True\rActive Slotkey=4\rCurrent Slot=0\r' \
    >"$app/Quillbox.ini"
# "čřšž" as the old 8-bit program wrote it.
printf '\xe8\xf8\x9a\x9e' >"$app/Clip7_1.TXT"
cp "$app/Clip7_1.TXT" "$WORK/cp1250"

start_app target "$BIN/quillbox-paste-target"
wait_for 'grep -qx ready "$WORK/target.out"' || fail "paste target did not start"
start_app quillbox "$app/quillbox" --log-tips
q_pid=$APP_PID
tip() { grep -q " Quillbox - $1\$" "$WORK/quillbox.out"; }
wait_for 'tip "Slot 0 - 0 Clips"' || fail "no tip"
clipboard_is() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }
pasted() { [ "$(tail -n 1 "$WORK/target.out")" = "text: $1" ]; }

# A copy is on disk within a second, without a slot switch or a close.
printf 'first copy' >"$WORK/first"
start_app copier xclip -quiet -selection clipboard "$WORK/first"
copier=$APP_PID
before=$(date +%s%N)
wait_for 'test -e "$app/Clip0_1.TXT"' 1 || fail "no clip file within a second of the copy"
echo "copy to clip file: $((($(date +%s%N) - before) / 1000000)) ms (xclip's start included)"
cmp -s "$WORK/first" "$app/Clip0_1.TXT" || fail "Clip0_1.TXT differs"

# The copying program exits: quillbox offers the newest clip, and it is not captured again.
stop_app "$copier"
wait_for 'clipboard_is "first copy"' 2 || fail "the clipboard died with its owner"
tip "Slot 0 - 2 Clips" && fail "the clipboard taken over became a clip"

# Copied files only: no clip within a second; the next text is clip 2.
printf 'file:///etc/hostname\n' | xclip -selection clipboard -t text/uri-list
wait_for 'xclip -o -selection clipboard -t TARGETS | grep -qx text/uri-list' 2 || fail "no file list offered"
wait_for 'test -e "$app/Clip0_2.TXT"' 1 && fail "a list of files became a clip: $(cat "$app/Clip0_2.TXT")"
printf 'second copy' | xclip -selection clipboard
wait_for 'tip "Slot 0 - 2 Clips"' 2 || fail "the text after the files was not captured"
printf 'second copy' | cmp -s - "$app/Clip0_2.TXT" || fail "Clip0_2.TXT differs"

# A program takes the clipboard and never answers: the hotkey menu still opens at once.
start_app silent "$BIN/quillbox-silent-owner"
silent=$APP_PID
wait_for 'grep -qx owned "$WORK/silent.out"' 5 || fail "the silent owner did not take the clipboard"
# shellcheck disable=SC2034 # read by the condition wait_for evaluates
menus_before=$(windows_of '^quillbox$')
before=$(date +%s%N)
xdotool key ctrl+shift+BackSpace
wait_for '[ -n "$(comm -13 <(echo "$menus_before") <(windows_of "^quillbox\$"))" ]' 1 ||
    fail "the hotkey menu did not open within a second of a silent owner"
echo "hotkey menu with a silent clipboard owner: $((($(date +%s%N) - before) / 1000000)) ms"
xdotool key Escape
stop_app "$silent"
printf 'after the silent one' | xclip -selection clipboard
wait_for 'tip "Slot 0 - 3 Clips"' 3 || fail "no capture after the silent owner"

# Slot 7 holds the CP1250 clip: Ctrl+Shift+F1 pastes its letters; its file keeps its bytes.
target=$(wait_window "paste target")
xdotool key ctrl+alt+7
wait_for 'tip "Slot 7 - 1 Clips"' 5 || fail "slot key 7 did nothing"
xdotool windowfocus --sync "$target"
xdotool key ctrl+shift+F1
wait_for 'pasted "čřšž"' 5 || fail "the CP1250 clip did not paste: $(tail -n 1 "$WORK/target.out")"
xdotool key ctrl+alt+0
wait_for 'tip "Slot 0 - 3 Clips"' 5 || fail "slot key 0 did nothing"
cmp -s "$WORK/cp1250" "$app/Clip7_1.TXT" || fail "the CP1250 clip file was changed: $(od -An -tx1 "$app/Clip7_1.TXT")"

# The search picker: Ctrl+Shift+Space, type to filter all slots, Enter pastes into the focused field.
xdotool windowfocus --sync "$target"
xdotool key ctrl+shift+space
picker=$(wait_window "^Search Clips$" 5)
wait_steady "$picker"
shot "$picker" quillbox-search-picker
xdotool type --delay 50 "RSZ"
wait_steady "$picker"
shot "$picker" quillbox-search-picker-filtered
xdotool key BackSpace BackSpace BackSpace
xdotool type --delay 50 "SECOND"
wait_steady "$picker"
xdotool key Return
wait_for 'pasted "čřšžsecond copy"' 5 || fail "the picker did not paste: $(tail -n 1 "$WORK/target.out")"
clipboard_is 'second copy' || fail "the chosen clip is not the clipboard"
window_gone "^Search Clips$" || fail "the picker stayed open"
# Esc closes it without a paste.
lines=$(wc -l <"$WORK/target.out")
xdotool key ctrl+shift+space
wait_window "^Search Clips$" 5 >/dev/null
xdotool key Escape
wait_for 'window_gone "^Search Clips\$"' 2 || fail "Esc did not close the picker"
[ "$(wc -l <"$WORK/target.out")" = "$lines" ] || fail "Esc pasted"

# Twelve copies of 1 MB each (far beyond one transfer: read in increments), after the three clips
# held: each is the newest clip file once captured; then the idle memory.
letters=(a b c d e f g h i j k l)
for i in $(seq 1 12); do
    letter=${letters[$((i - 1))]}
    head -c 1048576 /dev/zero | tr '\0' "$letter" | xclip -selection clipboard
    # shellcheck disable=SC2034 # read by the condition wait_for evaluates
    newest="$app/Clip0_$((i + 3 > 12 ? 12 : i + 3)).TXT"
    wait_for '[ "$(stat -c %s "$newest")" = 1048576 ] && [ "$(head -c 1 "$newest")" = "$letter" ]' 10 ||
        fail "1 MB clip $i not on disk"
done
sleep 1 # idle, for the memory figure
echo "resident memory with twelve clips of 1 MB, idle: $(grep VmRSS "/proc/$q_pid/status" | tr -s ' ')"

# The picker opened over these clips and closed again gives back what it folded for the search.
rss() { awk '/^VmRSS/ {print $2}' "/proc/$q_pid/status"; }
before=$(rss)
xdotool key ctrl+shift+space
wait_window "^Search Clips$" 5 >/dev/null
xdotool key Escape
wait_for 'window_gone "^Search Clips\$"' 2 || fail "Esc did not close the picker"
after=$(rss)
echo "resident memory before the picker: $before kB, after it closed: $after kB"
[ $((after - before)) -lt 6144 ] || fail "the closed picker still holds $(((after - before) / 1024)) MB"

# A slow but live owner: 960 KB in 60 increments of 16 KB, 30 ms apart, about 2 s in all, is read
# to its end and becomes the newest clip.
yes 0123456789 | tr -d '\n' | head -c 983040 >"$WORK/slow" || true
start_app slow "$BIN/quillbox-slow-owner" 983040 16384 30
wait_for 'grep -qx owned "$WORK/slow.out"' 5 || fail "the slow owner did not take the clipboard"
before=$(date +%s%N)
wait_for 'grep -qx sent "$WORK/slow.out"' 20 || fail "the slow owner's text was not read to its end"
wait_for 'cmp -s "$WORK/slow" "$app/Clip0_12.TXT"' 5 || fail "the slow owner's text is not the newest clip"
echo "slow owner's 960 KB in increments read in $((($(date +%s%N) - before) / 1000000)) ms"
stop_app "$q_pid"
echo "PASS"
