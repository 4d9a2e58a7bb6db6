#!/usr/bin/env bash
# The site of a release: one folder that the releaser copies, as it is, to
# any static web host at the project's address, CATALOGO_REPOSITORY_URL.
#
#   index.html               the page (cmake/make-page.py)
#   releaser.asc, .gpg       the signing key, armoured and as a keyring
#   apt/, rpm/               the repositories (cmake/repository.sh), at the
#                            addresses catalogo-cd.sources and .repo name
#   downloads/VERSION/       each release's files, SHA256SUMS among them
#
# `make` lays out this release's files on top of PUBLISHED, the site as the
# last release made it (- for none): earlier versions stay, in downloads/ and
# in the repositories. A version published already must come with the same
# files; else the release is refused. `sign` signs the repositories with a
# key and exports that key; `address` writes the entries that name URL.
#
# usage: publish.sh make SITE DIST VERSION EPOCH PUBLISHED|-
#        publish.sh sign SITE KEY [KEY]   (two during a rotation: both sign)
#        publish.sh address SITE URL
set -euo pipefail
umask 022
repository=$(dirname "$0")/repository.sh

make_site() {
    local site=$1 dist=$2 version=$3 epoch=$4 published=$5
    rm -rf "$site"
    mkdir -p "$site/downloads"
    if [ "$published" != - ] && [ -d "$published/downloads" ]; then
        cp -pR "$published/downloads/." "$site/downloads/"
    fi
    local downloads=$site/downloads/$version
    if [ ! -e "$downloads" ]; then
        mkdir "$downloads"
        find "$dist" -maxdepth 1 -type f -exec cp -p {} "$downloads/" \;
    elif ! cmp -s "$dist/SHA256SUMS" "$downloads/SHA256SUMS"; then
        # The signature is not compared: a new one is made at each signing.
        echo "Version $version is published already, with other files; a version is never" \
            "released again with other content, raise the version:" >&2
        diff "$downloads/SHA256SUMS" "$dist/SHA256SUMS" >&2 || true
        exit 1
    fi
    local from_apt=- from_rpm=-
    if [ "$published" != - ]; then from_apt=$published/apt from_rpm=$published/rpm; fi
    local sources=("$dist"/*.dsc "$dist"/*.tar.xz)
    [ -f "${sources[0]}" ] || sources=()
    bash "$repository" make apt "$site/apt" "$epoch" "$from_apt" "$dist"/*.deb "${sources[@]}"
    bash "$repository" make dnf "$site/rpm" "$epoch" "$from_rpm" "$dist"/*.rpm
}

sign_site() {
    local site=$1
    shift
    bash "$repository" sign apt "$site/apt" "$@"
    bash "$repository" sign dnf "$site/rpm" "$@"
    gpg --batch --yes --armor --export "$@" >"$site/releaser.asc"
    gpg --batch --yes --export "$@" >"$site/releaser.gpg"
}

address_site() {
    local site=$1 url=${2%/}
    bash "$repository" address apt "$site/apt" "$url/apt"
    bash "$repository" address dnf "$site/rpm" "$url/rpm"
}

case ${1-} in
make | sign | address) "$1_site" "${@:2}" ;;
*)
    echo "usage: $0 make SITE DIST VERSION EPOCH PUBLISHED|- | sign SITE KEY [KEY] | address SITE URL" >&2
    exit 2
    ;;
esac
