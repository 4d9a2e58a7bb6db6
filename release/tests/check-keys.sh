#!/usr/bin/env bash
# Which keys a release signs with, as release/keys.sh tells it from the
# folder of the keys in force and what GnuPG holds, and what it refuses
# before anything is signed: keys made for the test in a GnuPG home of its
# own, each a day younger than the one before, lasting two years, never
# expiring, expiring in 30 days, or whose signing subkey expires in 30
# days while the primary key lasts; a key of which only the public part is
# there; a pair whose younger key's fingerprint sorts first, so that the
# order of the files' names is not the order of the keys; keys extended
# after their files were exported, which users get; and a GnuPG home that
# is missing or no folder. A refusal names the key and, for an expiry, its
# date; where it advises a command, the command is run, and the keys then
# sign. The folder of the keys has a space in its name, and every date is
# UTC's, whatever the zone the test runs in.
# usage: check-keys.sh SOURCE
set -euo pipefail
keys=$(realpath "$1")/release/keys.sh
# GnuPG's agent listens on a socket in its home, whose path must be short.
GNUPGHOME=$(mktemp -d "${TMPDIR:-/tmp}/gnupg.XXXXXX")
export GNUPGHOME
carried=$(mktemp -d "${TMPDIR:-/tmp}/keys in force.XXXXXX")
exported=$(mktemp -d)
trap 'gpgconf --kill all; rm -rf "$GNUPGHOME" "$carried" "$exported"' EXIT
# A step that fails, making a key, says which.
trap 'echo "FAILED: \"$BASH_COMMAND\" ended with status $?, line $LINENO"' ERR
source "$(dirname "$0")/table.sh"

# Makes a key named NAME (its user ID), made DAY days after 2000-01-01,
# signing with its primary key until EXPIRY, or with a subkey until
# SUBKEY-EXPIRY (a day of UTC, as gpg reads it in that zone); sets the
# variable NAME to its fingerprint.
day=0
make_key() {
    local name=$1 expiry=$2 subkey=${3-} fingerprint made usage=sign
    made=$(date -u -d "2000-01-01 + $day days" +%Y%m%dT000000)
    day=$((day + 1))
    [ -z "$subkey" ] || usage=cert
    fingerprint=$(bash "$keys" throwaway "$name" ed25519 "$usage" "$expiry" "$made")
    if [ -n "$subkey" ]; then
        TZ=UTC gpg --batch --quiet --passphrase '' --quick-add-key "$fingerprint" ed25519 sign "$subkey" 2>/dev/null
    fi
    printf -v "${name//-/_}" '%s' "$fingerprint"
}
in_2_years=$(date -u -d '+2 years' +%Y-%m-%d)
in_30_days=$(date -u -d '+30 days' +%Y-%m-%d)
make_key lasting "$in_2_years"
make_key forever never
make_key soon "$in_30_days"
make_key subkey-soon "$in_2_years" "$in_30_days"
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

# Keys whose files were exported before they were extended: one that
# expired within 90 days, and one that expired in two years, and now never.
make_key extended "$in_30_days"
make_key lengthened "$in_2_years"
for key in "$extended" "$lengthened"; do
    gpg --batch --armor --export "$key" >"$exported/$key.asc"
done
gpg --batch --quiet --passphrase '' --quick-set-expire "$extended" 2y 2>/dev/null
gpg --batch --quiet --passphrase '' --quick-set-expire "$lengthened" never 2>/dev/null

# The folder of the keys in force: KEYS, one file each, exported now but
# for those exported before.
carry() {
    local key
    rm -f "$carried"/*
    for key; do
        if [ -e "$exported/$key.asc" ]; then
            cp "$exported/$key.asc" "$carried/"
        else
            gpg --batch --armor --export "$key" >"$carried/$key.asc"
        fi
    done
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
    "$extended"                     "refused: The key $extended, as users get it from $carried/$extended.asc, expires on $in_30_days, sooner than GnuPG's copy of it, which expires on"
    "$lasting $lengthened"          "refused: The key $lengthened, as users get it from $carried/$lengthened.asc, expires on $in_2_years, sooner than GnuPG's copy of it, which never expires: export it again"
    "missing-home $lasting"         "refused: GNUPGHOME names $exported/nowhere, which does not exist"
    "file-home $lasting"            "refused: The GNUPGHOME, $exported/$lasting.asc, is no folder that $(id -un) can read"
)
# A case: the keys in force, and what keys.sh must answer. The GnuPG home
# is the test's, or one that is missing, or a file. A command that the
# refusal advises, on a line of its own, is run as given, and the keys
# must then sign.
tried() {
    local in_force=$1 outcome=$2 output result advice home=$GNUPGHOME
    if [ "$in_force" = none ]; then
        carry
    elif [ "$in_force" = misnamed ]; then
        # The key of one fingerprint in the file of another.
        carry "$lasting" && mv "$carried/$lasting.asc" "$carried/$forever.asc"
    else
        case $in_force in
        missing-home\ *) home=$exported/nowhere ;;
        file-home\ *) home=$exported/$lasting.asc && gpg --batch --armor --export "$lasting" >"$home" ;;
        esac
        # shellcheck disable=SC2086
        carry ${in_force#*-home }
    fi
    if output=$(GNUPGHOME=$home bash "$keys" signers "$carried" 2>&1); then
        result=$output
    else
        result="refused: $(tr '\n' ' ' <<<"$output")"
    fi
    if [[ $outcome == refused:* && $result == refused:*"${outcome#refused: }"* ]] || [ "$result" = "$outcome" ]; then
        echo "${result:-unsigned}"
    else
        fail "[$result], not [$outcome]"
    fi
    advice=$(sed -n 's/^    \([^ ]\)/\1/p' <<<"$output")
    if [ -n "$advice" ]; then
        bash -c "$advice"
        output=$(GNUPGHOME=$home bash "$keys" signers "$carried" 2>&1) ||
            fail "refused after its advice, $advice: $output"
        echo "after its advice, $advice: signs with $output"
    fi
}
table 2 1 tried "${cases[@]}"
exit "$failed"
