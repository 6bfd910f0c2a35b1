#!/usr/bin/env bash
# check-window-info.sh PROGRAM NAME VERSION: the window program answers --help and --version on
# standard output with status 0 and nothing on standard error, with no display to open a window on.
source "$(dirname "$0")/../lib/cli.sh"

program=$1 name=$2 version=$3
run() {
    expect_exit 0 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@"
    [ ! -s "$ERR" ] || fail "$name $*: wrote to standard error: $(head -c 300 "$ERR")"
}

run --version
expect_eq "$name --version" "$(cat "$OUT")" "$name $version"
for help in --help -h; do
    run "$help"
    expect_contains "$(head -n 1 "$OUT")" "usage: $name"
done
# Qt's own options may come first.
run -style fusion --version
expect_eq "$name -style fusion --version" "$(cat "$OUT")" "$name $version"
