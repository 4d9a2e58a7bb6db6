#!/usr/bin/env bash
# The apt repository of a release, laid out as apt reads it and made by
# apt-ftparchive: the .debs under pool/, an index of each architecture's
# packages under dists/stable/main/binary-ARCH/ (plain, gzip and xz), and
# dists/stable/Release dated by the changelog, so that the same .debs give the
# same bytes. `sign` signs Release with a key, inline (InRelease) and
# detached (Release.gpg), and exports that key as the keyring apt's
# Signed-By names, catalogo-cd-archive-keyring.gpg. With a URL, `make` also
# writes catalogo-cd.sources, the entry that a user puts in
# /etc/apt/sources.list.d/.
# usage: apt-repository.sh make REPOSITORY EPOCH URL|- DEB...
#        apt-repository.sh sign REPOSITORY KEY
set -euo pipefail
umask 022
name=catalogo-cd
suite=stable
keyring=$name-archive-keyring.gpg

make() {
    local repository=$1 epoch=$2 url=$3
    shift 3
    rm -rf "$repository"
    local pool=pool/main/${name:0:1}/$name
    mkdir -p "$repository/$pool"
    cp "$@" "$repository/$pool/"
    cd "$repository"
    mapfile -t debs < <(LC_ALL=C ls "$pool"/*.deb)
    local architectures
    architectures=$(for deb in "${debs[@]}"; do dpkg-deb -f "$deb" Architecture; done |
        grep -vx all | LC_ALL=C sort -u | tr '\n' ' ')
    architectures=${architectures% }
    for arch in $architectures; do
        local index=dists/$suite/main/binary-$arch
        mkdir -p "$index"
        # A package at a time, in the order of their names: apt-ftparchive
        # lists a folder in the order the file system gives.
        for deb in "${debs[@]}"; do
            case $(dpkg-deb -f "$deb" Architecture) in
            "$arch" | all) apt-ftparchive packages "$deb" ;;
            esac
        done >"$index/Packages"
        gzip -9n <"$index/Packages" >"$index/Packages.gz"
        xz -9 <"$index/Packages" >"$index/Packages.xz"
    done
    local date
    date=$(LC_ALL=C date -u -d "@$epoch" '+%a, %d %b %Y %H:%M:%S UTC')
    local setting=APT::FTPArchive::Release
    apt-ftparchive release \
        -o "$setting::Origin=$name" -o "$setting::Label=$name" \
        -o "$setting::Suite=$suite" -o "$setting::Codename=$suite" \
        -o "$setting::Architectures=$architectures" -o "$setting::Components=main" \
        -o "$setting::Date=$date" \
        -o "$setting::Description=$name, a console catalogue of three CDs" \
        "dists/$suite" >"Release"
    mv Release "dists/$suite/Release"
    if [ "$url" != - ]; then
        cat >"$name.sources" <<END
Types: deb
URIs: $url
Suites: $suite
Components: main
Signed-By: /etc/apt/keyrings/$keyring
END
    fi
}

sign() {
    local repository=$1 key=$2
    local release=$repository/dists/$suite/Release
    gpg --batch --yes --local-user "$key" --clearsign --output "${release%/*}/InRelease" "$release"
    gpg --batch --yes --local-user "$key" --armor --detach-sign --output "$release.gpg" "$release"
    gpg --batch --yes --export "$key" >"$repository/$keyring"
}

command=${1-}
shift || true
case $command in
make | sign) "$command" "$@" ;;
*)
    echo "usage: $0 make REPOSITORY EPOCH URL|- DEB... | sign REPOSITORY KEY" >&2
    exit 2
    ;;
esac
