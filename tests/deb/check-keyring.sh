#!/usr/bin/env bash
# The keyring package as apt and dpkg see it: its files with their modes and
# owners (CONTENTS), its fields, the repository's entry as its one conffile,
# byte for byte (SOURCES, ADDRESS standing for the project's address), and
# a keyring that holds the keys of KEYS (FINGERPRINT.asc each), every one of
# them and no other, as gpg reads it.
# usage: check-keyring.sh DEB VERSION ADDRESS KEYS CONTENTS SOURCES
set -euo pipefail
source "$(dirname "$0")/../package/common.sh"
deb=$1 version=$2 address=$3 keys=$4 contents=$5 sources=$6
artifact=$(basename "$deb")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

same "the file list" "$(expected "$contents")" "$(dpkg-deb -c "$deb" | listing)"
same "the fields" "Package: catalogo-cd-archive-keyring
Version: $version
Architecture: all
Multi-Arch: foreign
Depends: " "$(for field in Package Version Architecture Multi-Arch Depends; do
    echo "$field: $(dpkg-deb -f "$deb" "$field")"
done)"
dpkg-deb --control "$deb" "$work/control"
same "the conffiles" /etc/apt/sources.list.d/catalogo-cd.sources "$(cat "$work/control/conffiles" 2>/dev/null)"

dpkg-deb -x "$deb" "$work/files"
same "the repository's entry" "$(expected "$sources" | sed "s|ADDRESS|$address|")" \
    "$(cat "$work/files/etc/apt/sources.list.d/catalogo-cd.sources")"
# The fingerprints the keyring holds, and those the file names of KEYS give.
held=$(gpg --batch --with-colons --show-keys "$work/files/usr/share/keyrings/catalogo-cd-archive-keyring.gpg" |
    awk -F: '$1 == "pub" { getline; print $10 }' | sort)
named=$(for key in "$keys"/*.asc; do basename "$key" .asc; done | sort)
same "the keyring's keys" "$named" "$held"
if [ "$(head -c 5 "$work/files/usr/share/keyrings/catalogo-cd-archive-keyring.gpg")" = ----- ]; then
    fail "the keyring is armored: apt's Signed-By reads a binary keyring from a .gpg file"
fi
[ "$failed" = 0 ] && echo "checked: $artifact"
exit "$failed"
