#!/usr/bin/env bash
# The packages of a key rotation, as the releases after VERSION would make
# them, for the walks to publish on top of the next version's site: the
# releaser's key, A (CATALOGO_GPG_KEY, from GNUPGHOME), then a new one, B,
# made here. The release two versions on (the patch number raised by two)
# is signed by A and B, and its keyring and release packages hold both;
# the one after by B alone, and they hold B alone. Each is made as a
# release makes it, from a copy of SOURCE whose packaging/keys/ holds the
# release's keys: the keyring package by the .debs' build in a clean root
# (BUILD/debian/'s, cmake/build-deb.sh), the release package by the
# package command of BUILD/tarball/, the tree the release built, signed by
# the release's first key.
#
# FOLDER receives both/ and new/, each a release's downloads with their
# SHA256SUMS, and rotation.env, which names them, their versions, the keys
# and the GnuPG home that holds both, for the walks to source.
# usage: make-rotation.sh SOURCE VERSION BUILD FOLDER
set -euo pipefail
source_dir=$(realpath "$1") version=$2 build=$(realpath "$3") folder=$(realpath -m "$4")
rm -rf "$folder"
mkdir -p "$folder"
patch=${version##*.}
both_version=${version%.*}.$((patch + 2)) new_version=${version%.*}.$((patch + 3))

# A's secret key and a new one, B, in a home of their own. Like A, B is
# older than any release, whose date the RPMs' signatures carry.
old=$CATALOGO_GPG_KEY
home=$(mktemp -d "${TMPDIR:-/tmp}/gnupg.XXXXXX")
gpg --batch --quiet --export-secret-keys "$old" | GNUPGHOME=$home gpg --batch --quiet --import
GNUPGHOME=$home gpg --batch --quiet --passphrase '' --faked-system-time 20000101T000000 \
    --quick-generate-key 'Throwaway new release key <next@example.invalid>' rsa3072 sign \
    "$(date -u -d '+2 years' +%Y-%m-%d)" 2>/dev/null
new=$(GNUPGHOME=$home gpg --batch --with-colons --list-secret-keys 'next@example.invalid' 2>/dev/null |
    awk -F: '$1 == "fpr" { print $10; exit }')

# The tree's files, as the .debs' build takes them.
tree=$folder/source
mkdir -p "$tree"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ ! -e "$file" ] || printf '%s\0' "$file"; done |
    tar --null --no-recursion --files-from=- -cf -) | tar -xf - -C "$tree"

# A release at VERSION whose packages carry KEYS, into FOLDER/NAME, the
# RPM signed by the first of them.
release() {
    local name=$1 version=$2 key
    shift 2
    local dist=$folder/$name
    rm -f "$tree"/packaging/keys/*.asc
    for key; do
        GNUPGHOME=$home gpg --batch --armor --export "$key" >"$tree/packaging/keys/$key.asc"
    done
    bash "$source_dir/cmake/build-deb.sh" "$tree" "$(dpkg --print-architecture)" "$build/debian" \
        --version="$version" --indep "$folder/$name-deb" >"$folder/$name-deb.log" 2>&1 ||
        { cat "$folder/$name-deb.log"; exit 1; }
    mkdir -p "$dist"
    cp "$folder/$name-deb"/catalogo-cd-archive-keyring_"${version}"_all.deb "$dist/"
    GNUPGHOME=$home bash "$source_dir/cmake/cpack.sh" "$(command -v fakeroot)" cpack \
        --config "$build/tarball/CPackConfig.cmake" -D CPACK_PACKAGE_VERSION="$version" \
        -D CPACK_CATALOGO_SOURCE_DIR="$tree" -D CPACK_CATALOGO_PUBLIC_KEYS="$tree/packaging/keys" \
        -D CPACK_CATALOGO_GPG_KEY="$1" \
        "$folder/$name-rpm" >"$folder/$name-rpm.log" 2>&1 || { cat "$folder/$name-rpm.log"; exit 1; }
    cp "$folder/$name-rpm/catalogo-cd-release-$version-1.noarch.rpm" "$dist/"
    bash "$source_dir/cmake/publish.sh" sums "$dist"
}
release both "$both_version" "$old" "$new"
release new "$new_version" "$new"

cat >"$folder/rotation.env" <<END
rotation_home='$home'
old_key='$old'
new_key='$new'
both_dist='$folder/both'
both_version='$both_version'
new_dist='$folder/new'
new_version='$new_version'
END
