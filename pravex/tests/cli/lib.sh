# Shared helpers of the pravex-cli end-to-end tests.
set -u
CLI="$BUILD_DIR/bin/pravex-cli"
DATA="$SOURCE_DIR/pravex/tests/data"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME="$WORK/config"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# expect_contains TEXT NEEDLE
expect_contains() {
    case "$1" in
    *"$2"*) ;;
    *) fail "expected \"$2\" in: $1" ;;
    esac
}
