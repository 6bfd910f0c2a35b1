#!/usr/bin/env bash
# quillbox and other programs' clipboards on a real X server: a clip on disk within a second of a
# copy, the clipboard kept alive after the copying program exits, copied files (text/uri-list)
# giving no clip, a clipboard owner that never answers not holding up the hotkey menu, an old
# CP1250 clip file pasted as its letters with its bytes kept, the search picker (screenshots), and
# twelve clips of 1 MB (read in increments) with the resident memory they take.
source "$SOURCE_DIR/tests/e2e/lib.sh"
out=$(mktemp -d)
app="$out/app" # a portable folder (it holds the marker): the files go beside the program
mkdir -p "$app"
cp "$BIN/quillbox" "$app/quillbox"
: >"$app/portable"
q_pid=""
target_pid=""
owner_pid=""
cleanup() {
    [ -n "$q_pid" ] && kill "$q_pid" 2>/dev/null || true
    [ -n "$target_pid" ] && kill "$target_pid" 2>/dev/null || true
    [ -n "$owner_pid" ] && kill "$owner_pid" 2>/dev/null || true
    rm -rf "$out"
}
trap cleanup EXIT

# Hotkeys Ctrl+Shift, slot keys Ctrl+Alt, capture on for slots 0 and 7.
printf '[options]\rHotkeys=True\rNew Clips=129\rActive Hotkey=5\rSlotkeys=True\rActive Slotkey=4\rCurrent Slot=0\r' \
    >"$app/Quillbox.ini"
# "čřšž" as the old 8-bit program wrote it.
printf '\xe8\xf8\x9a\x9e' >"$app/Clip7_1.TXT"
cp "$app/Clip7_1.TXT" "$out/cp1250"

"$BIN/quillbox-paste-target" >"$out/target.out" 2>"$out/target.err" &
target_pid=$!
wait_until 10 grep -qx ready "$out/target.out" || fail "paste target did not start"
"$app/quillbox" --log-tips >"$out/q.out" 2>"$out/q.err" &
q_pid=$!
wait_until 10 grep -q " Quillbox - Slot 0 - 0 Clips$" "$out/q.out" || fail "no tip: $(cat "$out/q.out" "$out/q.err")"
clipboard() { xclip -o -selection clipboard 2>/dev/null; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }

# A copy is on disk within a second, without a slot switch or a close.
printf 'first copy' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
owner_pid=$!
before=$(date +%s%N)
wait_until 1 test -e "$app/Clip0_1.TXT" || fail "no clip file within a second of the copy"
echo "copy to clip file: $((($(date +%s%N) - before) / 1000000)) ms (xclip's start included)"
printf 'first copy' | cmp -s - "$app/Clip0_1.TXT" || fail "Clip0_1.TXT differs"

# The copying program exits: quillbox offers the newest clip, and it is not captured again.
kill "$owner_pid"
wait "$owner_pid" 2>/dev/null || true
owner_pid=""
wait_until 2 clipboard_is 'first copy' || fail "the clipboard died with its owner: '$(clipboard)'"
grep -q " Quillbox - Slot 0 - 2 Clips$" "$out/q.out" && fail "the clipboard taken over became a clip"

# Copied files only: no clip within a second; the next text is clip 2.
printf 'file:///etc/hostname\n' | xclip -selection clipboard -t text/uri-list
wait_until 2 sh -c "xclip -o -selection clipboard -t TARGETS | grep -qx text/uri-list" || fail "no file list offered"
wait_until 1 test -e "$app/Clip0_2.TXT" && fail "a list of files became a clip: $(cat "$app/Clip0_2.TXT")"
printf 'second copy' | xclip -selection clipboard
wait_until 2 grep -q " Quillbox - Slot 0 - 2 Clips$" "$out/q.out" || fail "the text after the files was not captured"
printf 'second copy' | cmp -s - "$app/Clip0_2.TXT" || fail "Clip0_2.TXT differs"

# A program takes the clipboard and never answers: the hotkey menu still opens at once.
"$BIN/quillbox-silent-owner" >"$out/silent.out" &
owner_pid=$!
wait_until 5 grep -qx owned "$out/silent.out" || fail "the silent owner did not take the clipboard"
sleep 0.1 # let quillbox hear of the new owner and start asking it
before=$(date +%s%N)
xdotool key ctrl+shift+BackSpace
wait_until 1 sh -c "xdotool search --onlyvisible --class '^quillbox$' | grep -q ." ||
    fail "the hotkey menu did not open within a second of a silent owner"
echo "hotkey menu with a silent clipboard owner: $((($(date +%s%N) - before) / 1000000)) ms"
xdotool key Escape
kill "$owner_pid"
wait "$owner_pid" 2>/dev/null || true
owner_pid=""
printf 'after the silent one' | xclip -selection clipboard
wait_until 3 grep -q " Quillbox - Slot 0 - 3 Clips$" "$out/q.out" || fail "no capture after the silent owner"

# Slot 7 holds the CP1250 clip: Ctrl+Shift+F1 pastes its letters; its file keeps its bytes.
target=$(wait_window "paste target")
xdotool key ctrl+alt+7
wait_until 5 grep -q " Quillbox - Slot 7 - 1 Clips$" "$out/q.out" || fail "slot key 7 did nothing"
xdotool windowfocus --sync "$target"
xdotool key ctrl+shift+F1
wait_until 5 grep -qx "text: čřšž" "$out/target.out" || fail "the CP1250 clip did not paste: $(tail -n 1 "$out/target.out")"
xdotool key ctrl+alt+0
wait_until 5 grep -q " Quillbox - Slot 0 - 3 Clips$" "$out/q.out" || fail "slot key 0 did nothing"
cmp -s "$out/cp1250" "$app/Clip7_1.TXT" || fail "the CP1250 clip file was changed: $(od -An -tx1 "$app/Clip7_1.TXT")"

# The search picker: Ctrl+Shift+Space, type to filter all slots, Enter pastes into the focused field.
xdotool windowfocus --sync "$target"
xdotool key ctrl+shift+space
picker=$(wait_window "^Search Clips$" 5)
sleep 0.2 # the first paint
shot "$picker" quillbox-search-picker
xdotool type --delay 50 "RSZ"
sleep 0.2
shot "$picker" quillbox-search-picker-filtered
xdotool key BackSpace BackSpace BackSpace
xdotool type --delay 50 "SECOND"
sleep 0.2
xdotool key Return
wait_until 5 grep -qx "text: čřšžsecond copy" "$out/target.out" ||
    fail "the picker did not paste: $(tail -n 1 "$out/target.out")"
clipboard_is 'second copy' || fail "the chosen clip is not the clipboard"
xdotool search --onlyvisible --name "^Search Clips$" >/dev/null 2>&1 && fail "the picker stayed open"
# Esc closes it without a paste.
lines=$(wc -l <"$out/target.out")
xdotool key ctrl+shift+space
wait_window "^Search Clips$" 5 >/dev/null
xdotool key Escape
wait_until 2 sh -c "! xdotool search --onlyvisible --name '^Search Clips\$'" || fail "Esc did not close the picker"
[ "$(wc -l <"$out/target.out")" = "$lines" ] || fail "Esc pasted"

# Twelve copies of 1 MB each (far beyond one transfer: read in increments), after the three clips
# held: each is the newest clip file once captured; then the idle memory.
letters=(a b c d e f g h i j k l)
for i in $(seq 1 12); do
    letter=${letters[$((i - 1))]}
    head -c 1048576 /dev/zero | tr '\0' "$letter" | xclip -selection clipboard
    newest="$app/Clip0_$((i + 3 > 12 ? 12 : i + 3)).TXT"
    wait_until 10 sh -c "[ \$(stat -c %s '$newest') = 1048576 ] && [ \$(head -c 1 '$newest') = '$letter' ]" ||
        fail "1 MB clip $i not on disk"
done
sleep 1
echo "resident memory with twelve clips of 1 MB, idle: $(grep VmRSS /proc/$q_pid/status | tr -s ' ')"

kill -TERM "$q_pid"
wait "$q_pid" 2>/dev/null || true
q_pid=""
echo "PASS"
