#!/usr/bin/env bash
# The .deb's autopkgtest (debian/tests/control), which passes on the package
# as built (the build runs it), fails once the installed program writes one
# byte otherwise ("Scelta non valida?" for "Scelta non valida!"): the tests
# are seen to test the package. As debci runs it: in a throwaway testbed
# unpacked from TESTBED by autopkgtest's own unshare backend, which takes no
# root, its package lists fetched first (-U), with the mutant of DEB
# installed and the source package DSC's tests run against it.
# usage: check-autopkgtest.sh DEB DSC TESTBED WORK
set -euo pipefail
source "$(dirname "$0")/../package/common.sh"
deb=$(realpath "$1") dsc=$(realpath "$2") testbed=$(realpath "$3") work=$4
artifact=$(basename "$deb")
rm -rf "$work"
mkdir -p "$work/changed"
work=$(realpath "$work")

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
# autopkgtest's unshare backend (5.28) splits its tarball's path at a space:
# it is handed a link to it in a folder of /tmp (TMPDIR may hold one too).
link=$(mktemp -d /tmp/catalogo-cd-testbed.XXXXXX)
trap 'rm -rf "$link"' EXIT
ln -s "$testbed" "$link/root.tar"
# autopkgtest's status: 0 when every test passed, 4 when one failed.
status=0
autopkgtest -U --output-dir "$work/mutant" "$work/changed/$artifact" "$dsc" -- \
    unshare --tarball "$link/root.tar" >"$work/mutant.log" 2>&1 || status=$?
if [ "$status" != 4 ]; then
    cat "$work/mutant.log"
    fail "autopkgtest did not fail on a program that writes one byte otherwise (status $status)"
fi
[ "$failed" = 0 ] && echo "checked: autopkgtest fails on a mutant of $artifact"
exit "$failed"
