#!/usr/bin/env bash
# The signed apt repository of a release's site as a Debian user walks it,
# running the page's own commands, in a throwaway Debian root of SUITE made by
# mmdebstrap (not this machine's system), the site served at the project's
# address from this machine: the keyring package downloaded, its SHA-256
# shown as the page gives it, installed, the keys' fingerprints shown,
# `apt update`, `apt install catalogo-cd` and the transcripts against the
# installed program; the debug symbols package, with which gdb names main.cpp and a
# line of it; the arm64 index lists every arm64 version the site holds; the
# next version (its packages made by the build with the patch number
# raised), published on top of the site by the same steps and key, upgrades
# it, the keyring package too, and the program says nothing different;
# every version stays listed, the
# earlier one installs again over it, and a client that read the earlier
# index finds its packages by hash; on the Debian release the release is
# built on, `apt-get build-dep`, `apt-get source` and `dpkg-buildpackage`
# build the released program byte for byte; `apt remove` and
# `apt purge` remove it, with the keyring package (that nothing is left is
# piuparts' to check); and apt refuses the repository signed by
# another key, with a byte of a Packages file or of a .deb changed,
# unsigned, and holding the earlier index without the files it names.
#
# Where the release is made during a key rotation (CATALOGO_SIGNERS
# names two keys, the old one and the new one), the rotation's table: a client
# holding either key alone takes the release, one holding the old key alone
# is refused once the new key signs alone, as the page says, and recovers
# with the page's command, and one holding the new key alone refuses the
# old key's signature.
#
# usage: check-apt-repository.sh SITE VERSION NEXT-DIST SCRATCH RUNNER SUITE
# SITE is the release's, VERSION, made by release/publish.sh (on top of the
# earlier releases' site, or of none: VERSION is the newest it holds) and
# signed with the keys of CATALOGO_SIGNERS (from GNUPGHOME); NEXT-DIST the next
# version's downloads (the patch number raised), with its SHA256SUMS; RUNNER
# the test runner, which drives the installed program. Needs root
# (mmdebstrap, chroot). CATALOGO_DEBIAN_ROOTS may name a folder that holds
# the root as SUITE.tar, made already by tests/debian/root.sh.
set -euo pipefail
site=$(realpath "$1") version=$2 next_dist=$(realpath "$3") scratch=$4 runner=$(realpath "$5") suite=$6
here=$(cd "$(dirname "$0")" && pwd)
source "$here/repository-common.sh"

next_deb=$next_dist/catalogo-cd_${next_version}_amd64.deb
if [ ! -f "$next_deb" ]; then
    echo "FAILED: no $next_deb, the next version's package (CATALOGO_NEXT_VERSION)"
    exit 1
fi

# The versions of catalogo-cd for the architecture ARCH that the site's
# downloads/ hold, oldest first: every one the repository has published,
# which it keeps.
site_versions() {
    local deb
    for deb in "$site"/downloads/*/*.deb; do
        dpkg-deb --show --showformat='${Package} ${Architecture} ${Version}\n' "$deb"
    done | awk -v arch="$1" '$1 == "catalogo-cd" && $2 == arch { print $3 }' | oldest_first
}
amd64_versions=$(site_versions amd64)
if [ "$(newest <<<"$amd64_versions")" != "$version" ]; then
    echo "FAILED: the site's amd64 packages are at [${amd64_versions//$'\n'/ }]: $version is not the" \
        "newest, which apt installs and the next version raises"
    exit 1
fi

# The root reaches the site through the walk's proxy (proxy, set below).
proxy=
in_root() {
    env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive https_proxy="$proxy" \
        chroot "$root" "$@"
}

SECONDS=0
made=${CATALOGO_DEBIAN_ROOTS-}/$suite.tar
if [ -n "${CATALOGO_DEBIAN_ROOTS-}" ] && [ -f "$made" ]; then
    echo "Unpacking the throwaway $suite root, made already: $made"
    mkdir "$root"
    tar -C "$root" -xf "$made"
else
    echo "Making the throwaway $suite root"
    bash "$here/../../tests/debian/root.sh" "$suite" "$root"
fi
echo "The walk in $(. "$root/etc/os-release" && echo "$PRETTY_NAME"), $(in_root apt-get --version | head -n 1)"
echo "made in $SECONDS s"
# Only the repository under test is asked from here on, but for the build
# from source, which takes its tools from Debian's own. dpkg runs without a
# terminal of its own: the root has no /dev/pts.
cp -a "$root/etc/apt/sources.list" "$scratch/debian.list"
: >"$root/etc/apt/sources.list"
rm -f "$root"/etc/apt/sources.list.d/*
echo 'Dpkg::Use-Pty "false";' >"$root/etc/apt/apt.conf.d/90-no-pty"

# Nothing of an earlier repository may stay in apt's lists or cache.
forget() {
    in_root apt-get clean
    rm -rf "$root"/var/lib/apt/lists/*
}
publish_sites
# The root's network: the walk's proxy, and its root certificate trusted
# beside the system's, in the file that curl reads and apt is told to.
printf 'Acquire::https::%s "%s";\n' Proxy "$proxy" CaInfo /etc/ssl/certs/ca-certificates.crt \
    >"$root/etc/apt/apt.conf.d/90-proxy"
mkdir -p "$root/etc/ssl/certs"
cat "$ca" >>"$root/etc/ssl/certs/ca-certificates.crt"
# A build's mounts in the root go with the walk, however it ends.
at_exit 'kill $server; umount -l "$root/dev/pts" "$root/proc" 2>/dev/null || true'

# A warning or an error, as apt-get and Debian 12's apt print them (W:, E:)
# and Debian 13's apt (Warning:, Error:).
warned='^(W|E|Warning|Error):'

# apt-get in the root must succeed with no warning.
apt_ok() {
    local output
    if ! output=$(in_root apt-get "$@" 2>&1) || grep -qE "$warned" <<<"$output"; then
        echo "$output"
        fail "apt-get $* did not succeed cleanly"
        return 1
    fi
}

# A line of the page's commands, run in the root as its user types it in
# their home folder, one whose sudo is the root's own user and who answers
# yes to every question apt asks; run_commands runs them, each with no
# warning.
as_user() {
    in_root sh -c "cd && ${1//sudo /}" < <(yes)
}
noisy=$warned

installed_version() {
    in_root dpkg-query -W -f '${Version}' "$1" 2>/dev/null || true
}

# After STEP, both packages are at VERSION, and the program passes the
# transcripts.
both_at() {
    local version=$1 step=$2 package
    for package in catalogo-cd catalogo-cd-dbgsym; do
        [ "$(installed_version $package)" = "$version" ] ||
            fail "$step left $package at $(installed_version $package), not $version"
    done
    transcripts "$version"
}

# What must follow each of the user's steps (walk, below), given what the
# user did.
# The page's commands fetch the newest keyring package, this version's,
# under its name of no version.
keyring=catalogo-cd-archive-keyring.deb
keyring_package=$site/downloads/$version/catalogo-cd-archive-keyring_${version}_all.deb
keyring_sum=$(sha256sum <"$keyring_package" | cut -d' ' -f1)
# sha256sum shows the keyring package's SHA-256 and gpg its keys, which the
# user compares with the page's.
shown() {
    grep -qF "$keyring_sum  $keyring" <<<"$output" ||
        fail "sha256sum does not show the keyring package's SHA-256, $keyring_sum: $output"
    for key in "${keys[@]}"; do
        grep -qF "$key" <<<"$output" || fail "gpg --show-keys does not show the release's key $key: $output"
    done
    echo "$1: sha256sum shows $keyring_sum, gpg the keys ${keys[*]}"
}
# Both packages at the version, the program passing the transcripts, and
# gdb naming main.cpp with the debug symbols.
debuggable() {
    local line
    both_at "$version" "$1"
    line=$(in_root gdb -batch -ex 'info line main' /usr/bin/catalogo-cd 2>&1)
    [[ $line =~ ^Line\ [0-9]+\ of\ \"[^\"]*main\.cpp\" ]] ||
        fail "gdb with catalogo-cd-dbgsym does not find main() in main.cpp: $line"
    echo "$1: $version, the transcripts pass; gdb: $line"
}
# The arm64 index, with arm64 a foreign architecture of the root: every
# arm64 version of the site, the newest the candidate.
arm64_index() {
    local wanted arm64 candidate
    in_root dpkg --add-architecture arm64
    apt_ok update
    wanted=$(site_versions arm64)
    arm64=$(in_root apt-cache show catalogo-cd:arm64 2>&1 | sed -n 's/^Version: //p' | oldest_first || true)
    candidate=$(in_root apt-cache policy catalogo-cd:arm64 | sed -n 's/^ *Candidate: //p')
    in_root dpkg --remove-architecture arm64
    if [ -n "$wanted" ] && [ "$arm64" = "$wanted" ] && [ "$candidate" = "$(newest <<<"$wanted")" ]; then
        echo "$1: catalogo-cd:arm64 at ${arm64//$'\n'/ }, the candidate $candidate"
    else
        fail "apt finds catalogo-cd:arm64 at [${arm64//$'\n'/ }], its candidate [$candidate]; the site's" \
            "are [${wanted//$'\n'/ }], the newest the candidate"
    fi
}
upgraded() {
    both_at "$next_version" "$1"
    [ "$(installed_version catalogo-cd-archive-keyring)" = "$next_version" ] ||
        fail "$1 left catalogo-cd-archive-keyring at $(installed_version catalogo-cd-archive-keyring), not $next_version"
    echo "$1: $next_version, the keyring package too; the transcripts pass"
}
# The earlier versions stay in the repository: apt lists each of the site's
# and the next, from the repository (priority 500), and installs the
# version walked again.
back_again() {
    local policy listed wanted
    policy=$(in_root apt-cache policy catalogo-cd)
    listed=$(sed -nE 's/^ (\*\*\*|   ) ([^ ]+) 500$/\2/p' <<<"$policy" | oldest_first)
    wanted=$(printf '%s\n' "$amd64_versions" "$next_version" | oldest_first)
    [ "$listed" = "$wanted" ] ||
        fail "apt-cache policy lists [${listed//$'\n'/ }], not [${wanted//$'\n'/ }]: $policy"
    [ "$(installed_version catalogo-cd)" = "$version" ] ||
        fail "apt installed catalogo-cd $(installed_version catalogo-cd), not $version again"
    transcripts "$version"
    echo "$1: $version, apt-cache policy listing ${listed//$'\n'/ }; the transcripts pass"
}
# A client that read the published InRelease just before the upload fetches
# the indices it names, which the next site keeps under by-hash/.
racing_site() {
    racing apt dists/stable/InRelease dists/stable/Release dists/stable/Release.gpg
}
by_hash() {
    local candidate
    apt_ok update
    candidate=$(in_root apt-cache policy catalogo-cd | sed -n 's/^ *Candidate: //p')
    [ "$candidate" = "$version" ] ||
        fail "with the published InRelease, apt's candidate is [$candidate], not $version"
    echo "$1: it fetches its indices by hash from the next site"
}
# dpkg knows catalogo-cd no more. That a purge leaves no file behind is
# piuparts' to check, in the deb tree's tests.
removed() {
    [ -z "$(in_root dpkg-query -W -f '${db:Status-Status}' catalogo-cd 2>/dev/null | grep -v not-installed)" ] ||
        fail "dpkg still knows catalogo-cd after apt purge"
    echo "$1: dpkg knows catalogo-cd no more"
}
# The source package, fetched and built with the page's commands, in a
# folder that apt's own user may write to as a user's home is, with
# Debian's repositories beside this one and the /proc and terminals a
# build's tests use: on the Debian release that the release is built on,
# the program it builds is the released one, byte for byte.
from_source() {
    local built released commands=0
    if [ "$suite" != "$(python3 "$source_tree/release/manifest.py" debian --builds)" ]; then
        echo "$1: walked on the Debian release the release is built on"
        return
    fi
    cp -a "$scratch/debian.list" "$root/etc/apt/sources.list"
    mount -t proc proc "$root/proc"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
    apt_ok update
    mkdir -p "$root/tmp/source"
    chmod 1777 "$root/tmp/source"
    run_commands "$(commands apt-from-source | sed '/./s|^|cd /tmp/source \&\& |')" || commands=$?
    umount "$root/dev/pts" "$root/proc"
    : >"$root/etc/apt/sources.list"
    apt_ok update
    # run_commands said which of them failed.
    [ "$commands" = 0 ] || return "$commands"
    built=$root/tmp/source/catalogo-cd_${version}_amd64.deb
    released=$site/downloads/$version/catalogo-cd_${version}_amd64.deb
    if [ ! -f "$built" ]; then
        fail "the page's commands built no catalogo-cd_${version}_amd64.deb from the source package"
    elif ! cmp <(dpkg-deb --fsys-tarfile "$built" | tar -xOf - ./usr/bin/catalogo-cd) \
        <(dpkg-deb --fsys-tarfile "$released" | tar -xOf - ./usr/bin/catalogo-cd); then
        fail "the program built from the source package differs from the released one"
    else
        echo "$1: apt-get source and dpkg-buildpackage built the released program, byte for byte"
    fi
}
steps=(
    # the user...                                      served       runs                          and then
    'sets the repository up with the keyring package'  published    'apt-set-up:!install catalogo-cd$'  shown
    'installs the program'                             -            'apt-set-up:install catalogo-cd$'   -
    'installs the debug symbols'                       -            apt-dbgsym                    debuggable
    'meets the arm64 index'                            -            -                             arm64_index
    'upgrades to the next version'                     next         apt-upgrade                   upgraded
    'returns to the earlier version'                   -            apt-earlier                   back_again
    'holds the published InRelease at the upload'      racing_site  -                             by_hash
    'removes and purges it, the repository too'        -            apt-remove                    removed
    'sets the repository up again'                     published    'apt-set-up:!install catalogo-cd$'  -
    'builds the program from the source package'       -            -                             from_source
)
walk "${steps[@]}"

# What apt must refuse, each a copy of the site with one fault: its index
# signed by another key, a byte changed in each amd64 Packages or Sources
# (by-hash/'s copies too), in the amd64 .deb or in the source package's
# files, its signatures removed; and the next
# site, as a client holding the published InRelease meets it, without the
# by-hash/ indices that InRelease names.
other_key_signs() {
    GNUPGHOME=$gnupg bash "$publish" sign "$scratch/variant" 'Another key'
}
packages_changed() {
    local index
    for index in "$scratch"/variant/apt/dists/stable/main/binary-amd64/{Packages*,by-hash/SHA256/*}; do
        flip_byte "$index"
    done
}
sources_changed() {
    local index
    for index in "$scratch"/variant/apt/dists/stable/main/source/{Sources*,by-hash/SHA256/*}; do
        flip_byte "$index"
    done
}
source_package_changed() {
    flip_byte "$scratch/variant/apt/pool/main/c/catalogo-cd/catalogo-cd_${version}.tar.xz"
}
deb_changed() {
    flip_byte "$scratch/variant/apt/pool/main/c/catalogo-cd/catalogo-cd_${version}_amd64.deb"
}
signatures_removed() {
    rm "$scratch"/variant/apt/dists/stable/InRelease "$scratch"/variant/apt/dists/stable/Release.gpg
}
published_index_without_by_hash() {
    racing apt dists/stable/InRelease dists/stable/Release dists/stable/Release.gpg
    rm -rf "$scratch"/racing/apt/dists/stable/main/binary-*/by-hash
}
# What the user runs, printing what apt says: `apt-get update`; or to
# install or fetch the source, `apt-get update`, which must succeed cleanly
# (the fault lies past the index), then `apt-get install` or `apt-get
# source` (its download, in a folder apt's own user may write to).
attempt() {
    if [ "$1" = install ] || [ "$1" = source ]; then
        local output
        if ! output=$(in_root apt-get update 2>&1) || grep -qE "$warned" <<<"$output"; then
            echo "$output"
            echo "apt-get update did not succeed cleanly"
            return 0
        fi
        if [ "$1" = install ]; then
            in_root apt-get install -y catalogo-cd
        else
            rm -rf "$root/tmp/fetched"
            mkdir -m 1777 "$root/tmp/fetched"
            in_root sh -c 'cd /tmp/fetched && apt-get source --download-only catalogo-cd'
        fi
    else
        in_root apt-get update
    fi
}
faults=(
    # the repository...                    made by             refused at  saying
    'signed by another key'                other_key_signs     update      'NO_PUBKEY|is not signed'
    'with a byte of its Packages changed'  packages_changed    update      'Hash Sum mismatch|File has unexpected size'
    'with a byte of a .deb changed'        deb_changed         install     'Hash Sum mismatch'
    'with a byte of its Sources changed'   sources_changed     update      'Hash Sum mismatch|File has unexpected size'
    'with a byte of the source package changed'  source_package_changed  source  'Hash Sum mismatch'
    'unsigned'                             signatures_removed  update      'is not signed|does not have a Release file'
    'racing, with no by-hash/ indices'     published_index_without_by_hash  update  'Hash Sum mismatch|File has unexpected size|404'
)
check_refusals "${faults[@]}"

# A release made during a key rotation, as clients holding one of its keys
# alone meet it; and the same signed by one key alone.
keyring_file=/usr/share/keyrings/catalogo-cd-archive-keyring.gpg
entry=/etc/apt/sources.list.d/catalogo-cd.sources
# The client holds KEY alone, as the repository's entry and keyring that an
# earlier keyring package left, which dpkg no longer knows: the page's
# command installs the current one over them.
hold_only() {
    in_root dpkg --purge catalogo-cd-archive-keyring >/dev/null 2>&1
    dpkg-deb --fsys-tarfile "$keyring_package" | tar -xOf - ".$entry" >"$root$entry"
    gpg --batch --export "$1" >"$root$keyring_file"
}
refresh() {
    local said status=0
    said=$(in_root apt-get update 2>&1) || status=$?
    echo "$said"
    [ "$status" = 0 ] && ! grep -qE "$warned" <<<"$said"
}
rotation=(
    # holding  signed by  refreshing                            then
    old        both       accepted                              -
    new        both       accepted                              -
    old        new        'NO_PUBKEY|Missing key'               recovered
    new        old        'NO_PUBKEY|Missing key|is not signed'  -
)
check_rotation apt-recover "${rotation[@]}"

exit "$failed"
