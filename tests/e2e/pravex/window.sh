#!/usr/bin/env bash
# pravex under Xvfb: a capture named on the command line is drawn by the picking rule; the two
# cursors are placed with the mouse; Go captures the simulated port; a capture is saved and opened
# again through the file dialogs (with the overwrite question); "Konec" writes the settings. On the
# way every message of the window is put on the screen and saved as a picture, and the settings,
# colours and about dialogs are opened through the menu.
source "$SOURCE_DIR/tests/e2e/pravex/pravex.sh"

# write_ini INPUT DELAY: the simulated port, data or status lines, a delay count.
write_ini() {
    printf '[port]\ndevice=sim\ninput=%s\n[sampling]\ndelay=%s\n' "$1" "$2" >"$ini"
}

# open_app [ARGS]: starts pravex and prints how long it took until its window was on the screen.
open_app() {
    local t0 t1
    t0=$(date +%s%N)
    start_app pravex "$BIN/pravex" "$@"
    app_pid=$APP_PID
    await_main
    t1=$(date +%s%N)
    echo "start-up to the main window: $(((t1 - t0) / 1000000)) ms"
}
type_into() {
    xdotool windowfocus --sync "$1"
    xdotool type "$2"
}
close_app() { stop_app "$app_pid"; }
# menu_open ACTION...: runs ACTION (a click or a key that opens a menu) and waits for the menu.
menu_open() {
    local before
    before=$(windows_of '^pravex$')
    "$@"
    new_window '^pravex$' "$before" >/dev/null
}
# dialog WINDOW-NAME: waits for the window and until it is drawn; prints its id.
dialog() {
    local w
    w=$(wait_window "$1" 10)
    wait_drawn "$w"
    echo "$w"
}

raw_pixel() {
    local text
    text=$(import -window "$wid" -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null || true)
    grep -o '#[0-9A-F]\{6\}' <<<"$text" | head -n 1 || true
}
# pixel X Y: colour of a pixel of the plot (paint-box coordinates).
pixel() { raw_pixel "$1" $(($2 + mb + 8)); }
expect_pixel() {
    local got
    got=$(pixel "$1" "$2")
    [ "$got" = "$3" ] || fail "$4: pixel ($1,$2) of the plot is $got, not $3"
}
# wait_pixel X Y COLOUR WHAT: waits until the pixel of the plot has that colour.
wait_pixel() {
    local _x=$1 _y=$2 _colour=$3
    wait_for '[ "$(pixel "$_x" "$_y")" = "$_colour" ]' 10 || expect_pixel "$@"
}
# same_image A B: the two pictures in $WORK are equal.
same_image() { [ "$(compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 || true)" = "0" ]; }
# The 560 x 419 window: a paint box of 535 x 259, bands of pitch 28 (d7 at 0, d0 at 196), 1 rows at
# Top + 5, 0 rows at Top + 21; trace columns 31..534.
high() { echo $((28 * (7 - $1) + 5)); }
low() { echo $((28 * (7 - $1) + 21)); }

# 0. A port that cannot be claimed: "Chyba!" before the main window, over the splash, which stays
# up while the start-up runs; Escape gives up, and the window comes up with Go disabled.
printf '[port]\ndevice=ppdev:%s/no-such-port\n' "$WORK" >"$ini"
start_app pravex "$BIN/pravex"
app_pid=$APP_PID
err=$(wait_window '^Chyba!$' 20)
wait_drawn "$err"
shot "$err" pravex-port-error
# Both are centred on the screen: the always-on-top splash makes way for the dialog.
wait_until 5 window_gone '^loading$' || fail "the splash covers the port error dialog"
keys "$err" Escape
wid=$(wait_window '^Pravex v2.0beta$' 10)
wait_drawn "$wid"
shot "$wid" pravex-no-port
close_app

# 0b. The register backend without the right to reach the registers: the start-up refusal ("Chyba!"
# with O.K. only), and the program ends. Root keeps that right unless it is taken from the process.
no_rawio=()
[ "$(id -u)" = 0 ] && no_rawio=(setpriv --bounding-set=-sys_rawio --inh-caps=-sys_rawio)
# shellcheck disable=SC2016 # an awk program, not a shell expansion
caps=$("${no_rawio[@]}" awk '/^CapEff/ {print $2}' /proc/self/status 2>/dev/null || echo 20000)
if (((16#$caps & 0x20000) == 0)); then
    printf '[port]\ndevice=direct\n' >"$ini"
    start_app pravex "${no_rawio[@]}" "$BIN/pravex"
    app_pid=$APP_PID
    refusal=$(dialog '^Chyba!$')
    shot "$refusal" pravex-refusal
    forget_app "$app_pid"
    keys "$refusal" Return
    await_exit "$app_pid" 10
    [ "$EXIT_STATUS" != 0 ] || fail "the refusal ended the program with status 0"
else
    echo "the refusal is not shown: the registers cannot be kept from this process"
fi

# 1. The 16-sample triggered capture (logical bytes 80 81 ff 7f 00 55 aa aa aa 10 10 11 00 01 03 02)
# on the data lines: fewer samples than columns, so every sample k is a point at column
# round((k - 1) x 31.5) + 31, joined to the next by a straight line.
write_ini "data links" 0
open_app "$SOURCE_DIR/pravex/tests/data/triggered.pvx"
blue="#0000FF"
white="#FFFFFF"
# (Column 85: the name "DATA7" is written over the start of the band.)
expect_pixel 85 "$(high 7)" "$blue" "d7 is 1 for samples 1..3"
expect_pixel 85 "$(low 7)" "$white" "d7 is 1 for samples 1..3"
expect_pixel 250 "$(high 7)" "$blue" "d7 is 1 for samples 7..9 (columns 220..283)"
expect_pixel 400 "$(low 7)" "$blue" "d7 is 0 for samples 10..16 (columns 315..503)"
expect_pixel 400 "$(high 7)" "$white" "d7 is 0 for samples 10..16"
expect_pixel 502 "$(low 7)" "$blue" "the line to the last sample (column 503)"
expect_pixel 503 "$(low 7)" "$white" "a line leaves out its end pixel"
expect_pixel 520 "$(low 7)" "$white" "nothing right of the last sample"
expect_pixel 100 "$(high 0)" "$blue" "d0 is 1 for samples 2..4 (columns 63..125)"
expect_pixel 280 "$(low 0)" "$blue" "d0 is 0 for samples 7..11 (columns 220..346)"
expect_pixel 280 "$(high 0)" "$white" "d0 is 0 for samples 7..11"
expect_pixel 300 $((196 + 26 + 5)) "#000000" "time axis bar"
expect_pixel 30 0 "#000000" "left frame of the d7 band"
shot "$wid" pravex-data-lines

# 2. Cursors: left button at column 131 (sample 4), right at 331 (sample 11): red lines over the
# band background where those samples land (columns 125 and 346), 7 samples apart, so the time
# read-out turns red.
click_at "$wid" 131 $((mb + 8 + 40)) 1
click_at "$wid" 331 $((mb + 8 + 40)) 3
wait_pixel 125 60 "#FF0000" "cursor 1"
wait_pixel 346 60 "#FF0000" "cursor 2"
wait_steady "$wid"
expect_pixel 126 60 "$white" "right of cursor 1"
# The read-out label (times at client 29, 268; DeltaTime at 56, 17 inside it).
readout_has() {
    local text
    text=$(import -window "$wid" -crop "77x17+$((29 + 56))+$((mb + 268 + 17))" +repage -depth 8 txt:- 2>/dev/null || true)
    grep -q "$1" <<<"$text"
}
shot "$wid" pravex-cursors
red_text='#[D-F][0-9A-F][0-5][0-9A-F][0-5][0-9A-F]'
readout_has "$red_text" || fail "the time read-out is not red for cursors 7 samples apart"
readout() { import -window "$wid" -crop "77x34+$((29 + 56))+$((mb + 268 + 17))" +repage "$WORK/$1.png" 2>/dev/null || true; }
readout near
# Cursor 2 dragged to column 503 (sample 16): 12 samples from cursor 1, black text,
# other values.
xdotool mousemove --window "$wid" 331 $((mb + 48)) mousedown 3 mousemove --window "$wid" 500 $((mb + 48)) \
    mousemove --window "$wid" 503 $((mb + 48)) mouseup 3
wait_pixel 346 60 "$white" "cursor 2's old column, restored"
wait_pixel 503 60 "#FF0000" "cursor 2 dragged"
wait_steady "$wid"
readout far
readout_has "$red_text" && fail "the time read-out is red for cursors 12 samples apart"
same_image near far && fail "the read-outs did not change when cursor 2 moved"
close_app

# 2b. The messages of opening files through "Otevři ...": a foreign file, a damaged one, and a
# capture whose colours differ from the current ones (asked only when no file was named on the
# command line).
corpus="$SOURCE_DIR/pravex/tests/fuzz/corpus"
write_ini "data links" 0
printf '[colors]\nbackground=clSilver\n' >>"$ini"
open_app
# open_file PATH: "Otevři ..." (Ctrl+O) with PATH typed into the file dialog.
open_file() {
    local dlg
    keys "$wid" ctrl+o
    dlg=$(dialog '^Otevřít soubor \*\.pvx$')
    keys "$dlg" ctrl+a
    type_into "$dlg" "$1"
    keys "$dlg" Return
}
# answer WINDOW-NAME KEY: a key to the box, which must close.
answer() {
    keys "$(find_window "$1")" "$2"
    wait_until 5 window_gone "$1" || fail "$2 did not close '$1'"
}
open_file "$corpus/foreign.pvx"
msg=$(dialog '^Pravex$')
shot "$msg" pravex-foreign-file
answer '^Pravex$' Return
open_file "$corpus/short-204.pvx"
msg=$(dialog '^Pravex$')
shot "$msg" pravex-damaged-file
answer '^Pravex$' Return
expect_pixel 200 60 "#C0C0C0" "the background before the colour question"
open_file "$SOURCE_DIR/pravex/tests/data/triggered.pvx"
question=$(dialog '^Pozor!$')
shot "$question" pravex-colors-question
keys "$question" Return
wait_pixel 200 60 "$white" "Ano did not take the background of the file"

# The settings through the menu on the real window: "Nastavení" is the menu right of "Soubor".
# "Obecné..." opens on the trigger tab; Ctrl+Tab goes round to "Port", where the status lines are
# chosen; after O.K. the bands are named after the status lines.
labels() { import -window "$wid" -crop "30x224+0+$((mb + 8))" +repage "$WORK/$1.png" 2>/dev/null || true; }
labels labels-data
# menu_item [Right...] [KEY...]: opens "Soubor", goes right to "Nastavení" and once more for each
# Right given, then presses the KEYs and Return. A last Right with no KEY after it lands on an item
# of the bar itself (the about box): the menu closes, and Return on the bar triggers that item.
menu_item() {
    xdotool windowfocus --sync "$wid"
    menu_open click_at "$wid" 20 $((mb / 2))
    menu_open xdotool key Right
    while [ "${1:-}" = Right ]; do
        shift
        if [ $# -gt 0 ]; then
            menu_open xdotool key Right
        else
            xdotool key Right
            wait_for '[ "$(windows_of "^pravex$")" = "$wid" ]' 10 || fail "the menu stayed open"
        fi
    done
    xdotool key "$@" Return
}
menu_item
general=$(dialog '^Obecná nastavení\.\.\.$')
keys "$general" ctrl+Tab
click_at "$general" 41 204
wait_steady "$general"
shot "$general" pravex-menu-general-port
keys "$general" Return
wait_until 5 window_gone '^Obecná nastavení\.\.\.$' || fail "O.K. did not close the settings"
relabelled() { labels labels-status && ! same_image labels-data labels-status; }
wait_for relabelled 5 || fail "the bands are still named d7..d0 after the status lines were chosen"
wait_drawn "$wid"
shot "$wid" pravex-menu-status-lines

# "Barvy a názvy..." (below "Obecné..."), closed with Storno; the about box (right of "Zobrazení" and
# "Dekódování").
menu_item Down
colors=$(dialog '^Barvy & názvy grafů$')
shot "$colors" pravex-menu-colors
click_at "$colors" 250 200
wait_until 5 window_gone '^Barvy & názvy grafů$' || fail "Storno did not close the colours dialog"
# "Zobrazení", "Dekódování" and "Zdroj" lie between "Nastavení" and the about item.
menu_item Right Right Right Right
about=$(dialog '^O aplikaci\.\.\.$')
shot "$about" pravex-menu-about
keys "$about" Return
wait_until 5 window_gone '^O aplikaci\.\.\.$' || fail "O.K. did not close the about box"
close_app

# 3. Go on the simulated port, status lines, slowed so that the capture spans about a second.
write_ini "status links" 3000
printf '[view]\nprogress bar show=1\n' >>"$ini"
open_app
shot "$wid" pravex-start-status-lines
# The progress bar lies over the status bar while the capture runs (client row 354, 16 high).
bar() { import -window "$wid" -crop "300x10+0+$((mb + 357))" +repage "$WORK/$1.png" 2>/dev/null || true; }
bar bar-idle
click_at "$wid" $((560 - 101 - 30 + 50)) $((mb + 286 + 27))
progress() { bar bar-running && ! same_image bar-idle bar-running; }
wait_for progress 10 || fail "no progress bar during the capture"
shot "$wid" pravex-capture-progress
# levels_in_band N: both level rows of band N carry trace pixels.
row_has_trace() {
    local text
    text=$(import -window "$wid" -crop "503x1+31+$(($1 + mb + 8))" +repage -depth 8 txt:- 2>/dev/null || true)
    grep -q "$blue" <<<"$text"
}
both_levels() { row_has_trace "$(high "$1")" && row_has_trace "$(low "$1")"; }
captured() { both_levels 5 || both_levels 6 || both_levels 4; }
wait_until 30 captured || fail "no status line shows both levels after Go"
wait_steady "$wid"
shot "$wid" pravex-status-lines

# The keys + and - and the mouse wheel over the traces zoom as the buttons do: the zoom text in
# the status bar changes and comes back.
panel0() { import -window "$wid" -crop "240x14+2+$((419 - 16))" +repage "$WORK/$1.png" 2>/dev/null || true; }
# panel_becomes NAME REFERENCE: waits until the zoom text (kept as NAME) equals REFERENCE.
panel_becomes() { wait_for "panel0 $1 && same_image $2 $1" 5; }
panel_changes() { wait_for "panel0 $1 && ! same_image $2 $1" 5; }
panel0 zoom-1
keys "$wid" plus
panel_changes zoom-key zoom-1 || fail "the key + did not zoom in"
wait_steady "$wid"
panel0 zoom-key
keys "$wid" minus
panel_becomes zoom-back zoom-1 || fail "the key - did not zoom back out"
xdotool mousemove --window "$wid" 200 $((mb + 100)) click 4
panel_becomes zoom-wheel zoom-key || fail "the wheel did not zoom in as + does"
keys "$wid" Home
panel_becomes zoom-home zoom-1 || fail "Home did not reset the view"

# 4. A trigger that never comes (status lines watch bit 1, which the simulated port keeps still):
# the status bar shows the wait while the capture runs, then the time-out notice; the axis
# carries the red wedge at 5 % of the buffer (column 56).
keep_ini=$(cat "$ini")
close_app
write_ini "status links" 0
printf '[trigger]\nenabled=1\nsource=1\nfall=0\nrise=1\ntimeout=2\n' >>"$ini"
open_app
expect_pixel 56 $((222 + 10)) "#FF0000" "trigger wedge"
panel0 panel-idle
click_at "$wid" $((560 - 101 - 30 + 50)) $((mb + 286 + 27))
panel_changes panel-waiting panel-idle || fail "the status bar did not change while waiting for the trigger"
shot "$wid" pravex-waiting-for-trigger
notice=$(dialog '^Info$')
shot "$notice" pravex-timeout-notice
keys "$notice" Return
panel_becomes panel-after panel-idle || fail "the status bar does not show the zoom after the capture"
close_app

# 4b. The same wait with the longest time-out: Esc stops it (the window stays live meanwhile), and
# closing the window during another wait ends the program within a second.
write_ini "status links" 0
printf '[trigger]\nenabled=1\nsource=1\nfall=0\nrise=1\ntimeout=180\n' >>"$ini"
open_app
panel0 panel-idle
click_at "$wid" $((560 - 101 - 30 + 50)) $((mb + 286 + 27))
panel0_differs() { panel0 "$2" && ! same_image "$1" "$2"; }
wait_until 5 panel0_differs panel-idle panel-waiting || fail "the status bar does not show the wait"
shot "$wid" pravex-capture-stop-button
keys "$wid" Escape
wait_until 2 panel0_differs panel-waiting panel-stopped || fail "Esc did not stop the capture"
[ -z "$(xdotool search --onlyvisible --name '^Info$' 2>/dev/null || true)" ] || fail "a stop showed the time-out notice"
shot "$wid" pravex-capture-stopped
panel0 panel-idle
click_at "$wid" $((560 - 101 - 30 + 50)) $((mb + 286 + 27))
wait_until 5 panel0_differs panel-idle panel-waiting || fail "the second capture does not wait"
t0=$(date +%s%N)
kill -TERM "$app_pid"
await_exit "$app_pid" 2
t1=$(date +%s%N)
(((t1 - t0) / 1000000 < 1000)) || fail "closing during a capture took $(((t1 - t0) / 1000000)) ms"
echo "closed during a capture in $(((t1 - t0) / 1000000)) ms"

printf '%s\n' "$keep_ini" >"$ini"
open_app
click_at "$wid" $((560 - 101 - 30 + 50)) $((mb + 286 + 27))
wait_until 30 captured || fail "no status line shows both levels after the second Go"

# 5. Save through the dialog, save again (the overwrite question, "Ano"), open it again.
target="$WORK/capture"
save_as() {
    keys "$wid" ctrl+s
    local dlg
    dlg=$(dialog '^Uložit soubor jako \*\.pvx$')
    keys "$dlg" ctrl+a
    type_into "$dlg" "$target"
    keys "$dlg" Return
}
save_as
wait_until 10 test -s "$target.pvx" || fail "Ulož jako... wrote no $target.pvx (the extension is added)"
[ "$(head -c 6 "$target.pvx")" = "pravex" ] || fail "the saved file has no signature"
before=$(stat -c %Y%N "$target.pvx")
touch -d '2000-01-01' "$target.pvx"
save_as
info=$(dialog '^Info$')
shot "$info" pravex-overwrite
keys "$info" Return
newer() { [ "$(stat -c %Y "$target.pvx")" -gt 946771200 ]; }
wait_until 10 newer || fail "Ano did not overwrite the file"
: "$before"

wait_until 5 window_gone '^Info$' || fail "Ano did not close the question"
wait_steady "$wid"
import -window "$wid" -crop "535x259+0+$((mb + 8))" +repage "$WORK/plot-before.png"
open_file "$target.pvx"
wait_until 5 window_gone '^Otevřít soubor \*\.pvx$' || fail "the file dialog stayed open"
wait_steady "$wid"
import -window "$wid" -crop "535x259+0+$((mb + 8))" +repage "$WORK/plot-after.png"
diff_pixels=$(compare -metric AE "$WORK/plot-before.png" "$WORK/plot-after.png" null: 2>&1 || true)
[ "$diff_pixels" = "0" ] || fail "the reopened capture is drawn differently ($diff_pixels pixels)"

# 6. "Konec" (the last item of "Soubor") closes the window and writes the settings, not the colours.
xdotool windowfocus --sync "$wid"
menu_open click_at "$wid" 20 $((mb / 2))
forget_app "$app_pid"
xdotool key Up Return
await_exit "$app_pid" 5
[ "$EXIT_STATUS" = 0 ] || fail "Konec ended the program with status $EXIT_STATUS"
grep -q '^width=560$' "$ini" || fail "the window width was not written: $(cat "$ini")"
grep -q '^delay=3000$' "$ini" || fail "the delay was not kept"
grep -q '^input=status links$' "$ini" || fail "the input was not written"
grep -q '^\[colors\]' "$ini" && fail "colours were written at shut-down"
echo "pravex e2e passed"
