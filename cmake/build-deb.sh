#!/usr/bin/env bash
# Makes the source package of SOURCE (dpkg-source -b of the tree's files,
# dated by the changelog) and builds its .debs for ARCH from it, as Debian's
# buildds do: with sbuild (its settings in cmake/sbuild.conf), as any user,
# root or not, in a root of the manifest's Debian release unpacked afresh
# from a tarball, cross-built where ARCH is not this machine's; lintian
# checks what it made.
#
# The tarball, Debian's buildd variant with debian/control's build
# dependencies (and for a cross build what sbuild adds for one), is made by
# mmdebstrap into CACHE once, and made again when Debian's packages in it
# have changed: a build that had to upgrade one makes it afresh.
#
# FOLDER receives the .debs; FOLDER/debian/ all that the build made: the
# source package, the .debs, the .buildinfo, the .changes of the source and
# of the build, the build's log, and root.tar, a link to the tarball, for a
# testbed of the same Debian. With --source the source package is among
# FOLDER's files too; with --version=V, the packages are built at version V
# (the upgrade tests' packages), without the build's tests and lintian;
# with --keys=DIR, the source package carries DIR's keys
# (FINGERPRINT.asc each) in packaging/keys/ in place of SOURCE's. Without a
# key there, the keyring package is left out (the pkg.catalogo-cd.nokeyring
# profile).
# usage: build-deb.sh SOURCE ARCH CACHE [--source] [--version=V] [--keys=DIR] FOLDER
set -euo pipefail
source_dir=$(realpath "$1") arch=$2 cache=$3
shift 3
with_source= version= keys=
while [ $# -gt 1 ]; do
    case $1 in
        --source) with_source=1 ;;
        --version=*) version=${1#--version=} ;;
        --keys=*) keys=${1#--keys=} ;;
        *) echo "build-deb.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
folder=$1
mkdir -p "$cache" "$folder"
cache=$(realpath "$cache") folder=$(realpath "$folder")
work=$folder.work
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# The tree's files: a clone's tracked and new ones, as its working tree
# holds them; outside a clone, all but what builds and installs leave.
name=catalogo-cd
top=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -SVersion)
version=${version:-$top}
tree=$work/source/$name-$version
mkdir -p "$tree"
# A tree inside another's clone, as a copy under build/, is not a clone.
if [ "$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)" = "$source_dir" ]; then
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [ ! -e "$file" ] || printf '%s\0' "$file"; done |
        tar --null --no-recursion --files-from=- -cf -) | tar -xf - -C "$tree"
else
    tar -C "$source_dir" --exclude=./build --exclude=./tests/site/node_modules --exclude=__pycache__ \
        -cf - . | tar -xf - -C "$tree"
fi
if [ -n "$keys" ]; then
    rm -f "$tree"/packaging/keys/*.asc
    for key in "$keys"/*.asc; do
        [ ! -e "$key" ] || cp "$key" "$tree/packaging/keys/"
    done
fi
# Another version: its changelog entry and project() say so.
if [ "$version" != "$top" ]; then
    {
        printf '%s (%s) unstable; urgency=medium\n\n  * Version %s.\n\n' "$name" "$version" "$version"
        sed -n '0,/^ -- /{/^ -- /p}' "$tree/debian/changelog"
        echo
        cat "$tree/debian/changelog"
    } >"$work/changelog"
    mv "$work/changelog" "$tree/debian/changelog"
    sed -i "s/^project($name VERSION [0-9.]*/project($name VERSION $version/" "$tree/CMakeLists.txt"
fi
# Modes and times as the changelog has them, whoever checked the files out
# and whenever.
epoch=$(dpkg-parsechangelog -l "$tree/debian/changelog" -STimestamp)
chmod -R u+rw,go-w,go+rX "$tree"
find "$tree" -exec touch -h -d "@$epoch" {} +
(cd "$work/source" && dpkg-source --build "$name-$version" >/dev/null &&
    cd "$name-$version" && dpkg-genchanges --build=source -O"../${name}_${version}_source.changes" 2>/dev/null)
dsc=$work/source/${name}_$version.dsc

# The tarball: Debian's buildd variant with the build dependencies, native
# or for ARCH cross-built, and lintian, which the build runs in it: each
# build root holds what its builds and testbeds need alone, which every
# one of them unpacks. Named after what it holds; made by one build at a
# time.
native=$(dpkg --print-architecture)
suite=$(python3 "$source_dir/release/manifest.py" debian --builds)
# debian/control's build dependencies, without versions, profiles or
# alternatives, as the build installs them.
depends=$(awk '/^Build-Depends(-Indep|-Arch)?:/ { inside = 1; sub(/^[^:]*:/, "") }
               /^[^ ]/ && !/^Build-Depends/ { inside = 0 }
               inside { print }' "$tree/debian/control" |
    tr ',' '\n' | sed 's/[|(<\[].*//; s/^ *//; s/ *$//' | grep . | sort -u)
architectures=$native
include=($depends lintian)
# sbuild's options, and the build profiles, which it takes in one --profiles.
options=() profiles=()
if [ "$arch" != "$native" ]; then
    # The cross compiler, the most of what sbuild adds for a cross build, and
    # no test: the program cannot run here.
    architectures+=,$arch
    include+=("crossbuild-essential-$arch" "libc6-dev:$arch")
    options+=(--host="$arch" --no-arch-all)
    profiles+=(cross nocheck)
else
    options+=(--arch-all --arch-any)
fi
sum=$(printf '%s\n' "$suite" "$architectures" "${include[@]}" | sha256sum | cut -c1-12)
root_tar=$cache/$suite-${architectures/,/-}-$sum.tar
# Made into a file of its own, then renamed: a build or a testbed that is
# unpacking the one it replaces reads that one to its end.
make_tarball() {
    echo "Making the build root's tarball $root_tar"
    mmdebstrap --quiet --format=tar --variant=buildd --architectures="$architectures" \
        --include="$(printf '%s,' "${include[@]}" | sed 's/,$//')" "$suite" "$root_tar.part"
    mv "$root_tar.part" "$root_tar"
}
(
    flock 9
    [ -e "$root_tar" ] || make_tarball
) 9>"$root_tar.lock"

# The build, where the source package alone goes in and nothing but the
# build comes out. Another version is for the upgrade tests alone.
if [ "$version" != "$top" ]; then
    options+=(--no-run-lintian)
    profiles+=(nocheck)
fi
ls "$tree"/packaging/keys/*.asc >/dev/null 2>&1 || profiles+=(pkg.catalogo-cd.nokeyring)
if ((${#profiles[@]} > 0)); then
    options+=(--profiles="$(printf '%s\n' "${profiles[@]}" | sort -u | paste -sd,)")
fi
mkdir -p "$work/out"
touch "$work/started"
# The .changes name the changelog's distribution, as dpkg-buildpackage's do.
distribution=$(dpkg-parsechangelog -l "$tree/debian/changelog" -SDistribution)
# -c: the tarball that the build's root is unpacked from.
SBUILD_CONFIG=$source_dir/cmake/sbuild.conf sbuild -c "$root_tar" --dist="$distribution" --no-source \
    --build-dir="$work/out" --build-path="/build/$name-$version" "${options[@]}" "$dsc" \
    >"$work/sbuild.log" 2>&1 || {
    tail -n 80 "$work/sbuild.log"
    echo "build-deb.sh: sbuild failed; its last lines are above, its log is $folder/debian/build.log" >&2
    mkdir -p "$folder/debian"
    cp "$work/sbuild.log" "$folder/debian/build.log"
    exit 1
}
# Debian's packages changed since the tarball was made (the build upgraded
# some): it is made afresh, for the next build and this tree's testbeds.
upgraded=$(awk '/^\| Update / { inside = 1 } inside && / upgraded, / { print $1; exit }' "$work/sbuild.log")
if [ "${upgraded:-0}" != 0 ]; then
    (
        flock 9
        if [ ! "$root_tar" -nt "$work/started" ]; then
            echo "Debian's packages changed since $root_tar was made"
            make_tarball
        fi
    ) 9>"$root_tar.lock"
fi

rm -rf "$folder/debian"
mkdir -p "$folder/debian"
cp "$work/out/"*.deb "$work/out/"*.buildinfo "$work/out/"*.changes "$dsc" "${dsc%.dsc}.tar.xz" \
    "$work/source/${name}_${version}_source.changes" "$folder/debian/"
ln -sfn "$root_tar" "$folder/debian/root.tar"
cp "$work/sbuild.log" "$folder/debian/build.log"
cp "$work/out/"*.deb "$folder/"
if [ -n "$with_source" ]; then
    cp "$dsc" "${dsc%.dsc}.tar.xz" "$folder/"
fi
