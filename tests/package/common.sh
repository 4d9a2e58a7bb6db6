# What the package checks share, sourced by them and by the Windows
# installer's: failures that name the artifact, whole outputs compared, and
# the checks of a program's build.
# A check goes on after a failure, to show every one, and ends with
# `exit "$failed"`.

# The file whose checks are running, named in every failure.
artifact=""
failed=0

fail() {
    echo "FAILED: $artifact: $*"
    failed=1
}

# Fails with every line of EXPECTED that differs from ACTUAL, shown as a diff.
# usage: same WHAT EXPECTED ACTUAL
same() {
    local what=$1 expected=$2 actual=$3
    if [ "$expected" != "$actual" ]; then
        fail "$what, not as expected (- expected, + actual):"
        # diff's status is the difference, already told.
        diff -u <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") | tail -n +3 || true
    fi
}

# A file of expected lines without its comments.
expected() {
    grep -v '^#' "$1"
}

# Modes, owners and names of a tar listing, without sizes and times.
listing() {
    awk '{ print $1, $2, $NF }'
}

# Fails if the program carries symbols or debugging sections. readelf's
# output is searched from a string, not a pipe: grep -q stops reading at its
# first match, and under pipefail the writer cut short would fail the search.
check_stripped() {
    if grep -q '\.debug_\|\.symtab' <<<"$(readelf -SW "$1")"; then
        fail "the program is not stripped"
    fi
}

# Fails unless the program is a hardened static PIE, with no dynamic loader
# and no shared library, and stripped. hardening-check takes a static PIE
# for a shared library: readelf shows the PIE flag, full RELRO and immediate
# binding.
check_static_pie() {
    local program=$1 dynamic
    if grep -q INTERP <<<"$(readelf -lW "$program")"; then
        fail "the program names a dynamic loader (INTERP)"
    fi
    dynamic=$(readelf -d "$program")
    if grep -q NEEDED <<<"$dynamic"; then
        fail "the program needs shared libraries: $(grep NEEDED <<<"$dynamic" | tr -s ' ')"
    fi
    grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || fail "the program is not a PIE"
    grep -q 'BIND_NOW' <<<"$dynamic" || fail "the program has no immediate binding"
    grep -q GNU_RELRO <<<"$(readelf -lW "$program")" || fail "the program has no RELRO"
    check_stripped "$program"
}
