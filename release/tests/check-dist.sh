#!/usr/bin/env bash
# A release as whoever downloads it sees it, DIST of VERSION:
# - it holds exactly the files that the manifest gives every release, and
#   may hold those it gives a signed one only, or one with the releaser's
#   public keys;
# - SHA256SUMS lists each of them but itself and its signature once, and
#   checks them;
# - signed, gpgv accepts SHA256SUMS.asc with the releaser's public keys
#   alone (those of CATALOGO_SIGNERS, from GNUPGHOME), each of which signed it, and
#   refuses it for a SHA256SUMS with one byte changed;
# - the bill of materials is whole, and names what the manifest expects
#   each program to link (check-sbom.py).
# usage: check-dist.sh DIST VERSION SCRATCH
set -euo pipefail
dist=$1 version=$2 scratch=$3
here=$(dirname "$0")
rm -rf "$scratch"
mkdir -p "$scratch"

downloads=$(python3 "$here/../manifest.py" downloads "$version")
names=$(awk 'NF == 1 { print $1 }' <<<"$downloads" | LC_ALL=C sort)
# A signed release's own files, and those of a release with public keys, may be missing.
optional=$(awk 'NF > 1 { print $1 }' <<<"$downloads")
actual=$(ls -A "$dist" | grep -vxF -e "$optional" | LC_ALL=C sort || true)
if [ "$names" != "$actual" ]; then
    echo "FAILED: $dist holds other files (- expected, + actual):"
    diff -u <(echo "$names") <(echo "$actual") | tail -n +3
    exit 1
fi
listed=$(awk '{ print $2 }' "$dist/SHA256SUMS" | LC_ALL=C sort)
if [ "$listed" != "$(ls -A "$dist" | grep -vx -e SHA256SUMS -e SHA256SUMS.asc | LC_ALL=C sort)" ]; then
    echo "FAILED: SHA256SUMS does not list every artifact once, by name:"
    cat "$dist/SHA256SUMS"
    exit 1
fi
(cd "$dist" && sha256sum -c --strict SHA256SUMS)

if [ -e "$dist/SHA256SUMS.asc" ]; then
    if [ -z "${CATALOGO_SIGNERS-}" ]; then
        echo "FAILED: the release is signed, and CATALOGO_SIGNERS names no key to check it with"
        exit 1
    fi
    # Each key that signs signs it: during a rotation, the old and the new.
    read -ra keys <<<"$CATALOGO_SIGNERS"
    gpg --batch --export "${keys[@]}" >"$scratch/releaser.gpg"
    status=$(gpgv --status-fd 1 --keyring "$scratch/releaser.gpg" "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS")
    for fingerprint in "${keys[@]}"; do
        if ! grep -q "^\[GNUPG:\] VALIDSIG .* $fingerprint\$" <<<"$status"; then
            echo "$status"
            echo "FAILED: SHA256SUMS.asc holds no good signature of the key $fingerprint"
            exit 1
        fi
    done
    # The first digit of the first checksum, changed.
    sed '1s/^./x/' "$dist/SHA256SUMS" >"$scratch/SHA256SUMS"
    if gpgv --keyring "$scratch/releaser.gpg" "$dist/SHA256SUMS.asc" "$scratch/SHA256SUMS" 2>/dev/null; then
        echo "FAILED: gpgv accepts the signature for a changed SHA256SUMS"
        exit 1
    fi
    echo "gpgv accepts SHA256SUMS.asc for SHA256SUMS, and not for a changed one"
fi

# Debian's own python3 finds Debian's python3-license-expression.
/usr/bin/python3 "$here/check-sbom.py" "$dist/catalogo-cd-$version.spdx.json" "$dist"
