# Shared helpers of the command-line end-to-end scripts; a script sources this file first:
#   source "$SOURCE_DIR/tests/lib/cli.sh"    (or a path relative to "$(dirname "$0")")
# It sets `set -u` only; a script that wants -e and pipefail says so itself.
#
# WORK (also `work`): a private folder, removed when the script exits. XDG_CONFIG_HOME points into
# it, so a tool never reads or writes the user's settings.
# OUT and ERR: files holding the standard output and error of the last run_cli / expect_exit.
set -u

WORK=$(mktemp -d "${TMPDIR:-/tmp}/cli-test-XXXXXX")
work=$WORK
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config"
OUT="$WORK/.out"
ERR="$WORK/.err"

# fail MESSAGE...: says what went wrong on standard error and ends the script with status 1.
# shellcheck source=fail.sh
source "$(dirname "${BASH_SOURCE[0]}")/fail.sh"

# cli_path NAME: the built tool NAME ($BUILD_DIR/bin/NAME), failing when it is not there.
cli_path() {
    : "${BUILD_DIR:?BUILD_DIR is not set}"
    [ -x "$BUILD_DIR/bin/$1" ] || fail "no program $BUILD_DIR/bin/$1"
    echo "$BUILD_DIR/bin/$1"
}

# run_cli COMMAND...: runs COMMAND with its output in $OUT and $ERR; returns its exit status.
run_cli() {
    local status=0
    "$@" >"$OUT" 2>"$ERR" || status=$?
    return "$status"
}

# expect_exit CODE COMMAND...: COMMAND must end with exit status CODE (output in $OUT and $ERR).
expect_exit() {
    local expected=$1 status=0
    shift
    run_cli "$@" || status=$?
    [ "$status" -eq "$expected" ] || fail "exit status $status, wanted $expected: $* -> $(head -c 500 "$ERR")"
}

# expect_eq NAME ACTUAL WANTED: the two texts must be the same.
expect_eq() {
    [ "$2" = "$3" ] || fail "$1: got '$2', wanted '$3'"
}

# expect_contains TEXT NEEDLE: TEXT must hold NEEDLE (a plain substring, not a pattern).
expect_contains() {
    case "$1" in
    *"$2"*) ;;
    *) fail "expected \"$2\" in: $1" ;;
    esac
}

# expect_not_contains TEXT NEEDLE: TEXT must not hold NEEDLE.
expect_not_contains() {
    case "$1" in
    *"$2"*) fail "did not expect \"$2\" in: $1" ;;
    esac
}

# expect_file_contains FILE NEEDLE: the file must exist and hold NEEDLE (a plain substring).
expect_file_contains() {
    [ -f "$1" ] || fail "no file $1"
    grep -qF -- "$2" "$1" || fail "expected \"$2\" in $1: $(head -c 500 "$1")"
}

# expect_error NEEDLE COMMAND...: COMMAND must fail, write exactly one line on standard error and
# that line must hold NEEDLE.
expect_error() {
    local expected=$1 status=0
    shift
    run_cli "$@" || status=$?
    [ "$status" -ne 0 ] || fail "succeeded: $*"
    _expect_one_line "$expected" "$@"
}

# expect_usage_error NEEDLE COMMAND...: the same with exit status 2 and nothing on standard output.
expect_usage_error() {
    local expected=$1 status=0
    shift
    run_cli "$@" || status=$?
    [ "$status" -eq 2 ] || fail "exit status $status for a usage error, wanted 2: $*"
    [ ! -s "$OUT" ] || fail "a usage error wrote to standard output: $*"
    _expect_one_line "$expected" "$@"
}

_expect_one_line() {
    local expected=$1
    shift
    [ "$(wc -l <"$ERR")" -eq 1 ] || fail "not one line for: $* -> $(cat "$ERR")"
    expect_contains "$(cat "$ERR")" "$expected"
}

# byte_at FILE OFFSET: the byte at OFFSET as two lower-case hex digits.
byte_at() {
    od -An -tx1 -j "$2" -N1 "$1" | tr -d ' \n'
}
