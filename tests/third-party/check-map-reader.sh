#!/usr/bin/env bash
# The reader of the linker's map, on an excerpt of a map: what it lists as
# pulled in, each file with the package that ships it, or its error, and
# its exit status, must be CASE.expected's whole. @MULTIARCH@ and @ARCH@ in
# both stand for the build machine's multiarch folder and architecture, so
# that the excerpts name files every Debian machine with libc6-dev holds.
# usage: check-map-reader.sh READER CASE   (CASE: the .map without it)
set -euo pipefail
reader=$1 case=$2
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
arch=$(dpkg --print-architecture)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fill() {
    sed -e "s|@MULTIARCH@|$multiarch|g" -e "s|@ARCH@|$arch|g" "$1"
}
fill "$case.map" >"$work/map"
status=0
python3 "$reader" linked "$work/map" >"$work/output" 2>&1 || status=$?
echo "exit status $status" >>"$work/output"
if ! diff -u <(fill "$case.expected") "$work/output"; then
    echo "FAILED: $(basename "$case").map: the reader's output differs (- expected, + actual)"
    exit 1
fi
echo "as expected: $(basename "$case").map"
