#!/usr/bin/env bash
# The signed RPM repository of a release's site as an openSUSE user walks it
# with zypper, running the page's own commands, in an empty root that zypper
# fills (--root, its caches and records there too: nothing of this
# machine's), the site served at the project's address from this machine:
# the key's fingerprint shown and the key imported with rpm, the release
# package installed from its download, the repository refreshed, `zypper
# install catalogo-cd`, `rpm -V` clean and the transcripts against the
# installed program; the next version (its RPMs made and signed by the
# build with the patch number raised), published on top of the site by the
# same steps and key, comes with `zypper update`, the release package too;
# `zypper remove` leaves the root as it was; and zypper refuses the
# repository with a byte of a package changed, its repomd.xml changed after
# it was signed, signed by another key, or unsigned.
#
# Where the release is made during a key rotation (CATALOGO_SIGNERS
# names two keys, the old one and the new one), the rotation's table: as dnf's
# (check-dnf-repository.sh), with zypper's words.
#
# usage: check-zypper-repository.sh SITE VERSION NEXT-DIST SCRATCH RUNNER
# SITE is the release's, VERSION, made by release/publish.sh and signed with
# the keys of CATALOGO_SIGNERS (from GNUPGHOME), its RPMs signed by the same key;
# NEXT-DIST the next version's downloads, with its SHA256SUMS; RUNNER the
# test runner, which drives the installed program. Needs root (unshare,
# chroot).
set -euo pipefail
umask 022
site=$(realpath "$1") version=$2 next_dist=$(realpath "$3") scratch=$4 runner=$(realpath "$5")
here=$(cd "$(dirname "$0")" && pwd)
name=catalogo-cd
source "$here/repository-common.sh"

# rpm and zypper run as the RPM walks' client (repository-common.sh), with
# the network the walk's proxy, in the mount of its copy of /etc: the
# walk's root certificate among the system's there.
proxy=
in_walk() {
    env -i HOME="$home" PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 https_proxy="$proxy" \
        unshare --mount sh -c 'mount --bind "$0" /etc && exec "$@"' "$scratch/etc" "$@"
}
rpm_root() {
    in_walk rpm --root "$root" "$@"
}
# A user who says yes, and trusts a key for good once its fingerprint is
# the page's (zypper asks with no terminal as it does with one).
zypper_root() {
    in_walk zypper --non-interactive --gpg-auto-import-keys --root "$root" "$@"
}

# Nothing of an earlier repository may stay in zypper's cache.
forget() {
    if [ -d "$root/var/cache/zypp" ]; then rm -rf "$root"/var/cache/zypp/{raw,solv,packages}; fi
}
# The root as zypper finds it on a new system: the client's.
rpm_client_root "$site/rpm/Packages/$name-$version-1.$(uname -m).rpm" \
    "$site/downloads/$version/$name-release-$version-1.noarch.rpm"
publish_sites
at_exit 'kill $server'
cp "$ca" "$scratch/etc/ssl/certs/catalogo-cd-walk.pem"
cat "$ca" >>"$scratch/etc/ssl/certs/ca-certificates.crt"
openssl rehash "$scratch/etc/ssl/certs" 2>/dev/null

# What the root holds apart from rpm's and zypper's own records, the
# caches and the logs.
snapshot() {
    (cd "$root" && find . \( -path ./var/cache -o -path ./var/lib/rpm -o -path ./var/lib/zypp \
        -o -path ./var/log -o -path ./run -o -path ./etc/zypp/repos.d \) -prune \
        -o -printf '%y %m %p\n' | LC_ALL=C sort)
}

# A line of the page's commands, run as its user runs it on the root's
# system: sudo is that user's own, and zypper and rpm act on the root.
as_user() (
    sudo() { "$@"; }
    zypper() { zypper_root "$@"; }
    rpm() { rpm_root "$@"; }
    curl() { in_walk curl "$@"; }
    eval "$1"
)

installed() {
    rpm_root -q "$1" 2>&1 || true
}

# After STEP, catalogo-cd and the release package are at VERSION, the
# program unchanged, and it passes the transcripts.
both_at() {
    local version=$1 step=$2 verify
    [ "$(installed "$name")" = "$name-$version-1.$(uname -m)" ] ||
        fail "after $step, rpm -q says [$(installed "$name")], not $name-$version-1.$(uname -m)"
    [ "$(installed "$name-release")" = "$name-release-$version-1.noarch" ] ||
        fail "after $step, rpm -q says [$(installed "$name-release")], not $name-release-$version-1.noarch"
    if ! verify=$(rpm_root -V "$name" 2>&1) || [ -n "$verify" ]; then
        fail "rpm -V finds the installed $name $version changed: $verify"
    fi
    transcripts "$version"
}

# What must follow each of the user's steps (walk, below), given what the
# user did.
before=$(snapshot)
set_up() {
    local key
    for key in "${keys[@]}"; do
        grep -qF "$key" <<<"$output" || fail "gpg --show-keys does not show the release's key $key: $output"
    done
    both_at "$version" "$1"
    echo "$1: $version, the keys ${keys[*]}; rpm -V clean, the transcripts pass"
}
updated() {
    both_at "$next_version" "$1"
    echo "$1: $next_version, the release package too; rpm -V clean, the transcripts pass"
}
removed() {
    [ "$(installed "$name")" = "package $name is not installed" ] ||
        fail "after $1, rpm -q says [$(installed "$name")]"
    if diff -u <(echo "$before") <(snapshot) >"$scratch/remove.diff"; then
        echo "$1: the root is as before"
    else
        cat "$scratch/remove.diff"
        fail "the root differs from before the install after the page's removal"
    fi
}
steps=(
    # the user...                               served     runs                                 and then
    'sets the repository up and installs'       published  zypper-set-up                        set_up
    'updates to the next version'               next       zypper-update                        updated
    'removes the program and the repository'    -          zypper-remove                        removed
    'sets the repository up again'              published  'zypper-set-up:!install catalogo-cd$'  -
)
walk "${steps[@]}"

# What zypper must refuse, each a copy of the site with one fault, served
# once the repository is set up again: a byte of the package changed; its
# repomd.xml changed after it was signed, signed by another key, or
# unsigned.
package_changed() {
    flip_byte "$scratch/variant/rpm/Packages/$name-$version-1.$(uname -m).rpm"
}
# The user refreshes and installs the program, printing what zypper says. A
# program installed is the repository accepted, and is removed for the next.
attempt() {
    local status=0
    { zypper_root refresh && zypper_root install "$name"; } || status=$?
    if [ "$(installed "$name")" != "package $name is not installed" ]; then
        echo "zypper installed $(installed "$name")"
        zypper_root remove "$name" >/dev/null
        return 0
    fi
    return "$status"
}
faults=(
    # the repository...                          made by                    step     saying
    'with a byte of a package changed'            package_changed            install  'checksum|[Dd]igest'
    'with its repomd.xml changed'                 repomd_changed             install  '[Ss]ignature verification failed'
    'with its repomd.xml signed by another key'   rpm_signed_by_another_key  install  'unknown key|[Ss]ignature verification failed'
    'with its repomd.xml unsigned'                repomd_unsigned            install  'unsigned|[Ss]ignature verification failed|not signed'
)
check_refusals "${faults[@]}"

# A release made during a key rotation, as clients holding one of its keys
# alone meet it; and the same signed by the new key alone. The client holds
# KEY alone: in rpm's database, which zypper trusts, and in the release
# package's key file and zypper's cache of the keys it has met, which it
# would import a key from.
hold_only() {
    rm -rf "$root/var/cache/zypp/pubkeys"
    rpm_holds_only "$1"
}
refresh() {
    zypper_root refresh
}
rotation=(
    # holding  signed by  refreshing                                then
    old        both       accepted                                  -
    new        both       'repomd.xml.* is signed with an unknown key'  -
    old        new        'repomd.xml.* is signed with an unknown key'  recovered
    new        new        accepted                                  -
)
check_rotation zypper-recover "${rotation[@]}"

exit "$failed"
