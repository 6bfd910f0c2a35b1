# Shared helpers of the pravex-cli end-to-end tests: the common ones, the program and its fixtures.
source "$SOURCE_DIR/tests/lib/cli.sh"
CLI="$BUILD_DIR/bin/pravex-cli"
DATA="$SOURCE_DIR/pravex/tests/data"
