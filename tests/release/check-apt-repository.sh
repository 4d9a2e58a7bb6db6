#!/usr/bin/env bash
# The signed apt repository as a Debian user walks it, in a throwaway Debian
# 12 root made by mmdebstrap (not this machine's system), the repository
# served over HTTP from 127.0.0.1: the key and the .sources file fetched and
# installed as the README says, `apt update`, `apt install catalogo-cd` and
# the transcripts against the installed program; gdb with the debug symbols
# package names main.cpp and a line of it; the arm64 index resolves; the
# next version's repository (its packages made by the build with the patch
# number raised, the repository made and signed by the same step and key)
# upgrades it, and the program says nothing different; `apt remove` and
# `apt purge` leave no file behind; and apt refuses the repository signed by
# another key, with a byte of a Packages file or of a .deb changed, and
# unsigned.
#
# usage: check-apt-repository.sh REPOSITORY NEXT-DEBS SCRATCH RUNNER
# REPOSITORY is the release's, made and signed by cmake/repository.sh with
# CATALOGO_GPG_KEY (from GNUPGHOME), with its catalogo-cd.sources; NEXT-DEBS
# a folder of the next version's .debs (the patch number raised), the
# package and its debug symbols; RUNNER the test runner, which drives the
# installed program. Needs root (mmdebstrap, chroot).
set -euo pipefail
repository=$(realpath "$1") next_debs=$(realpath "$2") scratch=$3 runner=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)
repository_script=$here/../../cmake/repository.sh
rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(realpath "$scratch")
root=$scratch/root
source "$here/repository-common.sh"

version=$(dpkg-deb -f "$(ls "$repository"/pool/main/c/catalogo-cd/catalogo-cd_*_amd64.deb)" Version)
if ! next_deb=$(ls "$next_debs"/catalogo-cd_*_amd64.deb 2>/dev/null); then
    echo "FAILED: no catalogo-cd_*_amd64.deb in $next_debs"
    exit 1
fi
next=$(dpkg-deb -f "$next_deb" Version)
[ "$next" = "${version%.*}.$((${version##*.} + 1))" ] ||
    fail "the next version's packages are $next, not the patch number of $version raised"

in_root() {
    env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive chroot "$root" "$@"
}

echo "Making the throwaway root"
SECONDS=0
mmdebstrap --quiet --variant=apt --include=gdb,curl bookworm "$root"
echo "made in $SECONDS s"
# Only the repository under test is asked from here on. dpkg runs without a
# terminal of its own: the root has no /dev/pts.
: >"$root/etc/apt/sources.list"
rm -f "$root"/etc/apt/sources.list.d/*
echo 'Dpkg::Use-Pty "false";' >"$root/etc/apt/apt.conf.d/90-no-pty"

# Nothing of an earlier repository may stay in apt's lists or cache.
forget() {
    in_root apt-get clean
    rm -rf "$root"/var/lib/apt/lists/*
}
start_server apt "$repository"
trap 'kill $server' EXIT

# As the README says, with the release's address replaced by this server's.
in_root install -d -m 0755 /etc/apt/keyrings
in_root curl -fsSLo /etc/apt/keyrings/catalogo-cd-archive-keyring.gpg "$url/catalogo-cd-archive-keyring.gpg"
in_root curl -fsSLo /etc/apt/sources.list.d/catalogo-cd.sources "$url/catalogo-cd.sources"
sed -i "s|^URIs: .*|URIs: $url|" "$root/etc/apt/sources.list.d/catalogo-cd.sources"

# What the root holds apart from apt's and dpkg's own records, and the
# bytecode that Python (gdb's) leaves beside its modules.
snapshot() {
    (cd "$root" && find . \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./var/cache \
        -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./var/log -o -path ./root \
        -o -name __pycache__ \) -prune \
        -o -printf '%y %m %p\n' | LC_ALL=C sort)
}

# apt-get in the root must succeed with no warning.
apt_ok() {
    local output
    if ! output=$(in_root apt-get "$@" 2>&1) || grep -q '^[WE]:' <<<"$output"; then
        echo "$output"
        fail "apt-get $* did not succeed cleanly"
        return 1
    fi
}

installed_version() {
    in_root dpkg-query -W -f '${Version}' "$1" 2>/dev/null || true
}

before=$(snapshot)
apt_ok update
apt_ok install -y catalogo-cd catalogo-cd-dbgsym
for package in catalogo-cd catalogo-cd-dbgsym; do
    [ "$(installed_version $package)" = "$version" ] ||
        fail "apt installed $package $(installed_version $package), not $version"
done
transcripts "$version"
line=$(in_root gdb -batch -ex 'info line main' /usr/bin/catalogo-cd 2>&1)
[[ $line =~ ^Line\ [0-9]+\ of\ \"[^\"]*main\.cpp\" ]] ||
    fail "gdb with catalogo-cd-dbgsym does not find main() in main.cpp: $line"
echo "installed $version: the transcripts pass; gdb: $line"

# The arm64 index, with arm64 a foreign architecture of the root.
in_root dpkg --add-architecture arm64
apt_ok update
arm64=$(in_root apt-cache show catalogo-cd:arm64 2>&1 | sed -n 's/^Version: //p' || true)
[ "$arm64" = "$version" ] && echo "the arm64 index: catalogo-cd:arm64 $arm64" ||
    fail "apt finds catalogo-cd:arm64 at [$arm64], not $version"
in_root dpkg --remove-architecture arm64

# The next version's repository, made and signed by the same step and key
# as the release's.
epoch=$(sed -n 's/^Date: //p' "$repository/dists/stable/Release" | date -f - +%s)
bash "$repository_script" make apt "$scratch/next" "$epoch" - "$next_debs"/*.deb
bash "$repository_script" sign apt "$scratch/next" "$CATALOGO_GPG_KEY"
serve "$scratch/next"
apt_ok update
apt_ok upgrade -y
for package in catalogo-cd catalogo-cd-dbgsym; do
    [ "$(installed_version $package)" = "$next" ] ||
        fail "apt upgrade left $package at $(installed_version $package), not $next"
done
transcripts "$next"
echo "upgraded to $next: the transcripts pass"

# Removed, then purged: no file of the packages stays.
files=$(in_root dpkg -L catalogo-cd catalogo-cd-dbgsym | sort -u)
apt_ok remove -y catalogo-cd catalogo-cd-dbgsym
left=$(while read -r file; do
    if [ -f "$root$file" ] || [ -L "$root$file" ]; then echo "$file"; fi
done <<<"$files")
[ -z "$left" ] || fail "apt remove left these files behind: $left"
apt_ok purge -y catalogo-cd catalogo-cd-dbgsym
[ -z "$(in_root dpkg-query -W -f '${db:Status-Status}' catalogo-cd 2>/dev/null | grep -v not-installed)" ] ||
    fail "dpkg still knows catalogo-cd after apt purge"
if diff -u <(echo "$before") <(snapshot) >"$scratch/purge.diff"; then
    echo "removed and purged: the root is as before"
else
    cat "$scratch/purge.diff"
    fail "the root differs from before the install after apt purge"
fi

# What apt must refuse, each a copy of the repository with one fault: its
# index signed by another key, a byte changed in each amd64 Packages or in
# the amd64 .deb, its signatures removed.
other_key_signs() {
    GNUPGHOME=$gnupg bash "$repository_script" sign apt "$scratch/variant" 'Another key'
}
packages_changed() {
    local index
    for index in "$scratch"/variant/dists/stable/main/binary-amd64/Packages*; do flip_byte "$index"; done
}
deb_changed() {
    flip_byte "$scratch/variant/pool/main/c/catalogo-cd/catalogo-cd_${version}_amd64.deb"
}
signatures_removed() {
    rm "$scratch"/variant/dists/stable/InRelease "$scratch"/variant/dists/stable/Release.gpg
}
# What the user runs, printing what apt says: `apt-get update`; or to
# install, `apt-get update`, which must succeed cleanly (the fault lies past
# the index), then `apt-get install`.
attempt() {
    if [ "$1" = install ]; then
        local output
        if ! output=$(in_root apt-get update 2>&1) || grep -q '^[WE]:' <<<"$output"; then
            echo "$output"
            echo "apt-get update did not succeed cleanly"
            return 0
        fi
        in_root apt-get install -y catalogo-cd
    else
        in_root apt-get update
    fi
}
faults=(
    # the repository...                    made by             refused at  saying
    'signed by another key'                other_key_signs     update      'NO_PUBKEY|is not signed'
    'with a byte of its Packages changed'  packages_changed    update      'Hash Sum mismatch|File has unexpected size'
    'with a byte of a .deb changed'        deb_changed         install     'Hash Sum mismatch'
    'unsigned'                             signatures_removed  update      'is not signed|does not have a Release file'
)
check_refusals "${faults[@]}"

exit "$failed"
