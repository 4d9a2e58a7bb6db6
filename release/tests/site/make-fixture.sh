#!/usr/bin/env bash
# A small site laid out as a release publishes it, for the page's tests:
# VERSION's downloads, every file that packaging/manifest.json gives every release
# (unsigned, without the keyring and release packages) as a small stand-in,
# but the x86-64 tarball and the Windows ZIP, which hold the notices the page
# copies; two earlier versions' (0.9.0 and 0.10.0, whose
# order is not the order of their names); the apt and dnf repositories'
# indices. Signed by one throwaway key, or during a rotation by two, in a
# home of their own that is gone afterwards: the keys exported as the
# release exports them (releaser.asc, releaser.gpg and the dnf repository's
# RPM-GPG-KEY-catalogo-cd), each key signing SHA256SUMS and apt's indices,
# the first alone repomd.xml, as the release signs them. Prints the
# fingerprint of that first key, which signs the release's RPMs and which
# the page is told (nothing when unsigned); the RPMs are stand-ins, whose
# signatures dnf's walk of the repository checks.
# usage: make-fixture.sh SITE VERSION signed|rotation|unsigned
set -euo pipefail
site=$1 version=$2 signed=$3
here=$(dirname "$(realpath "$0")")
rm -rf "$site"
mkdir -p "$site"
site=$(realpath "$site")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

keys=()
if [ "$signed" != unsigned ]; then
    # GnuPG's agent listens on a socket in its home, whose path must be short.
    GNUPGHOME=$(mktemp -d /tmp/gnupg.XXXXXX)
    export GNUPGHOME
    trap 'gpgconf --kill all; rm -rf "$GNUPGHOME" "$scratch"' EXIT
    names=("Throwaway page key")
    [ "$signed" = signed ] || names=("Old page key" "New page key")
    for name in "${names[@]}"; do
        keys+=("$(bash "$here/../../keys.sh" throwaway "$name")")
    done
fi
signers=()
for key in "${keys[@]}"; do signers+=(--local-user "$key"); done

# A version's files, made of the names the release gives them.
downloads() {
    local version=$1 folder=$site/downloads/$1
    shift
    mkdir -p "$folder"
    for name in "$@"; do
        printf 'A stand-in for %s, for the tests of the page.\n' "$name" >"$folder/$name"
    done
}
# An unsigned release is one made without the releaser's keys, public ones
# too: it has no keyring or release package.
flags='$2 != "signed"'
[ "$signed" != unsigned ] || flags='NF == 1'
mapfile -t names < <(/usr/bin/python3 "$here/../../manifest.py" downloads "$version" |
    awk "$flags"' && $1 != "SHA256SUMS" { print $1 }')
downloads "$version" "${names[@]}"
downloads 0.9.0 catalogo-cd_0.9.0_amd64.deb catalogo-cd-0.9.0-win64.zip catalogo-cd-0.9.0.tar.gz
downloads 0.10.0 catalogo-cd_0.10.0_amd64.deb catalogo-cd-archive-keyring_0.10.0_all.deb \
    catalogo-cd-0.10.0-x86_64-linux.tar.gz catalogo-cd-0.10.0.tar.gz

# The packages that carry the third-party notices, laid out as the release's.
top=catalogo-cd-$version-x86_64-linux
mkdir -p "$scratch/$top/share/doc/catalogo-cd" "$scratch/zip"
printf 'Third-party notices of the Linux program: libc6-dev, libstdc++-12-dev.\n' \
    >"$scratch/$top/share/doc/catalogo-cd/THIRD-PARTY-NOTICES"
tar -czf "$site/downloads/$version/$top.tar.gz" -C "$scratch" "$top"
printf 'Third-party notices of the Windows program: mingw-w64.\r\n' >"$scratch/zip/THIRD-PARTY-NOTICES.txt"
(cd "$scratch/zip" && /usr/bin/python3 -m zipfile -c "$site/downloads/$version/catalogo-cd-$version-win64.zip" \
    THIRD-PARTY-NOTICES.txt)

for folder in "$site"/downloads/*/; do
    bash "$here/../../publish.sh" sums "$folder"
done

mkdir -p "$site/apt/dists/stable" "$site/apt/pool/main/c/catalogo-cd" "$site/rpm/Packages" "$site/rpm/repodata"
cp "$site/downloads/$version"/*.deb "$site/apt/pool/main/c/catalogo-cd/"
cp "$site/downloads/$version"/*.rpm "$site/rpm/Packages/"
# The newest set-up packages under names of no version, as the release
# publishes them, where it has them.
for package in catalogo-cd-archive-keyring.deb:catalogo-cd-archive-keyring_"$version"_all.deb \
    catalogo-cd-release.noarch.rpm:catalogo-cd-release-"$version"-1.noarch.rpm; do
    [ ! -e "$site/downloads/$version/${package#*:}" ] || cp "$site/downloads/$version/${package#*:}" "$site/${package%%:*}"
done
printf 'Origin: catalogo-cd\nSuite: stable\n' >"$site/apt/dists/stable/Release"
printf '<repomd/>\n' >"$site/rpm/repodata/repomd.xml"

if [ "${#keys[@]}" != 0 ]; then
    gpg --batch --armor --export "${keys[@]}" >"$site/releaser.asc"
    gpg --batch --export "${keys[@]}" >"$site/releaser.gpg"
    cp "$site/releaser.asc" "$site/rpm/RPM-GPG-KEY-catalogo-cd"
    gpg --batch --yes "${signers[@]}" --clearsign --output "$site/apt/dists/stable/InRelease" \
        "$site/apt/dists/stable/Release"
    gpg --batch --yes "${signers[@]}" --armor --detach-sign --output "$site/apt/dists/stable/Release.gpg" \
        "$site/apt/dists/stable/Release"
    gpg --batch --yes --local-user "${keys[0]}" --armor --detach-sign --output "$site/rpm/repodata/repomd.xml.asc" \
        "$site/rpm/repodata/repomd.xml"
    for folder in "$site/downloads/$version" "$site/downloads/0.10.0"; do
        gpg --batch --yes "${signers[@]}" --armor --detach-sign --output "$folder/SHA256SUMS.asc" \
            "$folder/SHA256SUMS"
    done
    echo "${keys[0]}"
fi
