#!/usr/bin/env bash
# The dnf repository of a release, laid out as dnf reads it and made by
# createrepo_c: the RPMs under Packages/, and under repodata/ their metadata
# (primary, filelists and other, gzip-compressed) and repomd.xml, which
# names it. The revision and every time stamp in it are EPOCH, the
# changelog's date, so that the same RPMs give the same bytes. `sign` signs
# repomd.xml with a key, detached and armored (repomd.xml.asc, which dnf
# checks with repo_gpgcheck), and exports that key armored as
# RPM-GPG-KEY-catalogo-cd, the file the .repo's gpgkey names. With a URL,
# `make` also writes catalogo-cd.repo, the entry that a user puts in
# /etc/yum.repos.d/.
# usage: dnf-repository.sh make REPOSITORY EPOCH URL|- RPM...
#        dnf-repository.sh sign REPOSITORY KEY
set -euo pipefail
umask 022
name=catalogo-cd
key_file=RPM-GPG-KEY-$name

make() {
    local repository=$1 epoch=$2 url=$3
    shift 3
    rm -rf "$repository"
    mkdir -p "$repository/Packages"
    cp "$@" "$repository/Packages/"
    # The metadata gives each package file's modification time.
    touch -d "@$epoch" "$repository"/Packages/*.rpm
    # No sqlite databases, which only yum read: dnf reads the XML, gzipped
    # as every dnf and yum reads it. The files' names keep their checksum,
    # so that a mirror or proxy never pairs a new repomd.xml with an old
    # file.
    createrepo_c --quiet --no-database --unique-md-filenames --checksum=sha256 \
        --general-compress-type=gz --revision="$epoch" --set-timestamp-to-revision \
        "$repository"
    if [ "$url" != - ]; then
        cat >"$repository/$name.repo" <<END
[$name]
name=$name, a console catalogue of three CDs
baseurl=$url
enabled=1
gpgcheck=1
repo_gpgcheck=1
gpgkey=${url%/}/$key_file
END
    fi
}

sign() {
    local repository=$1 key=$2
    local repomd=$repository/repodata/repomd.xml
    gpg --batch --yes --local-user "$key" --armor --detach-sign --output "$repomd.asc" "$repomd"
    gpg --batch --yes --armor --export "$key" >"$repository/$key_file"
}

command=${1-}
shift || true
case $command in
make | sign) "$command" "$@" ;;
*)
    echo "usage: $0 make REPOSITORY EPOCH URL|- RPM... | sign REPOSITORY KEY" >&2
    exit 2
    ;;
esac
