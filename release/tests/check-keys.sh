#!/usr/bin/env bash
# Which keys a release signs with, as release/keys.sh tells it from the
# folder of the keys in force and what GnuPG holds, and what it refuses
# before anything is signed: keys made for the test in a GnuPG home of its
# own, each a day younger than the one before, lasting two years, never
# expiring, expiring in 30 days, or whose signing subkey expires in 30
# days while the primary key lasts; a key of which only the public part is
# there; and a pair whose younger key's fingerprint sorts first, so that
# the order of the files' names is not the order of the keys. A refusal
# names the key and, for an expiry, its date.
# usage: check-keys.sh SOURCE
set -euo pipefail
keys=$(realpath "$1")/release/keys.sh
# GnuPG's agent listens on a socket in its home, whose path must be short.
GNUPGHOME=$(mktemp -d "${TMPDIR:-/tmp}/gnupg.XXXXXX")
export GNUPGHOME
carried=$(mktemp -d)
trap 'gpgconf --kill all; rm -rf "$GNUPGHOME" "$carried"' EXIT
# A step that fails, making a key, says which.
trap 'echo "FAILED: \"$BASH_COMMAND\" ended with status $?, line $LINENO"' ERR
source "$(dirname "$0")/table.sh"

# Makes a key named NAME (its user ID), made DAY days after 2000-01-01,
# signing with its primary key until EXPIRY, or with a subkey until
# SUBKEY-EXPIRY; sets the variable NAME to its fingerprint.
day=0
make_key() {
    local name=$1 expiry=$2 subkey=${3-} fingerprint made usage=sign
    made=$(date -u -d "2000-01-01 + $day days" +%Y%m%dT000000)
    day=$((day + 1))
    [ -z "$subkey" ] || usage=cert
    fingerprint=$(bash "$keys" throwaway "$name" ed25519 "$usage" "$expiry" "$made")
    if [ -n "$subkey" ]; then
        gpg --batch --quiet --passphrase '' --quick-add-key "$fingerprint" ed25519 sign "$subkey" 2>/dev/null
    fi
    printf -v "${name//-/_}" '%s' "$fingerprint"
}
in_2_years=$(date -u -d '+2 years' +%Y-%m-%d)
in_30_days=$(date -u -d '+30 days' +%Y-%m-%d)
make_key lasting "$in_2_years"
make_key forever never
make_key soon "$in_30_days"
make_key subkey-soon "$in_2_years" 30d
make_key public-only "$in_2_years"
gpg --batch --quiet --yes --delete-secret-keys "$public_only" 2>/dev/null
# The older of a pair whose younger key's fingerprint sorts before its own.
make_key older "$in_2_years"
make_key younger "$in_2_years"
while [[ $younger > $older ]]; do
    gpg --batch --quiet --yes --delete-secret-and-public-keys "$younger" 2>/dev/null
    day=$((day - 1))
    make_key younger "$in_2_years"
done

# The folder of the keys in force: KEYS exported, one file each.
carry() {
    local key
    rm -f "$carried"/*
    for key; do gpg --batch --armor --export "$key" >"$carried/$key.asc"; done
}

cases=(
    # keys in force                 signs (oldest first), or refused saying
    none                            ''
    "$lasting"                      "$lasting"
    "$forever"                      "$forever"
    "$forever $lasting"             "$lasting $forever"
    "$younger $older"               "$older $younger"
    "$public_only"                  ''
    "$lasting $public_only"         "refused: some of the keys in force ($carried), not of $public_only"
    "$soon"                         "refused: The key $soon expires on $in_30_days, within 90 days"
    "$lasting $soon"                "refused: The key $soon expires on $in_30_days"
    "$subkey_soon"                  "refused: The key $subkey_soon expires on $in_30_days"
    misnamed                        "refused: not the one its name gives"
)
# A case: the keys in force, and what keys.sh must answer.
tried() {
    local in_force=$1 outcome=$2 output result
    if [ "$in_force" = none ]; then
        carry
    elif [ "$in_force" = misnamed ]; then
        # The key of one fingerprint in the file of another.
        carry "$lasting" && mv "$carried/$lasting.asc" "$carried/$forever.asc"
    else
        # shellcheck disable=SC2086
        carry $in_force
    fi
    if output=$(bash "$keys" signers "$carried" 2>&1); then
        result=$output
    else
        result="refused: $(tr '\n' ' ' <<<"$output")"
    fi
    if [[ $outcome == refused:* && $result == refused:*"${outcome#refused: }"* ]] || [ "$result" = "$outcome" ]; then
        echo "${result:-unsigned}"
    else
        fail "[$result], not [$outcome]"
    fi
}
table 2 1 tried "${cases[@]}"
exit "$failed"
