#!/usr/bin/env bash
# The signed dnf repository of a release's site as a Fedora or RHEL user
# walks it, running the page's own commands, in an empty root that dnf
# fills (--installroot, with a configuration, .repo folder and cache of its
# own: nothing of this machine's), the site served at the project's address
# from this machine: the release package installed from its download, then
# `dnf install catalogo-cd` importing the key its .repo names, as a user who
# answers yes to the fingerprint it shows,
# `rpm -V` clean, the man pages where man looks and the transcripts against
# the installed program; the next version (its RPMs made and signed by the
# build with the patch number raised), published on top of the site by the
# same steps and key, upgrades it and the release package with no new key
# asked for; dnf lists
# every version the site holds and the next; `dnf downgrade` returns to the
# earlier version, kept; `dnf remove`, the release package too, leaves the
# root as it was; a client
# that read the earlier repomd.xml still finds the metadata it names, and
# the earlier version installs by its name; and dnf refuses a package
# signed by another key, a package with a byte changed, and a repomd.xml
# changed, signed by another key (the site's key file the release's, or
# that key's: the user's keys are the release package's), unsigned, or
# naming metadata that is gone.
#
# Where the release is made during a key rotation (CATALOGO_SIGNERS
# names two keys, the old one and the new one), the rotation's table: a client
# holding the old key alone takes the release; repomd.xml is the old key's
# alone (release/repository.sh says why), so one holding the new key alone
# cannot yet; once the new key signs alone, one holding the old key alone is
# refused, as the page says, and recovers with the page's command.
#
# usage: check-dnf-repository.sh SITE VERSION NEXT-DIST SCRATCH RUNNER
# SITE is the release's, VERSION, made by release/publish.sh (on top of the
# earlier releases' site, or of none: VERSION is the newest it holds) and
# signed with the keys of CATALOGO_SIGNERS (from GNUPGHOME), its RPMs signed by the same
# key; NEXT-DIST the next version's downloads (the patch number raised), its
# RPMs signed, with its SHA256SUMS; RUNNER the test runner, which drives the
# installed program. Needs root (dnf --installroot, chroot).
set -euo pipefail
umask 022
site=$(realpath "$1") version=$2 next_dist=$(realpath "$3") scratch=$4 runner=$(realpath "$5")
here=$(cd "$(dirname "$0")" && pwd)
sign_rpm=$here/../../packaging/rpm/sign-rpm.sh
name=catalogo-cd
key_file=RPM-GPG-KEY-$name
source "$here/repository-common.sh"

# rpm and dnf run as the RPM walks' client (repository-common.sh).
rpm_root() {
    clean_env rpm --root "$root" "$@"
}
# dnf reads the root's configuration and .repo files, named by paths of this
# machine, and keeps its cache (the metadata's keyring too), history and logs
# in the root: a cachedir given here would be this machine's folder. No file
# there names a release: --releasever gives one, which no .repo uses. A
# key's file:// address is read from this machine's /etc, not the root's:
# dnf runs with the root's /etc/pki in place of this machine's, in a mount
# of its own, on a copy of this machine's /etc (made below).
dnf_root() {
    clean_env unshare --mount sh -c 'mount --bind "$0" /etc && exec "$@"' "$scratch/etc" \
        dnf --installroot="$root" --releasever=40 --config="$root/etc/dnf/dnf.conf" \
        --setopt=reposdir="$root/etc/yum.repos.d" --noplugins "$@"
}

# The ARCH and VERSION of each of the RPM files given that is $name's, a
# line each, oldest first.
versions_of() {
    local rpm
    for rpm; do
        if [ -f "$rpm" ]; then query '%{NAME} %{ARCH} %{VERSION}\n' "$rpm"; fi
    done | awk -v name="$name" '$1 == name { print $2, $3 }' | oldest_first
}
# This machine's architecture's package of a VERSION, the one dnf installs.
package_of() {
    local rpm
    for rpm in "$site"/rpm/Packages/*.rpm "$next_dist"/*.rpm; do
        [ "$(versions_of "$rpm")" = "$(uname -m) $1" ] && echo "$rpm" && return
    done
    return 0
}
# The versions of the site's downloads/, every one the repository has
# published, which it keeps.
site_versions=$(versions_of "$site"/downloads/*/*.rpm | awk -v arch="$(uname -m)" '$1 == arch { print $2 }')
if [ "$(newest <<<"$site_versions")" != "$version" ]; then
    echo "FAILED: the site's $(uname -m) packages are at [${site_versions//$'\n'/ }]: $version is not" \
        "the newest, which dnf installs and the next version raises"
    exit 1
fi
package=$(package_of "$version")
next_package=$(package_of "$next_version")
release_package=$site/downloads/$version/$name-release-$version-1.noarch.rpm
if [ -z "$package" ] || [ -z "$next_package" ]; then
    echo "FAILED: no $(uname -m) package of $version in $site/rpm/Packages and of [$next_version] in $next_dist"
    exit 1
fi
nvra='%{NAME}-%{VERSION}-%{RELEASE}.%{ARCH}'

if [ "$(revision "$site/rpm/repodata/repomd.xml")" != "$epoch" ]; then
    echo "FAILED: $site/rpm/repodata/repomd.xml's revision is not the release's date, $epoch"
    exit 1
fi
# rpm's name of the release's KEY, as dnf imports it.
pubkey() {
    local created
    created=$(gpg --batch --with-colons --list-keys "$1" 2>/dev/null | awk -F: '$1 == "pub" { print $6; exit }')
    echo "gpg-pubkey-$(tr 'A-F' 'a-f' <<<"${1: -8}")-$(printf %x "$created")"
}

# The root as dnf finds it on a new system: the client's (its filesystem
# package, repository-common.sh), Fedora's dnf.conf, the folders where dnf
# and rpm keep their records, and the .repo folder. Its network is the
# walk's proxy, and its root certificate beside the system's, for dnf
# alone: the root has no curl.
rpm_client_root "$package" "$release_package"
mkdir -p "$root/etc/dnf" "$root/etc/yum.repos.d"
cat >"$root/etc/dnf/dnf.conf" <<END
[main]
gpgcheck=True
installonly_limit=3
clean_requirements_on_remove=True
best=False
skip_if_unavailable=True
END
install -d -m 0755 "$root/var/cache" "$root/var/lib" "$root/var/log"

# Nothing of an earlier repository may stay in dnf's cache; the keyring
# that checks repomd.xml stays, as on a user's system.
forget() {
    dnf_root --quiet clean metadata packages >/dev/null
}
publish_sites
printf '%s\n' "proxy=$proxy" "sslcacert=$ca" >>"$root/etc/dnf/dnf.conf"
# The agents that gpg starts for dnf's keyrings in the root; and the server.
stop_keyrings() {
    local keyring
    for keyring in "$root"/var/cache/dnf/*/pubring; do
        if [ -d "$keyring" ]; then gpgconf --homedir "$keyring" --kill all; fi
    done
}
stop() {
    kill "$server"
    stop_keyrings
}
at_exit stop

# What the root holds apart from dnf's and rpm's own records, caches and logs.
snapshot() {
    (cd "$root" && find . \( -path ./var/cache/dnf -o -path ./var/lib/dnf -o -path ./var/lib/rpm \
        -o -path './var/log/dnf*.log' -o -path ./var/log/hawkey.log -o -path ./etc/dnf/modules.d \) -prune \
        -o -printf '%y %m %p\n' | LC_ALL=C sort)
}

# dnf in the root must succeed; its output is kept in $output.
dnf_ok() {
    if ! output=$(dnf_root "$@" 2>&1); then
        echo "$output"
        fail "dnf $* did not succeed"
        return 1
    fi
}

# A line of the page's commands, run as its user runs it on the root's
# system: sudo is that user's own, dnf and rpm act on the root, and the
# root's files are what curl writes and rm removes. The user answers yes to
# what dnf asks: -y, since dnf imports no key from an answer that is not
# typed at a terminal.
as_user() (
    in_root_paths() {
        local command=$1 argument arguments=()
        shift
        for argument; do
            case $argument in /*) arguments+=("$root$argument") ;; *) arguments+=("$argument") ;; esac
        done
        command "$command" "${arguments[@]}"
    }
    sudo() { "$@"; }
    dnf() { dnf_root -y "$@"; }
    rpm() { rpm_root "$@"; }
    curl() { in_root_paths curl "$@"; }
    rm() { in_root_paths rm "$@"; }
    eval "$1"
)

installed() {
    rpm_root -q "$name" 2>&1 || true
}

verified() {
    local verify
    if ! verify=$(rpm_root -V "$name" 2>&1) || [ -n "$verify" ]; then
        fail "rpm -V finds the installed $name $1 changed: $verify"
    fi
}

# After STEP, the package file RPM, VERSION, is what rpm says is installed,
# unchanged, and the program passes the transcripts.
installed_as() {
    local rpm=$1 version=$2 step=$3
    [ "$(installed)" = "$(query "$nvra" "$rpm")" ] ||
        fail "after $step, rpm -q says [$(installed)], not $(query "$nvra" "$rpm")"
    verified "$version"
    transcripts "$version"
}

# What must follow each of the user's steps (walk, below), given what the
# user did. dnf asks whether to import the keys that gpgkey names twice:
# into the keyring of its own that checks repomd.xml, then into rpm's
# database, which checks the packages. A user answers yes once the
# fingerprints shown are the page's; they are checked here; and the man
# pages are where man looks, by the package's list (the root has no man).
before=$(snapshot)
set_up() {
    local shown expected held wanted pages page
    shown=$(grep -E '^ (Fingerprint|From) *:' <<<"$output" | paste -d '|' - - | sort || true)
    expected=$(for key in "${keys[@]}" "${keys[@]}"; do
        printf ' Fingerprint: %s| From       : %s\n' "$(sed 's/.\{4\}/& /g; s/ $//' <<<"$key")" "/etc/pki/rpm-gpg/$key_file"
    done | sort)
    [ "$shown" = "$expected" ] ||
        fail "dnf did not import the release's keys, from /etc/pki/rpm-gpg/$key_file, for repomd.xml and for the packages: [$shown]"
    held=$(rpm_root -q gpg-pubkey 2>&1 | sort || true)
    wanted=$(for key in "${keys[@]}"; do pubkey "$key"; done | sort)
    [ "$held" = "$wanted" ] || fail "rpm's database in the root holds [$held], not the release's keys [$wanted]"
    installed_as "$package" "$version" "$1"
    pages=$(rpm_root -ql "$name" | grep /man/ || true)
    [ "$pages" = "$(printf '%s\n' /usr/share/man/it/man1/$name.1.gz /usr/share/man/man1/$name.1.gz)" ] ||
        fail "the package's man pages are [$pages]"
    for page in $pages; do
        [ -f "$root$page" ] || fail "no man page $page in the root"
    done
    echo "$1: $version, the keys imported as ${keys[*]}; rpm -V clean, the transcripts pass," \
        "the man pages ${pages//$'\n'/ }"
}
upgraded() {
    local release
    ! grep -q '^Importing GPG key' <<<"$output" ||
        fail "dnf upgrade asked for a key again: $(grep -A3 '^Importing GPG key' <<<"$output")"
    installed_as "$next_package" "$next_version" "$1"
    release=$(rpm_root -q "$name-release" 2>&1 || true)
    [ "$release" = "$name-release-$next_version-1.noarch" ] ||
        fail "after $1, rpm -q says [$release], not $name-release-$next_version-1.noarch"
    echo "$1: rpm -q says $(installed), the release package too; rpm -V clean, the transcripts pass"
}
# The earlier versions stay in the repository: dnf lists each of the site's
# and the next, of both architectures.
listed() {
    local listed wanted
    listed=$(dnf_root --quiet repoquery --qf '%{arch} %{version}' "$name" 2>&1 | oldest_first || true)
    wanted=$(versions_of "$site"/downloads/*/*.rpm "$next_dist"/*.rpm)
    if [ "$listed" = "$wanted" ]; then
        echo "$1: dnf repoquery lists ${listed//$'\n'/, }"
    else
        fail "dnf repoquery lists [${listed//$'\n'/, }], not [${wanted//$'\n'/, }]"
    fi
}
downgraded() {
    installed_as "$package" "$version" "$1"
    echo "$1: rpm -q says $(installed); rpm -V clean, the transcripts pass"
}
removed() {
    [ "$(installed)" = "package $name is not installed" ] || fail "after $1, rpm -q says [$(installed)]"
    if ! diff -u <(echo "$before") <(snapshot) >"$scratch/remove.diff"; then
        cat "$scratch/remove.diff"
        fail "the root differs from before the install after the page's removal"
    fi
    echo "$1: the root is as before"
}
# A client that read the published repomd.xml just before the upload finds
# the metadata it names in the next site.
racing_site() {
    racing rpm repodata/repomd.xml repodata/repomd.xml.asc
}
by_its_name() {
    installed_as "$package" "$version" "$1"
    dnf_ok -y remove "$name"
    echo "$1: $version installs by its name from the metadata the published repomd.xml names"
}
steps=(
    # the user...                                       served       runs                                 and then
    'sets the repository up and installs'               published    dnf-set-up                           set_up
    'upgrades to the next version'                      next         dnf-upgrade                          upgraded
    'lists the versions'                                -            -                                    listed
    'downgrades'                                        -            'dnf-earlier:downgrade'              downgraded
    'removes the program and the repository'            -            dnf-remove                           removed
    'sets the repository up again'                      -            'dnf-set-up:!install catalogo-cd$'   -
    'holds the published repomd.xml, installs a version'  racing_site  'dnf-earlier:install catalogo-cd-[0-9]'  by_its_name
)
walk "${steps[@]}"

# What dnf must refuse, each a copy of the site with one fault, served
# after the user's keys are in the root: its packages signed by another key
# in metadata made and signed as the release's (dnf checks each package
# against the keys that gpgkey names); a byte of the package changed;
# repomd.xml changed, signed by another key (the key file left as it was: a
# new one would be imported only if the user said yes to a fingerprint not
# the page's), or unsigned; and the next site, as a client holding the
# published repomd.xml meets it, without the metadata that names.
repository_script=$source_tree/release/repository.sh
packages_signed_by_another_key() {
    rm -rf "$scratch/other-rpms"
    mkdir -p "$scratch/other-rpms"
    cp "$published"/rpm/Packages/*.rpm "$scratch/other-rpms/"
    GNUPGHOME=$gnupg quietly bash "$sign_rpm" 'Another key' "$epoch" "$scratch"/other-rpms/*.rpm
    bash "$repository_script" make dnf "$scratch/variant/rpm" "$epoch" - "$scratch"/other-rpms/*.rpm
    bash "$repository_script" sign dnf "$scratch/variant/rpm" "${keys[@]}"
}
package_changed() {
    flip_byte "$scratch/variant/rpm/Packages/$(basename "$package")"
}
repomd_signed_by_another_key() {
    GNUPGHOME=$gnupg gpg --batch --yes --local-user 'Another key' --armor --detach-sign \
        --output "$scratch/variant/rpm/repodata/repomd.xml.asc" "$scratch/variant/rpm/repodata/repomd.xml"
}
published_repomd_without_its_metadata() {
    racing rpm repodata/repomd.xml repodata/repomd.xml.asc
    local files file
    files=$(bash "$repository_script" metadata dnf "$published/rpm")
    for file in $files; do
        rm -f "$scratch/racing/rpm/$file"
    done
}
# The user installs the package, answering yes or no to what dnf asks
# (--assumeyes, --assumeno), printing what dnf says. A package installed
# is the repository accepted, and is removed for the next.
attempt() {
    local status=0
    dnf_root "--assume$1" install "$name" || status=$?
    if [ "$(installed)" != "package $name is not installed" ]; then
        echo "dnf installed $(installed)"
        dnf_root --quiet -y remove "$name" >/dev/null
        return 0
    fi
    return "$status"
}
bad_signature='repomd\.xml GPG signature verification error: Bad GPG signature'
faults=(
    # the repository...                          made by                         answering  saying
    'with its packages signed by another key'     packages_signed_by_another_key  yes        'are already installed but they are not correct for this package'
    'with a byte of a package changed'            package_changed                 yes        "Downloading successful, but checksum doesn't match"
    'with its repomd.xml changed'                 repomd_changed                  yes        "$bad_signature"
    'with its repomd.xml signed by another key'   repomd_signed_by_another_key    yes        "$bad_signature"
    "signed by another key, with that key's file" rpm_signed_by_another_key       no         "$bad_signature"
    'with its repomd.xml unsigned'                repomd_unsigned                 yes        'GPG verification is enabled, but GPG signature is not available'
    'racing, with its named metadata gone'        published_repomd_without_its_metadata  yes  'Status code: 404|Cannot download|Failed to download metadata'
)
check_refusals "${faults[@]}"

# A release made during a key rotation, as clients holding one of its keys
# alone meet it; and the same signed by the new key alone. The client holds
# KEY alone, in rpm's database, dnf's keyrings and the key file of an
# earlier release package, which rpm no longer knows: the page's command
# installs the current one over it.
hold_only() {
    rpm_root -e --justdb --nodeps "$name-release" >/dev/null 2>&1 || true
    rpm_holds_only "$1"
    stop_keyrings
    rm -rf "$root"/var/cache/dnf/*/pubring
}
# dnf.conf lets dnf skip a repository it cannot read: here it must not.
refresh() {
    dnf_root -y --setopt=skip_if_unavailable=False makecache
}
rotation=(
    # holding  signed by  refreshing                                    then
    old        both       accepted                                      -
    new        both       'repomd\.xml GPG signature verification error'  -
    old        new        'repomd\.xml GPG signature verification error'  recovered
    new        new        accepted                                      -
)
check_rotation dnf-recover "${rotation[@]}"

exit "$failed"
