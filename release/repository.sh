#!/usr/bin/env bash
# The package repositories of a release, laid out as apt and dnf read them.
# `make` indexes the packages given together with those that PUBLISHED, the
# repository as the last release left it, holds: every version stays, to pin,
# reinstall or return to. A file already published under the same name with
# other bytes is refused: a version is never released again with other
# content. Every date in the index is EPOCH, the changelog's, so that the same
# packages give the same bytes. `sign` signs the index with the releaser's
# keys. The entries a user installs to reach a repository, and the keys they
# check it with, come with the keyring package (apt) and the release package
# (dnf), which the repositories hold too.
#
# apt: made by apt-ftparchive: the .debs and the source packages under
# pool/, an index of each architecture's packages under
# dists/stable/main/binary-ARCH/ and of the source packages under
# dists/stable/main/source/ (plain, gzip and xz), and dists/stable/Release,
# which names them by SHA-256. Acquire-By-Hash:
# apt fetches the indices by their hash, from by-hash/SHA256/, which also keeps
# the published indices, so that a client holding the last release's InRelease
# still finds what it names after the upload. Signed inline (InRelease) and
# detached (Release.gpg).
#
# dnf: made by createrepo_c: the RPMs under Packages/, and under repodata/
# their metadata (primary, filelists and other, gzip-compressed) and
# repomd.xml, which names it, its revision EPOCH; the metadata that the
# published repomd.xml names stays beside it, for a client that read that one.
# Signed detached and armored (repomd.xml.asc, which dnf checks with
# repo_gpgcheck), by the first key alone; the keys, armored, beside it,
# RPM-GPG-KEY-catalogo-cd, for zypper and a downloaded RPM's check.
#
# usage: repository.sh make apt|dnf REPOSITORY EPOCH PUBLISHED|- PACKAGE...
#        repository.sh sign apt|dnf REPOSITORY KEY [KEY]   (each signs apt's, the first dnf's)
#        repository.sh metadata dnf REPOSITORY   the files its repomd.xml names
#        repository.sh revision dnf REPOSITORY   its repomd.xml's revision
set -euo pipefail
umask 022
name=catalogo-cd
suite=stable
key_file=RPM-GPG-KEY-$name

# Copies PACKAGES into FOLDER, beside the published ones it may hold: one
# of the same name must have the same bytes.
add_packages() {
    local folder=$1 package file
    shift
    mkdir -p "$folder"
    for package; do
        file=$folder/${package##*/}
        if [ ! -e "$file" ]; then
            cp "$package" "$file"
        elif ! cmp -s "$package" "$file"; then
            echo "${package##*/} is published already, with other bytes: a version is never" \
                "released again with other content; raise the version" >&2
            exit 1
        fi
    done
}

# The index FOLDER/NAME compressed beside it (gzip, xz), and every one of
# them under by-hash/, with those that PUBLISHED's FOLDER holds.
indices() {
    local folder=$1 index=$2 published=$3 file
    gzip -9n <"$folder/$index" >"$folder/$index.gz"
    xz -9 <"$folder/$index" >"$folder/$index.xz"
    local files=("$folder/$index"*)
    if [ "$published" != - ]; then files+=("$published/$folder/$index"*); fi
    for file in "${files[@]}"; do
        [ -f "$file" ] || continue
        cp "$file" "$folder/by-hash/SHA256/$(sha256sum <"$file" | cut -d' ' -f1)"
    done
}

make_apt() {
    local repository=$1 epoch=$2 published=$3
    shift 3
    if [ "$published" != - ]; then published=$(realpath "$published"); fi
    rm -rf "$repository"
    local pool=pool/main/${name:0:1}/$name
    mkdir -p "$repository/$pool"
    if [ "$published" != - ]; then cp -p "$published/$pool"/* "$repository/$pool/"; fi
    add_packages "$repository/$pool" "$@"
    cd "$repository"
    mapfile -t debs < <(LC_ALL=C ls "$pool"/*.deb)
    # The source packages, for apt-get source and apt-get build-dep.
    local sources=dists/$suite/main/source
    mkdir -p "$sources/by-hash/SHA256"
    local dsc
    # -qq: the archive has no override file, whose entry it would miss for each.
    for dsc in $(LC_ALL=C ls "$pool"/*.dsc 2>/dev/null); do apt-ftparchive -qq sources "$dsc"; done \
        >"$sources/Sources"
    indices "$sources" Sources "$published"
    local architectures
    architectures=$(for deb in "${debs[@]}"; do dpkg-deb -f "$deb" Architecture; done |
        grep -vx all | LC_ALL=C sort -u | tr '\n' ' ')
    architectures=${architectures% }
    for arch in $architectures; do
        local index=dists/$suite/main/binary-$arch
        mkdir -p "$index/by-hash/SHA256"
        # A package at a time, in the order of their names: apt-ftparchive
        # lists a folder in the order the file system gives.
        for deb in "${debs[@]}"; do
            case $(dpkg-deb -f "$deb" Architecture) in
            "$arch" | all) apt-ftparchive packages "$deb" ;;
            esac
        done >"$index/Packages"
        indices "$index" Packages "$published"
    done
    local date
    date=$(LC_ALL=C date -u -d "@$epoch" '+%a, %d %b %Y %H:%M:%S UTC')
    local setting=APT::FTPArchive::Release
    # SHA-256 alone: the hash that apt checks, and the one by-hash/ holds.
    apt-ftparchive release \
        -o APT::FTPArchive::MD5=false -o APT::FTPArchive::SHA1=false -o APT::FTPArchive::SHA512=false \
        -o "$setting::Origin=$name" -o "$setting::Label=$name" \
        -o "$setting::Suite=$suite" -o "$setting::Codename=$suite" \
        -o "$setting::Architectures=$architectures" -o "$setting::Components=main" \
        -o "$setting::Date=$date" -o "$setting::Acquire-By-Hash=yes" \
        -o "$setting::Description=$name, a console catalogue of three CDs" \
        "dists/$suite" >"Release"
    mv Release "dists/$suite/Release"
}

# The options that sign with each of KEYS.
signers() {
    local key
    for key; do printf '%s\n' --local-user "$key"; done
}

sign_apt() {
    local repository=$1 signers
    shift
    mapfile -t signers < <(signers "$@")
    local release=$repository/dists/$suite/Release
    gpg --batch --yes "${signers[@]}" --clearsign --output "${release%/*}/InRelease" "$release"
    gpg --batch --yes "${signers[@]}" --armor --detach-sign --output "$release.gpg" "$release"
}

make_dnf() {
    local repository=$1 epoch=$2 published=$3
    shift 3
    rm -rf "$repository"
    mkdir -p "$repository/Packages"
    if [ "$published" != - ]; then cp -p "$published"/Packages/*.rpm "$repository/Packages/"; fi
    add_packages "$repository/Packages" "$@"
    # The metadata gives each package file's modification time.
    touch -d "@$epoch" "$repository"/Packages/*.rpm
    # No sqlite databases, which only yum read: dnf reads the XML, gzipped
    # as every dnf and yum reads it. The files' names keep their checksum,
    # so that a mirror or proxy never pairs a new repomd.xml with an old
    # file.
    createrepo_c --quiet --no-database --unique-md-filenames --checksum=sha256 \
        --general-compress-type=gz --revision="$epoch" --set-timestamp-to-revision \
        "$repository"
    # The metadata the published repomd.xml names, which its clients fetch.
    if [ "$published" != - ]; then
        local files file
        files=$(repomd "$published/repodata/repomd.xml" files)
        for file in $files; do
            [ -e "$repository/$file" ] || cp -p "$published/$file" "$repository/$file"
        done
    fi
}

# What repomd.xml FILE says, read with ElementTree, a line each: its
# revision, or the files it names, each a file of repodata/, where a
# repository keeps its metadata; any other is refused.
repomd() {
    /usr/bin/python3 - "$1" "$2" <<'END'
import posixpath
import sys
import xml.etree.ElementTree as ElementTree

path, what = sys.argv[1:]
repo = {"repo": "http://linux.duke.edu/metadata/repo"}
tree = ElementTree.parse(path)
if what == "revision":
    print(tree.findtext("repo:revision", "", repo))
else:
    for location in tree.iterfind("repo:data/repo:location", repo):
        href = location.get("href", "")
        if posixpath.dirname(href) != "repodata" or posixpath.basename(href) in ("", ".", ".."):
            sys.exit("%s names %r, not a file of repodata/" % (path, href))
        print(href)
END
}

# repomd.xml is signed by the first key alone, as the RPMs are: zypper
# refuses an index that carries a signature by a key it does not hold yet,
# and during a rotation the new key reaches users with this very release.
sign_dnf() {
    local repository=$1 signers
    shift
    mapfile -t signers < <(signers "$1")
    local repomd=$repository/repodata/repomd.xml
    gpg --batch --yes "${signers[@]}" --armor --detach-sign --output "$repomd.asc" "$repomd"
    gpg --batch --yes --armor --export "$@" >"$repository/$key_file"
}

# The metadata files that the dnf REPOSITORY's repomd.xml names, which a
# client that read it fetches; its revision, the release's date.
metadata_dnf() {
    repomd "$1/repodata/repomd.xml" files
}
revision_dnf() {
    repomd "$1/repodata/repomd.xml" revision
}

case ${1-}.${2-} in
make.apt | make.dnf | sign.apt | sign.dnf | metadata.dnf | revision.dnf) "$1_$2" "${@:3}" ;;
*)
    echo "usage: $0 make apt|dnf REPOSITORY EPOCH PUBLISHED|- PACKAGE..." \
        "| sign apt|dnf REPOSITORY KEY [KEY] | metadata dnf REPOSITORY" >&2
    exit 2
    ;;
esac
