#!/usr/bin/env bash
# The program as a Debian or Ubuntu user gets it: installed from the build
# tree, packaged as a .deb and unpacked from it, and its manual pages.
#
# usage: package.sh install BUILD STAGE
#        package.sh deb BUILD DEB UMASK VERSION CONTENTS
#        package.sh extract DEB DIR
#        package.sh man PAGE...
set -euo pipefail

# Fails with every line of `$1` that differs from `$2`, shown as a diff.
same() {
    local what=$1 expected=$2 actual=$3
    if [ "$expected" != "$actual" ]; then
        echo "FAILED: $what differs (- expected, + actual):"
        diff -u <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") | tail -n +3
        return 1
    fi
}

# Modes, owners and names of a tar listing, without sizes and times.
listing() {
    awk '{ print $1, $2, $NF }'
}

# Checks one .deb: what it ships and with which modes and owners, its control
# fields, and that the program in it is hardened.
check_deb() {
    local deb=$1 version=$2 contents=$3
    local failed=0 work
    work=$(mktemp -d)
    trap 'rm -rf "$work"' RETURN

    same "the file list" "$(grep -v '^#' "$contents")" "$(dpkg-deb -c "$deb" | listing)" || failed=1
    same "the control files" "-rw-r--r-- root/root ./control
-rw-r--r-- root/root ./md5sums" "$(dpkg-deb --ctrl-tarfile "$deb" | tar -tvf - | listing | grep -v ' \./$' | sort -k3)" ||
        failed=1

    local field
    for field in "Package: catalogo-cd" "Version: $version" \
        "Architecture: $(dpkg --print-architecture)" "Section: utils" "Priority: optional" \
        "Maintainer: The catalogo-cd authors <catalogo-cd@example.org>" \
        "Description: console catalogue of three CDs with a price increase"; do
        same "${field%%:*}" "$field" "${field%%:*}: $(dpkg-deb -f "$deb" "${field%%:*}" | head -n 1)" ||
            failed=1
    done
    if [ "$(dpkg-deb -f "$deb" Description | wc -l)" -lt 2 ]; then
        echo "FAILED: no extended description"
        failed=1
    fi

    # Depends is dpkg-shlibdeps' work: every library the program loads must
    # come from a package named there, with a version.
    dpkg-deb -x "$deb" "$work"
    local program=$work/usr/bin/catalogo-cd depends library package
    depends=$(dpkg-deb -f "$deb" Depends)
    for library in $(ldd "$program" | awk '$2 == "=>" { print $3 }'); do
        # With a merged /usr, dpkg may know the library under /usr only.
        package=$( (dpkg -S "$library" || dpkg -S "/usr$library") 2>/dev/null | head -n 1 | cut -d: -f1)
        if ! tr ',' '\n' <<<"$depends" | sed 's/^ *//' | cut -d' ' -f1-2 | grep -Fqx "$package (>="; then
            echo "FAILED: Depends ($depends) does not name $package, which ships $library"
            failed=1
        fi
    done

    local dynamic
    dynamic=$(readelf -d "$program")
    grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || { echo "FAILED: not a PIE"; failed=1; }
    grep -q 'BIND_NOW' <<<"$dynamic" || { echo "FAILED: no immediate binding"; failed=1; }
    readelf -lW "$program" | grep -q GNU_RELRO || { echo "FAILED: no RELRO"; failed=1; }
    readelf -sW --dyn-syms "$program" | grep -q __stack_chk_fail ||
        { echo "FAILED: no stack protector"; failed=1; }
    if readelf -SW "$program" | grep -q '\.debug_'; then
        echo "FAILED: the program is not stripped"
        failed=1
    fi
    return $failed
}

command=$1
shift
case $command in
install)
    build=$1 stage=$2
    rm -rf "$stage"
    cmake --install "$build" --prefix "$stage"
    ;;
deb)
    build=$1 deb=$2 mask=$3 version=$4 contents=$5
    out=$(dirname "$deb")
    rm -rf "$out"
    # The package must not depend on the umask of whoever builds it.
    (umask "$mask" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out")
    check_deb "$deb" "$version" "$contents"
    echo "built and checked under umask $mask: $deb"
    ;;
extract)
    deb=$1 dir=$2
    rm -rf "$dir"
    dpkg-deb -x "$deb" "$dir"
    ;;
man)
    # Any message at all from either formatter fails the page.
    messages=""
    for page in "$@"; do
        macros=-man
        if grep -q '^\.Dd' "$page"; then macros=-mdoc; fi
        messages+=$(mandoc -T lint -W all "$page" 2>&1 || true)
        messages+=$(groff -ww -z "$macros" "$page" 2>&1 || true)
    done
    if [ -n "$messages" ]; then
        echo "$messages"
        exit 1
    fi
    ;;
*)
    echo "usage: $0 install|deb|extract|man ..." >&2
    exit 2
    ;;
esac
