# Helpers for the end-to-end scripts, sourced by them. They run under scripts/with-xvfb,
# which provides DISPLAY and XDG_RUNTIME_DIR; BUILD_DIR, SOURCE_DIR and SHOT_DIR come from CTest.
set -euo pipefail
: "${BUILD_DIR:?}" "${SHOT_DIR:?}"
BIN="$BUILD_DIR/bin"
mkdir -p "$SHOT_DIR"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# wait_window NAME [SECONDS]: prints the id of the first visible window whose name matches NAME.
wait_window() {
    local name=$1 seconds=${2:-10} wid=""
    for _ in $(seq $((seconds * 10))); do
        wid=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1 || true)
        [ -n "$wid" ] && { echo "$wid"; return 0; }
        sleep 0.1
    done
    fail "no window named '$name' within ${seconds}s"
}

# wait_until SECONDS COMMAND...: retries COMMAND every 0.1 s until it succeeds.
wait_until() {
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 10))); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# shot WID NAME: saves a PNG of the window into SHOT_DIR.
shot() {
    import -window "$1" "$SHOT_DIR/$2.png"
    echo "screenshot: $SHOT_DIR/$2.png"
}

# click_at WID X Y [BUTTON]: clicks inside the window at window coordinates.
click_at() {
    xdotool mousemove --window "$1" "$2" "$3" click "${4:-1}"
}
