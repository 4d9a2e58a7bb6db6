#!/usr/bin/env bash
# A version is never released again with other content: published once more
# on top of SITE, the release's site before it is signed, DIST (VERSION,
# EPOCH, the address URL or -) gives the same site, byte for byte; DIST with a byte of a package changed, its SHA256SUMS made again,
# is refused by the downloads' check; and a package changed behind an
# unchanged SHA256SUMS, by the repository's own.
# usage: check-republish.sh SITE DIST VERSION EPOCH URL|- SCRATCH
set -euo pipefail
site=$1 dist=$2 version=$3 epoch=$4 url=$5 scratch=$6
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$scratch"
mkdir -p "$scratch"
# fail, flip_byte and publish, the repositories' tests' own.
source "$here/repository-common.sh"

# The dist/ of a case, as FUNCTION leaves a copy of DIST.
same() { :; }
deb_changed() {
    flip_byte "$1"/catalogo-cd_"$version"_amd64.deb
    local names
    mapfile -t names < <(awk '{ print $2 }' "$1/SHA256SUMS")
    (cd "$1" && sha256sum "${names[@]}" >SHA256SUMS.new && mv SHA256SUMS.new SHA256SUMS)
}
rpm_changed_behind_sums() {
    flip_byte "$1"/catalogo-cd-"$version"-1.x86_64.rpm
}

cases=(
    # DIST...                                 made by                  refused saying (- accepted)
    'the same'                                same                     -
    'with a .deb changed'                     deb_changed              "Version $version is published already, with other files"
    'with an RPM changed behind SHA256SUMS'   rpm_changed_behind_sums  "catalogo-cd-$version-1.x86_64.rpm is published already, with other bytes"
)
while [ ${#cases[@]} -ge 3 ]; do
    what=${cases[0]} make=${cases[1]} refusal=${cases[2]}
    cases=("${cases[@]:3}")
    rm -rf "$scratch/dist" "$scratch/site"
    cp -a "$dist" "$scratch/dist"
    "$make" "$scratch/dist"
    if bash "$publish" make "$scratch/site" "$scratch/dist" "$version" "$epoch" "$site" >"$scratch/log" 2>&1 &&
        { [ "$url" = - ] || bash "$publish" address "$scratch/site" "$url" >>"$scratch/log" 2>&1; }; then
        if [ "$refusal" != - ]; then
            fail "the release $what was published again"
        elif ! diff -r "$site" "$scratch/site"; then
            fail "the release $what, published again, changes the site's files"
        else
            echo "published again, the release $what: the site's files as they were"
        fi
    elif [ "$refusal" = - ] || ! grep -qF "$refusal" "$scratch/log"; then
        cat "$scratch/log"
        fail "the release $what was refused, not saying: $refusal"
    else
        echo "refused, the release $what: $(head -n 1 "$scratch/log")"
    fi
done
exit $failed
