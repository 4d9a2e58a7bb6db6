#!/usr/bin/env bash
# A small site laid out as a release publishes it, for the page's tests:
# VERSION's downloads, every file that cmake/release.json gives every release
# as a small stand-in, but the x86-64 tarball and the Windows ZIP, which hold
# the notices the page copies; two earlier versions' (0.9.0 and 0.10.0, whose
# order is not the order of their names); the apt and dnf repositories'
# entry files naming URL. Signed, by a throwaway key in a home of its own
# that is gone afterwards: the key exported as the release exports it
# (releaser.asc, releaser.gpg and the repositories' keys) and each
# SHA256SUMS signed.
# usage: make-fixture.sh SITE VERSION signed|unsigned URL|-
set -euo pipefail
site=$1 version=$2 signed=$3 url=$4
here=$(dirname "$(realpath "$0")")
rm -rf "$site"
mkdir -p "$site"
site=$(realpath "$site")

# A version's files, made of the names the release gives them.
downloads() {
    local version=$1 folder=$site/downloads/$1
    shift
    mkdir -p "$folder"
    for name in "$@"; do
        printf 'A stand-in for %s, for the tests of the page.\n' "$name" >"$folder/$name"
    done
}
mapfile -t names < <(/usr/bin/python3 "$here/../../cmake/manifest.py" downloads "$version" |
    awk 'NF == 1 && $1 != "SHA256SUMS"')
downloads "$version" "${names[@]}"
downloads 0.9.0 catalogo-cd_0.9.0_amd64.deb catalogo-cd-0.9.0-win64.zip catalogo-cd-0.9.0.tar.gz
downloads 0.10.0 catalogo-cd_0.10.0_amd64.deb catalogo-cd-0.10.0-x86_64-linux.tar.gz \
    catalogo-cd-0.10.0.tar.gz

# The packages that carry the third-party notices, laid out as the release's.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
top=catalogo-cd-$version-x86_64-linux
mkdir -p "$scratch/$top/share/doc/catalogo-cd" "$scratch/zip"
printf 'Third-party notices of the Linux program: libc6-dev, libstdc++-12-dev.\n' \
    >"$scratch/$top/share/doc/catalogo-cd/THIRD-PARTY-NOTICES"
tar -czf "$site/downloads/$version/$top.tar.gz" -C "$scratch" "$top"
printf 'Third-party notices of the Windows program: mingw-w64.\r\n' >"$scratch/zip/THIRD-PARTY-NOTICES.txt"
(cd "$scratch/zip" && /usr/bin/python3 -m zipfile -c "$site/downloads/$version/catalogo-cd-$version-win64.zip" \
    THIRD-PARTY-NOTICES.txt)

for folder in "$site"/downloads/*/; do
    (cd "$folder" && sha256sum -- * >SHA256SUMS)
done

mkdir -p "$site/apt/dists/stable" "$site/apt/pool/main/c/catalogo-cd" "$site/rpm/Packages" "$site/rpm/repodata"
cp "$site/downloads/$version"/*.deb "$site/apt/pool/main/c/catalogo-cd/"
cp "$site/downloads/$version"/*.rpm "$site/rpm/Packages/"
printf 'Origin: catalogo-cd\nSuite: stable\n' >"$site/apt/dists/stable/Release"
printf '<repomd/>\n' >"$site/rpm/repodata/repomd.xml"
if [ "$url" != - ]; then
    printf 'Types: deb\nURIs: %s/apt\nSuites: stable\nComponents: main\n' "$url" >"$site/apt/catalogo-cd.sources"
    printf '[catalogo-cd]\nbaseurl=%s/rpm\ngpgkey=%s/rpm/RPM-GPG-KEY-catalogo-cd\n' "$url" "$url" \
        >"$site/rpm/catalogo-cd.repo"
fi

if [ "$signed" = signed ]; then
    # GnuPG's agent listens on a socket in its home, whose path must be short.
    GNUPGHOME=$(mktemp -d /tmp/gnupg.XXXXXX)
    export GNUPGHOME
    trap 'gpgconf --kill all; rm -rf "$GNUPGHOME" "$scratch"' EXIT
    gpg --batch --quiet --passphrase '' --quick-generate-key \
        'Throwaway page key <page@example.invalid>' ed25519 sign never 2>/dev/null
    gpg --batch --armor --export >"$site/releaser.asc"
    gpg --batch --export >"$site/releaser.gpg"
    cp "$site/releaser.gpg" "$site/apt/catalogo-cd-archive-keyring.gpg"
    cp "$site/releaser.asc" "$site/rpm/RPM-GPG-KEY-catalogo-cd"
    gpg --batch --yes --clearsign --output "$site/apt/dists/stable/InRelease" "$site/apt/dists/stable/Release"
    for folder in "$site/downloads/$version" "$site/downloads/0.10.0"; do
        gpg --batch --yes --armor --detach-sign --output "$folder/SHA256SUMS.asc" "$folder/SHA256SUMS"
    done
fi
