#!/usr/bin/env bash
# check-reproducible.sh DIR [JOBS]: builds the packages twice (packaging/build-debs), in two folders
# under DIR of different names and depths, in different time zones, and compares the results:
# every .deb of the first build must be byte for byte the one of the second. Lists the
# packages that differ (diffoscope, where installed, tells how).
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: check-reproducible.sh DIR [JOBS]" >&2; exit 2; }
top=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1"
dir=$(cd "$1" && pwd)
jobs=${2:-$(nproc)}

first=$dir/a
second=$dir/second-build/in/a/deeper/folder
rm -rf "$first" "$dir/second-build"
TZ=UTC "$top/packaging/build-debs" "$first" "$jobs"
TZ=Pacific/Kiritimati "$top/packaging/build-debs" "$second" "$jobs"

(cd "$first" && sha256sum -- *.deb) >"$dir/first.sha256"
(cd "$second" && sha256sum -- *.deb) >"$dir/second.sha256"
if diff -u "$dir/first.sha256" "$dir/second.sha256"; then
    echo "check-reproducible: $(wc -l <"$dir/first.sha256") packages, identical in both builds"
else
    echo "check-reproducible: the builds differ (diffoscope $first/NAME $second/NAME shows how)" >&2
    exit 1
fi
