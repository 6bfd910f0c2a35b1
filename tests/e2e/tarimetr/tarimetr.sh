# shellcheck shell=bash disable=SC2034 # $conf, $log and $app_pid are for the scripts that source this
# What tarimetr's end-to-end runs share, sourced by each: private home, settings, data and log,
# starting tarimetr and finding its strip, and clicks at the strip's dialog units.
source "$SOURCE_DIR/tests/e2e/lib.sh"

export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" TZ=Europe/Prague
mkdir -p "$HOME"
conf="$XDG_CONFIG_HOME/Halvendor/Tarimetr.conf"
log="$WORK/protokol.txt"

# find_strip: sets $strip to the tarimetr window that is not the tray icon (the icon is small).
strip=""
find_strip() {
    local w
    for w in $(xdotool search --onlyvisible --class '^tarimetr$' 2>/dev/null || true); do
        eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null || echo WIDTH=0)"
        [ "$WIDTH" -gt 100 ] && strip=$w
    done
    [ -n "$strip" ]
}

# start NAME [COMMAND...]: runs tarimetr (or COMMAND, which runs it) as $app_pid, waits for its strip
# and works out the font's base units $bx and $by from the strip's 195 x 10 dialog units.
bx=0
by=0
start() {
    local name=$1
    shift
    [ $# -gt 0 ] || set -- "$BIN/tarimetr"
    start_app "$name" "$@"
    app_pid=$APP_PID
    strip=""
    wait_for find_strip 10 || fail "no main window"
    eval "$(xdotool getwindowgeometry --shell "$strip")"
    bx=0
    by=0
    for b in $(seq 4 16); do [ $(((195 * b + 2) / 4)) = "$WIDTH" ] && bx=$b; done
    for b in $(seq 8 24); do [ $(((10 * b + 4) / 8)) = "$HEIGHT" ] && by=$b; done
    [ "$bx" != 0 ] && [ "$by" != 0 ] || fail "strip ${WIDTH}x$HEIGHT is not 195 x 10 dialog units of any font"
}

# click_du X Y: a click at dialog units X, Y of the strip.
click_du() { click_at "$strip" $((($1 * bx + 2) / 4)) $((($2 * by + 4) / 8)); }
# height_is H: the strip is taller than H pixels.
height_is() { eval "$(xdotool getwindowgeometry --shell "$strip")" && [ "$HEIGHT" -gt "$1" ]; }
# unfold: "Info" unfolds the strip to its settings.
unfold() {
    click_du 170 5
    wait_until 5 height_is 100 || fail "Info did not unfold the strip"
}

# log_on FILE: switches logging on through "Info", the log chooser taking FILE, with short
# connections logged too (the strip must be unfolded).
log_on() {
    click_du 10 117
    local chooser
    chooser=$(wait_window "Výběr protokolovacího souboru")
    xdotool windowfocus --sync "$chooser" key ctrl+a
    xdotool type --delay 5 "$1"
    xdotool key Return
    wait_until 5 test -s "$1" || fail "the log was not created"
    wait_until 5 height_is $(((200 * by + 4) / 8)) || fail "logging on did not show the analysis panel"
    click_du 10 221 # short connections are logged too
}
