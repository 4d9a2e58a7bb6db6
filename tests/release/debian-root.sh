#!/usr/bin/env bash
# The Debian 12 root that the apt walk installs into, as mmdebstrap makes it
# from Debian's mirror: into a folder, or into a tarball (TARGET ending in
# .tar), which CI makes while its builds run and names to the walk as
# CATALOGO_DEBIAN_ROOT, since most of the making is waiting for downloads.
# usage: debian-root.sh TARGET
set -euo pipefail
exec mmdebstrap --quiet --variant=apt --include=gdb,curl,gpg bookworm "$1"
