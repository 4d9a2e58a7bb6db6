#!/usr/bin/env bash
# The Windows installer installed as an administrator installs it: the files
# of FILES (the unpacked ZIP) in Program Files\catalogo-cd, one Start menu
# shortcut to the program, and the entry of Apps & features that INSTALLER
# gives (VERSION standing for the version) with the program's ICON. Writes
# the prefix's state before the install to SNAPSHOT.*, for the uninstall to
# compare against.
# usage: check-msi-install.sh WINE MSI VERSION INSTALLER FILES ICON SNAPSHOT
set -euo pipefail
source "$(dirname "$0")/msi-common.sh"
wine=$1 msi=$2 version=$3 expected_values=$4 files=$5 icon=$6 snapshot=$7
artifact=$(basename "$msi")

snapshot "$snapshot"
msiexec /i "$msi" || fail "msiexec /i ended with status $?"
check_files "$files"

# Wine puts a machine's shortcuts in the user's Start menu; Windows in every
# user's. Either way there is one, to the installed program and started in
# its folder.
shortcut=$(installer_value "$expected_values" Shortcut Name).lnk
mapfile -t links < <(find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/*' -name '*.lnk')
if [ "${#links[@]}" -ne 1 ] || [ "$(basename "${links[0]}")" != "$shortcut" ]; then
    fail "the Start menu holds [${links[*]}], not one $shortcut"
else
    strings -a "${links[0]}" | grep -qx 'C:\\Program Files\\catalogo-cd\\catalogo-cd.exe' ||
        fail "the shortcut does not start C:\\Program Files\\catalogo-cd\\catalogo-cd.exe"
    strings -a -el "${links[0]}" | grep -qx 'C:\\Program Files\\catalogo-cd\\' ||
        fail "the shortcut does not start in C:\\Program Files\\catalogo-cd\\"
fi

values=$(installer "$expected_values" Uninstall "$version")
entry=$(reg_query "$uninstall_key\\$(property "$msi" ProductCode)")
same "the entry of Apps & features" "$values" "$(while IFS=$'\t' read -r name _; do
    printf '%s\t%s\n' "$name" "$(reg_value "$name" <<<"$entry")"
done <<<"$values")"
# The icon Apps & features shows: Windows Installer keeps a copy of it.
product_icon=$(reg_query 'HKLM\Software\Classes\Installer\Products' /s | reg_value ProductIcon)
icon_file=$("$wine" winepath -u "$product_icon" </dev/null 2>/dev/null || true)
if [ -z "$product_icon" ] || ! cmp -s "$icon" "$icon_file"; then
    fail "the product's icon '$product_icon' is not the program's icon"
fi
[ "$failed" = 0 ] && echo "installed: $artifact"
exit "$failed"
