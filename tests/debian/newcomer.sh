#!/usr/bin/env bash
# A newcomer's first steps, in a root that `root.sh --newcomer` made (ROOT,
# a tarball): as an ordinary user, in a fresh clone of SOURCE's commit, the
# README's run command with the README's session typed in, which must end
# with the worked example's report, then its test command, which must pass;
# every test it skips must have said, when configured, which Debian package
# it needs. /proc and a pseudo-terminal's /dev/pts of its own are mounted,
# as a machine has them. Needs root.
# usage: newcomer.sh ROOT SOURCE WORK
set -euo pipefail
tarball=$(realpath "$1") source_tree=$(realpath "$2") work=$3
. "$(dirname "$0")/unpack-root.sh"
chroot "$root" useradd --create-home --shell /bin/bash newcomer
home=/home/newcomer
# A clone of its own: no object shared with SOURCE, which the user comes
# to own.
git clone --quiet --no-hardlinks "$source_tree" "$root$home/catalogo-cd"
chroot "$root" chown -R newcomer:newcomer "$home/catalogo-cd"
as_newcomer() {
    chroot --userspec=newcomer:newcomer "$root" env -i HOME=$home USER=newcomer LOGNAME=newcomer \
        SHELL=/bin/bash PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
        bash -c "cd ~/catalogo-cd && $1"
}
clone=$root$home/catalogo-cd
release=$(. "$root/etc/os-release" && echo "$PRETTY_NAME")
block() { python3 "$clone/release/page_commands.py" "$clone/README.md" "$1"; }
run=$(block run-command)
test=$(block test-command)

echo "The run command in $release, as $(chroot "$root" id newcomer): $run"
answers=$(grep -v '^#' "$clone/tests/cases/worked-example.answers")
if ! printf '%s\n1\n' "$answers" | as_newcomer "$run" >"$work/run.log" 2>&1; then
    cat "$work/run.log"
    echo "FAILED: the run command failed in $release"
    exit 1
fi
# The program's last lines: the choice's question, then the report of the
# worked example's transcript.
{
    echo "Quale CD vuoi visualizzare? (1-3)"
    sed -n '/^@prompts$/,$ { /^@prompts$/d; s/\$$//; p }' "$clone/tests/cases/worked-example.case"
} >"$work/report"
if ! tail -n "$(wc -l <"$work/report")" "$work/run.log" |
    diff -u --label wanted --label given "$work/report" -; then
    echo "FAILED: in $release, the run command's dialogue does not end with the worked example's report"
    exit 1
fi

echo "The test command in $release: $test"
if ! as_newcomer "$test" >"$work/test.log" 2>&1; then
    cat "$work/test.log"
    echo "FAILED: the test command failed in $release"
    exit 1
fi
grep 'tests passed' "$work/test.log"
# A skipped test said why at configure, naming the package that brings it
# (CTest lists each as "N - NAME (Skipped)", its labels after).
skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (Skipped).*/\1/p' "$work/test.log")
unexplained=
for name in $skipped; do
    grep -q "^-- Skipped: $name: .*Debian package" "$work/test.log" || unexplained+=" $name"
done
grep '^-- Skipped: ' "$work/test.log" || true
if [ -n "$unexplained" ]; then
    echo "FAILED: in $release, tests are skipped without naming the Debian package to install:$unexplained"
    exit 1
fi
echo "$release: a newcomer's run and test commands pass; the $(wc -w <<<"$skipped") tests skipped" \
    "each named its package"
