#!/usr/bin/env bash
# What the release refuses before it builds anything, each case a fixture
# repository holding the release's make file, its manifest and reader, its
# keys' script, debian/control and a changelog: a working tree that
# differs from its commit (a changed file, an added one), which the message
# names; a changelog entry dated later than now, UNRELEASED, or signed by
# another than debian/control's Maintainer (dch's default of user@host); a
# signed release that names no site to publish on top of, a published site
# that is missing or holds no repositories, a GnuPG home that is missing;
# and a build/release/ that holds a release of other facts (another
# version, other keys), which the message names. Where a refusal advises a
# command, the command is given on a line of its own; with --advice (which
# takes dch, Debian package devscripts) it is run as given, at the
# fixture's top, after which the changelog differs from its commit in no
# line but the top entry's heading and signature, and the release goes on.
# The tree as committed goes on past those checks (and then fails, since
# the fixture has nothing to build), as it does with a published site, and
# make -n and make -q write nothing.
# usage: check-refusals.sh SOURCE SCRATCH [--advice]
set -euo pipefail
source_tree=$(realpath "$1") scratch=$2 advice=${3-}
rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(realpath "$scratch")
# GnuPG's agent listens on a socket in its home, whose path must be short.
GNUPGHOME=$(mktemp -d "${TMPDIR:-/tmp}/gnupg.XXXXXX")
export GNUPGHOME
trap 'gpgconf --kill all; rm -rf "$GNUPGHOME"' EXIT
unset CATALOGO_PUBLIC_KEYS CATALOGO_PUBLISHED
# The releaser's dch and git, as HACKING.md's "Cutting a release" runs
# them: dch's signer comes from its options alone.
unset DEBFULLNAME DEBEMAIL NAME EMAIL
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.invalid
export GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.invalid
source "$(dirname "$0")/table.sh"

# A fixture whose changelog's top entry is dated DATE; then the case's
# function, in it.
fixture() {
    rm -rf "$scratch/repo"
    mkdir -p "$scratch/repo/release" "$scratch/repo/debian" "$scratch/repo/packaging/keys"
    cd "$scratch/repo"
    cp "$source_tree"/release/{Makefile,manifest.py,keys.sh} release/
    cp "$source_tree/packaging/manifest.json" packaging/
    cp "$source_tree/debian/control" debian/
    cp "$source_tree/.gitignore" .
    sed "0,/^ -- /s/^\( -- [^>]*>  \).*/\1$(date -R -d "$1")/" \
        "$source_tree/debian/changelog" >debian/changelog
    git init --quiet
    git add .
    git commit --quiet -m fixture
}
commit() { git commit --quiet -am "$1"; }
committed() { :; }
changed() { echo changed >>debian/changelog; }
untracked() { touch stray.txt; }
unreleased() { sed -i '1s/) unstable;/) UNRELEASED;/' debian/changelog && commit unreleased; }
signed_by_host() { sed -i '0,/^ -- /s/^ -- [^>]*>/ -- root <root@host>/' debian/changelog && commit host; }
# A key in force whose secret GnuPG holds: the release is signed.
keyed() {
    local fingerprint
    fingerprint=$(bash "$source_tree/release/keys.sh" throwaway Fixture ed25519 sign 2y)
    gpg --batch --armor --export "$fingerprint" >"packaging/keys/$fingerprint.asc"
    git add packaging/keys && commit keyed
}
published_missing() { export CATALOGO_PUBLISHED=$scratch/nowhere; }
published_empty() { mkdir "$scratch/empty" && export CATALOGO_PUBLISHED=$scratch/empty; }
# What the release reads of a published site: its repositories' indices.
published_site() {
    mkdir -p "$scratch/site/apt/dists/stable" "$scratch/site/rpm/repodata"
    touch "$scratch/site/apt/dists/stable/Release" "$scratch/site/rpm/repodata/repomd.xml"
    export CATALOGO_PUBLISHED=$scratch/site
}
home_missing() { export GNUPGHOME=$scratch/nowhere; }
# A release made, up to its downloads (dist/, here a stand-in); then another
# version, or other keys.
released() {
    make -C release build >/dev/null 2>&1 || true
    mkdir -p build/release/dist && touch build/release/dist/SHA256SUMS
}
other_version() {
    released
    sed -i '1s/(\([^)]*\))/(\1+1)/' debian/changelog && commit 'another version'
}
other_keys() { released && mkdir "$scratch/other-keys" && export CATALOGO_PUBLIC_KEYS=$scratch/other-keys; }
# make -n and -q tell what the release would do, and write nothing.
dry_run() {
    make -n -C release build >/dev/null 2>&1 || true
    make -q -C release build >/dev/null 2>&1 || true
    [ ! -e build ] || fail "make -n or -q wrote $(find build -type f)"
}

cases=(
    # changelog dated  then               refused saying (- for not refused)                   advising (- for no command)
    'now'              committed          -                                                    -
    'now'              changed            'differs from HEAD.*debian/changelog'                'git stash --include-untracked'
    'now'              untracked          'differs from HEAD.*stray.txt'                       'git stash --include-untracked'
    'tomorrow'         committed          'dated .*, later than now'                           "dch -m -r ''"
    'now'              unreleased         'top entry is UNRELEASED'                            "dch -m -r --distribution unstable ''"
    'now'              signed_by_host     'signed by root <root@host>, not by'                 "dch -M --no-multimaint -r ''"
    'now'              keyed              'which CATALOGO_PUBLISHED names'                     -
    'now'              published_missing  'CATALOGO_PUBLISHED names .*/nowhere, which does not exist' -
    'now'              published_empty    'CATALOGO_PUBLISHED names .*/empty, which holds no site' -
    'now'              published_site     -                                                    -
    'now'              home_missing       'GNUPGHOME names .*/nowhere, which does not exist'   -
    'now'              other_version      'other facts.* version: \([^ ]*\) there, \1+1 now'    'rm -rf'
    'now'              other_keys         'other facts.* keys: .*/packaging/keys there, .*/other-keys now' 'rm -rf'
    'now'              dry_run            -                                                    -
)
# The advice of a refusal: its lines of a command, indented by four spaces.
advised() { sed -n 's/^    \([^ ]\)/\1/p' "$1"; }
# Whether the release went on past every refusal: to the test runner's build.
went_on() { grep -q 'cmake --preset default' "$1"; }
# A case: the tree dated DATE, made so by MAKE, what the release says, and
# the command it advises.
tried() {
    local date=$1 make=$2 refusal=$3 advising=$4 log command committed changed
    fixture "$date"
    "$make"
    make -C release build >"$scratch/log" 2>&1 || true
    log=$(tr -s ' \n' ' ' <"$scratch/log")
    command=$(advised "$scratch/log")
    if [ -e build/default ] && [ "$refusal" != - ]; then
        fail "the release built before refusing"
    elif [ "$refusal" = - ] && ! went_on "$scratch/log"; then
        cat "$scratch/log"
        fail "refused"
    elif [ "$refusal" != - ] && ! grep -q "$refusal" <<<"$log"; then
        cat "$scratch/log"
        fail "not refused saying: $refusal"
    elif [ "$refusal" = - ]; then
        echo "not refused"
    else
        echo "refused, saying: $refusal"
    fi
    if [ "$advising" = - ] && [ -n "$command" ]; then
        cat "$scratch/log"
        fail "advising a command, where none was expected: $command"
    elif [ "$advising" = - ]; then
        return 0
    elif [[ $command != *"$advising"* ]]; then
        cat "$scratch/log"
        fail "not advising: $advising"
    elif [ -z "$advice" ]; then
        echo "advising, not run (without --advice): $command"
        return 0
    fi
    committed=$(git show HEAD:debian/changelog)
    bash -c "$command" </dev/null >"$scratch/advice.log" 2>&1 ||
        { cat "$scratch/advice.log"; fail "the advice failed: $command"; }
    changed=$(diff <(echo "$committed") debian/changelog | grep '^[<>]' |
        grep -v '^[<>] \(catalogo-cd (\| -- \)' || true)
    [ -z "$changed" ] || fail "the advice changed the changelog beyond its top entry's heading and signature: $changed"
    make -C release build >"$scratch/log" 2>&1 || true
    went_on "$scratch/log" || { cat "$scratch/log"; fail "refused after its advice, $command"; }
    echo "after its advice, $command: not refused"
}
table 4 2 tried "${cases[@]}"
exit "$failed"
