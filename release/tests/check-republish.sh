#!/usr/bin/env bash
# The site's making repeats, and a version is never released again with
# other content. SITE is the release's site before it is signed, made of
# DIST (VERSION, EPOCH) on top of PUBLISHED (or -):
# - DIST published on top of PUBLISHED once more gives SITE, byte for byte;
# - DIST published on top of SITE is accepted, and leaves its downloads,
#   packages and indices as they were (the metadata that SITE kept of
#   PUBLISHED gives way to SITE's own, as at every release);
# - DIST with a byte of a package changed, its SHA256SUMS made again, is
#   refused by the downloads' check, and a package changed behind an
#   unchanged SHA256SUMS, by the repository's own.
# usage: check-republish.sh SITE DIST VERSION EPOCH PUBLISHED|- SCRATCH
set -euo pipefail
site=$1 dist=$2 version=$3 epoch=$4 published=$5 scratch=$6
here=$(cd "$(dirname "$0")" && pwd)
# table, fail, flip_byte and publish, the repositories' tests' own.
source "$here/repository-common.sh"

# The dist/ of a case, as FUNCTION leaves a copy of DIST.
same() { :; }
deb_changed() {
    flip_byte "$1"/catalogo-cd_"$version"_amd64.deb
    bash "$publish" sums "$1"
}
rpm_changed_behind_sums() {
    flip_byte "$1"/catalogo-cd-"$version"-1.x86_64.rpm
}
# What of the site a case compares, the site published again being
# "$scratch/site": all of it, or what a release published again keeps.
whole() { diff -r "$site" "$scratch/site"; }
kept() {
    local path
    for path in downloads apt/pool rpm/Packages apt/dists/stable/Release rpm/repodata/repomd.xml; do
        diff -r "$site/$path" "$scratch/site/$path" || return 1
    done
}

# A case: what DIST is, the site it is published on top of, the function
# that makes its dist/, and what must follow.
republished() {
    local what=$1 base=$2 make=$3 outcome=$4 on
    case $base in
    "$site") on="on top of the site" ;;
    -) on="on no site" ;;
    *) on="on top of $base" ;;
    esac
    rm -rf "$scratch/dist" "$scratch/site"
    cp -a "$dist" "$scratch/dist"
    "$make" "$scratch/dist"
    if bash "$publish" make "$scratch/site" "$scratch/dist" "$version" "$epoch" "$base" >"$scratch/log" 2>&1; then
        if [ "$outcome" != whole ] && [ "$outcome" != kept ]; then
            fail "the release $what was published again $on"
        elif ! "$outcome"; then
            fail "the release $what, published again $on, changes the site's files"
        else
            echo "published again $on, the release $what: the site's files as they were"
        fi
    elif [ "$outcome" = whole ] || [ "$outcome" = kept ] || ! grep -qF "$outcome" "$scratch/log"; then
        cat "$scratch/log"
        fail "the release $what was refused $on, not saying: $outcome"
    else
        echo "refused $on, the release $what: $(head -n 1 "$scratch/log")"
    fi
}
cases=(
    # DIST...                                 on top of     made by                  refused saying (- accepted: compared)
    'the same'                                "$published"  same                     whole
    'the same'                                "$site"       same                     kept
    'with a .deb changed'                     "$site"       deb_changed              "Version $version is published already, with other files"
    'with an RPM changed behind SHA256SUMS'   "$site"       rpm_changed_behind_sums  "catalogo-cd-$version-1.x86_64.rpm is published already, with other bytes"
)
table 4 2 republished "${cases[@]}"
exit "$failed"
