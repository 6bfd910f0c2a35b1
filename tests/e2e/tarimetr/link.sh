#!/usr/bin/env bash
# tarimetr started and stopped by the link: in a private network namespace, a veth pair's end t0
# comes up (the connection starts), flaps down and up at once (the same connection goes on), and
# goes down (it stops after the flap time): the log ends with one record. Needs root and network
# namespaces; without them the run is skipped (status 77) and says why.
source "$SOURCE_DIR/tests/e2e/lib.sh"

skip() {
    echo "SKIP: $*"
    exit 77
}
[ "$(id -u)" = 0 ] || skip "needs root for a network namespace and a veth pair"
command -v ip >/dev/null || skip "no ip command (iproute2)"
ns="tarimetr-e2e-$$"
ip netns add "$ns" 2>"$WORK/netns.err" || skip "cannot add a network namespace: $(cat "$WORK/netns.err")"
e2e_on_exit "ip netns del $ns"
in_ns() { ip -n "$ns" "$@"; }
in_ns link add t0 type veth peer name t0p 2>"$WORK/veth.err" || skip "no veth pair here: $(cat "$WORK/veth.err")"

export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" TZ=Europe/Prague
mkdir -p "$HOME" "$XDG_CONFIG_HOME/Halvendor"
log="$WORK/protokol.txt"
running="$XDG_DATA_HOME/tarimetr/bezici-spojeni.txt"
printf '2002.02.01 0-0 P\xe1   00:00:00 -> 00:00:00 = 0:00:00   0,00 Kc\r\n' >"$log"
printf '[General]\nprotokolovat=1\nsoubor=%s\nkratka=0\nkontrolovatNovouVerzi=0\nautomatickyStart=1\nrozhrani=t0\n' \
    "$log" >"$XDG_CONFIG_HOME/Halvendor/Tarimetr.conf"

start_app tarimetr ip netns exec "$ns" "$BIN/tarimetr"
app_pid=$APP_PID
find_strip() {
    local w
    for w in $(xdotool search --onlyvisible --class '^tarimetr$' 2>/dev/null || true); do
        eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null || echo WIDTH=0)"
        [ "$WIDTH" -gt 100 ] && strip=$w
    done
    [ -n "${strip:-}" ]
}
wait_for find_strip 10 || fail "no main window"
wait_drawn "$strip"
records() { echo $(($(stat -c %s "$log") / 62 - 1)); }

# Only one end up: no carrier yet, nothing starts.
in_ns link set t0 up
in_ns link set t0p up
wait_until 10 test -e "$running" || fail "the link came up but no connection started"
[ "$(records)" = 0 ] || fail "a record before the link went down"
shot "$strip" tarimetr-link-started

# A flap: down and at once up again.
in_ns link set t0 down
in_ns link set t0 up
in_ns link set t0 down
wait_until 15 test ! -e "$running" || fail "the link went down but the connection was not stopped"
[ "$(records)" = 1 ] || fail "the flap and the stop left $(records) records, not one"
shot "$strip" tarimetr-link-stopped

# Closing now logs nothing more: the connection is over.
stop_app "$app_pid"
[ "$(records)" = 1 ] || fail "closing after the link's stop added a record"
echo PASS
