#!/usr/bin/env bash
# A Debian root of SUITE, as mmdebstrap makes it from Debian's mirror, for
# the apt walk (curl, gpg, gdb) and, for a release of the manifest other
# than the one the release is built on, the test command too (the default
# preset's packages): into a folder, or into a tarball (TARGET ending in
# .tar), which CI makes while its builds run, since most of the making is
# waiting for downloads.
# With --newcomer, a newcomer's machine instead: a standard Debian system
# (what Debian's standard tasks hold, python3 among them; no dpkg-dev, no
# gpg), with the packages that README.md names for the test command
# installed as a person installs them, with apt and their recommends.
# usage: root.sh [--newcomer] SUITE TARGET
set -euo pipefail
newcomer=
if [ "${1-}" = --newcomer ]; then
    newcomer=1
    shift
fi
suite=$1 target=$2
manifest=$(dirname "$0")/../../release/manifest.py
if [ -n "$newcomer" ]; then
    # mmdebstrap leaves recommends out of what it installs itself; apt,
    # as a person runs it afterwards, takes them. Its errors go to standard
    # error, its progress nowhere.
    install="apt-get install --yes --install-recommends $(python3 "$manifest" required) >/dev/null"
    exec mmdebstrap --quiet --variant=standard --customize-hook="chroot \"\$1\" $install" \
        "$suite" "$target"
fi
packages=gdb,curl,gpg
if [ "$suite" != "$(python3 "$manifest" debian --builds)" ]; then
    packages+=,$(python3 "$manifest" needs default | tr ' ' ',')
fi
exec mmdebstrap --quiet --variant=apt --include="$packages" "$suite" "$target"
