#!/usr/bin/env bash
# The source archive of DIST, the release of VERSION, as a packager or a
# user gets it, in WORK:
# - unpacked into an empty folder, with no repository around it, the
#   README's run command builds and starts the program, which runs the
#   worked example, and its test command passes;
# - Debian's reprotest builds every package tree's packages from it, in
#   another folder, under another umask, time zone, locale, home,
#   environment, kernel version and processor count, and compares them with
#   DIST's, the release's own build, as its control: every package has the
#   bytes of DIST's file of that name, and every package of DIST is made
#   again; diffoscope shows where a file differs. No one can make a
#   timestamp twice, so the rebuild signs
#   nothing: with CATALOGO_AUTHENTICODE_CERTIFICATE set, the Windows
#   signatures, detached from DIST's ZIP and installer, are attached by the
#   windows preset to its own files, which then have the release's bytes.
# usage: check-source.sh DIST VERSION WORK
set -euo pipefail
dist=$(realpath "$1") version=$2 work=$3
source_tree=$(cd "$(dirname "$0")/../.." && pwd)
name=catalogo-cd-$version
archive=$dist/$name.tar.gz
rm -rf "$work"
mkdir -p "$work/unpacked" "$work/rebuild"
work=$(realpath "$work")

cd "$work/unpacked"
tar -xzf "$archive"
if [ "$(ls -A)" != "$name" ]; then
    echo "FAILED: $archive holds [$(ls -A | tr '\n' ' ')], not the one folder $name"
    exit 1
fi
cd "$name"
[ ! -e .git ] || { echo "FAILED: the archive holds .git"; exit 1; }
# The first command of the README's sections "Build and run" and "Test".
command_of() {
    awk -v section="## $1" '$0 == section { inside = 1 } inside && /^```sh$/ { code = 1; next }
                             code { print; exit }' README.md
}
run=$(command_of "Build and run")
test=$(command_of "Test")
echo "run: $run"
answers=$(grep -v '^#' tests/cases/worked-example.answers)
output=$(printf '%s\n1\n' "$answers" | bash -c "$run" 2>&1) || { echo "$output"; exit 1; }
wanted="Il prezzo del CD e' aumentato del 10% e adesso costa 22 euro"
if [ "$(tail -n 1 <<<"$output")" != "$wanted" ]; then
    echo "$output"
    echo "FAILED: the run did not end with: $wanted"
    exit 1
fi
echo "test: $test"
bash -c "$test" >test.log 2>&1 || { cat test.log; exit 1; }
tail -n 3 test.log

# The rebuild: reprotest unpacks nothing itself, so the archive is unpacked
# for it, and it copies that folder for each build.
cd "$work/rebuild"
tar -xzf "$archive"
windows_option=
if [ -n "${CATALOGO_AUTHENTICODE_CERTIFICATE-}" ]; then
    cmake "-DZIP=$dist/$name-win64.zip" "-DMSI=$dist/$name-win64.msi" \
        "-DSIGNATURES=$work/authenticode" -P "$source_tree/packaging/windows/authenticode.cmake"
    windows_option=" '-DCATALOGO_AUTHENTICODE_SIGNATURES=$work/authenticode'"
fi
commands=
for preset in $(python3 "$source_tree/release/manifest.py" trees); do
    configure="cmake --preset $preset -DBUILD_TESTING=OFF"
    # The tarballs of the .debs' build roots are the release's, not made again.
    [[ $preset != *deb ]] || configure+=" '-DCATALOGO_BUILD_ROOTS=$source_tree/build/debian'"
    [ "$preset" != windows ] || configure+=$windows_option
    # The releaser's public keys, where the release took them from.
    [ -z "${CATALOGO_PUBLIC_KEYS-}" ] || configure+=" '-DCATALOGO_PUBLIC_KEYS=$CATALOGO_PUBLIC_KEYS'"
    commands+="${commands:+ && }$configure >/dev/null && cmake --build --preset $preset"
done
# DIST's packages where a build leaves them, as reprotest's control build.
packages=$(python3 "$source_tree/release/manifest.py" downloads "$version" --trees)
# A build's record (its .buildinfo) tells when the build ran: it is not made
# again byte for byte, and lies apart from the packages.
packages=$(grep -v ' record$' <<<"$packages")
# A release made without the releaser's public keys has no keyring or release
# package, and its rebuild makes none.
packages=$(while read -r package preset flag; do
    [ "$flag" = keys ] && [ ! -e "$dist/$package" ] || echo "$package $preset"
done <<<"$packages")
control=$work/control/source-root
while read -r package preset; do
    mkdir -p "$control/build/$preset/packages"
    cp -p "$dist/$package" "$control/build/$preset/packages/"
done <<<"$packages"
if reprotest --vary=-all,+environment,+build_path,+kernel,+aslr,+num_cpus,+home,+locales,+exec_path,+timezone,+umask \
    --store-dir "$work/reprotest" --source-root "$work/rebuild/$name" --control-build "$work/control" \
    "$commands" "build/*/packages/catalogo-cd*"; then
    echo "the rebuild made every package of the trees again, with the bytes of $dist's"
    exit 0
fi

# Each package that differs or is missing, by name.
declare -A made=()
while IFS= read -r -d '' file; do
    package=$(basename "$file")
    made[$package]=1
    if [ ! -e "$dist/$package" ]; then
        echo "FAILED: the rebuild made $package, which the release lacks"
    elif ! cmp -s "$dist/$package" "$file"; then
        echo "FAILED: $package differs from its rebuild $file"
    fi
done < <(find "$work/reprotest/experiment-1/source-root/build" -type f -print0)
while read -r package _; do
    [ -n "${made[$package]-}" ] || echo "FAILED: the rebuild did not make $package"
done <<<"$packages"
exit 1
