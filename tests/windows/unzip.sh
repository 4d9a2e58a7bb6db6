#!/usr/bin/env bash
# Sets up the ZIP as a Windows user gets it: unpacked into DIR, in place of an
# earlier run's.
# usage: unzip.sh ZIP DIR
set -euo pipefail
zip=$(realpath "$1") dir=$2
rm -rf "$dir"
mkdir -p "$dir"
if ! (cd "$dir" && cmake -E tar xf "$zip"); then
    echo "FAILED: $(basename "$zip"): it cannot be unpacked into $dir"
    exit 1
fi
