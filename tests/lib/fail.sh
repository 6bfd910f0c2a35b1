# fail MESSAGE...: says what went wrong on standard error and ends the script with status 1.
# Sourced by the command-line and the end-to-end helpers, so every script fails the same way.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
