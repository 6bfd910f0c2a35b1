#!/usr/bin/env bash
# quillbox as a native Wayland client under a headless sway (no XWayland, pixman renderer), with
# wl-copy and wl-paste: a copy on disk within a second, a password manager's secret not captured,
# an owner that never answers holding nothing up, the clipboard kept alive after the copying
# program exits, `quillbox --clip 1` putting clip 1 on the clipboard, and a paste into a Qt field
# through the virtual keyboard. sway refuses to run as
# root, so a root run uses a system user made for the test (quillbox-e2e, kept for later runs).
# Exit 77 (a skip, with the reason) where sway, wl-clipboard or such a user cannot be had.
source "$SOURCE_DIR/tests/e2e/lib.sh"
skip() {
    echo "SKIPPED: $*" >&2
    exit 77
}
for tool in sway wl-copy wl-paste; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps installs it)"
done

user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
    user=quillbox-e2e
    if ! id "$user" >/dev/null 2>&1; then
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" \
            >"$WORK/useradd.err" 2>&1 || skip "sway refuses root and no user could be made: $(cat "$WORK/useradd.err")"
    fi
fi
# Everything the user's programs touch lives in a folder of its own.
home="$WORK/home"
mkdir -m 700 "$home" "$home/run"
chmod 711 "$WORK"
app="$home/app" # a portable folder: the clip files go beside the program
mkdir "$app"
cp "$BIN/quillbox" "$app/quillbox"
: >"$app/portable"
# The helpers too: the build folder may be out of the user's reach.
mkdir "$home/bin"
cp "$BIN/quillbox-wayland-offer" "$BIN/quillbox-paste-target" "$home/bin/"
# Capture on for slot 0.
printf '[options]\rHotkeys=True\rNew Clips=1\rActive Hotkey=5\rSlotkeys=True\rActive Slotkey=4\rCurrent Slot=0\r' \
    >"$app/Quillbox.ini"
printf 'xwayland disable\noutput HEADLESS-1 resolution 800x600\n' >"$home/sway.conf"
chown -R "$user:" "$home"

# as_user COMMAND...: COMMAND as the test user in the session's environment only. A script that
# ends in exec, so that a program started with start_app keeps the pid the script is told.
as_user="$WORK/as-user"
{
    echo '#!/usr/bin/env bash'
    printf 'set -- env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=%q XDG_RUNTIME_DIR=%q' "$home" "$home/run"
    printf ' XDG_CONFIG_HOME=%q XDG_DATA_HOME=%q' "$home/config" "$home/data"
    echo ' LANG=C.UTF-8 LC_ALL=C.UTF-8 WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \'
    echo '    ${WAYLAND_DISPLAY:+WAYLAND_DISPLAY=$WAYLAND_DISPLAY} "$@"'
    if [ "$(id -u)" -eq 0 ]; then
        printf 'exec setpriv --reuid=%q --regid=%q --clear-groups "$@"\n' "$user" "$user"
    else
        echo 'exec "$@"'
    fi
} >"$as_user"
chmod 755 "$as_user"
as_user() { "$as_user" "$@"; }
start_user_app() {
    local name=$1
    shift
    start_app "$name" "$as_user" "$@"
}

unset WAYLAND_DISPLAY
start_user_app sway sway -c "$home/sway.conf"
wait_for 'compgen -G "$home/run/wayland-*[0-9]" >/dev/null' 10 || fail "sway did not start"
WAYLAND_DISPLAY=$(basename "$(compgen -G "$home/run/wayland-*[0-9]" | head -n 1)")
export WAYLAND_DISPLAY

start_user_app quillbox "$app/quillbox" --log-tips
q_pid=$APP_PID
# Ended before sway, which would otherwise go first and leave it complaining of a lost compositor.
e2e_on_exit 'stop_app "$q_pid"'
tip() { grep -q " Quillbox - $1\$" "$WORK/quillbox.out"; }
wait_for 'tip "Slot 0 - 0 Clips"' || fail "no tip"
grep -q "no clipboard-manager protocol" "$WORK/quillbox.err" && fail "quillbox did not find sway's data control"
clipboard_is() { [ "$(as_user wl-paste --no-newline 2>/dev/null)" = "$1" ]; }

# A copy is on disk within a second.
before=$(date +%s%N)
as_user wl-copy "first copy"
wait_for 'test -e "$app/Clip0_1.TXT"' 1 || fail "no clip file within a second of the copy"
echo "copy to clip file: $((($(date +%s%N) - before) / 1000000)) ms (wl-copy's start included)"
[ "$(cat "$app/Clip0_1.TXT")" = "first copy" ] || fail "Clip0_1.TXT is '$(cat "$app/Clip0_1.TXT")'"

# A password manager's text, marked secret: on the clipboard, never a clip; the next copy is clip 2.
start_user_app offer "$home/bin/quillbox-wayland-offer" "text/plain;charset=utf-8=hunter2" \
    "x-kde-passwordManagerHint=secret"
offer=$APP_PID
wait_for 'grep -qx owned "$WORK/offer.out"' 5 || fail "the secret was not offered"
wait_for 'clipboard_is hunter2' 2 || fail "the secret is not on the clipboard"
forget_app "$offer" # it ends when the next copy takes the clipboard
as_user wl-copy "after the secret"
wait_for 'tip "Slot 0 - 2 Clips"' 2 || fail "the copy after the secret was not captured"
[ "$(cat "$app/Clip0_2.TXT")" = "after the secret" ] || fail "the secret became a clip: $(cat "$app/Clip0_2.TXT")"
grep -rq hunter2 "$app" && fail "the secret was written to disk"

# A program that owns the clipboard and never answers holds nothing up: the next copy is clip 3.
start_user_app silent "$home/bin/quillbox-wayland-offer" --silent "text/plain;charset=utf-8=never sent"
silent=$APP_PID
wait_for 'grep -qx "asked for text/plain;charset=utf-8" "$WORK/silent.out"' 5 || fail "quillbox did not ask the silent owner"
forget_app "$silent"
as_user wl-copy "after the silent one"
wait_for 'tip "Slot 0 - 3 Clips"' 2 || fail "no capture after the silent owner"
[ "$(cat "$app/Clip0_3.TXT")" = "after the silent one" ] || fail "Clip0_3.TXT is '$(cat "$app/Clip0_3.TXT")'"

# The copying program exits: quillbox offers its text, and does not capture it again.
# A watcher logs every new selection: the owner's, then quillbox's, which takes over its text.
start_user_app owner wl-copy --foreground "owner exits"
owner=$APP_PID
wait_for 'tip "Slot 0 - 4 Clips"' 2 || fail "the copy of the program that exits was not captured"
start_user_app watch wl-paste --watch sh -c 'echo "selection: $(cat)"'
selections() { grep -cx "selection: owner exits" "$WORK/watch.out" || true; }
wait_for '[ "$(selections)" -ge 1 ]' 5 || fail "wl-paste --watch saw no selection"
stop_app "$owner"
wait_for '[ "$(selections)" -ge 2 ]' 2 || fail "the clipboard went away with its owner: $(cat "$WORK/watch.out")"
clipboard_is "owner exits" || fail "the clipboard taken over is '$(as_user wl-paste)'"
tip "Slot 0 - 5 Clips" && fail "the clipboard taken over became a clip"

# A Qt field on Wayland to paste into; it has the focus as the only window.
start_user_app target env QT_QPA_PLATFORM=wayland "$home/bin/quillbox-paste-target"
wait_for 'grep -qx ready "$WORK/target.out"' 10 || fail "paste target did not start"
pasted() { [ "$(tail -n 1 "$WORK/target.out")" = "text: $1" ]; }

# `quillbox --clip 1`: clip 1 on the clipboard and typed into the focused field with Ctrl+V.
as_user "$app/quillbox" --clip 1 || fail "quillbox --clip 1 failed"
wait_for 'clipboard_is "first copy"' 2 || fail "--clip 1 did not put clip 1 on the clipboard: $(as_user wl-paste)"
wait_for 'pasted "first copy"' 5 || fail "the virtual keyboard did not paste: $(tail -n 1 "$WORK/target.out")"
if command -v grim >/dev/null; then
    as_user grim "$home/paste.png" && cp "$home/paste.png" "$SHOT_DIR/quillbox-wayland-paste.png"
fi
tip "Slot 0 - 5 Clips" && fail "the clip put back was captured again"
echo "wayland clipboard checks passed"
