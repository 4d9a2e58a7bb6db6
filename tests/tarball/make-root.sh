#!/usr/bin/env bash
# Sets up ROOT, a root that holds the tarball's program and nothing else, for
# the program to run in alone, and lists it.
# usage: make-root.sh TARBALL ROOT
set -euo pipefail
tarball=$1 root=$2
top=$(basename "$tarball" .tar.gz)
rm -rf "$root"
mkdir -p "$root"
if ! tar -xzf "$tarball" -C "$root" --strip-components=2 "$top/bin/catalogo-cd"; then
    echo "FAILED: $(basename "$tarball"): tar cannot take $top/bin/catalogo-cd out of it"
    exit 1
fi
ls -A "$root"
