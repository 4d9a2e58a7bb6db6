#!/usr/bin/env bash
# The site of an earlier release, as CI publishes it for the release to go
# on top of (CATALOGO_PUBLISHED), so that the walks meet repositories that
# hold several versions: each package tree's packages at the earlier
# version, which its tests made, published and signed with CATALOGO_GPG_KEY
# as the release's own site is.
# usage: publish-earlier.sh BUILD SITE
set -euo pipefail
build=$1 site=$2
source_tree=$(cd "$(dirname "$0")/../.." && pwd)
dist=$(mktemp -d)
trap 'rm -rf "$dist"' EXIT
for preset in $(python3 "$source_tree/cmake/manifest.py" trees); do
    for file in "$build/$preset"/tests/earlier-version/catalogo-cd*; do
        [ ! -f "$file" ] || cp -p "$file" "$dist/"
    done
done
debs=("$dist"/*.deb)
[ -f "${debs[0]}" ] || { echo "FAILED: no package tree of $build made packages at an earlier version"; exit 1; }
version=$(dpkg-deb -f "${debs[0]}" Version)
bash "$source_tree/cmake/publish.sh" sums "$dist"
epoch=$(dpkg-parsechangelog -l "$source_tree/debian/changelog" -STimestamp)
bash "$source_tree/cmake/publish.sh" make "$site" "$dist" "$version" "$epoch" -
bash "$source_tree/cmake/publish.sh" sign "$site" $CATALOGO_GPG_KEY
echo "The site of version $version: $site"
