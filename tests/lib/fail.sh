# fail MESSAGE...: says what went wrong on standard error and ends the script with status 1.
# Sourced by the command-line and the end-to-end helpers, so every script fails the same way. A
# script that silences standard error around some commands keeps the real one open as FAIL_FD.
fail() {
    echo "FAIL: $*" >&"${FAIL_FD:-2}"
    exit 1
}
