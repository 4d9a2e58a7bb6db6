#!/usr/bin/env bash
# Makes a package as every package of the project is made: the members of an
# ar, tar or zip archive keep the modes they were made with, so CPack runs
# under umask 022, whoever builds and whatever their umask. A launcher may
# stand first: fakeroot, for an archive that keeps its members' owners.
# usage: cpack.sh [LAUNCHER...] CPACK CONFIG FOLDER
set -euo pipefail
folder=${*: -1}
config=${*: -2:1}
command=("${@:1:$#-2}")
umask 022
exec "${command[@]}" --config "$config" -B "$folder"
