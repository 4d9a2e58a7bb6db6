#!/usr/bin/env bash
# Signs RPMs in place with an OpenPGP key, as rpmsign does, with the
# signature dated EPOCH (the changelog's date) instead of the clock's: an RSA
# signature holds nothing random, so a package signed again gives the same
# bytes. A key younger than that date cannot sign: a signature older than
# its key is refused by rpm's newer releases. Debian's rpm looks for gpg as
# gpg2, which Debian does not ship.
# usage: sign-rpm.sh KEY EPOCH RPM...
set -euo pipefail
key=$1 epoch=$2
shift 2
rpmsign --addsign --define "__gpg $(command -v gpg)" --define "_gpg_name $key" \
    --define "_gpg_sign_cmd_extra_args --batch --faked-system-time $epoch!" \
    "$@" >/dev/null
