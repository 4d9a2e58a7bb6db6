#!/usr/bin/env bash
# The RPM as rpm and dnf see it: the files it installs with their modes,
# owners and flags (CONTENTS: documents %doc, the licence %license), its
# header's tags, requirements, provisions and newest changelog heading
# (HEADER, VERSION standing for the version, ARCH for the processor and ISA
# for rpm's name of it); its program a hardened static PIE, stripped.
# usage: check-rpm.sh RPM VERSION ARCH ISA CONTENTS HEADER
set -euo pipefail
source "$(dirname "$0")/../package/common.sh"
rpm=$(realpath "$1") version=$2 arch=$3 isa=$4 contents=$5 header=$6
artifact=$(basename "$rpm")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check_rpm_files "$rpm" "$(expected "$contents")"
check_rpm_header "$rpm" "$(expected "$header" | sed "s/VERSION/$version/g; s/ARCH/$arch/; s/ISA/$isa/")"

(cd "$work" && rpm2cpio "$rpm" | cpio -idm --quiet ./usr/bin/catalogo-cd)
if [ ! -f "$work/usr/bin/catalogo-cd" ]; then
    fail "no program /usr/bin/catalogo-cd to check"
    exit 1
fi
check_static_pie "$work/usr/bin/catalogo-cd"
[ "$failed" = 0 ] && echo "checked: $artifact"
exit "$failed"
