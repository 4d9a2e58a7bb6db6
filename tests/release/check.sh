#!/usr/bin/env bash
# A release as whoever downloads it sees it: DIST holds exactly the files of
# EXPECTED (VERSION standing for the version) and SHA256SUMS lists each of
# them but itself once, and checks them. With REBUILD, a folder of the same
# files made by another build, every file has the same bytes there too, or
# diffoscope shows where it differs.
# usage: check.sh DIST VERSION EXPECTED [REBUILD]
set -euo pipefail
dist=$1 version=$2 expected=$3 rebuild=${4-}

names=$(grep -v '^#' "$expected" | sed "s/VERSION/$version/" | LC_ALL=C sort)
actual=$(ls -A "$dist" | LC_ALL=C sort)
if [ "$names" != "$actual" ]; then
    echo "FAILED: $dist holds other files (- expected, + actual):"
    diff -u <(echo "$names") <(echo "$actual") | tail -n +3
    exit 1
fi
listed=$(awk '{ print $2 }' "$dist/SHA256SUMS" | LC_ALL=C sort)
if [ "$listed" != "$(grep -vx SHA256SUMS <<<"$names")" ]; then
    echo "FAILED: SHA256SUMS does not list every artifact once, by name:"
    cat "$dist/SHA256SUMS"
    exit 1
fi
(cd "$dist" && sha256sum -c --strict SHA256SUMS)

if [ -n "$rebuild" ]; then
    failed=0
    for name in $names; do
        if cmp -s "$dist/$name" "$rebuild/$name"; then
            echo "the same bytes in the rebuild: $name"
        else
            failed=1
            echo "FAILED: $name differs from its rebuild $rebuild/$name"
            diffoscope --text - "$dist/$name" "$rebuild/$name" || true
        fi
    done
    exit $failed
fi
