#!/usr/bin/env bash
# Makes a tarball tree's RPMs into FOLDER, each from its spec beside this
# file by rpmbuild: the program's (catalogo-cd.spec, from the tree's
# install) and, given the folder of the keys in force, catalogo-cd-release
# (catalogo-cd-release.spec); then, given a key, signs both (sign-rpm.sh).
# Under SOURCE_DATE_EPOCH, UTC and umask 022: the same bytes whoever builds,
# wherever and whenever. rpmbuild takes no path with a space, and the specs'
# macros split one: each RPM is built in a _topdir of its own under the
# system's temporary folder, and the specs read the source tree, the build
# tree, the changelog and the keys through links there.
# usage: build-rpms.sh --source=DIR --build=DIR --cmake=CMAKE --arch=ARCH
#          --epoch=EPOCH --changelog=FILE [--keys=DIR] [--key=KEY]
#          [--version=VERSION] [--define=MACRO VALUE]... FOLDER
# A later option overrides an earlier one; each --define is handed to
# rpmbuild as it stands (the header's facts).
set -euo pipefail
keys='' key='' defines=()
while [ $# -gt 1 ]; do
    case $1 in
    --source=*) source=${1#*=} ;;
    --build=*) build=${1#*=} ;;
    --cmake=*) cmake=${1#*=} ;;
    --arch=*) arch=${1#*=} ;;
    --epoch=*) epoch=${1#*=} ;;
    --changelog=*) changelog=${1#*=} ;;
    --keys=*) keys=${1#*=} ;;
    --key=*) key=${1#*=} ;;
    --version=*) version=${1#*=} ;;
    --define=*) defines+=(--define "${1#*=}") ;;
    *) echo "build-rpms.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
folder=$1
here=$(cd "$(dirname "$0")" && pwd)
umask 022
export SOURCE_DATE_EPOCH=$epoch TZ=UTC0
# rpmbuild splits its _topdir at a space: links in a folder of /tmp, whose
# path has none (TMPDIR may).
top=$(mktemp -d /tmp/catalogo-cd-rpm.XXXXXX)
trap 'rm -rf "$top"' EXIT
ln -s "$(realpath "$source")" "$top/source"
ln -s "$(realpath "$build")" "$top/build"
ln -s "$(realpath "$changelog")" "$top/changelog"
[ -z "$keys" ] || ln -s "$(realpath "$keys")" "$top/keys"

# The RPM of SPEC, in a _topdir of its own; OPTION... before the spec.
# rpmbuild opens the database of installed packages, which Debian's rpm
# keeps in the home: the scratch folder's, an empty one, for the build.
# usage: rpmbuild_spec SPEC [OPTION...]
rpmbuild_spec() {
    local spec=$1
    shift
    mkdir "$top/$spec"
    rpmbuild -bb --quiet "$@" \
        --define "_topdir $top/$spec" --define "_sourcedir $top/source" \
        --define "_rpmdir $top/RPMS" --define "_dbpath $top/rpmdb" \
        --define "_rpmfilename %%{NAME}-%%{VERSION}-%%{RELEASE}.%%{ARCH}.rpm" \
        --define "catalogo_version $version" --define "catalogo_changelog $top/changelog" \
        --define "catalogo_build $top/build" --define "catalogo_cmake $cmake" \
        --define "catalogo_keys $top/keys" "${defines[@]}" \
        "$top/source/packaging/rpm/$spec.spec"
}
rpmbuild_spec catalogo-cd --target "$arch"
# One package for every processor: its spec says noarch.
[ -z "$keys" ] || rpmbuild_spec catalogo-cd-release
[ -z "$key" ] || bash "$here/sign-rpm.sh" "$key" "$epoch" "$top"/RPMS/*.rpm
mkdir -p "$folder"
mv -f -t "$folder" "$top"/RPMS/*.rpm
