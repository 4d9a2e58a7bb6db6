#!/usr/bin/env bash
# The source archive of DIST, the release of VERSION, as a packager or a
# user gets it, in WORK:
# - unpacked into an empty folder, with no repository around it, the
#   README's run command builds and starts the program, which runs the
#   worked example, and its test command passes;
# - Debian's reprotest builds each package tree's packages from it
#   (check-rebuild.sh, a tree each).
# usage: check-source.sh DIST VERSION WORK
set -euo pipefail
dist=$(realpath "$1") version=$2 work=$3
name=catalogo-cd-$version
archive=$dist/$name.tar.gz
rm -rf "$work"
mkdir -p "$work/unpacked"
work=$(realpath "$work")

cd "$work/unpacked"
tar -xzf "$archive"
if [ "$(ls -A)" != "$name" ]; then
    echo "FAILED: $archive holds [$(ls -A | tr '\n' ' ')], not the one folder $name"
    exit 1
fi
cd "$name"
[ ! -e .git ] || { echo "FAILED: the archive holds .git"; exit 1; }
# The first command of the README's sections "Build and run" and "Test".
command_of() {
    awk -v section="## $1" '$0 == section { inside = 1 } inside && /^```sh$/ { code = 1; next }
                             code { print; exit }' README.md
}
run=$(command_of "Build and run")
test=$(command_of "Test")
echo "run: $run"
answers=$(grep -v '^#' tests/cases/worked-example.answers)
output=$(printf '%s\n1\n' "$answers" | bash -c "$run" 2>&1) || { echo "$output"; exit 1; }
wanted="Il prezzo del CD e' aumentato del 10% e adesso costa 22 euro"
if [ "$(tail -n 1 <<<"$output")" != "$wanted" ]; then
    echo "$output"
    echo "FAILED: the run did not end with: $wanted"
    exit 1
fi
echo "test: $test"
bash -c "$test" >test.log 2>&1 || { cat test.log; exit 1; }
tail -n 3 test.log
