#!/usr/bin/env bash
# A release as whoever downloads it sees it: DIST holds exactly the files of
# EXPECTED (VERSION standing for the version) that every release has, and
# may hold those only a signed one has; SHA256SUMS lists each of them but
# itself and its signature once, and checks them.
# usage: check-dist.sh DIST VERSION EXPECTED
set -euo pipefail
dist=$1 version=$2 expected=$3

# A line is a name, when the release has it and what it is for.
malformed=$(awk '!/^#/ && (NF < 3 || ($2 != "always" && $2 != "signed")) { print NR ": " $0 }' "$expected")
if [ -n "$malformed" ]; then
    echo "FAILED: $expected: lines that are not NAME always|signed DESCRIPTION:"
    echo "$malformed"
    exit 1
fi
names_when() {
    awk -v when="$1" '!/^#/ && $2 == when { print $1 }' "$expected" | sed "s/VERSION/$version/" |
        LC_ALL=C sort
}
names=$(names_when always)
actual=$(ls -A "$dist" | grep -vxF -f <(names_when signed) | LC_ALL=C sort || true)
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
