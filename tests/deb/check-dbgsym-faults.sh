#!/usr/bin/env bash
# check-dbgsym.sh refuses a faulty debug symbols package: each fault below
# is made in a copy of the real package, unpacked, spoilt and packed again
# with its entries' times kept, and check-dbgsym.sh must fail on it with the
# fault's message.
# usage: check-dbgsym-faults.sh DBGSYM DEB OBJCOPY [GDB]
set -euo pipefail
source "$(dirname "$0")/../package/common.sh"
dbgsym=$1 deb=$2 objcopy=$3 gdb=${4-}
artifact=$(basename "$dbgsym")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The tests' one runner of a table of rows that stand alone.
source "$(dirname "$0")/../../release/tests/table.sh"

# Each fault spoils the unpacked package in the folder it is given.
no_line_table() {
    "$objcopy" --remove-section=.debug_line "$(find "$1/usr/lib/debug" -name '*.debug')"
}
no_documents_link() {
    rm "$1/usr/share/doc/$(dpkg-deb -f "$dbgsym" Package)"
}

# A row: a fault, made in a copy of the package of its own, and the message
# check-dbgsym.sh must give for it.
refused() {
    local fault=$1 message=$2 root=$work/$1/root stamp output
    mkdir "$work/$fault"
    dpkg-deb -R "$dbgsym" "$root"
    stamp=$(stat -c %Y "$root/usr")
    "$fault" "$root"
    find "$root" -path "$root/DEBIAN" -prune -o -exec touch --no-dereference --date="@$stamp" {} +
    dpkg-deb --root-owner-group -Zxz --build "$root" "$work/$fault/$artifact" >/dev/null
    if output=$(bash "$(dirname "$0")/check-dbgsym.sh" "$work/$fault/$artifact" "$deb" $gdb 2>&1); then
        fail "check-dbgsym.sh passes it with $fault"
    fi
    grep -qxF "FAILED: $artifact: $message" <<<"$output" ||
        { printf '%s\n' "$output"; fail "check-dbgsym.sh fails it with $fault, but does not say \"$message\""; }
    echo "refused with $fault: $message"
}
faults=(
    # the fault         check-dbgsym.sh says
    no_line_table       "the debug file's line table does not name main.cpp"
    no_documents_link   'the entries, not as expected (- expected, + actual):'
)
table 2 1 refused "${faults[@]}"
exit "$failed"
