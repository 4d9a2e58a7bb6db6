#!/usr/bin/env bash
# A release as whoever downloads it sees it, DIST of VERSION:
# - it holds exactly the files that the manifest gives every release, and
#   may hold those it gives a signed one only, or one with the releaser's
#   public keys: each tree's made and collected, under the names the tree
#   took from the manifest, and the release's own as the make file names
#   them;
# - SHA256SUMS lists each of them but itself and its signature once, and
#   checks them;
# - signed, gpgv accepts SHA256SUMS.asc with the releaser's public keys
#   alone (those of CATALOGO_SIGNERS, from GNUPGHOME), each of which signed it, and
#   refuses it for a SHA256SUMS with one byte changed;
# - signed, a user who checks the downloads with the README's commands (the
#   block named download-check) meets each fault of a table, in a copy of
#   DIST, refused by the command and with the message that the table says:
#   a byte of a download changed, a byte of SHA256SUMS changed, its
#   signature made by another key;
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
# It runs as a module of the tree, from its top.
absolute=$(realpath "$dist")
(cd "$here/../.." && /usr/bin/python3 -m release.tests.check-sbom "$absolute/catalogo-cd-$version.spdx.json" "$absolute")

[ -e "$dist/SHA256SUMS.asc" ] || exit 0
# The user's GnuPG home holds the releaser's public keys, imported as the
# README says; another home, another key, for a fault. Both homes' agents
# listen on sockets there, whose paths must be short.
source "$here/table.sh"
user=$(mktemp -d "${TMPDIR:-/tmp}/gnupg.XXXXXX") other=$(mktemp -d "${TMPDIR:-/tmp}/gnupg.XXXXXX")
trap 'GNUPGHOME=$user gpgconf --kill all; GNUPGHOME=$other gpgconf --kill all; rm -rf "$user" "$other"' EXIT
GNUPGHOME=$user gpg --batch --quiet --import "$scratch/releaser.gpg"
GNUPGHOME=$other bash "$here/../keys.sh" throwaway 'Another key' >/dev/null
checking=$(python3 "$here/../page_commands.py" "$here/../../README.md" download-check)

download_changed() {
    printf '\xff' | dd of="$scratch/variant/catalogo-cd-$version.tar.gz" bs=1 seek=100 conv=notrunc status=none
}
sums_changed() {
    sed -i '1s/^./x/' "$scratch/variant/SHA256SUMS"
}
other_key_signs() {
    GNUPGHOME=$other gpg --batch --yes --local-user 'Another key' --armor --detach-sign \
        --output "$scratch/variant/SHA256SUMS.asc" "$scratch/variant/SHA256SUMS"
}
# A fault's row: the copy made, the README's lines run in it in turn as
# the user does, until one fails; it must be the line that the pattern
# (grep -E) STOPS finds, saying what SAYING finds.
refused() {
    local fault=$1 make=$2 stops=$3 saying=$4 line said
    rm -rf "$scratch/variant"
    cp -a "$dist" "$scratch/variant"
    "$make"
    while IFS= read -r line; do
        if ! said=$(cd "$scratch/variant" && GNUPGHOME=$user bash -c "$line" 2>&1); then
            grep -qE -- "$stops" <<<"$line" || fail "the download $fault stops at [$line], not at $stops: $said"
            grep -qE -- "$saying" <<<"$said" || fail "[$line] refuses the download $fault saying [$said], not $saying"
            echo "refused, the download $fault, by $line: $(grep -m1 -E -- "$saying" <<<"$said")"
            return 0
        fi
    done <<<"$checking"
    fail "the README's commands accept the download $fault"
}
faults=(
    # the download...                      made by           refused at  saying
    'with a byte changed'                  download_changed  sha256sum   'computed checksums? did NOT match'
    'with a byte of its SHA256SUMS changed'  sums_changed    'gpg '      'BAD signature'
    'signed by another key'                other_key_signs   'gpg '      'No public key'
)
table 4 1 refused "${faults[@]}"
exit "$failed"
