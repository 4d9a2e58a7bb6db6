#!/usr/bin/env bash
# Makes a tarball tree's RPMs into FOLDER by rpmbuild: the program's from the
# tree's install and, given the keys in force, catalogo-cd-release; then,
# given a key, signs both (sign-rpm.sh). Under SOURCE_DATE_EPOCH, UTC and
# umask 022, for the same bytes whoever builds.
# usage: build-rpms.sh --source=DIR --build=DIR --cmake=CMAKE --arch=ARCH
#          --epoch=EPOCH --changelog=FILE [--keys=DIR] [--key=KEY]
#          [--version=VERSION] [--define=MACRO VALUE]... FOLDER
# A later option overrides an earlier one; each --define goes to rpmbuild.
set -euo pipefail
source='' build='' cmake='' arch='' epoch='' changelog='' keys='' key='' version='' defines=()
while [ $# -gt 1 ]; do
    case $1 in
    --source=* | --build=* | --cmake=* | --arch=* | --epoch=* | --changelog=* | --keys=* | --key=* | --version=*)
        option=${1%%=*} && printf -v "${option#--}" %s "${1#*=}" ;;
    --define=*) defines+=(--define "${1#*=}") ;;
    *) echo "build-rpms.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
folder=$1
here=$(cd "$(dirname "$0")" && pwd)
umask 022
export SOURCE_DATE_EPOCH=$epoch TZ=UTC0
# rpmbuild and the specs' macros split a path at a space: each RPM is built
# in a _topdir of /tmp (TMPDIR may hold one), reading the trees through links.
top=$(mktemp -d /tmp/catalogo-cd-rpm.XXXXXX)
trap 'rm -rf "$top"' EXIT
ln -s "$(realpath "$source")" "$top/source"
ln -s "$(realpath "$build")" "$top/build"
ln -s "$(realpath "$changelog")" "$top/changelog"
[ -z "$keys" ] || ln -s "$(realpath "$keys")" "$top/keys"

# usage: rpmbuild_spec SPEC [OPTION...]
# Debian's rpm keeps its database in the home: an empty one of the scratch folder.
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
[ -z "$keys" ] || rpmbuild_spec catalogo-cd-release
[ -z "$key" ] || bash "$here/sign-rpm.sh" "$key" "$epoch" "$top"/RPMS/*.rpm
mkdir -p "$folder"
mv -f -t "$folder" "$top"/RPMS/*.rpm
