#!/usr/bin/env bash
# check-make-run.sh PROGRAM...: `make run` without a display stops before building anything and
# shows a command that works for whoever runs it: root without sudo, a user with sudo, a user
# without sudo (a bare machine), and anyone who has xvfb-run already. The target `make run` builds,
# run_<program>, builds the program and its CLI and no other program (no test, no benchmark).
source "$(dirname "$0")/../lib/cli.sh"
: "${BUILD_DIR:?}" "${SOURCE_DIR:?}"
make_program=$(command -v make) || fail "make is missing"

# hint UID COMMAND...: what `make run APP=huestep` says without a display to the user UID, with a
# PATH that holds only stand-ins of `id` and of COMMAND.
hint() {
    local uid=$1 bin
    shift
    bin=$(mktemp -d "$WORK/bin-XXXXXX")
    printf '#!/bin/sh\necho %s\n' "$uid" >"$bin/id"
    for command in "$@"; do printf '#!/bin/sh\nexit 0\n' >"$bin/$command"; done
    chmod +x "$bin"/*
    expect_exit 2 env -i PATH="$bin" HOME="$WORK" "$make_program" -s --no-print-directory -C "$SOURCE_DIR" \
        run APP=huestep BUILD="$WORK/never-built"
    cat "$OUT"
}

install="apt-get install -y --no-install-recommends xvfb xauth"
again="xvfb-run -a make run APP=huestep"
# uid | stand-ins | a line the hint holds | what it must not say
while IFS='|' read -r uid commands wanted unwanted; do
    said=$(hint "$uid" $commands)
    expect_contains "$said" "make run: no display"
    expect_contains "$said" "$wanted"
    [ -z "$unwanted" ] || expect_not_contains "$said" "$unwanted"
done <<TABLE
0||$install && $again|sudo
1000|sudo|sudo $install && $again|su -c
1000||su -c '$install'|sudo apt-get
1000|xvfb-run xauth|$again|apt-get
TABLE
[ ! -e "$WORK/never-built" ] || fail "make run configured a build without a display"

# What each run_<program> builds: the executables its commands link are the program and its CLI.
for program in "$@"; do
    wanted=$(for exe in "$program" "$program-cli"; do
        ! ninja -C "$BUILD_DIR" -t query "bin/$exe" >/dev/null 2>&1 || echo "bin/$exe"; done | sort | tr '\n' ' ')
    built=$(ninja -C "$BUILD_DIR" -t commands "run_$program" | grep -oE ' -o bin/[^ ]+' | sed 's/^ -o //' |
        sort -u | tr '\n' ' ')
    expect_eq "executables built by run_$program" "$built" "$wanted"
done
