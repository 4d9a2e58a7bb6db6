#!/usr/bin/env bash
# The README's test command (its block named test-command) in a Debian root
# that root.sh made (ROOT, a tarball), on the committed files of SOURCE,
# with /proc and a pseudo-terminal's /dev/pts of its own mounted for the
# console tests; then the tests it registered compared with those of
# SOURCE's own default tree, built on this machine: a test that runs on one
# and is skipped on the other (a group NAME.skipped, for want of its tools)
# is named. Needs root.
# usage: test-command.sh ROOT SOURCE WORK
set -euo pipefail
tarball=$(realpath "$1") source_tree=$(realpath "$2") work=$3
. "$(dirname "$0")/unpack-root.sh"
mkdir "$root/src"
git -C "$source_tree" archive HEAD | tar -C "$root/src" -x
in_root() {
    chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 sh -c "cd /src && $1"
}
release=$(. "$root/etc/os-release" && echo "$PRETTY_NAME")
test=$(python3 "$source_tree/release/page_commands.py" "$root/src/README.md" test-command)
echo "The test command in $release: $test"
in_root "$test"

# The tests each registered, as the test preset selects them.
listed() { sed -n 's/^ *Test *#[0-9]*: //p' | sort; }
in_root 'ctest --preset default -N' | listed >"$work/there"
(cd "$source_tree" && ctest --preset default -N) | listed >"$work/here"
if ! diff -u --label "this machine" --label "$release" "$work/here" "$work/there"; then
    echo "FAILED: the test command runs other tests in $release than on this machine (above)"
    exit 1
fi
echo "$release runs the $(wc -l <"$work/there") tests that this machine runs, and skips the same"
