# What the package checks share, sourced by them and by the Windows
# installer's: failures that name the artifact, whole outputs and files
# compared, an RPM's files and header, and the checks of a program's build.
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

# Fails unless the file ACTUAL has the bytes of the file EXPECTED, a line end
# or a blank as much as a word, showing a diff where they differ.
# usage: same_file WHAT EXPECTED ACTUAL
same_file() {
    local what=$1 expected=$2 actual=$3
    if ! cmp -s "$expected" "$actual"; then
        fail "$what, not as expected (- expected, + actual):"
        diff -u "$expected" "$actual" | tail -n +3 || true
    fi
}

# A file of expected lines without its comments.
expected() {
    grep -v '^#' "$1"
}

# rpm warns of a signature by a key it does not know; the signature has a
# test of its own.
rpm_query() {
    rpm -qp "$@" 2>/dev/null
}

# Fails unless the RPM installs the files EXPECTED lists, a line each: mode,
# owner and group, rpm's file flags (- for none) and path.
# usage: check_rpm_files RPM EXPECTED
check_rpm_files() {
    local rpm=$1 expected=$2
    same "the file list" "$expected" \
        "$(rpm_query --qf '[%{FILEMODES:perms} %{FILEUSERNAME}/%{FILEGROUPNAME} %{FILEFLAGS:fflags} %{FILENAMES}\n]' "$rpm" |
            awk '{ print $1, $2, (NF == 3 ? "-" : $3), $NF }')"
}

# Fails unless the RPM's header is FIELDS, lines `Tag: value`: each tag as
# `rpm -qp --qf` prints it, in the order of FIELDS, and the heading of the
# newest changelog entry (Changelog); then every requirement and provision
# (Requires, Provides), whatever their places in FIELDS.
# usage: check_rpm_header RPM FIELDS
check_rpm_header() {
    local rpm=$1 fields=$2 tags tag
    tags=$(grep -v '^\(Requires\|Provides\):' <<<"$fields")
    same "the header" "$(echo "$tags"; grep '^\(Requires\|Provides\):' <<<"$fields")" \
        "$(while IFS=: read -r tag _; do
            case $tag in
            Changelog) echo "$tag: $(rpm_query --qf '%{CHANGELOGNAME}' "$rpm")" ;;
            *) echo "$tag: $(rpm_query --qf "%{$tag}" "$rpm")" ;;
            esac
        done <<<"$tags"
        rpm_query --requires "$rpm" | sed 's/^/Requires: /'
        rpm_query --provides "$rpm" | sed 's/^/Provides: /')"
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
