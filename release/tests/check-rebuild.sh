#!/usr/bin/env bash
# The packages of one package tree, PRESET, made again from the source
# archive of DIST, the release of VERSION, as a packager gets it, in WORK:
# Debian's reprotest builds them in another folder, under another umask,
# time zone, locale, home, environment, kernel version and processor count,
# and compares them with DIST's, the release's own build, as its control:
# every package of the tree has the bytes of DIST's file of that name, and
# every one of DIST is made again. Where one differs, the failure names the
# tree, the package and, by diffoscope, the files in it that differ;
# reprotest's whole output is kept in WORK/reprotest.log.
# No one can make a timestamp twice, so the rebuild signs nothing: with
# CATALOGO_AUTHENTICODE_CERTIFICATE set, the Windows signatures, detached
# from DIST's ZIP and installer, are attached by the windows preset to its
# own files, which then have the release's bytes.
# usage: check-rebuild.sh DIST VERSION WORK PRESET
set -euo pipefail
dist=$(realpath "$1") version=$2 work=$3 preset=$4
source_tree=$(cd "$(dirname "$0")/../.." && pwd)
name=catalogo-cd-$version
archive=$dist/$name.tar.gz
rm -rf "$work"
mkdir -p "$work/rebuild"
work=$(realpath "$work")

# reprotest unpacks nothing itself, so the archive is unpacked for it, and
# it copies that folder for each build.
cd "$work/rebuild"
tar -xzf "$archive"
configure="cmake --preset $preset -DBUILD_TESTING=OFF"
# The tarballs of the .debs' build roots are the release's, not made again.
[[ $preset != *deb ]] || configure+=" '-DCATALOGO_BUILD_ROOTS=$source_tree/build/debian'"
if [ "$preset" = windows ] && [ -n "${CATALOGO_AUTHENTICODE_CERTIFICATE-}" ]; then
    cmake "-DZIP=$dist/$name-win64.zip" "-DMSI=$dist/$name-win64.msi" \
        "-DSIGNATURES=$work/authenticode" -P "$source_tree/packaging/windows/authenticode.cmake"
    configure+=" '-DCATALOGO_AUTHENTICODE_SIGNATURES=$work/authenticode'"
fi
# The releaser's public keys, where the release took them from.
[ -z "${CATALOGO_PUBLIC_KEYS-}" ] || configure+=" '-DCATALOGO_PUBLIC_KEYS=$CATALOGO_PUBLIC_KEYS'"
# DIST's packages of the tree where its build leaves them, as reprotest's
# control build. A build's record (its .buildinfo) tells when the build ran:
# it is not made again byte for byte, and lies apart from the packages. A
# release made without the releaser's public keys has no keyring or release
# package, and its rebuild makes none.
packages=$(python3 "$source_tree/release/manifest.py" downloads "$version" --trees |
    while read -r package of flag; do
        [ "$of" = "$preset" ] && [ "$flag" != record ] || continue
        [ "$flag" = keys ] && [ ! -e "$dist/$package" ] || echo "$package"
    done)
if [ -z "$packages" ]; then
    echo "FAILED: $preset: the manifest names no package of the tree $preset"
    exit 1
fi
control=$work/control/source-root/build/$preset/packages
mkdir -p "$control"
while read -r package; do cp -p "$dist/$package" "$control/"; done <<<"$packages"
if reprotest --vary=-all,+environment,+build_path,+kernel,+aslr,+num_cpus,+home,+locales,+exec_path,+timezone,+umask \
    --store-dir "$work/reprotest" --source-root "$work/rebuild/$name" --control-build "$work/control" \
    "$configure >/dev/null && cmake --build --preset $preset" "build/$preset/packages/catalogo-cd*" \
    >"$work/reprotest.log" 2>&1; then
    echo "$preset: the rebuild made the tree's packages again, with the bytes of $dist's: ${packages//$'\n'/ }"
    exit 0
fi

# Each package that differs or is missing, by name, and the files in it
# that differ, as diffoscope finds them.
echo "FAILED: $preset: reprotest's rebuild differs from the release (its output: $work/reprotest.log)"
built=$work/reprotest/experiment-1/source-root/build/$preset/packages
declare -A made=()
while IFS= read -r -d '' file; do
    package=$(basename "$file")
    made[$package]=1
    if ! grep -qxF "$package" <<<"$packages"; then
        echo "FAILED: $preset: the rebuild made $package, which the release lacks"
    elif ! cmp -s "$dist/$package" "$file"; then
        echo "FAILED: $preset: $package differs from its rebuild $file; the files that differ:"
        diffoscope --text "$work/$package.diffoscope.txt" "$dist/$package" "$file" >/dev/null 2>&1 || true
        grep -E '^(│ )*(├──|---|\+\+\+) ' "$work/$package.diffoscope.txt" | head -n 40 || true
        echo "  (diffoscope's whole report: $work/$package.diffoscope.txt)"
    fi
done < <(find "$built" -type f -print0 2>/dev/null)
while read -r package; do
    [ -n "${made[$package]-}" ] || echo "FAILED: $preset: the rebuild did not make $package"
done <<<"$packages"
exit 1
