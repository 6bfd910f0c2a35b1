#!/usr/bin/env bash
# check-packages.sh PACKAGE.deb...: what a Debian packager looks at first. lintian
# (pedantic) reports no error and no warning; every package is compressed with xz and lists its
# files in md5sums relative to the root, each of them there. A program package: hardening-check
# passes for every program it holds (stack protector, fortified functions, PIE, RELRO and immediate
# binding), none keeps a .comment section, every program has its man page; the package carries its
# copyright and changelog; its description fits 80 columns. A -dbgsym package: its .debug files are
# 0644 with compressed debug sections, and its doc folder links to its program package's. Every
# finding is listed, then the count of packages that passed and failed.
set -uo pipefail
[ $# -gt 0 ] || { echo "usage: check-packages.sh PACKAGE.deb..." >&2; exit 2; }
for tool in lintian hardening-check dpkg-deb readelf; do
    command -v "$tool" >/dev/null || { echo "check-packages: $tool is missing (scripts/install-deps)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/check-packages-XXXXXX")
trap 'rm -rf "$work"' EXIT
passed=0 failed=0

for deb in "$@"; do
    name=$(dpkg-deb -f "$deb" Package)
    findings=()

    # Informational tags are shown but pass; the ones still reported are explained in the README.
    lintian --fail-on error,warning --display-info --pedantic "$deb" >"$work/lintian.txt" 2>&1 ||
        findings+=("lintian: $(grep -E '^[EW]: ' "$work/lintian.txt" | tr '\n' ';')")
    sed "s/^/    /" "$work/lintian.txt"

    root=$work/$name
    dpkg-deb -x "$deb" "$root"
    dpkg-deb -e "$deb" "$root/DEBIAN"
    ar t "$deb" | grep -qx 'data.tar.xz' || findings+=("data not compressed with xz: $(ar t "$deb" | tr '\n' ' ')")
    if [ -f "$root/DEBIAN/md5sums" ]; then
        # An absolute path would be checked against the build machine's files, not the package's.
        ! grep -qE '^[0-9a-f]{32}  /' "$root/DEBIAN/md5sums" ||
            findings+=("md5sums lists absolute paths: $(grep -m 1 -E '^[0-9a-f]{32}  /' "$root/DEBIAN/md5sums")")
        (cd "$root" && md5sum --quiet -c DEBIAN/md5sums) >"$work/md5.txt" 2>&1 ||
            findings+=("md5sums do not match the files: $(head -n 3 "$work/md5.txt" | tr '\n' ';')")
    else
        findings+=("no md5sums")
    fi

    if [[ $name == *-dbgsym ]]; then
        program=${name%-dbgsym}
        [ "$(readlink "$root/usr/share/doc/$name")" = "$program" ] ||
            findings+=("usr/share/doc/$name is no link to $program")
        debug_files=$(find "$root/usr/lib/debug" -type f -name '*.debug')
        [ -n "$debug_files" ] || findings+=("no .debug file")
        for debug in $debug_files; do
            file=${debug#"$root"}
            [ "$(stat -c %a "$debug")" = 644 ] || findings+=("$file is mode $(stat -c %a "$debug"), not 644")
            # Compressed sections carry the flag C.
            readelf -S -W "$debug" 2>/dev/null | grep -E '\.debug_info ' | grep -qE ' [A-Z]*C[A-Z]* ' ||
                findings+=("$file: debug sections not compressed")
        done
    else
        for exe in "$root"/usr/bin/*; do
            program=$(basename "$exe")
            # Control-flow protection cannot be had on Debian 12: its C start files (Scrt1.o, crti.o)
            # carry no IBT/SHSTK mark, so the linker drops it from every program (/usr/bin/ls too).
            hardening-check --nocfprotection "$exe" >"$work/hardening.txt" 2>&1 ||
                findings+=("hardening-check $program: $(grep -v ': yes' "$work/hardening.txt" | tail -n +2 | tr '\n' ';')")
            ! readelf -S -W "$exe" | grep -q ' \.comment ' || findings+=("$program keeps a .comment section")
            [ -f "$root/usr/share/man/man1/$program.1.gz" ] || findings+=("no man page of $program")
        done
        [ -f "$root/usr/share/doc/$name/copyright" ] || findings+=("no usr/share/doc/$name/copyright")
        [ -f "$root/usr/share/doc/$name/changelog.gz" ] || findings+=("no usr/share/doc/$name/changelog.gz")
    fi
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
