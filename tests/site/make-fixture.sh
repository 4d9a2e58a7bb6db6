#!/usr/bin/env bash
# A small site laid out as a release publishes it, for the page's tests:
# VERSION's downloads, every file that cmake/release.json gives every release
# (unsigned, without the keyring and release packages) as a small stand-in, but the x86-64 tarball and the Windows ZIP, which hold
# the notices the page copies, and the RPMs, which are RPMs in form (a lead,
# a signature header, a main header and a stand-in payload) so that their
# signatures can be read; two earlier versions' (0.9.0 and 0.10.0, whose
# order is not the order of their names); the apt and dnf repositories'
# indices. Signed by one throwaway key, or during a rotation by two, in a
# home of their own that is gone afterwards: the keys exported as the
# release exports them (releaser.asc, releaser.gpg and the dnf repository's
# RPM-GPG-KEY-catalogo-cd), each key signing SHA256SUMS and apt's indices,
# the first alone the RPMs and repomd.xml, as the release signs them. Prints
# the fingerprint of the key that signs the RPMs, which the page is told
# (nothing when unsigned).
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
        gpg --batch --quiet --passphrase '' --quick-generate-key \
            "$name <page@example.invalid>" ed25519 sign never 2>/dev/null
        keys+=("$(gpg --batch --with-colons --list-secret-keys "=$name <page@example.invalid>" 2>/dev/null |
            awk -F: '$1 == "fpr" { print $10; exit }')")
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
mapfile -t names < <(/usr/bin/python3 "$here/../../cmake/manifest.py" downloads "$version" |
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

# Each RPM a real one, made by rpmbuild under its name, empty, and signed by
# the first key as the release signs its own (cmake/sign-rpm.sh), so that
# rpm's query reads its signature.
for rpm in "$site/downloads/$version"/*.rpm; do
    # NAME-VERSION-RELEASE.ARCH.rpm
    file=$(basename "$rpm")
    base=${file%.rpm}
    arch=${base##*.} nvr=${base%.*}
    release=${nvr##*-} nv=${nvr%-*}
    printf '%s\n' "Name: ${nv%-*}" "Version: ${nv##*-}" "Release: $release" "License: MIT" \
        "Summary: A stand-in for the tests of the page" \
        %description "A stand-in for $file." %files >"$scratch/stand-in.spec"
    rpmbuild -bb --quiet --target "$arch" --define "_topdir $scratch/rpmbuild" --define "_rpmdir $scratch/rpms" \
        --define "_rpmfilename $file" "$scratch/stand-in.spec" >/dev/null 2>&1 ||
        { echo "make-fixture.sh: rpmbuild cannot make $file" >&2; exit 1; }
    if [ -n "${keys[0]-}" ]; then
        bash "$here/../../cmake/sign-rpm.sh" "${keys[0]}" "$(date +%s)" "$scratch/rpms/$file"
    fi
    mv "$scratch/rpms/$file" "$rpm"
done

for folder in "$site"/downloads/*/; do
    bash "$here/../../cmake/publish.sh" sums "$folder"
done

mkdir -p "$site/apt/dists/stable" "$site/apt/pool/main/c/catalogo-cd" "$site/rpm/Packages" "$site/rpm/repodata"
cp "$site/downloads/$version"/*.deb "$site/apt/pool/main/c/catalogo-cd/"
cp "$site/downloads/$version"/*.rpm "$site/rpm/Packages/"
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
