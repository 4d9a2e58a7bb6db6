#!/usr/bin/env bash
# The signature of SHA256SUMS as whoever downloads the release checks it:
# gpgv, with the releaser's public key alone, accepts it, and rejects a
# SHA256SUMS with one byte changed. The key is CATALOGO_GPG_KEY's, from
# GNUPGHOME.
# usage: check-signatures.sh DIST SCRATCH
set -euo pipefail
dist=$1 scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
gpg --batch --export "$CATALOGO_GPG_KEY" >"$scratch/releaser.gpg"
gpgv --keyring "$scratch/releaser.gpg" "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS"
# The first digit of the first checksum, changed.
sed '1s/^./x/' "$dist/SHA256SUMS" >"$scratch/SHA256SUMS"
if gpgv --keyring "$scratch/releaser.gpg" "$dist/SHA256SUMS.asc" "$scratch/SHA256SUMS" 2>/dev/null; then
    echo "FAILED: gpgv accepts the signature for a changed SHA256SUMS"
    exit 1
fi
echo "gpgv accepts SHA256SUMS.asc for SHA256SUMS, and not for a changed one"
