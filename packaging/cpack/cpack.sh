#!/usr/bin/env bash
# Makes packages as every package of the project is made: the members of an
# ar, tar or zip archive keep the modes they were made with, so CPack runs
# under umask 022, whoever builds and whatever their umask. A launcher may
# stand first: fakeroot, for an archive that keeps its members' owners.
# usage: cpack.sh [LAUNCHER...] CPACK [OPTION...] FOLDER
set -euo pipefail
folder=${*: -1}
umask 022
exec "${@:1:$#-1}" -B "$folder"
