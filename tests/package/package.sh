#!/usr/bin/env bash
# The program as its users get it: installed from the build tree, packaged as
# a .deb and unpacked from it, packed as a tarball for any distribution and
# unpacked as its users unpack it, and its manual pages. Every failure names
# the artifact and the check.
#
# usage: package.sh install BUILD STAGE
#        package.sh deb DEB VERSION ARCH CONTENTS NAME MAINTAINER SUMMARY
#        package.sh umask PACKAGE FOLDER UMASK PACKAGE-COMMAND...
#        package.sh extract DEB DIR
#        package.sh tarball TARBALL CONTENTS
#        package.sh unpack TARBALL PREFIX
#        package.sh root TARBALL ROOT
#        package.sh man-path PREFIX
#        package.sh man PAGE...
#        package.sh notices MAP NOTICES [crlf]
set -euo pipefail

# The file whose checks are running, named in every failure.
artifact=""

fail() {
    echo "FAILED: $artifact: $*"
}

# Fails with every line of `$1` that differs from `$2`, shown as a diff.
same() {
    local what=$1 expected=$2 actual=$3
    if [ "$expected" != "$actual" ]; then
        fail "$what differs (- expected, + actual):"
        diff -u <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") | tail -n +3
        return 1
    fi
}

# Modes, owners and names of a tar listing, without sizes and times.
listing() {
    awk '{ print $1, $2, $NF }'
}

# Checks that the program carries no symbols or debugging sections. readelf's
# output is searched from a string, not a pipe: grep -q stops reading at its
# first match, and under pipefail the writer cut short would fail the search.
check_stripped() {
    if grep -q '\.debug_\|\.symtab' <<<"$(readelf -SW "$1")"; then
        fail "the program is not stripped"
        return 1
    fi
}

# Checks one .deb: what it ships and with which modes and owners, its control
# fields, and that the program in it is hardened.
check_deb() {
    local deb=$1 version=$2 arch=$3 contents=$4 name=$5 maintainer=$6 summary=$7
    local failed=0 work
    artifact=$(basename "$deb")
    work=$(mktemp -d)
    trap 'rm -rf "$work"' RETURN

    same "the file list" "$(grep -v '^#' "$contents")" "$(dpkg-deb -c "$deb" | listing)" || failed=1
    same "the control files" "-rw-r--r-- root/root ./control
-rw-r--r-- root/root ./md5sums" "$(dpkg-deb --ctrl-tarfile "$deb" | tar -tvf - | listing | grep -v ' \./$' | sort -k3)" ||
        failed=1

    local field
    for field in "Package: $name" "Version: $version" \
        "Architecture: $arch" "Section: utils" "Priority: optional" \
        "Maintainer: $maintainer" "Description: $summary"; do
        same "${field%%:*}" "$field" "${field%%:*}: $(dpkg-deb -f "$deb" "${field%%:*}" | head -n 1)" ||
            failed=1
    done
    if [ "$(dpkg-deb -f "$deb" Description | wc -l)" -lt 2 ]; then
        fail "no extended description"
        failed=1
    fi

    # Depends is dpkg-shlibdeps' work: every library the program needs must
    # come from a package named there, with a version. The libraries are the
    # ones of the package's architecture, which need not be this machine's.
    dpkg-deb -x "$deb" "$work"
    local program=$work/usr/bin/catalogo-cd depends multiarch library package
    depends=$(dpkg-deb -f "$deb" Depends)
    multiarch=$(dpkg-architecture -a "$arch" -q DEB_HOST_MULTIARCH 2>/dev/null)
    for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        # No owner is a failure of its own, told below, not the script's end.
        package=$(dpkg -S "*/lib/$multiarch/$library" 2>/dev/null || true)
        package=$(sed -n '1s/:.*//p' <<<"$package")
        if [ -z "$package" ]; then
            fail "no installed package ships $library for $arch"
            failed=1
        elif ! grep -Fqx "$package (>=" <<<"$(tr ',' '\n' <<<"$depends" | sed 's/^ *//' | cut -d' ' -f1-2)"; then
            fail "Depends ($depends) does not name $package, which ships $library"
            failed=1
        fi
    done

    # Debian's own check: a PIE, the stack protector, full RELRO and immediate
    # binding. The program calls no function that _FORTIFY_SOURCE replaces, so
    # that line has nothing to find; control-flow protection is not among the
    # flags of this Debian release.
    local report
    if ! report=$(hardening-check --nofortify --nocfprotection "$program"); then
        fail "the program is not hardened:
$report"
        failed=1
    fi
    check_stripped "$program" || failed=1
    return $failed
}

# Checks one tarball: one top folder named as the file, laid out as an install
# prefix, every entry root's with the modes of CONTENTS, and a program that is
# a hardened static PIE: no dynamic loader, no shared library.
check_tarball() {
    local tarball=$1 contents=$2
    local failed=0 work top
    artifact=$(basename "$tarball")
    top=${artifact%.tar.gz}
    work=$(mktemp -d)
    trap 'rm -rf "$work"' RETURN

    # Names relative to the top folder; an entry outside it keeps its name.
    same "the entry list" "$(grep -v '^#' "$contents" | sort -k3)" \
        "$(tar --numeric-owner -tvzf "$tarball" | listing | sed "s| $top/| ./|" | sort -k3)" ||
        failed=1

    tar -xzf "$tarball" -C "$work" "$top/bin/catalogo-cd"
    local program=$work/$top/bin/catalogo-cd
    if grep -q INTERP <<<"$(readelf -lW "$program")"; then
        fail "the program names a dynamic loader (INTERP)"
        failed=1
    fi
    if grep -q NEEDED <<<"$(readelf -d "$program")"; then
        fail "the program needs shared libraries: $(readelf -d "$program" | grep NEEDED | tr -s ' ')"
        failed=1
    fi
    # hardening-check takes a static PIE for a shared library: readelf shows
    # the PIE flag, full RELRO and immediate binding.
    local dynamic
    dynamic=$(readelf -d "$program")
    grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || { fail "the program is not a PIE"; failed=1; }
    grep -q 'BIND_NOW' <<<"$dynamic" || { fail "the program has no immediate binding"; failed=1; }
    grep -q GNU_RELRO <<<"$(readelf -lW "$program")" || { fail "the program has no RELRO"; failed=1; }
    check_stripped "$program" || failed=1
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
    check_deb "$@"
    echo "checked: $1"
    ;;
umask)
    # The package must not depend on the umask of whoever makes it.
    package=$1 folder=$2 mask=$3
    shift 3
    artifact=$(basename "$package")
    rm -rf "$folder"
    (umask "$mask" && "$@" "$folder") >"$folder.log" 2>&1 || { cat "$folder.log"; exit 1; }
    if ! cmp "$package" "$folder/$artifact"; then
        fail "made again under umask $mask, it differs:"
        diffoscope --text - "$package" "$folder/$artifact" || true
        exit 1
    fi
    echo "the same bytes under umask $mask: $artifact"
    ;;
extract)
    deb=$1 dir=$2
    rm -rf "$dir"
    dpkg-deb -x "$deb" "$dir"
    ;;
tarball)
    tarball=$1 contents=$2
    check_tarball "$tarball" "$contents"
    echo "checked: $tarball"
    ;;
unpack)
    # As the README says: into a prefix, without the top folder.
    tarball=$1 prefix=$2
    rm -rf "$prefix"
    mkdir -p "$prefix"
    tar -xzf "$tarball" -C "$prefix" --strip-components=1
    ;;
root)
    # A root that holds the tarball's program and nothing else.
    tarball=$1 root=$2
    top=$(basename "$tarball" .tar.gz)
    rm -rf "$root"
    mkdir -p "$root"
    tar -xzf "$tarball" -C "$root" --strip-components=2 "$top/bin/catalogo-cd"
    ls -A "$root"
    ;;
man-path)
    # man derives the manual's path from PATH: PREFIX/bin first on it, man
    # finds the pages under PREFIX/share/man.
    prefix=$1
    artifact="the tarball unpacked into $prefix"
    failed=0
    for language in en it; do
        expected=$prefix/share/man/man1/catalogo-cd.1.gz
        if [ "$language" = it ]; then expected=$prefix/share/man/it/man1/catalogo-cd.1.gz; fi
        found=$(env -u MANPATH PATH="$prefix/bin:$PATH" man -w -L "$language" catalogo-cd 2>&1 | head -n 1)
        same "man -w -L $language catalogo-cd" "$expected" "$found" || failed=1
    done
    exit $failed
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
notices)
    # Every archive and object the linker pulled in (its map) comes from a
    # package that the notices name with the version installed, that is,
    # linked; and every package they name is named with that version.
    map=$1 notices=$2 ends=${3-}
    artifact="the notices $notices"
    failed=0
    # Windows' own tools want CR LF.
    if [ "$ends" = crlf ] && [ "$(grep -c $'\r$' "$notices")" != "$(wc -l <"$notices")" ]; then
        fail "not every line ends in CR LF"
        failed=1
    fi
    listed=$(tr -d '\r' <"$notices" | sed -n 's/^- [^:]*: \([^ ]*\) \([^ ]*\) (.*/\1 \2/p')
    while read -r file package version; do
        if [ "$package" = - ]; then
            fail "no package ships $file, which the linker pulled in"
            failed=1
        elif ! grep -Fqx "$package $version" <<<"$listed"; then
            fail "the linker pulled in $file of $package $version, which no notice names"
            failed=1
        fi
    done < <(bash "$(dirname "$0")/linked-packages.sh" "$map")
    while read -r package version; do
        [ -n "$package" ] || continue
        installed=$(dpkg-query -W -f='${Version}\n' "$package" | sort -u)
        if [ "$version" != "$installed" ]; then
            fail "names $package $version, but $installed is linked"
            failed=1
        fi
    done <<<"$listed"
    [ "$failed" = 0 ] && echo "the notices name every package linked in: $(tr '\n' ',' <<<"$listed")"
    exit $failed
    ;;
*)
    echo "usage: $0 install|deb|umask|extract|tarball|unpack|root|man-path|man|notices ..." >&2
    exit 2
    ;;
esac
