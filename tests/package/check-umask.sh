#!/usr/bin/env bash
# The packages do not depend on the umask of whoever makes them: made again
# into FOLDER by the one command that makes every package, under UMASK, each
# has the same bytes as the build's PACKAGE of its name, or diffoscope shows
# where it differs.
# usage: check-umask.sh UMASK FOLDER PACKAGE... -- PACKAGE-COMMAND...
set -euo pipefail
source "$(dirname "$0")/common.sh"
mask=$1 folder=$2
shift 2
packages=()
while [ "$1" != -- ]; do
    packages+=("$1")
    shift
done
shift
rm -rf "$folder"
if ! (umask "$mask" && "$@" "$folder") >"$folder.log" 2>&1; then
    cat "$folder.log"
    artifact=$(basename "$folder")
    fail "the packages cannot be made again under umask $mask"
    exit 1
fi
for package in "${packages[@]}"; do
    artifact=$(basename "$package")
    if ! cmp "$package" "$folder/$artifact"; then
        fail "made again under umask $mask, it differs:"
        diffoscope --text - "$package" "$folder/$artifact" || true
    else
        echo "the same bytes under umask $mask: $artifact"
    fi
done
exit "$failed"
