#!/usr/bin/env bash
# page_commands.py on a page of named blocks (commands/page.html), and on a
# Markdown file of them (commands/page.md), as HACKING.md names its own: a
# table of names and the whole output each must give, the block's text
# decoded, or without its fence's indent; a name that no block has fails,
# and so do a name given twice and a name that no block follows (made from
# the pages here).
# usage: check-commands.sh SCRATCH
set -euo pipefail
here=$(dirname "$(realpath "$0")")
page=$here/commands/page.html markdown=$here/commands/page.md
reader=$here/../../page_commands.py
scratch=$1
mkdir -p "$scratch"
# The tests' one runner of a table of rows that stand alone.
source "$here/../table.sh"

first='sudo curl -fsSLo /tmp/a "$REPOSITORY/a" && echo <done> "ok" '"'x'"'\ncat <<END\n two  spaces kept\tand a tab\nEND\n'
# A row: the block NAME of FILE is EXPECTED, whole.
given() {
    local file=$1 name=$2 expected=$3
    if ! cmp -s <(printf '%b' "$expected") <(/usr/bin/python3 "$reader" "$file" "$name"); then
        diff -u <(printf '%b' "$expected") <(/usr/bin/python3 "$reader" "$file" "$name") | tail -n +3
        fail "the block named $name of $file (- expected, + given)"
    fi
    echo "the block named $name of $(basename "$file"), whole"
}
cases=(
    # of        name    output
    "$page"     first   "$first"
    "$page"     inner   'the line break just after pre is no part of the block\n'
    "$page"     second  'echo second'
    "$markdown" first   "$first"
    "$markdown" inner   'the indent of the fence is no part of the block\n  but what lies past it is\n'
    "$markdown" second  '```\necho second\n'
)
table 3 2 given "${cases[@]}"

# What is refused: the page, the name asked for, and what must be said.
sed 's/commands:  inner/commands: first/' "$page" >"$scratch/twice.html"
sed 's|<pre><code>echo second</code></pre>||' "$page" >"$scratch/unfollowed.html"
sed 's/commands:  inner/commands: first/' "$markdown" >"$scratch/twice.md"
sed '/^````$/,$d' "$markdown" >"$scratch/unfollowed.md"
# A row: asked for NAME, FILE is refused, saying EXPECTED.
refused() {
    local file=$1 name=$2 expected="page_commands.py: $3" said
    if said=$(/usr/bin/python3 "$reader" "$file" "$name" 2>&1); then
        fail "page_commands.py prints a block named $name of $file: $said"
    fi
    [ "$said" = "$expected" ] || fail "page_commands.py says [$said], not [$expected]"
    echo "refused: $said"
}
refusals=(
    "$page"                   no-such-name  "$page has no block of commands named no-such-name"
    "$scratch/twice.html"     first         "$scratch/twice.html: two blocks of commands are named first"
    "$scratch/unfollowed.html" first        "$scratch/unfollowed.html: no block of commands follows the name second"
    "$markdown"               no-such-name  "$markdown has no block of commands named no-such-name"
    "$scratch/twice.md"       first         "$scratch/twice.md: two blocks of commands are named first"
    "$scratch/unfollowed.md"  first         "$scratch/unfollowed.md: no block of commands follows the name second"
)
table 3 2 refused "${refusals[@]}"
[ "$failed" = 0 ] && echo "page_commands.py gives each named block of a page and of a Markdown file," \
    "and refuses an unknown name, a name given twice and a name no block follows"
exit "$failed"
