#!/usr/bin/env bash
# The package does not depend on the umask of whoever makes it: made again
# into FOLDER by the one command that makes every package, under UMASK, it
# has the same bytes as PACKAGE, or diffoscope shows where it differs.
# usage: check-umask.sh PACKAGE FOLDER UMASK PACKAGE-COMMAND...
set -euo pipefail
source "$(dirname "$0")/common.sh"
package=$1 folder=$2 mask=$3
shift 3
artifact=$(basename "$package")
rm -rf "$folder"
if ! (umask "$mask" && "$@" "$folder") >"$folder.log" 2>&1; then
    cat "$folder.log"
    fail "it cannot be made again under umask $mask"
    exit 1
fi
if ! cmp "$package" "$folder/$artifact"; then
    fail "made again under umask $mask, it differs:"
    diffoscope --text - "$package" "$folder/$artifact" || true
    exit 1
fi
echo "the same bytes under umask $mask: $artifact"
