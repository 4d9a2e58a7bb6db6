#!/usr/bin/env bash
# The debug symbols package as gdb and apt use it: it goes with the .deb of
# the same name, version and architecture, and no other version; it ships
# one file, the debug file of the .deb's program under
# /usr/lib/debug/.build-id/ by that program's build ID, which its Build-Ids
# field names too, and its documents folder is a link to the .deb's, as
# Debian's are; every entry is root's, with Debian's modes and the .deb's
# time; the debug file's line table names main.cpp. With GDB,
# gdb itself, given the unpacked packages, finds the line of main().
# usage: check-dbgsym.sh DBGSYM DEB [GDB]
set -euo pipefail
source "$(dirname "$0")/../package/common.sh"
dbgsym=$1 deb=$2 gdb=${3-}
artifact=$(basename "$dbgsym")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dpkg-deb -x "$deb" "$work"
dpkg-deb -x "$dbgsym" "$work"
build_id=$(readelf -n "$work/usr/bin/catalogo-cd" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
if [ -z "$build_id" ]; then
    fail "the program of $(basename "$deb") has no build ID"
    exit 1
fi
debug_file=usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug

field() {
    dpkg-deb -f "$1" "$2"
}
name=$(field "$deb" Package) version=$(field "$deb" Version) arch=$(field "$deb" Architecture)
same "the control fields" "Package: $name-dbgsym
Version: $version
Architecture: $arch
Depends: $name (= $version)
Section: debug
Build-Ids: $build_id" "$(for name in Package Version Architecture Depends Section Build-Ids; do
    echo "$name: $(field "$dbgsym" "$name")"
done)"
# Modes, owners and names; a link's name with its target.
entries() {
    dpkg-deb -c "$1" | awk '{ line = $1 " " $2; for (i = 6; i <= NF; i++) line = line " " $i; print line }'
}
same "the entries" "drwxr-xr-x root/root ./
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/lib/
drwxr-xr-x root/root ./usr/lib/debug/
drwxr-xr-x root/root ./usr/lib/debug/.build-id/
drwxr-xr-x root/root ./${debug_file%/*}/
-rw-r--r-- root/root ./$debug_file
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
lrwxrwxrwx root/root ./usr/share/doc/$name-dbgsym -> $name" "$(entries "$dbgsym")"
# Dates and times, each once.
times() {
    dpkg-deb -c "$1" | awk '{ print $4, $5 }' | sort -u
}
same "the entries' times" "$(times "$deb")" "$(times "$dbgsym")"

# The package's own debug file alone: readelf would otherwise follow its build ID
# to a copy this machine may hold under /usr/lib/debug (-wN).
if [ -e "$work/$debug_file" ] && ! grep -q 'main\.cpp' <<<"$(readelf -wN --debug-dump=decodedline "$work/$debug_file" 2>/dev/null)"; then
    fail "the debug file's line table does not name main.cpp"
fi
# gdb looks for the debug file as it loads the program, so the folder is set
# before (-iex); an empty folder in its place must leave main() without a
# line, or the check would pass on a machine that holds the file elsewhere.
# gdb's answer is the finding: it exits 1 when it finds no main().
where_is_main() {
    # gdb's status tells nothing here: its answer does.
    "$gdb" -nx -batch -iex "set debug-file-directory $1" -ex 'info line main' \
        "$work/usr/bin/catalogo-cd" 2>&1 || true
}
if [ -n "$gdb" ]; then
    line=$(where_is_main "$work/usr/lib/debug")
    [[ $line =~ ^Line\ [0-9]+\ of\ \"[^\"]*main\.cpp\" ]] ||
        fail "gdb does not find main() in main.cpp with the debug symbols: $line"
    mkdir "$work/no-debug"
    line=$(where_is_main "$work/no-debug")
    [[ $line != *main.cpp* ]] ||
        fail "gdb names main.cpp without the debug symbols, so it reads them from elsewhere: $line"
fi
[ "$failed" = 0 ] && echo "checked: $artifact"
exit "$failed"
