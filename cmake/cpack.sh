#!/usr/bin/env bash
# Makes packages as every package of the project is made: the members of an
# ar, tar or zip archive keep the modes they were made with, so CPack runs
# under umask 022, whoever builds and whatever their umask. A launcher may
# stand first: fakeroot, for an archive that keeps its members' owners.
# CPack works in a folder of its own under the system's temporary folder,
# and the packages it made then move into FOLDER: rpmbuild takes no path
# with a space, which CPack's RPM generator refuses, and a clone may well
# lie under one. No path of that folder reaches a package.
# usage: cpack.sh [LAUNCHER...] CPACK [OPTION...] FOLDER
set -euo pipefail
folder=${*: -1}
umask 022
scratch=$(mktemp -d -t catalogo-cd-cpack.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
"${@:1:$#-1}" -B "$scratch"
mkdir -p "$folder"
find "$scratch" -mindepth 1 -maxdepth 1 -type f -exec mv -f -t "$folder" {} +
