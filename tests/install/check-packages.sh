#!/usr/bin/env bash
# check-packages.sh PACKAGE.deb...: what a Debian packager looks at first. lintian reports no
# error and no warning; hardening-check passes for every program a package holds (stack
# protector, fortified functions, PIE, RELRO and immediate binding); every program has its man page; the package
# carries its copyright and changelog; its description fits 80 columns. Every finding is listed,
# then the count of packages that passed and failed.
set -uo pipefail
[ $# -gt 0 ] || { echo "usage: check-packages.sh PACKAGE.deb..." >&2; exit 2; }
for tool in lintian hardening-check dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "check-packages: $tool is missing (scripts/install-deps)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/check-packages-XXXXXX")
trap 'rm -rf "$work"' EXIT
passed=0 failed=0

for deb in "$@"; do
    name=$(dpkg-deb -f "$deb" Package)
    findings=()

    # Informational tags are shown but pass; the ones still reported are explained in the README.
    lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.txt" 2>&1 ||
        findings+=("lintian: $(grep -E '^[EW]: ' "$work/lintian.txt" | tr '\n' ';')")
    sed "s/^/    /" "$work/lintian.txt"

    root=$work/$name
    dpkg-deb -x "$deb" "$root"
    for exe in "$root"/usr/bin/*; do
        program=$(basename "$exe")
        # Control-flow protection cannot be had on Debian 12: its C start files (Scrt1.o, crti.o)
        # carry no IBT/SHSTK mark, so the linker drops it from every program (/usr/bin/ls too).
        hardening-check --nocfprotection "$exe" >"$work/hardening.txt" 2>&1 ||
            findings+=("hardening-check $program: $(grep -v ': yes' "$work/hardening.txt" | tail -n +2 | tr '\n' ';')")
        [ -f "$root/usr/share/man/man1/$program.1.gz" ] || findings+=("no man page of $program")
    done
    [ -f "$root/usr/share/doc/$name/copyright" ] || findings+=("no usr/share/doc/$name/copyright")
    [ -f "$root/usr/share/doc/$name/changelog.gz" ] || findings+=("no usr/share/doc/$name/changelog.gz")
    long=$(dpkg-deb -f "$deb" Description | awk 'length > 80')
    [ -z "$long" ] || findings+=("description lines over 80 characters: $long")

    if [ ${#findings[@]} -eq 0 ]; then
        echo "ok: $name"
        passed=$((passed + 1))
    else
        for finding in "${findings[@]}"; do echo "FAIL: $name: $finding" >&2; done
        failed=$((failed + 1))
    fi
done

echo "check-packages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
