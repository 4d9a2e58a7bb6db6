#!/usr/bin/env bash
# The package repositories of a release, as apt and dnf read them. `make`
# indexes the packages given together with those of PUBLISHED, the
# repository as the last release left it: every version stays, to pin,
# reinstall or return to, and a file published already with other bytes is
# refused. Every date is EPOCH, the changelog's: the same packages, the same
# bytes. `sign` signs the index with the releaser's keys.
#
# apt, by apt-ftparchive: pool/, and dists/stable/ with each architecture's
# and the sources' indices (plain, gzip, xz) and Release, which names them by
# SHA-256. Acquire-By-Hash: by-hash/SHA256/ keeps the published indices too,
# for a client that holds the last release's InRelease. Signed inline
# (InRelease) and detached (Release.gpg).
#
# dnf, by createrepo_c: Packages/, and repodata/ with repomd.xml, its
# revision EPOCH; the metadata that the published repomd.xml names stays
# beside it. Signed detached (repomd.xml.asc), by the first key alone; the
# keys beside it, RPM-GPG-KEY-catalogo-cd, for zypper and an RPM's check.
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

# REPOSITORY made anew with its FOLDER of packages: PUBLISHED's, and
# PACKAGES beside them; one published already must have the same bytes.
add_packages() {
    local repository=$1 folder=$2 published=$3 package file
    shift 3
    rm -rf "$repository"
    mkdir -p "$repository/$folder"
    [ "$published" = - ] || cp -p "$published/$folder"/* "$repository/$folder/"
    folder=$repository/$folder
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

# The index FOLDER/NAME, compressed beside it, and under by-hash/ with the
# published ones.
indices() {
    local folder=$1 index=$2 published=$3 file
    gzip -9n <"$folder/$index" >"$folder/$index.gz"
    xz -9 <"$folder/$index" >"$folder/$index.xz"
    local files=("$folder/$index"*)
    [ "$published" = - ] || files+=("$published/$folder/$index"*)
    for file in "${files[@]}"; do
        [ -f "$file" ] || continue
        cp "$file" "$folder/by-hash/SHA256/$(sha256sum <"$file" | cut -d' ' -f1)"
    done
}

make_apt() {
    local repository=$1 epoch=$2 published=$3
    shift 3
    [ "$published" = - ] || published=$(realpath "$published")
    local pool=pool/main/${name:0:1}/$name
    add_packages "$repository" "$pool" "$published" "$@"
    cd "$repository"
    mapfile -t debs < <(LC_ALL=C ls "$pool"/*.deb)
    # The source packages, for apt-get source and build-dep.
    local sources=dists/$suite/main/source
    mkdir -p "$sources/by-hash/SHA256"
    # -qq: the archive has no override file, whose entry it would miss for each.
    find "$pool" -name '*.dsc' | LC_ALL=C sort | xargs -r -n 1 apt-ftparchive -qq sources >"$sources/Sources"
    indices "$sources" Sources "$published"
    # The architectures that the packages' names end with, as dpkg names them.
    local architectures
    architectures=$(printf '%s\n' "${debs[@]%.deb}" | sed 's/.*_//' | grep -vx all | LC_ALL=C sort -u | paste -sd ' ')
    for arch in $architectures; do
        local index=dists/$suite/main/binary-$arch
        mkdir -p "$index/by-hash/SHA256"
        # A package at a time, in their names' order, not the file system's;
        # --arch takes those of ARCH and all.
        for deb in "${debs[@]}"; do apt-ftparchive --arch "$arch" packages "$deb"; done >"$index/Packages"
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

sign_apt() {
    local repository=$1
    shift
    local signers=("${@/#/--local-user=}") release=$repository/dists/$suite/Release
    gpg --batch --yes "${signers[@]}" --clearsign --output "${release%/*}/InRelease" "$release"
    gpg --batch --yes "${signers[@]}" --armor --detach-sign --output "$release.gpg" "$release"
}

make_dnf() {
    local repository=$1 epoch=$2 published=$3
    shift 3
    add_packages "$repository" Packages "$published" "$@"
    # The metadata gives each file's modification time.
    touch -d "@$epoch" "$repository"/Packages/*.rpm
    # No sqlite databases, which only yum reads; the files named by their
    # checksum, so that a mirror never pairs a new repomd.xml with an old file.
    createrepo_c --quiet --no-database --unique-md-filenames --checksum=sha256 \
        --general-compress-type=gz --revision="$epoch" --set-timestamp-to-revision \
        "$repository"
    # The metadata the published repomd.xml names, which its clients fetch.
    if [ "$published" != - ]; then
        local file
        for file in $(metadata_dnf "$published"); do
            [ -e "$repository/$file" ] || cp -p "$published/$file" "$repository/$file"
        done
    fi
}

# What repomd.xml FILE says, a line each: its revision, or the files it
# names, each of repodata/ (any other is refused).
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
    local repository=$1
    shift
    local repomd=$repository/repodata/repomd.xml
    gpg --batch --yes --local-user "$1" --armor --detach-sign --output "$repomd.asc" "$repomd"
    gpg --batch --yes --armor --export "$@" >"$repository/$key_file"
}

metadata_dnf() { repomd "$1/repodata/repomd.xml" files; }
revision_dnf() { repomd "$1/repodata/repomd.xml" revision; }

case ${1-}.${2-} in
make.apt | make.dnf | sign.apt | sign.dnf | metadata.dnf | revision.dnf) "$1_$2" "${@:3}" ;;
*)
    echo "usage: $0 make apt|dnf REPOSITORY EPOCH PUBLISHED|- PACKAGE..." \
        "| sign apt|dnf REPOSITORY KEY [KEY] | metadata dnf REPOSITORY" >&2
    exit 2
    ;;
esac
