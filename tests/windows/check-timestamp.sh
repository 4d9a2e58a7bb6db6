#!/usr/bin/env bash
# A signed executable or installer whose signature outlives its certificate:
# osslsigncode finds in it a timestamp that verifies against ROOT, and accepts
# it a year after CERTIFICATE expires (faketime); a copy signed by the same
# certificate without a timestamp, which it accepts the day before, it
# refuses then.
# usage: check-timestamp.sh ROOT CERTIFICATE KEY FILE SCRATCH
set -euo pipefail
root=$1 certificate=$2 key=$3 file=$4 scratch=$5
artifact=$(basename "$file")
rm -rf "$scratch"
mkdir -p "$scratch"

# fail LOG MESSAGE: shows osslsigncode's words, then what failed.
fail() {
    cat "$1"
    echo "FAILED: $artifact: $2"
    exit 1
}
# verify WHEN FILE LOG: osslsigncode's verdict on FILE at WHEN, against ROOT.
# faketime reads WHEN in the local zone, but where it names its own.
verify() {
    faketime "$1" osslsigncode verify -CAfile "$root" -TSA-CAfile "$root" -in "$2" >"$3" 2>&1
}

expiry=$(openssl x509 -in "$certificate" -noout -enddate | cut -d= -f2)
before=$(date -u -d "$expiry - 1 day" '+%Y-%m-%d %H:%M:%S UTC')
after=$(date -u -d "$expiry + 1 year" '+%Y-%m-%d %H:%M:%S UTC')
# A clock that faketime does not move would check nothing.
[ "$(faketime "$after" date -u '+%Y-%m-%d')" = "${after%% *}" ] ||
    { echo "FAILED: faketime does not set the clock to $after"; exit 1; }

log=$scratch/now.log
if ! osslsigncode verify -CAfile "$root" -TSA-CAfile "$root" -in "$file" >"$log" 2>&1 ||
    ! grep -q '^Timestamp Server Signature verification: ok' "$log"; then
    fail "$log" "its signature carries no timestamp that verifies against $root"
fi
verify "$after" "$file" "$scratch/after.log" ||
    fail "$scratch/after.log" "its signature is refused on $after, a year after the certificate expired"

# The same file signed by the same certificate, without a timestamp.
unsigned=$scratch/unsigned-$artifact
untimestamped=$scratch/untimestamped-$artifact
osslsigncode remove-signature -in "$file" -out "$unsigned" >/dev/null
osslsigncode sign -certs "$certificate" -key "$key" -h sha256 -in "$unsigned" -out "$untimestamped" \
    >/dev/null
verify "$before" "$untimestamped" "$scratch/untimestamped-before.log" ||
    fail "$scratch/untimestamped-before.log" \
        "a copy signed without a timestamp is refused on $before, before the certificate expired"
if verify "$after" "$untimestamped" "$scratch/untimestamped-after.log"; then
    fail "$scratch/untimestamped-after.log" \
        "a copy signed without a timestamp is accepted on $after, after the certificate expired"
fi
echo "timestamped: $artifact, valid on $after, a year after its certificate expired," \
    "when a copy signed without a timestamp is refused"
