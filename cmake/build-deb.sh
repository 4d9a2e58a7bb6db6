#!/usr/bin/env bash
# Makes the source package of SOURCE (dpkg-source -b of the tree's files,
# dated by the changelog) and builds its .debs for ARCH from it, as Debian's
# buildds do: dpkg-buildpackage in a clean root of Debian's packages alone,
# the manifest's Debian release with the build dependencies that
# debian/control names, without the network, so that nothing of this
# machine reaches them.
#
# The root is made once by mmdebstrap, kept as a tarball in ROOTS named
# after debian/control's checksum, and unpacked afresh for every build.
# FOLDER receives the .debs; FOLDER/debian/ all that the build made: the
# source package, the .debs, the .buildinfo, the .changes of the source
# and of the build, the build's log, and root.tar, a link to the root's
# tarball. With --source the source package is among FOLDER's files too;
# with --version=V, the packages are built at version V (the upgrade tests'
# packages), without the build's tests; with --indep, the packages of every
# architecture alone (the keyring package). Building takes root: chroot,
# and the mounts a build's terminal tests need.
# usage: build-deb.sh SOURCE ARCH ROOTS [--source] [--version=V] [--indep] FOLDER
set -euo pipefail
source_dir=$(realpath "$1") arch=$2 roots=$3
shift 3
with_source= version= indep=
while [ $# -gt 1 ]; do
    case $1 in
        --source) with_source=1 ;;
        --version=*) version=${1#--version=} ;;
        --indep) indep=1 ;;
        *) echo "build-deb.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
folder=$1
if [ "$(id -u)" -ne 0 ]; then
    echo "build-deb.sh: the .debs are built in a clean Debian root, which takes root (chroot)" >&2
    exit 1
fi
mkdir -p "$roots" "$folder"
roots=$(realpath "$roots") folder=$(realpath "$folder")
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

# The clean root: Debian's buildd variant and the build dependencies, native
# or for ARCH cross-built. Made by one build at a time.
native=$(dpkg --print-architecture)
suite=$(python3 "$source_dir/cmake/manifest.py" debian --builds)
sum=$(sha256sum "$tree/debian/control" | cut -c1-12)
architectures=$native apt_cross=() cross=() essential=build-essential
if [ "$arch" != "$native" ]; then
    # What a cross build needs beyond the package's own, as sbuild adds it.
    architectures+=,$arch essential="crossbuild-essential-$arch, libc-dev:$arch, libstdc++-dev:$arch"
    # The architecture-independent packages are the native build's.
    apt_cross=(--host-architecture="$arch" --build-profiles=cross,nocheck --arch-only)
    cross=(--host-arch="$arch" --build-profiles=cross,nocheck --build=any)
fi
root_tar=$roots/$suite-build-$arch-$sum.tar
(
    flock 9
    if [ ! -e "$root_tar" ]; then
        echo "Making the clean root $root_tar"
        mmdebstrap --quiet --format=tar --variant=buildd --architectures="$architectures" \
            --customize-hook="copy-in '$dsc' '${dsc%.dsc}.tar.xz' /tmp" \
            --customize-hook="chroot \"\$1\" apt-get satisfy --yes '$essential'" \
            --customize-hook="chroot \"\$1\" apt-get build-dep --yes ${apt_cross[*]} /tmp/$(basename "$dsc")" \
            --customize-hook='rm -f "$1"/tmp/*' \
            "$suite" "$root_tar.part"
        mv "$root_tar.part" "$root_tar"
    fi
) 9>"$roots/lock"

# The build, in the root unpacked afresh, where the source package alone
# goes in and nothing but the build comes out. Its mounts are the build's
# own (a mount namespace of its own), gone when it ends.
root=$work/root
mkdir -p "$root"
tar -xf "$root_tar" -C "$root"
mkdir -p "$root/build"
cp "$dsc" "${dsc%.dsc}.tar.xz" "$root/build/"
if [ -n "$indep" ]; then
    options=(-us -uc --build=all)
elif [ -n "${cross[*]}" ]; then
    options=(-us -uc "${cross[@]}")
else
    options=(-us -uc --build=binary)
fi
environment=()
if [ "$version" != "$top" ] || [ -n "${cross[*]}" ]; then
    environment=(DEB_BUILD_OPTIONS=nocheck)
fi
unshare --mount --pid --net --fork sh -ec '
    root=$1; shift
    mount -t proc proc "$root/proc"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
    rm -f "$root/dev/ptmx"
    ln -s pts/ptmx "$root/dev/ptmx"
    exec chroot "$root" "$@"' sh "$root" \
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/build LC_ALL=C.UTF-8 "${environment[@]}" \
    sh -ec 'dsc=$1 tree=$2; shift 2
            cd /build && dpkg-source --extract "$dsc" >/dev/null && cd "$tree" && exec dpkg-buildpackage "$@"' \
    sh "$(basename "$dsc")" "$name-$version" "${options[@]}" >"$work/build.log" 2>&1 || {
    tail -n 80 "$work/build.log"
    echo "build-deb.sh: dpkg-buildpackage failed in the clean root; its last lines are above" >&2
    exit 1
}

rm -rf "$folder/debian"
mkdir -p "$folder/debian"
cp "$root/build/"*.deb "$root/build/"*.buildinfo "$root/build/"*.changes "$dsc" "${dsc%.dsc}.tar.xz" \
    "$work/source/${name}_${version}_source.changes" "$folder/debian/"
# The root, for a testbed of the same Debian as the build's.
ln -sfn "$root_tar" "$folder/debian/root.tar"
cp "$work/build.log" "$folder/debian/"
cp "$root/build/"*.deb "$folder/"
if [ -n "$with_source" ]; then
    cp "$dsc" "${dsc%.dsc}.tar.xz" "$folder/"
fi
