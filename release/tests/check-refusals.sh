#!/usr/bin/env bash
# What the release refuses before it builds anything, each case a fixture
# repository holding the release's make file, its manifest and reader, its
# keys' script, debian/control and a changelog: a working tree that
# differs from its commit (a changed file, an added one), which the message
# names; a changelog entry dated later than now, UNRELEASED, or signed by
# another than debian/control's Maintainer (dch's default of user@host);
# and a signed release that names no site to publish on top of. The tree as
# committed goes on past those checks (and then fails, since the fixture
# has nothing to build).
# usage: check-refusals.sh SOURCE SCRATCH
set -euo pipefail
source_tree=$(realpath "$1") scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(realpath "$scratch")
# GnuPG's agent listens on a socket in its home, whose path must be short.
GNUPGHOME=$(mktemp -d "${TMPDIR:-/tmp}/gnupg.XXXXXX")
export GNUPGHOME
trap 'gpgconf --kill all; rm -rf "$GNUPGHOME"' EXIT
unset CATALOGO_PUBLIC_KEYS CATALOGO_PUBLISHED
source "$(dirname "$0")/table.sh"

# A fixture whose changelog's top entry is dated DATE; then the case's
# function, in it.
fixture() {
    rm -rf "$scratch/repo"
    mkdir -p "$scratch/repo/release" "$scratch/repo/debian" "$scratch/repo/packaging/keys"
    cd "$scratch/repo"
    cp "$source_tree"/release/{Makefile,manifest.json,manifest.py,keys.sh} release/
    cp "$source_tree/debian/control" debian/
    cp "$source_tree/.gitignore" .
    sed "0,/^ -- /s/^\( -- [^>]*>  \).*/\1$(date -R -d "$1")/" \
        "$source_tree/debian/changelog" >debian/changelog
    git init --quiet
    git add .
    git -c user.name=test -c user.email=test@example.invalid commit --quiet -m fixture
}
commit() { git -c user.name=test -c user.email=test@example.invalid commit --quiet -am "$1"; }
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

cases=(
    # changelog dated  then            refused saying (- for not refused)
    'now'              committed       -
    'now'              changed         'differs from HEAD.*debian/changelog'
    'now'              untracked       'differs from HEAD.*stray.txt'
    'tomorrow'         committed       'dated later than now'
    'now'              unreleased      'top entry is UNRELEASED'
    'now'              signed_by_host  'signed by root <root@host>, not by'
    'now'              keyed           'which CATALOGO_PUBLISHED names'
)
# A case: the tree dated DATE, made so by MAKE, and what the release says.
tried() {
    local date=$1 make=$2 refusal=$3 log
    fixture "$date"
    "$make"
    make -C release build >"$scratch/log" 2>&1 || true
    log=$(tr -s ' \n' ' ' <"$scratch/log")
    if [ -e build/default ] && [ "$refusal" != - ]; then
        fail "the release built before refusing"
    elif [ "$refusal" = - ] && ! grep -q 'cmake --preset default' <<<"$log"; then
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
}
table 3 2 tried "${cases[@]}"
exit "$failed"
