#!/usr/bin/env bash
# The "Valid HTML" output, placed in a minimal page, must pass an HTML checker without a
# warning; the loose form is shown to fail the same check, so the check can tell them apart.
#   huestep-cli-tidy.sh PATH-TO-huestep-cli
source "$SOURCE_DIR/tests/lib/cli.sh"
set -eo pipefail
cli=$1
command -v tidy >/dev/null || { echo "tidy is not installed: skipped"; exit 77; }

check() {
    {
        # FONT belongs to HTML 4.01 Transitional, the HTML this output is meant for.
        printf '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN" "http://www.w3.org/TR/html4/loose.dtd">\n'
        printf '<html><head><title>t</title></head><body><p>'
        "$cli" "$@" 'Tom & Jerry <b>say</b> "hi"'
        printf '</p></body></html>\n'
    } | tidy -q -e 2>&1
}

report=$(check) || fail "tidy reports on the valid form: $report"
[ -z "$report" ] || fail "tidy reports on the valid form: $report"
if loose=$(check --loose) && [ -z "$loose" ]; then
    fail "tidy found nothing wrong with the loose form, so the check proves nothing"
fi
echo "valid form passes tidy"
