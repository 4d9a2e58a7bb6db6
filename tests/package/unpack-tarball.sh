#!/usr/bin/env bash
# Sets up the tarball unpacked as the README says: into PREFIX, without the
# top folder, in place of an earlier run's.
# usage: unpack-tarball.sh TARBALL PREFIX
set -euo pipefail
tarball=$1 prefix=$2
rm -rf "$prefix"
mkdir -p "$prefix"
if ! tar -xzf "$tarball" -C "$prefix" --strip-components=1; then
    echo "FAILED: $(basename "$tarball"): tar cannot unpack it into $prefix"
    exit 1
fi
