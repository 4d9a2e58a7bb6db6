#!/usr/bin/env bash
# The RPM as rpm and dnf see it: the files it installs with their modes,
# owners and flags (CONTENTS: documents %doc, the licence %license), its
# header's tags, requirements, provisions and newest changelog heading
# (HEADER, VERSION standing for the version, ARCH for the processor and ISA
# for rpm's name of it); its program a hardened static PIE, stripped.
# usage: check-rpm.sh RPM VERSION ARCH ISA CONTENTS HEADER
set -euo pipefail
source "$(dirname "$0")/common.sh"
rpm=$(realpath "$1") version=$2 arch=$3 isa=$4 contents=$5 header=$6
artifact=$(basename "$rpm")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# rpm warns of a signature by a key it does not know; the signature has a
# test of its own.
query() {
    rpm -qp "$@" "$rpm" 2>/dev/null
}

same "the file list" "$(expected "$contents")" \
    "$(query --qf '[%{FILEMODES:perms} %{FILEUSERNAME}/%{FILEGROUPNAME} %{FILEFLAGS:fflags} %{FILENAMES}\n]' |
        awk '{ print $1, $2, (NF == 3 ? "-" : $3), $NF }')"

fields=$(expected "$header" | sed "s/VERSION/$version/g; s/ARCH/$arch/; s/ISA/$isa/")
actual=$(while IFS=: read -r tag _; do
    case $tag in
    Requires) ;;
    Provides) ;;
    Changelog) echo "$tag: $(query --qf '%{CHANGELOGNAME}')" ;;
    *) echo "$tag: $(query --qf "%{$tag}")" ;;
    esac
done <<<"$(grep -v '^\(Requires\|Provides\):' <<<"$fields")"
query --requires | sed 's/^/Requires: /'
query --provides | sed 's/^/Provides: /')
# The header's tags in the order of HEADER, requirements and provisions after.
same "the header" "$(grep -v '^\(Requires\|Provides\):' <<<"$fields"; grep '^\(Requires\|Provides\):' <<<"$fields")" \
    "$actual"

(cd "$work" && rpm2cpio "$rpm" | cpio -idm --quiet ./usr/bin/catalogo-cd)
if [ ! -f "$work/usr/bin/catalogo-cd" ]; then
    fail "no program /usr/bin/catalogo-cd to check"
    exit 1
fi
check_static_pie "$work/usr/bin/catalogo-cd"
[ "$failed" = 0 ] && echo "checked: $artifact"
exit "$failed"
