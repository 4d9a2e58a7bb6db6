#!/usr/bin/env bash
# The Windows installer's product removed as an administrator removes it: the
# prefix is left as it was before the install, whose state the install wrote
# to SNAPSHOT.*, but for Windows Installer's own folder and keys, empty.
# usage: check-msi-uninstall.sh WINE MSI SNAPSHOT
set -euo pipefail
source "$(dirname "$0")/msi-common.sh"
wine=$1 msi=$2 snapshot=$3
artifact=$(basename "$msi")

msiexec /x "$msi" || fail "msiexec /x ended with status $?"
snapshot "$snapshot.after"
if comm -13 "$snapshot.files" "$snapshot.after.files" | grep -v '^d \./windows/Installer$'; then
    fail "the uninstall left these behind"
fi
if comm -23 "$snapshot.files" "$snapshot.after.files" | grep .; then
    fail "the uninstall removed these"
fi
for root in HKLM HKCU; do
    if diff "$snapshot.$root.txt" "$snapshot.after.$root.txt" | grep '^[<>]' |
        grep -v -e '^> $' -e '^> \[HKEY_[^]]*\\Installer\(\\[^]]*\)\?\]$'; then
        fail "the uninstall changed these in $root\\Software"
    fi
done
[ "$failed" = 0 ] && echo "uninstalled: $artifact, and the prefix as it was"
exit "$failed"
