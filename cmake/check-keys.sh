#!/usr/bin/env bash
# The releaser's OpenPGP keys, as CATALOGO_GPG_KEY names them: one key, or
# during a rotation two, the old one first, then the new one. Each must be
# in GnuPG's keyring with its secret part, able to sign, and good for 90
# days more at least: a key that expires sooner is refused, saying which and
# when, so that it is extended, or its successor announced, while every user
# can still fetch the news. And they must be the keys in force that the
# keyring and release packages carry, CARRIED (packaging/keys/ or the folder
# CATALOGO_PUBLIC_KEYS names, a FINGERPRINT.asc each): a user's machine
# trusts those alone.
# usage: check-keys.sh CARRIED KEY [KEY]
set -euo pipefail
days=90
carried=$1
shift
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "CATALOGO_GPG_KEY names one key, or during a rotation two (the old one, then the new" \
        "one), not $#: $*" >&2
    exit 1
fi
now=$(date +%s)
signing=()
limit=$((now + days * 86400))
for key; do
    if ! listing=$(gpg --batch --with-colons --fixed-list-mode --list-secret-keys -- "$key" 2>/dev/null); then
        echo "The key $key of CATALOGO_GPG_KEY has no secret part in GnuPG's keyring: it cannot sign." >&2
        exit 1
    fi
    # The key stops signing when the primary key expires, or the last of the
    # keys that sign for it (the primary or a subkey) does. An empty date
    # is none.
    read -r fingerprint expires < <(awk -F: '
        $1 == "sec" { primary = $7 }
        $1 == "fpr" && !fpr { fpr = $10 }
        ($1 == "sec" || $1 == "ssb") && $12 ~ /s/ && $2 !~ /[erd]/ {
            signs = 1
            if ($7 == "") forever = 1
            else if ($7 > last) last = $7
        }
        END {
            if (!signs) { print fpr, "none"; exit }
            until = forever ? "" : last
            if (primary != "" && (until == "" || primary < until)) until = primary
            print fpr, (until == "" ? "never" : until)
        }' <<<"$listing")
    if [ "$expires" = none ]; then
        echo "The key $fingerprint of CATALOGO_GPG_KEY has no key that can sign." >&2
        exit 1
    elif [ "$expires" != never ] && [ "$expires" -lt "$limit" ]; then
        echo "The key $fingerprint of CATALOGO_GPG_KEY expires on" \
            "$(date -u -d "@$expires" +%Y-%m-%d), within $days days: extend it, or rotate to a" \
            "new one (HACKING.md, \"Keys, and a rotation\")." >&2
        exit 1
    fi
    echo "The key $fingerprint signs until $([ "$expires" = never ] && echo "it is revoked" ||
        date -u -d "@$expires" +%Y-%m-%d)"
    signing+=("$fingerprint")
done

# The keys the packages carry, each file holding the key it is named after.
held=()
for file in "$carried"/*.asc; do
    [ -e "$file" ] || continue
    fingerprint=$(gpg --batch --with-colons --show-keys "$file" 2>/dev/null |
        awk -F: '$1 == "pub" { getline; print $10 }')
    if [ "$fingerprint" != "$(basename "$file" .asc)" ]; then
        echo "$file holds the key [${fingerprint//$'\n'/ }], not the one its name gives:" \
            "one key a file, named FINGERPRINT.asc." >&2
        exit 1
    fi
    held+=("$fingerprint")
done
if [ "$(printf '%s\n' "${signing[@]}" | sort)" != "$(printf '%s\n' "${held[@]}" | sort)" ]; then
    echo "The keys that sign, ${signing[*]}, are not the keys in force that the packages carry," \
        "${held[*]:-none} ($carried/): a key signs once it is there, in packaging/keys/ or the" \
        "folder that CATALOGO_PUBLIC_KEYS names (HACKING.md, \"Keys, and a rotation\")." >&2
    exit 1
fi
