#!/usr/bin/env bash
# The signed dnf repository as a Fedora or RHEL user walks it, in an empty
# root that dnf fills (--installroot, with a configuration, .repo folder and
# cache of its own: nothing of this machine's), the repository served over
# HTTP from 127.0.0.1: catalogo-cd.repo fetched into the root's
# /etc/yum.repos.d, `dnf install catalogo-cd` importing the key the .repo
# names, as a user who answers yes to the fingerprint it shows, `rpm -V`
# clean, the man pages where man looks and the transcripts against the
# installed program; the next version's repository (its RPMs signed, the
# repository made and signed by the same steps and key) upgrades it with no
# new key asked for; `dnf remove` leaves the root as it was; and dnf refuses
# a package signed by another key, a package with a byte changed, and a
# repomd.xml changed, signed by another key (its key file the release's, or
# that key's, whose import the user declines), or unsigned.
#
# usage: check-dnf-repository.sh REPOSITORY NEXT-RPMS SCRATCH RUNNER
# REPOSITORY is the release's, made and signed by cmake/repository.sh with
# CATALOGO_GPG_KEY (from GNUPGHOME), its RPMs signed by the same key, with its
# catalogo-cd.repo; NEXT-RPMS a folder of the next version's RPMs (the patch
# number raised), unsigned; RUNNER the test runner, which drives the
# installed program. Needs root (dnf --installroot, chroot).
set -euo pipefail
umask 022
repository=$(realpath "$1") next_rpms=$(realpath "$2") scratch=$3 runner=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)
repository_script=$here/../../cmake/repository.sh
sign_rpm=$here/../../cmake/sign-rpm.sh
name=catalogo-cd
key_file=RPM-GPG-KEY-$name
rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(realpath "$scratch")
root=$scratch/root
source "$here/repository-common.sh"

# A command whose warnings are shown only if it fails: gpg, signing with a
# faked time, warns of the key's date.
quietly() {
    "$@" 2>"$scratch/stderr" || { cat "$scratch/stderr"; return 1; }
}

# rpm and dnf run in English with nothing of this shell's environment. On
# Debian, rpm keeps its database in ~/.rpmdb: the macros of this home put it
# where Fedora has it, /var/lib/rpm (of the root).
home=$scratch/home
mkdir -p "$home"
echo '%_dbpath /var/lib/rpm' >"$home/.rpmmacros"
clean_env() {
    env -i HOME="$home" PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@"
}
rpm_root() {
    clean_env rpm --root "$root" "$@"
}
# A package file's header, with a database of its own: rpm makes one where it
# looks for keys.
query() {
    clean_env rpm --dbpath "$scratch/rpmdb" --nosignature -qp --qf "$1" "$2"
}
# dnf reads the root's configuration and .repo files, named by paths of this
# machine, and keeps its cache (the metadata's keyring too), history and logs
# in the root: a cachedir given here would be this machine's folder. No file
# there names a release: --releasever gives one, which no .repo uses.
dnf_root() {
    clean_env dnf --installroot="$root" --releasever=40 --config="$root/etc/dnf/dnf.conf" \
        --setopt=reposdir="$root/etc/yum.repos.d" --noplugins "$@"
}

# This machine's architecture's package, the one dnf installs.
packages() {
    local folder=$1 rpm
    for rpm in "$folder"/*.rpm; do
        [ "$(query '%{ARCH}' "$rpm")" = "$(uname -m)" ] && echo "$rpm"
    done
    return 0
}
package=$(packages "$repository/Packages")
next_package=$(packages "$next_rpms")
if [ "$(wc -w <<<"$package $next_package")" != 2 ]; then
    echo "FAILED: not one $(uname -m) package in $repository/Packages and one in $next_rpms"
    exit 1
fi
nvra='%{NAME}-%{VERSION}-%{RELEASE}.%{ARCH}'
version=$(query '%{VERSION}' "$package")
next=$(query '%{VERSION}' "$next_package")
[ "$next" = "${version%.*}.$((${version##*.} + 1))" ] ||
    fail "the next version's packages are $next, not the patch number of $version raised"
epoch=$(sed -n 's|.*<revision>\([0-9]*\)</revision>.*|\1|p' "$repository/repodata/repomd.xml")
if [ -z "$epoch" ]; then
    echo "FAILED: $repository/repodata/repomd.xml gives no revision, the release's date"
    exit 1
fi
fingerprint=$(gpg --batch --with-colons --fingerprint "$CATALOGO_GPG_KEY" 2>/dev/null |
    awk -F: '$1 == "fpr" { print $10; exit }')
created=$(gpg --batch --with-colons --list-keys "$CATALOGO_GPG_KEY" 2>/dev/null |
    awk -F: '$1 == "pub" { print $6; exit }')

# The root as dnf finds it on a new system: Fedora's dnf.conf, the folders
# that its filesystem package owns (those holding the package's files which
# the package does not own, and where dnf and rpm keep their records), and
# the .repo folder.
mkdir -p "$root/etc/dnf" "$root/etc/yum.repos.d"
cat >"$root/etc/dnf/dnf.conf" <<END
[main]
gpgcheck=True
installonly_limit=3
clean_requirements_on_remove=True
best=False
skip_if_unavailable=True
END
files=$(query '[%{FILENAMES}\n]' "$package")
while read -r file; do
    while file=${file%/*} && [ -n "$file" ]; do
        grep -qxF "$file" <<<"$files" || echo "$root$file"
    done
done <<<"$files" | sort -u | xargs -d '\n' install -d -m 0755 "$root/var/cache" "$root/var/lib" "$root/var/log"

# Nothing of an earlier repository may stay in dnf's cache; the keyring
# that checks repomd.xml stays, as on a user's system.
forget() {
    dnf_root --quiet clean metadata packages >/dev/null
}
start_server dnf "$repository"
# The server, and the agents that gpg starts for dnf's keyrings in the root.
stop() {
    kill "$server"
    local keyring
    for keyring in "$root"/var/cache/dnf/*/pubring; do
        if [ -d "$keyring" ]; then gpgconf --homedir "$keyring" --kill all; fi
    done
}
trap stop EXIT
# A user fetches the .repo file into /etc/yum.repos.d; the root has no
# program to do that, so it is fetched from here.
python3 -c 'import sys, urllib.request; urllib.request.urlretrieve(*sys.argv[1:])' \
    "$url/$name.repo" "$root/etc/yum.repos.d/$name.repo"
# The release's address replaced by this server's, in baseurl and in gpgkey:
# the key must be the repository's own file.
published=$(sed -n 's/^baseurl=//p' "$root/etc/yum.repos.d/$name.repo")
sed -i "s|^baseurl=$published\$|baseurl=$url|; s|^gpgkey=${published%/}/|gpgkey=$url/|" \
    "$root/etc/yum.repos.d/$name.repo"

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

installed() {
    rpm_root -q "$name" 2>&1 || true
}

verified() {
    local verify
    if ! verify=$(rpm_root -V "$name" 2>&1) || [ -n "$verify" ]; then
        fail "rpm -V finds the installed $name $1 changed: $verify"
    fi
}

before=$(snapshot)
mark=$failures
# dnf asks whether to import the key that gpgkey names twice: into the
# keyring of its own that checks repomd.xml, then into rpm's database, which
# checks the packages. A user answers yes once the fingerprint shown is the
# one the README gives; -y answers yes, and the fingerprints are checked here.
dnf_ok -y install "$name"
shown=$(grep -E '^ (Fingerprint|From) *:' <<<"$output" || true)
spaced=$(sed 's/.\{4\}/& /g; s/ $//' <<<"$fingerprint")
expected=$(printf ' Fingerprint: %s\n From       : %s\n' "$spaced" "$url/$key_file" "$spaced" "$url/$key_file")
[ "$shown" = "$expected" ] ||
    fail "dnf did not import the release's key, from $url/$key_file, for repomd.xml and for the packages: [$shown]"
key=$(rpm_root -q gpg-pubkey 2>&1 || true)
[ "$key" = "gpg-pubkey-$(tr 'A-F' 'a-f' <<<"${fingerprint: -8}")-$(printf %x "$created")" ] ||
    fail "rpm's database in the root holds [$key], not the release's key $fingerprint"
[ "$(installed)" = "$(query "$nvra" "$package")" ] ||
    fail "dnf installed [$(installed)], not $(query "$nvra" "$package")"
verified "$version"
transcripts "$version"
# No man in the root: the pages are where man looks, by the package's list.
pages=$(rpm_root -ql "$name" | grep /man/ || true)
[ "$pages" = "$(printf '%s\n' /usr/share/man/it/man1/$name.1.gz /usr/share/man/man1/$name.1.gz)" ] ||
    fail "the package's man pages are [$pages]"
for page in $pages; do
    [ -f "$root$page" ] || fail "no man page $page in the root"
done
passed "installed $version, the key imported as $fingerprint: rpm -V clean, the transcripts pass," \
    "the man pages ${pages//$'\n'/ }"

# The next version's packages signed, and their repository made and signed,
# by the same steps and key as the release's.
mkdir -p "$scratch/next-rpms"
cp "$next_rpms"/*.rpm "$scratch/next-rpms/"
quietly bash "$sign_rpm" "$CATALOGO_GPG_KEY" "$epoch" "$scratch"/next-rpms/*.rpm
bash "$repository_script" make dnf "$scratch/next" "$epoch" - "$scratch"/next-rpms/*.rpm
bash "$repository_script" sign dnf "$scratch/next" "$CATALOGO_GPG_KEY"
serve "$scratch/next"
if dnf_ok -y upgrade; then
    ! grep -q '^Importing GPG key' <<<"$output" ||
        fail "dnf upgrade asked for a key again: $(grep -A3 '^Importing GPG key' <<<"$output")"
fi
# One version installed, the next.
[ "$(installed)" = "$(query "$nvra" "$next_package")" ] ||
    fail "after dnf upgrade, rpm -q says [$(installed)], not $(query "$nvra" "$next_package")"
verified "$next"
transcripts "$next"
passed "upgraded to $next: rpm -q says $(installed); rpm -V clean, the transcripts pass"

dnf_ok -y remove "$name"
[ "$(installed)" = "package $name is not installed" ] ||
    fail "after dnf remove, rpm -q says [$(installed)]"
if ! diff -u <(echo "$before") <(snapshot) >"$scratch/remove.diff"; then
    cat "$scratch/remove.diff"
    fail "the root differs from before the install after dnf remove"
fi
passed "removed: the root is as before"

# What dnf must refuse, each a copy of the repository with one fault, served
# after the user's keys are in the root: its packages signed by another key
# in metadata made and signed as the release's (dnf checks each package
# against the keys that gpgkey names); a byte of the package changed;
# repomd.xml changed, signed by another key (the key file left as it was: a
# new one would be imported only if the user said yes to a fingerprint not
# the README's), or unsigned.
packages_signed_by_another_key() {
    rm -rf "$scratch/other-rpms"
    mkdir -p "$scratch/other-rpms"
    cp "$repository"/Packages/*.rpm "$scratch/other-rpms/"
    GNUPGHOME=$gnupg quietly bash "$sign_rpm" 'Another key' "$epoch" "$scratch"/other-rpms/*.rpm
    bash "$repository_script" make dnf "$scratch/variant" "$epoch" - "$scratch"/other-rpms/*.rpm
    bash "$repository_script" sign dnf "$scratch/variant" "$CATALOGO_GPG_KEY"
}
package_changed() {
    flip_byte "$scratch/variant/Packages/$(basename "$package")"
}
repomd_changed() {
    sed -i "s|<revision>$epoch</revision>|<revision>$((epoch + 1))</revision>|" "$scratch/variant/repodata/repomd.xml"
}
repomd_signed_by_another_key() {
    GNUPGHOME=$gnupg gpg --batch --yes --local-user 'Another key' --armor --detach-sign \
        --output "$scratch/variant/repodata/repomd.xml.asc" "$scratch/variant/repodata/repomd.xml"
}
# The key file replaced too: after a bad signature dnf offers to import the
# key that gpgkey names, and a user who sees a fingerprint not the README's
# says no.
other_key_signs() {
    GNUPGHOME=$gnupg bash "$repository_script" sign dnf "$scratch/variant" 'Another key'
}
repomd_unsigned() {
    rm "$scratch/variant/repodata/repomd.xml.asc"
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
    "signed by another key, with that key's file" other_key_signs                 no         "$bad_signature"
    'with its repomd.xml unsigned'                repomd_unsigned                 yes        'GPG verification is enabled, but GPG signature is not available'
)
check_refusals "${faults[@]}"

exit "$failed"
