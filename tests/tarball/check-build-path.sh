#!/usr/bin/env bash
# The unstripped program of a tree names no folder of the machine that built
# it: its debug information, which the build ID that the packaged program
# keeps is computed over, holds the source tree and the build folder as ".",
# wherever they lie, a path with a space or an accented letter among them.
# usage: check-build-path.sh PROGRAM SOURCE
set -euo pipefail
source "$(dirname "$0")/../package/common.sh"
program=$1 source_dir=$2
artifact=$(basename "$program")
# The path's bytes as they are, an accented letter's UTF-8 among them.
if LC_ALL=C grep -qaF "$source_dir" "$program"; then
    fail "its debug information names $source_dir, on which its build ID then depends"
fi
[ "$failed" = 0 ] && echo "checked: $artifact names no folder of its build"
exit "$failed"
