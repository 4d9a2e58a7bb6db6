#!/usr/bin/env bash
# A signed executable or installer as Windows checks it: osslsigncode accepts
# its Authenticode signature against ROOT, and rejects the file with one
# byte changed.
# usage: check-authenticode.sh ROOT FILE SCRATCH
set -euo pipefail
root=$1 file=$2 scratch=$3
artifact=$(basename "$file")
rm -rf "$scratch"
mkdir -p "$scratch"
osslsigncode verify -CAfile "$root" -in "$file" >"$scratch/verify.log" 2>&1 ||
    { cat "$scratch/verify.log"; echo "FAILED: $artifact: its signature is refused"; exit 1; }
changed=$scratch/$artifact
cp "$file" "$changed"
# A byte in the middle of the file, inside what the signature covers, with
# its bits flipped.
offset=$(($(stat -c %s "$file") / 2))
old=$(od -An -tu1 -j "$offset" -N1 "$file" | tr -d ' ')
printf "$(printf '\\%03o' $((255 - old)))" | dd of="$changed" bs=1 seek="$offset" conv=notrunc status=none
cmp -s "$file" "$changed" && { echo "FAILED: $artifact: the copy was not changed"; exit 1; }
if osslsigncode verify -CAfile "$root" -in "$changed" >/dev/null 2>&1; then
    echo "FAILED: $artifact: its signature is accepted for a changed copy"
    exit 1
fi
echo "signed: $artifact, and a changed copy refused"
