#!/usr/bin/env bash
# HACKING.md's commands that make a releaser's key, extend it and export it
# (the block named key-make, read by release/page_commands.py), run as they
# stand, in one shell, in a GnuPG home made for the test and a folder that
# holds packaging/keys/, FINGERPRINT standing for the new key's fingerprint
# as the page says. The releaser's answers: a pinentry of the test's types
# the passphrase that gpg-agent asks for, and gpg asks nothing else (batch,
# in the home's gpg.conf). Then the home holds one key, of the page's user
# ID, that signs, asked a passphrase for, expiring two years from today;
# packaging/keys/ holds its public part alone, as FINGERPRINT.asc; and
# release/keys.sh takes that folder as the keys in force, the key signing.
# usage: check-key-commands.sh SOURCE SCRATCH
set -euo pipefail
source_tree=$(realpath "$1") scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/packaging/keys"
scratch=$(realpath "$scratch")
keys=$source_tree/release/keys.sh
# GnuPG's agent listens on a socket in its home, whose path must be short.
GNUPGHOME=$(mktemp -d "${TMPDIR:-/tmp}/gnupg.XXXXXX")
export GNUPGHOME
trap 'gpgconf --kill all; rm -rf "$GNUPGHOME"' EXIT

# The pinentry that gpg-agent starts, as a releaser who types the
# passphrase each time it is asked for, in the Assuan protocol; each request
# is written to its log.
cat >"$scratch/pinentry" <<END
#!/usr/bin/env bash
echo 'OK Pleased to meet you'
while read -r request rest; do
    echo "\$request" >>'$scratch/pinentry.log'
    case \$request in
    GETPIN) echo 'D a passphrase of the test, long enough for any check'; echo OK ;;
    BYE) echo OK; exit 0 ;;
    *) echo OK ;;
    esac
done
END
chmod +x "$scratch/pinentry"
echo "pinentry-program $scratch/pinentry" >"$GNUPGHOME/gpg-agent.conf"
echo batch >"$GNUPGHOME/gpg.conf"

# The page's block, FINGERPRINT the newest secret key's when the line runs.
block=$(python3 "$source_tree/release/page_commands.py" "$source_tree/HACKING.md" key-make)
cat >"$scratch/commands.sh" <<'END'
set -euo pipefail
newest_key() {
    gpg --with-colons --list-secret-keys |
        awk -F: '$1 == "sec" { primary = 1 } $1 == "fpr" && primary { fingerprint = $10; primary = 0 } END { print fingerprint }'
}
END
echo "${block//FINGERPRINT/\$(newest_key)}" >>"$scratch/commands.sh"

failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}
if ! (cd "$scratch" && bash "$scratch/commands.sh") >"$scratch/log" 2>&1; then
    cat "$scratch/log"
    echo "FAILED: HACKING.md's commands of a new key stopped (above):"
    cat "$scratch/commands.sh"
    exit 1
fi

listed=$(gpg --with-colons --list-secret-keys)
key=$(awk -F: '$1 == "fpr" { print $10; exit }' <<<"$listed")
user=$(awk -F: '$1 == "uid" { print $10 }' <<<"$listed")
expires=$(awk -F: '$1 == "sec" { print $7 }' <<<"$listed")
[ "$(grep -c '^sec:' <<<"$listed")" = 1 ] || fail "the GnuPG home holds other than one secret key: $listed"
wanted=$(grep -o "quick-generate-key '[^']*'" <<<"$block" | cut -d "'" -f 2)
[ "$user" = "$wanted" ] || fail "the key's user ID is [$user], not the page's [$wanted]"
grep -qx GETPIN "$scratch/pinentry.log" 2>/dev/null || fail "gpg-agent asked for no passphrase"
# Two years, as gpg counts them (365 days each), from the time the lines ran.
now=$(date +%s)
if [ -z "$expires" ] || [ $((expires - now)) -lt $((730 * 86400 - 3600)) ] ||
    [ $((expires - now)) -gt $((730 * 86400)) ]; then
    fail "the key expires on [$(date -u -d "@${expires:-0}" +%F 2>/dev/null)], not two years from today"
fi
files=$(cd "$scratch/packaging/keys" && ls -A)
[ "$files" = "$key.asc" ] || fail "packaging/keys/ holds [$files], not $key.asc alone"
if [ -f "$scratch/packaging/keys/$key.asc" ]; then
    shown=$(gpg --with-colons --show-keys "$scratch/packaging/keys/$key.asc" 2>/dev/null)
    ! grep -q '^sec:' <<<"$shown" || fail "$key.asc holds the secret key"
    [ "$(bash "$keys" fingerprints "$scratch/packaging/keys/$key.asc")" = "$key" ] ||
        fail "$key.asc holds the keys [$(bash "$keys" fingerprints "$scratch/packaging/keys/$key.asc")]"
fi
signers=$(bash "$keys" signers "$scratch/packaging/keys" 2>&1) || true
[ "$signers" = "$key" ] || fail "keys.sh signers says [$signers] of the folder, not $key"
[ "$failed" = 0 ] && echo "HACKING.md's commands made the key $key ($user), asked a passphrase," \
    "extended it to $(date -u -d "@$expires" +%F) and exported it as packaging/keys/$key.asc, which keys.sh takes"
exit "$failed"
