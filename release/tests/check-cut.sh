#!/usr/bin/env bash
# HACKING.md's "Cutting a release" as a releaser takes it: the blocks of its
# steps, read from the page by their names (cut-entry, cut-published,
# cut-release, cut-publish; release/page_commands.py), run as they stand, in
# that order, in one shell, the next version in place of VERSION. The
# setting is made here, in SCRATCH: origin, a bare repository whose main is
# SOURCE's commit; the releaser's fresh clone of it, with a git identity of
# its own that is no key's; and the web host, a local folder (WEBHOST)
# holding the site of a first release, FIRST. Then:
# - the web host holds both versions, each checked by its SHA256SUMS, and
#   is the release's site;
# - origin's main is the release commit, of the next version, on top of
#   SOURCE's;
# - the tag names that commit, and verifies with the oldest key in force
#   alone, in a GnuPG home that holds nothing else;
# - the release, run once more, has nothing to do.
#
# usage: check-cut.sh SOURCE FIRST SCRATCH [ROOTS]
# FIRST is the first release's folder, as make -C release left it in
# SOURCE (build/release/): its site, and its trees' facts, which name the
# next version. ROOTS, a folder of Debian roots made already (sbuild's and
# the walks', as in build/debian/), is linked as the clone's build/debian
# once its steps have made build/. The keys and the other variables of the
# release come from the environment (HACKING.md, "Keys, and a rotation"),
# as the releaser's do. Needs what the release needs: root, for its walks.
set -euo pipefail
source_tree=$(realpath "$1") first=$(realpath "$2") scratch=$3 roots=${4:+$(realpath "$4")}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(realpath "$scratch")
origin=$scratch/origin.git clone=$scratch/releaser webhost="$scratch/web host"

facts=$first/trees/$(python3 "$here/../manifest.py" trees | head -n 1)/facts.txt
first_version=$(sed -n 's/^version //p' "$facts") version=$(sed -n 's/^nextVersion //p' "$facts")
started=$(git -C "$source_tree" rev-parse HEAD)
echo "The cut of $version on top of $first_version, from $started"

git init --quiet --bare --initial-branch=main "$origin"
git -C "$source_tree" push --quiet "$origin" "$started:refs/heads/main"
git clone --quiet "$origin" "$clone"
git -C "$clone" config user.name 'A releaser'
git -C "$clone" config user.email releaser@example.invalid
cp -a "$first/site" "$webhost"

# The steps as a releaser pastes them into one shell, each shown as it runs;
# the first failure stops them. The Debian roots come once the steps have
# made build/, in which the clone keeps them.
{
    echo 'set -euo pipefail -o verbose'
    printf 'WEBHOST=%q\n' "$webhost"
    for name in cut-entry cut-published cut-release cut-publish; do
        if [ "$name" = cut-release ] && [ -n "$roots" ]; then
            printf 'set +o verbose; ln -s %q build/debian; set -o verbose\n' "$roots"
        fi
        echo "# HACKING.md's $name"
        python3 "$clone/release/page_commands.py" "$clone/HACKING.md" "$name" | sed "s/\bVERSION\b/$version/g"
    done
} >"$scratch/cut.sh"
# CI's first release named none published; the steps name their own.
(cd "$clone" && env -u CATALOGO_PUBLISHED bash "$scratch/cut.sh") ||
    { echo "FAILED: HACKING.md's steps of a cut stopped (above)"; exit 1; }

source "$here/table.sh"
# The web host holds both versions, whole, and is the site the release made.
hosted() {
    local held
    for held in "$first_version" "$version"; do
        (cd "$webhost/downloads/$held" && sha256sum --quiet -c SHA256SUMS) ||
            fail "the web host's downloads/$held/ does not check with its SHA256SUMS"
    done
    diff -r "$webhost" "$clone/build/release/site" || fail "the web host is not the release's site"
    echo "the web host holds $first_version and $version, and is the release's site"
}
# origin's main is the clone's release commit: the next version's entry,
# by the releaser's identity, on top of SOURCE's commit.
pushed() {
    local main entry
    main=$(git -C "$origin" rev-parse main)
    [ "$main" = "$(git -C "$clone" rev-parse HEAD)" ] || fail "origin's main is $main, not the release commit"
    [ "$(git -C "$origin" rev-parse main^)" = "$started" ] || fail "origin's main is not on top of $started"
    entry=$(git -C "$origin" show main:debian/changelog | dpkg-parsechangelog -l - -SVersion)
    [ "$entry" = "$version" ] || fail "origin's main's changelog is of $entry, not $version"
    [ "$(git -C "$origin" log -1 --format='%an <%ae>' main)" = 'A releaser <releaser@example.invalid>' ] ||
        fail "the release commit is $(git -C "$origin" log -1 --format='%an <%ae>' main)'s"
    echo "origin's main is the release commit of $version, $main"
}
# The tag names the release commit, signed by the oldest key in force, as
# one who holds the public keys in force alone checks it.
tagged() {
    local keys=${CATALOGO_PUBLIC_KEYS:-$clone/packaging/keys} oldest home said
    oldest=$(bash "$clone/release/keys.sh" signers "$keys" | cut -d ' ' -f 1)
    [ "$(git -C "$origin" rev-parse "v$version^{commit}")" = "$(git -C "$origin" rev-parse main)" ] ||
        fail "origin's tag v$version does not name its main"
    home=$(mktemp -d "${TMPDIR:-/tmp}/gnupg.XXXXXX")
    GNUPGHOME=$home gpg --batch --quiet --import "$keys"/*.asc 2>/dev/null
    said=$(GNUPGHOME=$home git -C "$origin" verify-tag --raw "v$version" 2>&1) || true
    GNUPGHOME=$home gpgconf --kill all
    rm -rf "$home"
    grep -q "^\[GNUPG:\] VALIDSIG .* $oldest\$" <<<"$said" ||
        fail "the tag v$version holds no good signature of the oldest key in force, $oldest: $said"
    echo "the tag v$version names it, signed by $oldest"
}
# As the release's own step leaves it (the same variables), nothing is left
# to do.
again() {
    (cd "$clone" && CATALOGO_PUBLISHED=$clone/build/published make -C release) | tee "$scratch/again.log"
    grep -q "Nothing to be done" "$scratch/again.log" || fail "the release, run again, did something"
}
checked() {
    "$2"
}
checks=(
    'the web host'  hosted
    'origin'        pushed
    'the tag'       tagged
    'once more'     again
)
table 2 1 checked "${checks[@]}"
exit "$failed"
