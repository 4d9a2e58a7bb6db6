#!/usr/bin/env bash
# A release as whoever downloads it sees it: DIST holds exactly the files of
# EXPECTED (VERSION standing for the version), and SHA256SUMS lists each of
# them but itself once, and checks them.
# usage: check-dist.sh DIST VERSION EXPECTED
set -euo pipefail
dist=$1 version=$2 expected=$3

names=$(grep -v '^#' "$expected" | sed "s/VERSION/$version/" | LC_ALL=C sort)
actual=$(ls -A "$dist" | LC_ALL=C sort)
if [ "$names" != "$actual" ]; then
    echo "FAILED: $dist holds other files (- expected, + actual):"
    diff -u <(echo "$names") <(echo "$actual") | tail -n +3
    exit 1
fi
listed=$(awk '{ print $2 }' "$dist/SHA256SUMS" | LC_ALL=C sort)
if [ "$listed" != "$(grep -vx -e SHA256SUMS -e SHA256SUMS.asc <<<"$names")" ]; then
    echo "FAILED: SHA256SUMS does not list every artifact once, by name:"
    cat "$dist/SHA256SUMS"
    exit 1
fi
(cd "$dist" && sha256sum -c --strict SHA256SUMS)
