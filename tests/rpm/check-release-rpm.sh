#!/usr/bin/env bash
# catalogo-cd-release as rpm and dnf see it: the files it installs with their
# modes, owners and flags (CONTENTS), its header's tags, requirements,
# provisions and newest changelog heading (HEADER, VERSION standing for the
# version); the .repo byte for byte (REPO), dnf's and zypper's; the key file the keys of the
# folder KEYS (FINGERPRINT.asc each) one after the other in the order of
# their names, each the key its name says. Signed, the keys it installs are
# those that verify it, as they verify every RPM of the release.
# usage: check-release-rpm.sh RPM VERSION KEYS CONTENTS HEADER REPO [signed]
set -euo pipefail
source "$(dirname "$0")/../package/common.sh"
rpm=$(realpath "$1") version=$2 keys=$3 contents=$4 header=$5 repo=$6 signed=${7:-}
artifact=$(basename "$rpm")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The keys' names in C's order, as the package's build takes them.
export LC_ALL=C

check_rpm_files "$rpm" "$(expected "$contents")"
check_rpm_header "$rpm" "$(expected "$header" | sed "s/VERSION/$version/g")"

mkdir "$work/root"
(cd "$work/root" && rpm2cpio "$rpm" | cpio -idm --quiet)
expected "$repo" >"$work/expected.repo"
for entry in /etc/yum.repos.d/catalogo-cd.repo /etc/zypp/repos.d/catalogo-cd.repo; do
    same_file "$entry" "$work/expected.repo" "$work/root$entry"
done

key_file=$work/root/etc/pki/rpm-gpg/RPM-GPG-KEY-catalogo-cd
key_files=("$keys"/*.asc)
cat "${key_files[@]}" >"$work/expected.keys"
same_file "${key_file#"$work/root"}, the keys of $keys one after the other" \
    "$work/expected.keys" "$key_file"
# Each primary key's fingerprint, in the file's order: that of the name of
# the file it came from.
mkdir -m 700 "$work/gnupg"
same "the keys' fingerprints (their files' names)" \
    "$(for file in "${key_files[@]}"; do basename "$file" .asc; done)" \
    "$(GNUPGHOME=$work/gnupg bash "$(dirname "$0")/../../release/keys.sh" fingerprints "$key_file")"

if [ "$signed" = signed ]; then
    if ! report=$(rpm --dbpath "$work/db" --import "$key_file" 2>&1); then
        fail "rpm --import of the keys it installs: $report"
    elif ! report=$(rpm --dbpath "$work/db" -K "$rpm" 2>&1) || [[ $report != *"digests signatures OK" ]]; then
        fail "rpm -K with the keys it installs: $report"
    fi
fi
[ "$failed" = 0 ] && echo "checked: $artifact"
exit "$failed"
