#!/usr/bin/env bash
# piuparts on every .deb that a build's CHANGES lists, in a root unpacked
# from TESTBED, the build's own tarball: they install together, purge, and
# leave no file behind that was not there before.
# usage: check-piuparts.sh PIUPARTS TESTBED WORK CHANGES
set -euo pipefail
piuparts=$1 testbed=$(realpath "$2") work=$3 changes=$(realpath "$4")
rm -rf "$work"
mkdir -p "$work/root"
work=$(realpath "$work")
trap 'rm -rf "$work/root"' EXIT
tar -xf "$testbed" -C "$work/root"
# The root's own Debian release and its entries for Debian's mirrors, as
# the build had them.
suite=$(. "$work/root/etc/os-release" && echo "$VERSION_CODENAME")
if ! "$piuparts" --existing-chroot="$work/root" --keep-sources-list --distribution="$suite" \
    --allow-database "$changes" >"$work/piuparts.log" 2>&1; then
    tail -n 60 "$work/piuparts.log"
    echo "FAILED: piuparts on $(basename "$changes"); its log is $work/piuparts.log"
    exit 1
fi
grep -F 'PASS: All tests.' "$work/piuparts.log"
echo "checked: piuparts installs and purges $(sed -n '/^Binary: /s///p' "$changes") and finds nothing left"
