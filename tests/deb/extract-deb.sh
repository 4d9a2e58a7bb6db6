#!/usr/bin/env bash
# Sets up the .deb's files as dpkg would install them, in DIR instead of /,
# in place of an earlier run's.
# usage: extract-deb.sh DEB DIR
set -euo pipefail
deb=$1 dir=$2
rm -rf "$dir"
if ! dpkg-deb -x "$deb" "$dir"; then
    echo "FAILED: $(basename "$deb"): dpkg-deb -x cannot extract it"
    exit 1
fi
