#!/usr/bin/env bash
# The next version's installer over this one's, as an administrator upgrades:
# it replaces it, with a product code of its own, and Apps & features lists
# the next version alone; this version's installer over the next one's is
# refused with Windows Installer's fatal error and changes nothing. NEW-FILES
# are the next version's files; INSTALLER names the entry of Apps & features.
# usage: check-msi-upgrade.sh WINE OLD-MSI NEW-MSI NEW-VERSION NEW-FILES INSTALLER
set -euo pipefail
source "$(dirname "$0")/msi-common.sh"
wine=$1 old=$2 new=$3 new_version=$4 new_files=$5 expected_values=$6
artifact=$(basename "$new")
name=$(installer_value "$expected_values" Uninstall DisplayName)

msiexec /i "$old" || fail "msiexec /i of the older version ended with status $?"
msiexec /i "$new" || fail "msiexec /i of the newer version ended with status $?"
[ "$(property "$old" ProductCode)" != "$(property "$new" ProductCode)" ] ||
    fail "both versions have the product code $(property "$new" ProductCode)"
listed=$(entries "$name")
same "the entries of Apps & features named $name after the upgrade" \
    "$(property "$new" ProductCode)|$new_version" "$listed"
check_files "$new_files"
# Windows Installer's 1603, fatal error, as wine reports it.
status=0
msiexec /i "$old" || status=$?
[ "$status" -eq $((1603 % 256)) ] || fail "the older version over the newer ended with status $status, not 1603"
same "the entries of Apps & features named $name after the refused downgrade" "$listed" "$(entries "$name")"
check_files "$new_files"
[ "$failed" = 0 ] && echo "upgraded to $new_version, and the downgrade refused"
exit "$failed"
