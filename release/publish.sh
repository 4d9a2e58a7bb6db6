#!/usr/bin/env bash
# The site of a release: one folder that the releaser copies, as it is, to
# any static web host at the project's address, debian/control's Homepage.
#
#   index.html               the page (release/make-page.py)
#   releaser.asc, .gpg       the signing keys, armoured and as a keyring
#   apt/, rpm/               the repositories (release/repository.sh), at the
#                            addresses that the keyring and release packages'
#                            entries name
#   downloads/VERSION/       each release's files, SHA256SUMS among them
#   catalogo-cd-archive-keyring.deb, catalogo-cd-release.noarch.rpm
#                            the newest keyring and release packages
#
# `make` lays out this release on top of PUBLISHED, the site as the last
# release made it (- for none), whose versions stay; a version published
# already with other files is refused. `sign` signs the repositories with
# the releaser's keys and exports them.
#
# usage: publish.sh make SITE DIST VERSION EPOCH PUBLISHED|-
#        publish.sh sign SITE KEY [KEY]   (two during a rotation: both sign)
#        publish.sh sums FOLDER           FOLDER/SHA256SUMS
set -euo pipefail
umask 022
repository=$(dirname "$0")/repository.sh
name=catalogo-cd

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
    # The newest keyring and release packages under names of no version, for
    # a user whose keys changed while they were away (none without keys).
    newest "$site/$name-archive-keyring.deb" "$site"/downloads/*/$name-archive-keyring_*_all.deb
    newest "$site/$name-release.noarch.rpm" "$site"/downloads/*/$name-release-*.noarch.rpm
}

# ALIAS, a copy of the newest of the package files given, if any: sort -V
# orders the project's versions as dpkg and rpm do.
newest() {
    local alias=$1 file
    shift
    file=$(printf '%s\n' "$@" | sort -V | tail -n 1)
    [ ! -f "$file" ] || cp "$file" "$alias"
}

sign_site() {
    local site=$1
    shift
    bash "$repository" sign apt "$site/apt" "$@"
    bash "$repository" sign dnf "$site/rpm" "$@"
    gpg --batch --yes --armor --export "$@" >"$site/releaser.asc"
    gpg --batch --yes --export "$@" >"$site/releaser.gpg"
}

# FOLDER/SHA256SUMS: of each of FOLDER's files but the sums and their
# signature, in the C locale's order.
sums_site() {
    (cd "$1" && GLOBIGNORE='SHA256SUMS*' && LC_ALL=C sha256sum -- * >SHA256SUMS)
}

case ${1-} in
make | sign | sums) "$1_site" "${@:2}" ;;
*)
    echo "usage: $0 make SITE DIST VERSION EPOCH PUBLISHED|- | sign SITE KEY [KEY]" >&2
    exit 2
    ;;
esac
