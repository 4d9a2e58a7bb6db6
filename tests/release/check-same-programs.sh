#!/usr/bin/env bash
# The RPM of each processor holds the program of the tarball for that
# processor, byte for byte: one build of the static PIE, two packages.
# usage: check-same-programs.sh DIST SCRATCH
set -euo pipefail
dist=$(realpath "$1") scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(realpath "$scratch")
failed=0
for tarball in "$dist"/catalogo-cd-*-linux.tar.gz; do
    top=$(basename "$tarball" .tar.gz)
    machine=${top%-linux}
    machine=${machine##*-}
    version=${top#catalogo-cd-}
    version=${version%%-*}
    rpm=$dist/catalogo-cd-$version-1.$machine.rpm
    mkdir -p "$scratch/$machine"
    tar -xzf "$tarball" -C "$scratch/$machine" "$top/bin/catalogo-cd"
    if [ ! -f "$rpm" ]; then
        echo "FAILED: no $(basename "$rpm") beside $(basename "$tarball")"
        failed=1
    elif ! (cd "$scratch/$machine" && rpm2cpio "$rpm" | cpio -idm --quiet ./usr/bin/catalogo-cd) ||
        ! cmp "$scratch/$machine/$top/bin/catalogo-cd" "$scratch/$machine/usr/bin/catalogo-cd"; then
        echo "FAILED: the program of $(basename "$rpm") is not the one of $(basename "$tarball")"
        failed=1
    else
        echo "the same program: $(basename "$rpm") and $(basename "$tarball")"
    fi
done
exit $failed
