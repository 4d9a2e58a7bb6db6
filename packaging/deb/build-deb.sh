#!/usr/bin/env bash
# Builds SOURCE's .debs for ARCH with sbuild, as any user, from the source
# package of SOURCE's commit (with a clone's edits of tracked files), in a
# root of Debian's SUITE that mmdebstrap makes into CACHE once. FOLDER gets
# the .debs; FOLDER/debian/ every file of the build, and root.tar, a link to
# the root's tarball, for testbeds.
# --source: the source package into FOLDER too; --autopkgtest: sbuild runs
# the autopkgtest; --version=V: at version V, a new changelog entry, with no
# tests or lintian; --keys=DIR: DIR's keys (FINGERPRINT.asc) in packaging/keys/
# in place of SOURCE's, and without one no keyring package.
# usage: build-deb.sh SOURCE ARCH SUITE CACHE [--source] [--autopkgtest] [--version=V] [--keys=DIR] FOLDER
set -euo pipefail
source_dir=$(realpath "$1") arch=$2 suite=$3 cache=$4
shift 4
with_source= autopkgtest= version= keys=
while [ $# -gt 1 ]; do
    case $1 in
        --source) with_source=1 ;; --autopkgtest) autopkgtest=1 ;;
        --version=*) version=${1#--version=} ;; --keys=*) keys=${1#--keys=} ;;
        *) echo "build-deb.sh: unknown option $1" >&2; exit 2 ;;
    esac; shift
done
mkdir -p "$cache" "$1" && cache=$(realpath "$cache") folder=$(realpath "$1") && work=$folder.work
rm -rf "$work" "$folder/debian" && mkdir -p "$work/out" "$folder/debian"
trap 'rm -rf "$work"' EXIT
name=catalogo-cd top=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -SVersion)
version=${version:-$top} tree=$work/$name-$version
# A copy under build/ lies in another's clone but is none itself.
if [ "$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)" = "$source_dir" ]; then
    # git stash create fails on an index whose files' times are stale.
    git -C "$source_dir" update-index -q --refresh >/dev/null || true
    commit=$(git -C "$source_dir" stash create)
    git -C "$source_dir" -c tar.umask=022 archive --prefix="$name-$version/" "${commit:-HEAD}"
else
    tar -C "$source_dir" --exclude=./build --exclude=node_modules --exclude=__pycache__ \
        --transform="s|^\\.|$name-$version|S" --mode=u+rw,go-w,go+rX -cf - .
fi | tar -xpf - -C "$work"
if [ -n "$keys" ]; then
    rm -f "$tree"/packaging/keys/*.asc
    find "$keys" -maxdepth 1 -name '*.asc' -exec install -m 644 -t "$tree/packaging/keys" {} +
fi
options=() profiles=()
ls "$tree"/packaging/keys/*.asc >/dev/null 2>&1 || profiles+=(pkg.catalogo-cd.nokeyring)
if [ "$version" != "$top" ]; then
    maintainer=$(sed -n 's/^Maintainer: //p' "$tree/debian/control") email=${maintainer##*<}
    (cd "$tree" && DEBFULLNAME=${maintainer% <*} DEBEMAIL=${email%>} dch --no-conf --preserve \
        --newversion "$version" --distribution unstable --force-distribution "Version $version.")
    options+=(--no-run-lintian) profiles+=(nocheck) autopkgtest=
fi
# dpkg-source dates the files by SOURCE_DATE_EPOCH, none later than the changelog.
(cd "$work" && SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$tree/debian/changelog" -STimestamp) \
    dpkg-source --build "$name-$version" >/dev/null &&
    cd "$tree" && dpkg-genchanges --build=source -O"../${name}_${version}_source.changes" 2>/dev/null)
native=$(dpkg --print-architecture)
architectures=$native
if [ "$arch" != "$native" ]; then
    # No test: the program cannot run here.
    architectures+=,$arch
    options+=(--host="$arch" --no-arch-all) profiles+=(cross nocheck)
else
    options+=(--arch-all --arch-any)
fi
root_tar=$cache/$suite-${architectures/,/-}.tar include=
# A cross root holds ARCH's C library from its making: its preinst checks the
# kernel's version, which the release's rebuild varies.
[ "$arch" = "$native" ] || include=--include=crossbuild-essential-$arch,libc6-dev:$arch
# Renamed into place: a build unpacking an older one reads it to its end.
[ -e "$root_tar" ] || { mmdebstrap --quiet --format=tar --variant=buildd $include \
    --architectures="$architectures" "$suite" "$root_tar.$$" && mv "$root_tar.$$" "$root_tar"; }
# autopkgtest's unshare backend (5.28) splits its tarball's path at a space:
# it is handed a link to it in a folder of /tmp (TMPDIR may hold one too).
if [ -n "$autopkgtest" ]; then
    testbed=$(mktemp -d /tmp/catalogo-cd-testbed.XXXXXX)
    trap 'rm -rf "$work" "$testbed"' EXIT
    ln -s "$root_tar" "$testbed/root.tar"
    options+=(--run-autopkgtest --autopkgtest-opt=-U --autopkgtest-opt=--
        --autopkgtest-opt=unshare --autopkgtest-opt=--tarball "--autopkgtest-opt=$testbed/root.tar")
fi
[ ${#profiles[@]} = 0 ] || options+=(--profiles="$(printf '%s\n' "${profiles[@]}" | sort -u | paste -sd,)")
dsc=$work/${name}_$version.dsc log=$folder/debian/build.log
SBUILD_CONFIG=$source_dir/packaging/deb/sbuild.conf sbuild -c "$root_tar" --no-source --build-dir="$work/out" \
    --dist="$(dpkg-parsechangelog -l "$tree/debian/changelog" -SDistribution)" \
    --build-path="/build/$name-$version" "${options[@]}" "$dsc" >"$log" 2>&1 ||
    { tail -n 80 "$log"; echo "build-deb.sh: sbuild failed; its log is $log" >&2; exit 1; }
cp "$work/out/"* "$dsc" "${dsc%.dsc}.tar.xz" "$work/${name}_${version}_source.changes" "$folder/debian/"
ln -sfn "$root_tar" "$folder/debian/root.tar"
cp "$work/out/"*.deb "$folder/"
[ -z "$with_source" ] || cp "$dsc" "${dsc%.dsc}.tar.xz" "$folder/"
