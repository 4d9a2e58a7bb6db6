#!/usr/bin/env bash
# The RPM's signature as rpm checks it: with the releaser's public key (KEY,
# from GNUPGHOME) imported into an rpm database of its own, `rpm -K` finds
# the digests and the signature good; a copy with one byte changed, not.
# usage: check-rpm-signature.sh RPM KEY
set -euo pipefail
source "$(dirname "$0")/../package/common.sh"
rpm=$1 key=$2
artifact=$(basename "$rpm")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

gpg --batch --armor --export "$key" >"$work/key.asc"
rpm --dbpath "$work/db" --import "$work/key.asc"
if ! report=$(rpm --dbpath "$work/db" -K "$rpm" 2>&1) || [[ $report != *"digests signatures OK" ]]; then
    fail "rpm -K with the releaser's key: $report"
fi
cp "$rpm" "$work/changed.rpm"
size=$(stat -c %s "$rpm")
printf '\xff' | dd of="$work/changed.rpm" bs=1 seek=$((size - 100)) conv=notrunc status=none
if rpm --dbpath "$work/db" -K "$work/changed.rpm" >/dev/null 2>&1; then
    fail "rpm -K accepts a copy with a byte changed"
fi
[ "$failed" = 0 ] && echo "signed, rpm -K: $report; a changed byte refused"
exit "$failed"
