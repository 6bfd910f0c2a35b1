# shellcheck shell=bash disable=SC2034 # $mb and $app_pid are for the scripts that source this
# What pravex's end-to-end runs share, sourced by each: a private pravex.ini ($ini, written by the
# run), keys to a window, and waiting for the main window to be drawn.
source "$SOURCE_DIR/tests/e2e/lib.sh"

export XDG_CONFIG_HOME="$WORK/config"
ini="$XDG_CONFIG_HOME/pravex/pravex.ini"
mkdir -p "$(dirname "$ini")"

# keys WID KEY...: keys to a window (given the focus first: there is no window manager).
keys() {
    local w=$1
    shift
    xdotool windowfocus --sync "$w"
    xdotool key "$@"
}

# await_main: waits for the main window of the running pravex ($wid) and finds the plot in it: the
# plot starts at client row 8 and the client below the menu bar ($mb high), so the top frame of the
# d7 band in column 100 gives it.
await_main() {
    wid=$(wait_window '^Pravex v2.0beta$' 20)
    wait_until 5 window_gone '^loading$' || fail "the splash is still on the screen"
    wait_drawn "$wid"
    local y
    y=$(import -window "$wid" -crop 1x61+100+0 +repage -depth 8 txt:- 2>/dev/null | grep -m 1 '#000000' | cut -d, -f2 | cut -d: -f1 || true)
    [ -n "$y" ] || fail "no band frame found"
    mb=$((y - 8))
}

# open_window ARGS: starts pravex ($app_pid) and waits for its main window.
open_window() {
    start_app pravex "$BIN/pravex" "$@"
    app_pid=$APP_PID
    await_main
}
