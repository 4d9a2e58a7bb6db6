#!/usr/bin/env bash
# The tarball for any distribution: one top folder named as the file, laid
# out as an install prefix, every entry root's with the modes of CONTENTS;
# its program a hardened static PIE, with no dynamic loader and no shared
# library, and stripped.
# usage: check-tarball.sh TARBALL CONTENTS
set -euo pipefail
source "$(dirname "$0")/../package/common.sh"
tarball=$1 contents=$2
artifact=$(basename "$tarball")
top=${artifact%.tar.gz}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Names relative to the top folder; an entry outside it keeps its name.
same "the entry list" "$(expected "$contents" | sort -k3)" \
    "$(tar --numeric-owner -tvzf "$tarball" | listing | sed "s| $top/| ./|" | sort -k3)"

if ! tar -xzf "$tarball" -C "$work" "$top/bin/catalogo-cd"; then
    fail "no program $top/bin/catalogo-cd to check"
    exit 1
fi
check_static_pie "$work/$top/bin/catalogo-cd"
[ "$failed" = 0 ] && echo "checked: $artifact"
exit "$failed"
