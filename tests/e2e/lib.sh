# Helpers for the end-to-end scripts, sourced by them. They run under scripts/with-xvfb,
# which provides DISPLAY and XDG_RUNTIME_DIR; BUILD_DIR, SOURCE_DIR and SHOT_DIR come from CTest.
#
# WORK: a private folder, removed when the script ends. Programs are started with start_app, which
# keeps their output in WORK and watches them: every wait fails at once, with the program's output,
# when a watched program has died, and a failed script shows the output of every program it started.
# The script's own EXIT trap, if any, should call e2e_cleanup; e2e_on_exit adds a step to it.
set -euo pipefail
# A helper failing inside $(...) must end that subshell too, so the caller's assignment fails.
shopt -s inherit_errexit
: "${BUILD_DIR:?}" "${SOURCE_DIR:?}" "${SHOT_DIR:?}"
BIN="$BUILD_DIR/bin"
mkdir -p "$SHOT_DIR"

# Window titles are matched as UTF-8 text, which xdotool cannot do in the C locale; the caller's
# shell may have no locale at all.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset LANGUAGE

# shellcheck source=../lib/fail.sh
source "$SOURCE_DIR/tests/lib/fail.sh"
# wait_for silences its condition; a fail inside one still reaches the log.
exec 9>&2
FAIL_FD=9

WORK=$(mktemp -d "${TMPDIR:-/tmp}/e2e-XXXXXX")
declare -A E2E_NAME=()  # pid -> name of every watched program
E2E_PIDS=()             # every program started, watched or not, in start order
E2E_EXIT_STEPS=()

# e2e_on_exit COMMAND: a step run at the end of the script (before the programs are stopped).
e2e_on_exit() { E2E_EXIT_STEPS+=("$1"); }

e2e_cleanup() {
    local status=$? pid step
    trap - EXIT
    for step in "${E2E_EXIT_STEPS[@]}"; do
        eval "$step" || true
    done
    for pid in "${E2E_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${E2E_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    if [ "$status" -ne 0 ]; then
        show_logs
    fi
    rm -rf "$WORK"
    exit "$status"
}
trap e2e_cleanup EXIT

# show_logs: the output of every program started so far, on standard error.
show_logs() {
    local f
    for f in "$WORK"/*.out "$WORK"/*.err; do
        [ -s "$f" ] || continue
        echo "--- ${f##*/} (last 60 lines):" >&2
        tail -n 60 "$f" >&2
    done
}

# start_app NAME COMMAND [ARGS...]: starts COMMAND in the background with its standard output in
# $WORK/NAME.out and its error in $WORK/NAME.err (appended, so a restart keeps the earlier run's),
# watches it, and sets APP_PID.
start_app() {
    local name=$1
    shift
    "$@" >>"$WORK/$name.out" 2>>"$WORK/$name.err" &
    APP_PID=$!
    E2E_NAME[$APP_PID]=$name
    E2E_PIDS+=("$APP_PID")
}

# forget_app PID: the program may end from now on (a refused second copy, "Quit" about to be chosen).
forget_app() { unset "E2E_NAME[$1]"; }

# alive PID: the process runs (an ended child may be left as a zombie until it is waited for).
alive() {
    local stat
    kill -0 "$1" 2>/dev/null || return 1
    read -r stat <"/proc/$1/stat" 2>/dev/null || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

# check_apps: fails, naming the program, when a watched program has ended.
check_apps() {
    local pid
    for pid in "${!E2E_NAME[@]}"; do
        alive "$pid" || fail "${E2E_NAME[$pid]} (pid $pid) has ended unexpectedly"
    done
}

# wait_for CONDITION [SECONDS]: evaluates the shell text CONDITION (quietly) until it succeeds;
# returns 1 after SECONDS (default 10) and fails at once when a watched program has died.
wait_for() {
    local _wf_condition=$1 _wf_deadline
    _wf_deadline=$(($(date +%s%N) + ${2:-10} * 1000000000))
    while :; do
        eval "$_wf_condition" >/dev/null 2>&1 && return 0
        check_apps
        [ "$(date +%s%N)" -lt "$_wf_deadline" ] || return 1
        sleep 0.05
    done
}

# wait_until SECONDS COMMAND...: as wait_for, for a command and its arguments.
wait_until() {
    local _wu_seconds=$1
    shift
    local -a _wu_command=("$@")
    wait_for '"${_wu_command[@]}"' "$_wu_seconds"
}

# find_window NAME: the id of the first visible window whose name matches NAME, if there is one.
find_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }

# wait_window NAME [SECONDS]: prints the id of the first visible window whose name matches NAME.
wait_window() {
    local name=$1 seconds=${2:-10} wid=""
    wait_for '[ -n "$(find_window "$name")" ]' "$seconds" || fail "no window named '$name' within ${seconds}s"
    find_window "$name"
}

# window_gone NAME: no visible window has a name matching NAME.
window_gone() { [ -z "$(find_window "$1")" ]; }

# viewable WID / not_viewable WID: the window is (not) mapped and shown.
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
not_viewable() { ! viewable "$1"; }

# windows_of CLASS: the sorted ids of the visible windows whose class matches CLASS.
windows_of() { xdotool search --onlyvisible --class "$1" 2>/dev/null | sort || true; }

# new_window CLASS BEFORE: waits for a visible window of CLASS that is not in the list BEFORE (from
# windows_of, taken before the action that opens it: a menu, a box), waits until it is drawn and
# prints its id.
new_window() {
    local class=$1 before=$2 wid
    new_one() { comm -13 <(echo "$before") <(windows_of "$class") | grep -m 1 .; }
    wait_for new_one 10 || fail "no new window of class $class"
    wid=$(new_one)
    wait_drawn "$wid"
    echo "$wid"
}

# wait_drawn WID [SECONDS]: waits until the program has painted the window (a window not yet
# painted shows a single colour).
wait_drawn() {
    local _wd_wid=$1
    [ -n "$_wd_wid" ] || fail "wait_drawn: no window"
    wait_for '[ "$(import -window "$_wd_wid" -format %k info: 2>/dev/null)" -gt 1 ]' "${2:-10}" ||
        fail "window $_wd_wid was not drawn within ${2:-10}s"
}

# wait_steady WID [SECONDS]: waits until the window is painted and two pictures of it in a row are
# the same, i.e. the program has stopped changing it after an action.
wait_steady() {
    local _ws_wid=$1 _ws_last="" _ws_now
    [ -n "$_ws_wid" ] || fail "wait_steady: no window"
    steady_now() {
        _ws_now=$(import -window "$_ws_wid" -format '%k %#' info: 2>/dev/null) || return 1
        [ "${_ws_now%% *}" -gt 1 ] && [ "$_ws_now" = "$_ws_last" ] && return 0
        _ws_last=$_ws_now
        return 1
    }
    wait_for steady_now "${2:-10}" || fail "window $_ws_wid did not settle within ${2:-10}s"
}

# await_exit PID [SECONDS]: waits for the program to end by itself (default within 10 s, else it is
# killed and the script fails); the exit status is left in EXIT_STATUS.
await_exit() {
    local pid=$1 seconds=${2:-10}
    forget_app "$pid"
    wait_for '! alive "$pid"' "$seconds" || fail "${E2E_NAME[$pid]:-pid $pid} did not end within ${seconds}s"
    EXIT_STATUS=0
    wait "$pid" || EXIT_STATUS=$?
}

# stop_app PID: ends the program (SIGTERM, SIGKILL after 5 s) and waits for it.
stop_app() {
    local pid=$1
    forget_app "$pid"
    kill "$pid" 2>/dev/null || true
    wait_for '! alive "$pid"' 5 || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

# start_tray: starts a tray host along the top edge (at the right, or "left") and waits for it.
start_tray() {
    start_app trayer trayer --edge top --align "${1:-right}" --widthtype request --height 24 --SetDockType true
    TRAY_PID=$APP_PID
    wait_for 'xdotool search --class trayer' 10 || fail "no tray host"
}

# tray_icon CLASS [MAX_WIDTH]: prints the id of the program's icon window in the tray, waiting for
# it: the mapped window of that class at most MAX_WIDTH (default 48) pixels wide.
tray_icon() {
    local class=$1 max=${2:-48}
    small_window() {
        local w
        for w in $(xdotool search --onlyvisible --class "$class" 2>/dev/null || true); do
            eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null || echo WIDTH=0)"
            [ "$WIDTH" -gt 0 ] && [ "$WIDTH" -le "$max" ] && { echo "$w"; return 0; }
        done
        return 1
    }
    wait_for small_window 10 || fail "no tray icon of class $class"
    small_window
}

# shot WID NAME: saves a PNG of the window into SHOT_DIR.
shot() {
    [ -n "$1" ] || fail "shot $2: no window"
    import -window "$1" "$SHOT_DIR/$2.png"
    echo "screenshot: $SHOT_DIR/$2.png"
}

# screen_shot NAME: saves a PNG of the whole screen (menus are windows of their own) into SHOT_DIR.
screen_shot() { shot root "$1"; }

# click_at WID X Y [BUTTON]: clicks inside the window at window coordinates.
click_at() {
    xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"
}

# pixel_of WID X Y: the colour of one pixel of the window, as "#RRGGBB".
pixel_of() {
    import -window "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -n 1 || true
}
