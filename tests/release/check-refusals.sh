#!/usr/bin/env bash
# What the release refuses before it builds anything, each case a fixture
# repository holding the release's script, its manifest and the manifest's
# reader, the public keys' folder it reads, and a changelog: a working tree that differs from its commit (a changed file, an added
# one), which the message names; a stage it does not have; and a changelog
# dated later than now. The tree as committed goes on past those checks
# (and then fails, since the fixture has nothing to build).
# usage: check-refusals.sh SOURCE SCRATCH
set -euo pipefail
source_tree=$(realpath "$1") scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(realpath "$scratch")
source "$(dirname "$0")/table.sh"

# A fixture whose changelog's top entry is dated DATE; then the case's
# function, in it.
fixture() {
    rm -rf "$scratch/repo"
    mkdir -p "$scratch/repo/cmake" "$scratch/repo/debian"
    cd "$scratch/repo"
    cp "$source_tree"/cmake/{release.cmake,release.json,manifest.py,public-keys.cmake} cmake/
    sed "0,/^ -- /s/^\( -- [^>]*>  \).*/\1$(date -R -d "$1")/" \
        "$source_tree/debian/changelog" >debian/changelog
    git init --quiet
    git add .
    git -c user.name=test -c user.email=test@example.invalid commit --quiet -m fixture
}
committed() { :; }
changed() { echo changed >>debian/changelog; }
untracked() { touch stray.txt; }

cases=(
    # changelog dated  then         arguments       refused saying (- for not refused)
    'now'              committed    ''              -
    'now'              changed      ''              'differs from HEAD.*debian/changelog'
    'now'              untracked    ''              'differs from HEAD.*stray.txt'
    'now'              committed    -DSTAGE=deploy  "STAGE is one of build, verify, publish, walk, not 'deploy'"
    'tomorrow'         committed    ''              'dated later than now'
)
# A case: the fixture's changelog dated DATE, then the function that
# changes it, the release run with ARGUMENTS, and the refusal it must print.
tried() {
    local date=$1 make=$2 arguments=$3 refusal=$4 what log
    what="a tree $make, dated $date${arguments:+, with $arguments}"
    fixture "$date"
    "$make"
    # shellcheck disable=SC2086
    cmake $arguments -P cmake/release.cmake >"$scratch/log" 2>&1 || true
    log=$(tr -s ' \n' ' ' <"$scratch/log")
    if [ -e build/default ] && [ "$refusal" != - ]; then
        fail "$what: the release built before refusing"
    elif [ "$refusal" = - ] && grep -q 'differs from HEAD\|dated later\|STAGE is one of' <<<"$log"; then
        cat "$scratch/log"
        fail "$what: refused"
    elif [ "$refusal" != - ] && ! grep -q "$refusal" <<<"$log"; then
        cat "$scratch/log"
        fail "$what: not refused saying: $refusal"
    elif [ "$refusal" = - ]; then
        echo "not refused: $what"
    else
        echo "refused: $what, saying: $refusal"
    fi
}
table 4 3 tried "${cases[@]}"
exit "$failed"
