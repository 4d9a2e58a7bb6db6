#!/usr/bin/env bash
# Makes keys that stand in for a releaser's, to sign a release with and check
# it: a GnuPG key in a home of its own, and in FOLDER a code-signing
# certificate issued by a root of its own. Prints the environment that names
# them to the release, for `eval`.
# usage: keys=$(bash tests/release/throwaway-keys.sh FOLDER) && eval "$keys"
set -euo pipefail
folder=$(realpath -m "$1")
rm -rf "$folder"
mkdir -p "$folder/authenticode"
# GnuPG's agent listens on a socket in its home, whose path must be short:
# the home is a new folder of the system's temporary ones.
GNUPGHOME=$(mktemp -d "${TMPDIR:-/tmp}/gnupg.XXXXXX")
export GNUPGHOME

# The RPMs' signatures carry the changelog's date, which a signature must not
# predate its key by: like a releaser's, the key is older than any release.
gpg --batch --quiet --passphrase '' --faked-system-time 20000101T000000 --quick-generate-key \
    'Throwaway release key <release@example.invalid>' rsa3072 sign never 2>/dev/null
fingerprint=$(gpg --batch --with-colons --list-secret-keys 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')

# The signatures carry the changelog's date, which may lie before today: the
# certificates are valid from long before it.
cd "$folder/authenticode"
faketime '2000-01-01 00:00:00' sh -c '
    openssl req -x509 -newkey rsa:3072 -nodes -keyout root.key -out root.pem -days 36500 \
        -subj "/CN=Throwaway root" -addext basicConstraints=critical,CA:TRUE \
        -addext keyUsage=critical,keyCertSign 2>/dev/null
    openssl req -newkey rsa:3072 -nodes -keyout signer.key -out signer.csr \
        -subj "/CN=Throwaway code signer" 2>/dev/null
    printf "%s\n" "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature" \
        "extendedKeyUsage=codeSigning" >signer.ext
    openssl x509 -req -in signer.csr -CA root.pem -CAkey root.key -CAcreateserial \
        -days 36500 -extfile signer.ext -out signer.pem 2>/dev/null'

cat <<END
export GNUPGHOME='$GNUPGHOME'
export CATALOGO_GPG_KEY='$fingerprint'
export CATALOGO_AUTHENTICODE_CERTIFICATE='$folder/authenticode/signer.pem'
export CATALOGO_AUTHENTICODE_KEY='$folder/authenticode/signer.key'
export CATALOGO_AUTHENTICODE_CA='$folder/authenticode/root.pem'
END
