#!/usr/bin/env bash
# A Debian root of SUITE, as mmdebstrap makes it from Debian's mirror, for
# the apt walk (curl, gpg, gdb) and, for a release of the manifest other
# than the one the release is built on, the test command too (the default
# preset's packages): into a folder, or into a tarball (TARGET ending in
# .tar), which CI makes while its builds run, since most of the making is
# waiting for downloads.
# usage: root.sh SUITE TARGET
set -euo pipefail
suite=$1 target=$2
manifest=$(dirname "$0")/../../release/manifest.py
packages=gdb,curl,gpg
if [ "$suite" != "$(python3 "$manifest" debian --builds)" ]; then
    packages+=,$(python3 "$manifest" needs default | tr ' ' ',')
fi
exec mmdebstrap --quiet --variant=apt --include="$packages" "$suite" "$target"
