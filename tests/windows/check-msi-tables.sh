#!/usr/bin/env bash
# The Windows installer's tables, as Windows Installer reads them: the
# properties, summary and launch condition of INSTALLER (VERSION standing for
# the version), the icon of Apps & features, and a package code of its own.
# usage: check-msi-tables.sh MSI VERSION INSTALLER
set -euo pipefail
source "$(dirname "$0")/msi-common.sh"
msi=$1 version=$2 expected_values=$3
artifact=$(basename "$msi")

properties=$(installer "$expected_values" Property "$version")
same "the Property table" "$properties" "$(while IFS=$'\t' read -r name _; do
    printf '%s\t%s\n' "$name" "$(property "$msi" "$name")"
done <<<"$properties")"

summary=$(msiinfo suminfo "$msi")
fields=$(installer "$expected_values" Summary "$version")
same "the summary" "$fields" "$(while IFS=$'\t' read -r name _; do
    printf '%s\t%s\n' "$name" "$(sed -n "s/^$name: //p" <<<"$summary")"
done <<<"$fields")"

# A downgrade is refused, in Italian.
same "the LaunchCondition table" "$(installer "$expected_values" LaunchCondition "$version")" \
    "$(table "$msi" LaunchCondition)"

# Apps & features shows the icon that ARPPRODUCTICON names in the Icon table.
# Exporting a table with a binary column writes its streams into the current
# folder: a scratch one.
icons=$(cd "$(mktemp -d)" && table "$msi" Icon && rm -r "$PWD")
same "the Icon table's names" "$(property "$msi" ARPPRODUCTICON)" "$(cut -f1 <<<"$icons")"

# The package code is a GUID, different from the product code.
package_code=$(sed -n 's/^Revision number (UUID): //p' <<<"$summary")
[[ $package_code =~ ^\{[0-9A-F-]{36}\}$ ]] || fail "the package code '$package_code' is not a GUID"
[ "$package_code" != "$(property "$msi" ProductCode)" ] || fail "the package code is the product code"
[ "$failed" = 0 ] && echo "checked: $artifact"
exit "$failed"
