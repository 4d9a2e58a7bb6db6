#!/usr/bin/env bash
# Sets up the build tree BUILD installed with `cmake --install`, as a user
# installs it, into the prefix STAGE, in place of an earlier run's.
# usage: install-tree.sh BUILD STAGE
set -euo pipefail
build=$1 stage=$2
rm -rf "$stage"
if ! cmake --install "$build" --prefix "$stage"; then
    echo "FAILED: $build: cmake --install into $stage fails"
    exit 1
fi
