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
