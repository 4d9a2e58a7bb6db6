#!/usr/bin/env bash
# The release rebuilt from its source archive: every package that the
# rebuild made (the files of REBUILT, found in any folder below it) has the
# bytes of DIST's file of the same name, and every package of DIST that a
# preset makes (all but the files named after REBUILT) was made again.
# diffoscope shows where a file differs.
# usage: check-rebuild.sh DIST REBUILT [NOT-A-PACKAGE...]
set -euo pipefail
dist=$1 rebuilt=$2
shift 2
declare -A skip=()
for name in "$@"; do skip[$name]=1; done

failed=0
declare -A seen=()
while IFS= read -r -d '' file; do
    name=$(basename "$file")
    seen[$name]=1
    if [ ! -e "$dist/$name" ]; then
        echo "FAILED: the rebuild made $name, which the release lacks"
        failed=1
    elif cmp -s "$dist/$name" "$file"; then
        echo "the same bytes in the rebuild: $name"
    else
        echo "FAILED: $name differs from its rebuild $file"
        diffoscope --text - "$dist/$name" "$file" || true
        failed=1
    fi
done < <(find "$rebuilt" -type f -print0)
for file in "$dist"/*; do
    name=$(basename "$file")
    if [ -z "${skip[$name]-}" ] && [ -z "${seen[$name]-}" ]; then
        echo "FAILED: the rebuild did not make $name"
        failed=1
    fi
done
exit $failed
