#!/bin/sh
# Makes a package as every package of the project is made: the members of an
# ar or tar archive keep the modes and owners they were made with, so CPack
# runs under umask 022 and fakeroot, whoever builds and whatever their umask.
# usage: cpack.sh FAKEROOT CPACK CONFIG FOLDER
set -eu
fakeroot=$1 cpack=$2 config=$3 folder=$4
umask 022
exec "$fakeroot" "$cpack" --config "$config" -B "$folder"
