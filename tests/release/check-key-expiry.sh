#!/usr/bin/env bash
# What the release accepts of the keys that CATALOGO_GPG_KEY names, and
# what it refuses, before it signs anything (cmake/check-keys.sh): keys made
# for the test in a GnuPG home of its own, lasting two years, never
# expiring, expiring in 30 days, or whose signing subkey expires in 30 days
# while the primary key lasts; and a key of which only the public part is
# there. They must be the keys that the packages carry (a folder of
# FINGERPRINT.asc files): one of them missing there, another beside them, a
# file named after another key, are refused too. A refusal names the key
# and, for an expiry, its date.
# usage: check-key-expiry.sh SOURCE
set -euo pipefail
check=$(realpath "$1")/cmake/check-keys.sh
# GnuPG's agent listens on a socket in its home, whose path must be short.
GNUPGHOME=$(mktemp -d "${TMPDIR:-/tmp}/gnupg.XXXXXX")
export GNUPGHOME
# A step that fails, making a key, says which.
trap 'echo "FAILED: \"$BASH_COMMAND\" ended with status $?, line $LINENO"' ERR
source "$(dirname "$0")/table.sh"

# Makes a key named NAME (its user ID), signing with its primary key until
# EXPIRY, or with a subkey until SUBKEY-EXPIRY; sets the variable NAME to
# its fingerprint.
make_key() {
    local name=$1 expiry=$2 subkey=${3-} fingerprint
    if [ -z "$subkey" ]; then
        gpg --batch --quiet --passphrase '' --quick-generate-key "$name <$name@example.invalid>" \
            ed25519 sign "$expiry" 2>/dev/null
    else
        gpg --batch --quiet --passphrase '' --quick-generate-key "$name <$name@example.invalid>" \
            ed25519 cert "$expiry" 2>/dev/null
    fi
    fingerprint=$(gpg --batch --with-colons --list-keys "$name@example.invalid" 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
    if [ -n "$subkey" ]; then
        gpg --batch --quiet --passphrase '' --quick-add-key "$fingerprint" ed25519 sign "$subkey" 2>/dev/null
    fi
    printf -v "${name//-/_}" '%s' "$fingerprint"
}
make_key lasting 2y
make_key forever never
make_key soon 30d
make_key subkey-soon 2y 30d
make_key public-only 2y
gpg --batch --quiet --yes --delete-secret-keys "$public_only" 2>/dev/null
in_30_days=$(date -u -d '+30 days' +%Y-%m-%d)

carried=$(mktemp -d)
trap 'gpgconf --kill all; rm -rf "$GNUPGHOME" "$carried"' EXIT
# The folder of the keys the packages carry: KEYS exported, one file each.
carry() {
    local key
    rm -f "$carried"/*
    for key; do gpg --batch --armor --export "$key" >"$carried/$key.asc"; done
}

cases=(
    # keys                          carried            refused saying (- for accepted)
    "$lasting"                      =                  -
    "$forever"                      =                  -
    "$lasting $forever"             =                  -
    "$soon"                         =                  "The key $soon of CATALOGO_GPG_KEY expires on $in_30_days, within 90 days"
    "$lasting $soon"                =                  "The key $soon of CATALOGO_GPG_KEY expires on $in_30_days"
    "$subkey_soon"                  =                  "The key $subkey_soon of CATALOGO_GPG_KEY expires on $in_30_days"
    "$public_only"                  =                  "The key $public_only of CATALOGO_GPG_KEY has no secret part"
    "$lasting $forever $soon"       =                  "names one key, or during a rotation two"
    "$lasting $forever"             "$lasting"         "are not the keys in force that the packages carry, $lasting"
    "$lasting"                      "$lasting $forever" "are not the keys in force that the packages carry"
    "$lasting"                      misnamed           "not the one its name gives"
)
# A case: the keys that CATALOGO_GPG_KEY names, those the packages carry
# (= the same), and the refusal the check must print.
tried() {
    local keys=$1 held=$2 refusal=$3 output
    # shellcheck disable=SC2086
    case $held in
        =) carry $keys ;;
        # The key of one fingerprint in the file of another.
        misnamed) carry "$lasting" && mv "$carried/$lasting.asc" "$carried/$forever.asc" ;;
        *) carry $held ;;
    esac
    # shellcheck disable=SC2086
    if output=$(bash "$check" "$carried" $keys 2>&1); then
        if [ "$refusal" = - ]; then
            echo "accepted: $keys"
        else
            echo "$output"
            fail "accepted $keys, which it must refuse saying: $refusal"
        fi
    elif [ "$refusal" = - ]; then
        echo "$output"
        fail "refused $keys"
    elif [[ $output != *"$refusal"* ]]; then
        echo "$output"
        fail "refused $keys, but not saying: $refusal"
    else
        echo "refused: $output"
    fi
}
table 3 2 tried "${cases[@]}"
exit "$failed"
