#!/usr/bin/env bash
# A release as whoever downloads or rebuilds it sees it.
#
# usage: release.sh sums DIST ARTIFACT...
#        release.sh rebuild SOURCE DIST WORK
#        release.sh version SOURCE WORK
set -euo pipefail

# The source as a fresh clone has it: no build trees, no repository, files
# made under the current umask.
copy_source() {
    local source=$1 copy=$2
    rm -rf "$copy"
    mkdir -p "$copy"
    tar -C "$source" --exclude=./build --exclude=./.git -cf - . |
        tar -C "$copy" --no-same-permissions -xf -
}

command=$1
shift
case $command in
sums)
    # SHA256SUMS holds the artifacts, and dist/ nothing else, and
    # `sha256sum -c` finds every one whole.
    dist=$1
    shift
    expected=$(printf '%s\n' "$@" SHA256SUMS | xargs -n 1 basename | LC_ALL=C sort)
    actual=$(ls -A "$dist" | LC_ALL=C sort)
    if [ "$expected" != "$actual" ]; then
        echo "FAILED: $dist holds other files (- expected, + actual):"
        diff -u <(echo "$expected") <(echo "$actual") | tail -n +3
        exit 1
    fi
    listed=$(awk '{ print $2 }' "$dist/SHA256SUMS")
    if [ "$listed" != "$(grep -vx SHA256SUMS <<<"$expected")" ]; then
        echo "FAILED: SHA256SUMS does not list every artifact once, by name:"
        cat "$dist/SHA256SUMS"
        exit 1
    fi
    (cd "$dist" && sha256sum -c --strict SHA256SUMS)
    ;;
rebuild)
    # The same source, copied elsewhere and built in a folder outside it, by
    # someone else: another umask, time zone, locale and home. Every file of
    # the release must come out with the same bytes.
    source=$1 dist=$2 work=$3
    rm -rf "$work"
    mkdir -p "$work/home"
    if [ "$(umask)" = 0002 ]; then mask=0022; else mask=0002; fi
    case "${LC_ALL:-${LANG:-}}" in
    *UTF-8* | *utf8*) locale=C ;;
    *) locale=C.UTF-8 ;;
    esac
    # Fourteen hours ahead of UTC, a zone few builders are in.
    zone=XST-14
    echo "rebuilding under umask $mask, TZ=$zone, LC_ALL=$locale, HOME=$work/home"
    (
        umask "$mask"
        export TZ=$zone LANG=$locale LC_ALL=$locale HOME=$work/home
        copy_source "$source" "$work/source"
        cmake --preset release -S "$work/source" -B "$work/build" -DBUILD_TESTING=OFF >"$work/build.log" 2>&1 &&
            cmake --build "$work/build" -j 2 >>"$work/build.log" 2>&1 ||
            { cat "$work/build.log"; exit 1; }
    )
    again=$work/build/dist
    if [ "$(ls -A "$dist")" != "$(ls -A "$again")" ]; then
        echo "FAILED: the rebuild made other files:"
        diff -u <(ls -A "$dist") <(ls -A "$again") | tail -n +3
        exit 1
    fi
    failed=0
    for file in $(ls -A "$dist"); do
        if cmp -s "$dist/$file" "$again/$file"; then
            echo "same bytes: $file"
            continue
        fi
        failed=1
        echo "FAILED: $file differs from its rebuild $again/$file"
        if command -v diffoscope >/dev/null; then
            diffoscope --text - "$dist/$file" "$again/$file" || true
        else
            echo "(diffoscope, Debian package diffoscope-minimal, would show where)"
        fi
    done
    exit $failed
    ;;
version)
    # A version typed in project() that the changelog lacks stops configure,
    # which names the changelog.
    source=$1 work=$2
    rm -rf "$work"
    copy_source "$source" "$work/source"
    sed -i 's/^project(catalogo-cd VERSION [0-9.]*/project(catalogo-cd VERSION 9.8.7/' \
        "$work/source/CMakeLists.txt"
    grep -q '^project(catalogo-cd VERSION 9.8.7 ' "$work/source/CMakeLists.txt"
    if output=$(cmake -S "$work/source" -B "$work/build" -DBUILD_TESTING=OFF -DCATALOGO_WINDOWS=OFF 2>&1); then
        echo "FAILED: configure accepted version 9.8.7, which the changelog lacks"
        exit 1
    fi
    wanted="project() says version 9.8.7, but the top entry of packaging/debian/changelog is"
    if ! tr -s ' \n' ' ' <<<"$output" | grep -qF "$wanted"; then
        echo "FAILED: configure stopped without naming the changelog:"
        echo "$output"
        exit 1
    fi
    echo "configure stopped: $wanted ..."
    ;;
*)
    echo "usage: $0 sums|rebuild|version ..." >&2
    exit 2
    ;;
esac
