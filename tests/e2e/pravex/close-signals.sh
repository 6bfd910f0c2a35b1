#!/usr/bin/env bash
# pravex ended by SIGTERM, SIGINT or SIGHUP while the open-file dialog, a menu of the menu bar or
# the general settings dialog is open: that window goes as if cancelled, the window's close writes
# the settings, and the program ends with status 0 within two seconds.
source "$SOURCE_DIR/tests/e2e/lib.sh"

work=$(mktemp -d)
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && { kill -KILL "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; } || true
    rm -rf "$work"
}
e2e_on_exit cleanup
export XDG_CONFIG_HOME="$work/config"
ini="$XDG_CONFIG_HOME/pravex/pravex.ini"
mkdir -p "$(dirname "$ini")"

# ends_on SIGNAL WHAT TITLE KEYS...: starts pravex on the simulated port, types KEYS into its
# window (a click on the menu bar first when the first key is "menu"), waits for a window named
# TITLE (or, for "popup", for one more window of pravex), then sends SIGNAL.
ends_on() {
    local signal=$1 what=$2 title=$3
    shift 3
    printf '[port]\ndevice=sim\ninput=data links\n' >"$ini"
    "$BIN/pravex" >"$work/out" 2>&1 &
    app_pid=$!
    local wid
    wid=$(wait_window '^Pravex v2.0beta$' 20)
    splash_gone() { [ -z "$(xdotool search --onlyvisible --name '^loading$' 2>/dev/null || true)" ]; }
    wait_until 5 splash_gone || fail "the splash is still on the screen"
    local windows
    windows=$(xdotool search --onlyvisible --class '^pravex$' | wc -l)
    xdotool windowfocus --sync "$wid"
    if [ "$1" = menu ]; then
        shift
        click_at "$wid" 20 10
    fi
    [ $# -gt 0 ] && xdotool key --delay 100 "$@"
    if [ "$title" = popup ]; then
        more_windows() { [ "$(xdotool search --onlyvisible --class '^pravex$' | wc -l)" -gt "$windows" ]; }
        wait_until 5 more_windows || fail "the $what did not open"
    else
        wait_window "$title" >/dev/null
    fi
    rm -f "$ini"
    kill "-$signal" "$app_pid"
    wait_until 2 sh -c "! kill -0 $app_pid" || fail "$signal with the $what open: still running after 2 s"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" = 0 ] || fail "$signal with the $what open: status $status: $(cat "$work/out")"
    grep -q '^width=' "$ini" || fail "$signal with the $what open: the settings were not written"
}

ends_on TERM "open-file dialog" '^Otevřít soubor \*\.pvx$' ctrl+o
ends_on INT "menu" popup menu
ends_on HUP "settings dialog" '^Obecná nastavení\.\.\.$' menu Right Return # "Nastavení", "Obecné..."
echo PASS
