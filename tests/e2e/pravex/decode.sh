#!/usr/bin/env bash
# pravex under Xvfb decodes a known UART text: "Dekodéry..." through the menu (uart found by the
# filter, RX on d0, 9600 Bd), the rows under the traces, "Dekódované položky" saved as CSV through
# the file dialog, the setup kept in pravex.ini and decoded again at the next start without the
# dialog; Esc cancels the decoding of 10,000,000 samples, and a window closed during it ends at once.
source "$SOURCE_DIR/tests/e2e/pravex/pravex.sh"
printf '[port]\ndevice=sim\ninput=data links\n' >"$ini"
text='Ahoj, pravex!'

# uart_capture TEXT BAUD FILE [SAMPLES]: TEXT as 8N1 on d0 at exactly 1 MS/s, idle high around it
# (the script port repeats it to fill SAMPLES).
uart_capture() {
    python3 -c '
import sys
text, baud = sys.argv[1].encode(), int(sys.argv[2])
out = bytearray([1]) * 2000
edge = 0.0
for b in text:
    for bit in [0] + [(b >> i) & 1 for i in range(8)] + [1]:
        edge += 1e6 / baud
        out += bytes([bit]) * (round(edge) - (len(out) - 2000))
out += bytes([1]) * 2000
sys.stdout.buffer.write(out)' "$1" "$2" >"$WORK/script.bin"
    "$BIN/pravex-cli" capture --port "script:$WORK/script.bin" --ini "$ini" --lines data \
        --samples "${4:-$(stat -c %s "$WORK/script.bin")}" --rate 1000000 -o "$3" >/dev/null ||
        fail "the fixture capture failed"
}

# menu_item TITLE-X KEYS...: opens the menu whose title lies at column TITLE-X of the menu bar and
# picks an item with KEYS.
menu_item() {
    local x=$1 before
    shift
    before=$(windows_of '^pravex$')
    xdotool windowfocus --sync "$wid"
    click_at "$wid" "$x" 8
    new_window '^pravex$' "$before" >/dev/null
    xdotool key "$@"
}
decoding_menu() { menu_item 236 "$@"; }
# quit: "Konec", the last item of "Soubor".
quit() {
    forget_app "$app_pid"
    menu_item 20 Up Return
}
# rx_boxes: the pixels of the plot in the colour of the UART's data boxes.
rx_boxes() {
    import -window "$wid" -crop 560x300+0+0 +repage -depth 8 txt:- 2>/dev/null | grep -c '#F5B041' || true
}
rows_shown() { [ "$(rx_boxes)" -ge 200 ]; }
# bar_white: the white pixels below the buttons: only the empty part of the progress bar, shown while
# a decoding runs, is white there.
bar_white() {
    local picture
    picture=$(import -window "$wid" -crop 560x60+0+360 +repage -depth 8 txt:- 2>/dev/null) || return 1
    grep -c '#FFFFFF' <<<"$picture" || true
}
decoding() { [ "$(bar_white)" -ge 100 ]; }
not_decoding() { [ "$(bar_white)" -lt 100 ]; }

uart_capture "$text" 9600 "$WORK/uart.pvx"
open_window "$WORK/uart.pvx"
[ "$(rx_boxes)" = 0 ] || fail "rows are drawn before any decoder was set up"

decoding_menu Down Return
dlg=$(wait_window '^Dekodéry$' 10)
wait_drawn "$dlg"
# The 760 x 560 dialog: the filter, and after Enter there (it adds the decoder found) the RX
# channel's list and the baud rate of the options; O.K. at the bottom right.
xdotool windowfocus --sync "$dlg"
click_at "$dlg" 190 41
xdotool type uart
xdotool key Return
wait_steady "$dlg"
before=$(windows_of '^pravex$')
click_at "$dlg" 579 184
new_window '^pravex$' "$before" >/dev/null
xdotool key Down Return
click_at "$dlg" 652 291
xdotool key ctrl+a
xdotool type 9600
wait_steady "$dlg"
shot "$dlg" pravex-decode-uart-setup
click_at "$dlg" 622 536
wait_until 5 window_gone '^Dekodéry$' || fail "O.K. did not close the decoders dialog"
wait_until 20 rows_shown || fail "no decoded rows under the traces"
wait_steady "$wid"
shot "$wid" pravex-decode-uart-rows

# "Dekódované položky" (the last item of the menu), "Uložit jako CSV..." at its bottom right.
decoding_menu Up Return
items=$(wait_window '^Dekódované položky$' 10)
# Without a window manager it opens over the menu bar: move it right, clear of the menus.
xdotool windowmove --sync "$items" 500 0
wait_drawn "$items"
shot "$items" pravex-decode-uart-items
xdotool windowfocus --sync "$items"
click_at "$items" 455 377
save=$(wait_window '^Uložit jako CSV$' 10)
wait_drawn "$save"
keys "$save" ctrl+a
xdotool type "$WORK/items"
xdotool key Return
wait_until 10 test -s "$WORK/items.csv" || fail "Uložit jako CSV... wrote no items.csv (the extension is added)"
wait_until 5 window_gone '^Uložit jako CSV$' || fail "the file dialog stayed open"
# The data row's texts are the bytes in hex, in the order they were sent.
got=$(python3 -c '
import csv, sys
with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    rows = list(csv.reader(f, delimiter=";"))
assert rows[0] == ["čas [s]", "vzorek", "řádek", "text"], rows[0]
data = [r[3] for r in rows[1:] if r[2] == "uart: RX" and len(r[3]) == 2]
print(bytes(int(t, 16) for t in data).decode("latin-1"))' "$WORK/items.csv") || fail "the CSV does not read: $(head -c 300 "$WORK/items.csv")"
[ "$got" = "$text" ] || fail "the CSV holds '$got', not '$text'"

quit
await_exit "$app_pid" 5
[ "$EXIT_STATUS" = 0 ] || fail "Konec ended the program with status $EXIT_STATUS"
grep -A2 '^\[decoders\]' "$ini" | grep -q '^decoder0=uart:rx=d0:baudrate=9600$' ||
    fail "pravex.ini holds no decoder setup: $(cat "$ini")"

# The next start decodes the capture the same way, without the dialog.
open_window "$WORK/uart.pvx"
wait_until 20 rows_shown || fail "the setup of pravex.ini was not decoded at the start"
window_gone '^Dekodéry$' || fail "the decoders dialog opened by itself"
quit
await_exit "$app_pid" 5

# 10,000,000 samples at 115200 Bd take seconds to decode: "Konec" during it ends the program at once.
uart_capture "Dlouhý záznam, přerušené dekódování. " 115200 "$WORK/long.pvx" 10000000
sed -i 's/^decoder0=.*/decoder0=uart:rx=d0:baudrate=115200/' "$ini"
open_window "$WORK/long.pvx"
wait_until 10 decoding || fail "the decoding of the long capture is not shown running"
# Esc cancels it: the bar goes and no rows come.
keys "$wid" Escape
wait_until 2 not_decoding || fail "Esc did not cancel the decoding"
[ "$(rx_boxes)" = 0 ] || fail "rows are drawn after the decoding was cancelled"
quit
await_exit "$app_pid" 5
open_window "$WORK/long.pvx"
wait_until 10 decoding || fail "the decoding of the long capture is not shown running"
shot "$wid" pravex-decode-running
t0=$(date +%s%N)
quit
await_exit "$app_pid" 2
t1=$(date +%s%N)
[ "$EXIT_STATUS" = 0 ] || fail "Konec during the decoding ended the program with status $EXIT_STATUS"
echo "closed during the decoding in $(((t1 - t0) / 1000000)) ms"
echo "pravex decode e2e passed"
