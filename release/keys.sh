#!/usr/bin/env bash
# The releaser's OpenPGP keys. The keys in force are the files of one
# folder, packaging/keys/ or CATALOGO_PUBLIC_KEYS, a FINGERPRINT.asc each,
# which the keyring and release packages carry; this tells what follows.
#
#   keys.sh fingerprints FILE...   each key's primary fingerprint, a line each
#   keys.sh signers FOLDER         the keys that sign, oldest first, on one
#                                  line: all of FOLDER's where GnuPG holds
#                                  every secret part, none where it holds none
#   keys.sh throwaway NAME [ALGORITHM [USAGE [EXPIRY [MADE]]]]
#                                  a key for the tests in GNUPGHOME, without a
#                                  passphrase, "NAME <name@example.invalid>",
#                                  ed25519, signing, never expiring (EXPIRY
#                                  YYYY-MM-DD is a day of UTC), made on MADE
#                                  (--faked-system-time); prints its fingerprint
#
# `signers` refuses a GnuPG home it cannot read, a file holding another key
# than its name says, a set of which GnuPG holds some secret parts but not
# all, a key that cannot sign for 90 days more (so that users can still
# fetch the news of its extension or successor), and a file by which its key
# expires sooner than GnuPG's copy (extended, not exported). Dates are UTC's.
# The oldest key comes first: during a rotation it alone signs what carries
# one signature (the RPMs, repomd.xml), since every user trusts it already.
set -euo pipefail
days=90

# The keys of FILE..., or of the standard input without one.
fingerprints() {
    # Reading a file needs no keyring: a home of its own, so that gpg makes
    # none in the user's.
    local home status=0
    home=$(mktemp -d)
    gpg --homedir "$home" --batch --with-colons --show-keys -- "$@" 2>/dev/null |
        awk -F: '$1 == "pub" { primary = 1 } $1 == "fpr" && primary { print $10; primary = 0 }' || status=$?
    rm -rf "$home"
    return "$status"
}

# A key's creation and its last time of signing, from gpg's listing of KEY
# by OPTION (--list-secret-keys for GnuPG's copy, --show-keys for a file):
# the primary key's expiry or the last of its signing keys', whichever is
# sooner; never, or none where no key of it can sign. Fails without the key.
life() {
    gpg --batch --with-colons --fixed-list-mode "$1" -- "$2" 2>/dev/null | awk -F: '
        $1 == "sec" || $1 == "pub" { created = $6; primary = $7 }
        ($1 ~ /^(sec|ssb|pub|sub)$/) && $12 ~ /s/ && $2 !~ /[erd]/ {
            signs = 1
            if ($7 == "") forever = 1
            else if ($7 > last) last = $7
        }
        END {
            if (!signs) { print created, "none"; exit }
            until = forever ? "" : last
            if (primary != "" && (until == "" || primary < until)) until = primary
            print created, (until == "" ? "never" : until)
        }'
}

# Whether the life that ends at FIRST (a time, never or none) is shorter
# than the one that ends at SECOND.
sooner() {
    case $1:$2 in
    *:none | never:*) return 1 ;;
    none:* | *:never) return 0 ;;
    *) [ "$1" -lt "$2" ] ;;
    esac
}

day() { date -u -d "@$1" +%Y-%m-%d; }

lasts() {
    case $1 in
    never) echo "never expires" ;;
    none) echo "can sign with none of its keys" ;;
    *) echo "expires on $(day "$1")" ;;
    esac
}

# Else gpg fails on every key, and the release would not say why.
readable_home() {
    local home=${GNUPGHOME:-$HOME/.gnupg} name=GNUPGHOME
    [ -n "${GNUPGHOME-}" ] || name='GnuPG home'
    if [ -z "${GNUPGHOME-}" ] && [ ! -e "$home" ]; then
        return 0
    elif [ ! -e "$home" ]; then
        echo "GNUPGHOME names $home, which does not exist: name the GnuPG home that holds the" \
            "keys in force, or leave it unset for ~/.gnupg (HACKING.md, \"Cutting a release\")." >&2
        return 1
    elif [ ! -d "$home" ] || [ ! -r "$home" ] || [ ! -x "$home" ]; then
        echo "The $name, $home, is no folder that $(id -un) can read: name the GnuPG home that" \
            "holds the keys in force (HACKING.md, \"Cutting a release\")." >&2
        return 1
    fi
}

signers() {
    local folder=$1 file fingerprint life row created expires carried held=() lacking=() rows=()
    # Without GnuPG no key can sign.
    command -v gpg >/dev/null || return 0
    readable_home || return 1
    for file in "$folder"/*.asc; do
        [ -e "$file" ] || continue
        fingerprint=$(fingerprints "$file")
        if [ "$fingerprint" != "$(basename "$file" .asc)" ]; then
            echo "$file holds the key [${fingerprint//$'\n'/ }], not the one its name gives:" \
                "one key a file, named FINGERPRINT.asc." >&2
            return 1
        fi
        if life=$(life --list-secret-keys "$fingerprint") && [ -n "$life" ]; then
            held+=("$fingerprint $life")
        else
            lacking+=("$fingerprint")
        fi
    done
    if ((${#held[@]} == 0)); then
        return 0
    elif ((${#lacking[@]} > 0)); then
        echo "GnuPG holds the secret keys of some of the keys in force ($folder), not of" \
            "${lacking[*]}: a release signs with every one of them, or with none (HACKING.md," \
            "\"Keys, and a rotation\")." >&2
        return 1
    fi
    local limit=$(($(date +%s) + days * 86400))
    for row in "${held[@]}"; do
        read -r fingerprint created expires <<<"$row"
        file=$folder/$fingerprint.asc
        carried=$(life --show-keys "$file")
        carried=${carried##* }
        if [ "$expires" = none ]; then
            echo "The key $fingerprint has no key that can sign." >&2
            return 1
        elif [ "$expires" != never ] && [ "$expires" -lt "$limit" ]; then
            echo "The key $fingerprint expires on $(day "$expires"), within" \
                "$days days: extend it, or rotate to a new one (HACKING.md, \"Keys, and a rotation\")." >&2
            return 1
        elif sooner "${carried:-none}" "$expires"; then
            echo "The key $fingerprint, as users get it from $file, $(lasts "${carried:-none}")," \
                "sooner than GnuPG's copy of it, which $(lasts "$expires"): export it again, and commit" \
                "the file:" >&2
            printf '    gpg --armor --export %s >%q\n' "$fingerprint" "$(realpath "$file")" >&2
            return 1
        fi
        rows+=("$created $fingerprint")
    done
    printf '%s\n' "${rows[@]}" | sort -n -k1,1 -k2,2 | awk '{ print $2 }' | paste -sd ' '
}

throwaway() {
    local name=$1 algorithm=${2:-ed25519} usage=${3:-sign} expiry=${4:-never} made=${5-} address user
    address=${name,,}
    user="$name <${address// /-}@example.invalid>"
    # gpg reads a day as its noon in the local zone, which in Kiritimati
    # (UTC+14) is the day before's in UTC.
    TZ=UTC gpg --batch --quiet --passphrase '' ${made:+--faked-system-time "$made"} --quick-generate-key \
        "$user" "$algorithm" "$usage" "$expiry" 2>/dev/null
    gpg --batch --export "=$user" 2>/dev/null | fingerprints
}

case ${1-}:$# in
fingerprints:*) shift && fingerprints "$@" ;;
signers:2) signers "$2" ;;
throwaway:[2-6]) shift && throwaway "$@" ;;
*)
    echo "usage: $0 fingerprints FILE... | signers FOLDER | throwaway NAME [ALGORITHM [USAGE [EXPIRY [MADE]]]]" >&2
    exit 2
    ;;
esac
