#!/usr/bin/env bash
# The .deb's autopkgtest (debian/tests/control), as debci runs it: in a
# throwaway testbed unpacked from TESTBED, a clean Debian root, never on
# this machine, with the .deb DEB installed and the source package DSC's
# tests run against it. It passes; and it fails once the installed program
# writes one byte otherwise ("Scelta non valida?" for "Scelta non valida!"),
# so that the tests are seen to test the package.
# usage: check-autopkgtest.sh DEB DSC TESTBED WORK
set -euo pipefail
source "$(dirname "$0")/common.sh"
deb=$(realpath "$1") dsc=$(realpath "$2") testbed=$(realpath "$3") work=$4
artifact=$(basename "$deb")
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")

# autopkgtest's status: 0 when every test passed, 4 when one failed. Its
# testbed is TESTBED unpacked afresh by autopkgtest's own unshare backend,
# which takes no root; its package lists are fetched first (-U).
run() {
    local status=0
    autopkgtest -U --output-dir "$work/$1" "$2" "$dsc" -- unshare --tarball "$testbed" \
        >"$work/$1.log" 2>&1 || status=$?
    echo "$status"
}
status=$(run good "$deb")
if [ "$status" != 0 ]; then
    cat "$work/good.log"
    fail "autopkgtest failed ($status) on the package as built"
fi

# The mutant: the same package, one byte of its program changed.
mkdir "$work/changed"
dpkg-deb --raw-extract "$deb" "$work/changed/tree"
program=$work/changed/tree/usr/bin/catalogo-cd
offset=$(grep --only-matching --byte-offset --binary --text 'Scelta non valida!' "$program" | head -n 1)
offset=${offset%%:*}
if [ -z "$offset" ]; then
    fail "the program holds no text \"Scelta non valida!\" to change"
    exit 1
fi
printf '?' | dd of="$program" bs=1 seek=$((offset + 17)) conv=notrunc status=none
dpkg-deb --root-owner-group --build "$work/changed/tree" "$work/changed/$artifact" >/dev/null
status=$(run mutant "$work/changed/$artifact")
if [ "$status" != 4 ]; then
    cat "$work/mutant.log"
    fail "autopkgtest did not fail on a program that writes one byte otherwise (status $status)"
fi
[ "$failed" = 0 ] && echo "checked: autopkgtest passes on $artifact and fails on its mutant"
exit "$failed"
