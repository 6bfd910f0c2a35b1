#!/usr/bin/env bash
# huestep ended by SIGINT or SIGHUP while its context menu or a colour dialog is open: the menu or
# dialog goes as if cancelled, the flags reach the options file as with "QUIT", and the program
# ends with status 0 within two seconds.
source "$SOURCE_DIR/tests/e2e/lib.sh"

work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
ini="$XDG_CONFIG_HOME/huestep/QUENTARO.INI"
mkdir -p "$XDG_CONFIG_HOME/huestep"
pid=""
cleanup() {
    [ -n "$pid" ] && { kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; } || true
    rm -rf "$work"
}
e2e_on_exit cleanup

# ends_on SIGNAL WHAT BUTTON X Y: starts huestep, ticks "Symmetrical output", opens WHAT with a
# click of BUTTON at dialog units X, Y, then sends SIGNAL.
ends_on() {
    local signal=$1 what=$2
    printf '[huestep]\r\nc1=#0000FF\r\nc2=#FF0000\r\nsym=0\r\n' >"$ini"
    "$BIN/huestep" >"$work/out" 2>&1 &
    pid=$!
    local wid width height
    wid=$(wait_window '^Huestep$')
    read -r width height < <(xwininfo -id "$wid" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
    click_at "$wid" $((130 * width / 229)) $((29 * height / 75)) # "Symmetrical output"
    click_at "$wid" $(($4 * width / 229)) $(($5 * height / 75)) "$3"
    wait_until 10 bash -c "xdotool search --onlyvisible --class huestep | grep -vx '$wid'" || fail "no $what"
    kill "-$signal" "$pid"
    wait_until 2 bash -c "! kill -0 $pid" || fail "$signal with the $what open: still running after 2 s"
    local status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" = 0 ] || fail "$signal with the $what open: status $status: $(cat "$work/out")"
    grep -qx 'sym=1' <(tr -d '\r' <"$ini") || fail "$signal with the $what open: flags not stored: $(cat "$ini")"
}

ends_on INT "context menu" 3 212 28
ends_on HUP "colour dialog" 1 30 10 # "Color 1"
echo PASS
