#!/usr/bin/env bash
# Makes keys that stand in for a releaser's, to sign a release with and check
# it: two GnuPG keys in a home of their own, an old one and a new one, so
# that the release is made during a key rotation, the hardest case of the
# repositories' clients, their public parts in FOLDER/public as the keys in
# force (FINGERPRINT.asc each); and in FOLDER a code-signing
# certificate issued by a root of its own, and a time-stamping authority's
# certificate issued by the same root, with what `openssl ts -reply` reads
# (FOLDER/timestamp/tsa.cnf), which release/tests/timestamp-authority.py
# serves. Prints the environment that names the keys to the release, for
# `eval`.
# usage: keys=$(bash release/tests/throwaway-keys.sh FOLDER) && eval "$keys"
set -euo pipefail
folder=$(realpath -m "$1")
rm -rf "$folder"
mkdir -p "$folder/authenticode"
# GnuPG's agent listens on a socket in its home, whose path must be short:
# the home is a new folder of the system's temporary ones.
GNUPGHOME=$(mktemp -d "${TMPDIR:-/tmp}/gnupg.XXXXXX")
export GNUPGHOME

# The RPMs' signatures carry the changelog's date, which a signature must not
# predate its key by: like a releaser's, the keys are older than any release,
# the new one a day younger than the old one. Like a releaser's too, they
# expire, two years from today, which the release checks.
mkdir -p "$folder/public"
made=20000101T000000
for name in 'Throwaway release key' 'Throwaway new release key'; do
    key=$(bash "$(dirname "$0")/../keys.sh" throwaway "$name" rsa3072 sign "$(date -u -d '+2 years' +%Y-%m-%d)" "$made")
    gpg --batch --armor --export "$key" >"$folder/public/$key.asc"
    made=20000102T000000
done

# The signatures carry the changelog's date, which may lie before today: the
# certificates are valid from long before it, from the same time in every
# zone (faketime reads a time in the local zone, but where it names one).
# The code-signing one expires 30 days from today, as a releaser's does one
# day, so that the Windows tests check its signatures after that day: a
# timestamp keeps them valid.
days=$((($(date +%s) - $(date -d '2000-01-01 00:00:00 UTC' +%s)) / 86400 + 30))
mkdir -p "$folder/timestamp"
cd "$folder/authenticode"
faketime '2000-01-01 00:00:00 UTC' sh -c '
    openssl req -x509 -newkey rsa:3072 -nodes -keyout root.key -out root.pem -days 36500 \
        -subj "/CN=Throwaway root" -addext basicConstraints=critical,CA:TRUE \
        -addext keyUsage=critical,keyCertSign 2>/dev/null
    openssl req -newkey rsa:3072 -nodes -keyout signer.key -out signer.csr \
        -subj "/CN=Throwaway code signer" 2>/dev/null
    printf "%s\n" "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature" \
        "extendedKeyUsage=codeSigning" >signer.ext
    openssl req -newkey rsa:3072 -nodes -keyout ../timestamp/tsa.key -out ../timestamp/tsa.csr \
        -subj "/CN=Throwaway time-stamping authority" 2>/dev/null
    printf "%s\n" "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature" \
        "extendedKeyUsage=critical,timeStamping" >../timestamp/tsa.ext'
faketime '2000-01-01 00:00:00 UTC' openssl x509 -req -in signer.csr -CA root.pem -CAkey root.key \
    -CAcreateserial -days "$days" -extfile signer.ext -out signer.pem 2>/dev/null
faketime '2000-01-01 00:00:00 UTC' openssl x509 -req -in ../timestamp/tsa.csr -CA root.pem \
    -CAkey root.key -CAserial root.srl -days 36500 -extfile ../timestamp/tsa.ext \
    -out ../timestamp/tsa.pem 2>/dev/null

# What `openssl ts -reply` answers a query with: the authority's certificate
# and the root in the reply, SHA-256, and the serial numbers counted in a file.
echo 01 >"$folder/timestamp/serial"
cat >"$folder/timestamp/tsa.cnf" <<END
[tsa]
default_tsa = throwaway

[throwaway]
serial = $folder/timestamp/serial
crypto_device = builtin
signer_cert = $folder/timestamp/tsa.pem
certs = $folder/authenticode/root.pem
signer_key = $folder/timestamp/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ordering = no
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha256
END

cat <<END
export GNUPGHOME='$GNUPGHOME'
export CATALOGO_PUBLIC_KEYS='$folder/public'
export CATALOGO_AUTHENTICODE_CERTIFICATE='$folder/authenticode/signer.pem'
export CATALOGO_AUTHENTICODE_KEY='$folder/authenticode/signer.key'
export CATALOGO_AUTHENTICODE_CA='$folder/authenticode/root.pem'
END
