#!/usr/bin/env bash
# man finds the manual pages of a tarball unpacked into PREFIX, in English
# and in Italian, with no MANPATH: man derives the manual's path from PATH,
# and with PREFIX/bin first on it finds the pages under PREFIX/share/man.
# usage: check-man-path.sh PREFIX
set -euo pipefail
source "$(dirname "$0")/../package/common.sh"
prefix=$1
artifact="the tarball unpacked into $prefix"
for language in en it; do
    expected=$prefix/share/man/man1/catalogo-cd.1.gz
    if [ "$language" = it ]; then expected=$prefix/share/man/it/man1/catalogo-cd.1.gz; fi
    # man's status, where it finds nothing, is told by what it prints.
    found=$(env -u MANPATH PATH="$prefix/bin:$PATH" man -w -L "$language" catalogo-cd 2>&1 | head -n 1 || true)
    same "man -w -L $language catalogo-cd" "$expected" "$found"
done
[ "$failed" = 0 ] && echo "man finds both pages under $prefix/share/man"
exit "$failed"
