#!/usr/bin/env bash
# The release refuses, before it builds anything, a working tree that
# differs from its commit. The fixture is a repository of two committed
# files, the release's script and a text: with the text changed, and with a
# file added, the release stops at once with a message that names the file;
# with the tree as committed it goes on past that check (and then fails,
# since the fixture has nothing to build).
# usage: check-dirty-refused.sh RELEASE-SCRIPT SCRATCH
set -euo pipefail
script=$(realpath "$1") scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/repo/cmake"
cd "$scratch/repo"
cp "$script" cmake/release.cmake
echo text >notes.txt
git init --quiet
git add .
git -c user.name=test -c user.email=test@example.invalid commit --quiet -m fixture

release() {
    cmake -P cmake/release.cmake >"$scratch/log" 2>&1
}

refused() {
    local what=$1 file=$2
    if release || ! grep -q 'differs from HEAD' "$scratch/log" || ! grep -q "$file" "$scratch/log" ||
        [ -e build/default ]; then
        cat "$scratch/log"
        echo "FAILED: a release from a tree with $what was not refused before any build, naming $file"
        exit 1
    fi
    echo "refused before any build: a tree with $what"
}

echo changed >>notes.txt
refused "a changed file" notes.txt
git checkout --quiet notes.txt
touch stray.txt
refused "an untracked file" stray.txt
rm stray.txt
release || true
if grep -q 'differs from HEAD' "$scratch/log"; then
    cat "$scratch/log"
    echo "FAILED: the release refused a tree as committed"
    exit 1
fi
echo "not refused: the tree as committed"
