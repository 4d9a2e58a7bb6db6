#!/usr/bin/env bash
# page_commands.py on a page of named blocks (commands/page.html): a table
# of names and the whole output each must give, the block's text decoded;
# a name that no block has fails, and so do a name given twice and a name
# that no block follows (made from the page here).
# usage: check-commands.sh SCRATCH
set -euo pipefail
here=$(dirname "$(realpath "$0")")
page=$here/commands/page.html
reader=$here/../../release/page_commands.py
scratch=$1
mkdir -p "$scratch"
failed=0

first='sudo curl -fsSLo /tmp/a "$REPOSITORY/a" && echo <done> "ok" '"'x'"'\ncat <<END\n two  spaces kept\tand a tab\nEND\n'
cases=(
    # name   output
    "first   $first"
    "inner   the line break just after pre is no part of the block\n"
    "second  echo second"
)
for row in "${cases[@]}"; do
    name=${row%% *}
    expected=${row#"$name"}
    expected=${expected#"${expected%%[! ]*}"}
    if ! cmp -s <(printf '%b' "$expected") <(/usr/bin/python3 "$reader" "$page" "$name"); then
        echo "FAILED: the block named $name (- expected, + given):"
        diff -u <(printf '%b' "$expected") <(/usr/bin/python3 "$reader" "$page" "$name") | tail -n +3
        failed=1
    fi
done

# What is refused: the page, the name asked for, and what must be said.
sed 's/commands:  inner/commands: first/' "$page" >"$scratch/twice.html"
sed 's|<pre><code>echo second</code></pre>||' "$page" >"$scratch/unfollowed.html"
refusals=(
    "$page"                   no-such-name  "$page has no block of commands named no-such-name"
    "$scratch/twice.html"     first         "$scratch/twice.html: two blocks of commands are named first"
    "$scratch/unfollowed.html" first        "$scratch/unfollowed.html: no block of commands follows the name second"
)
while [ ${#refusals[@]} -ge 3 ]; do
    file=${refusals[0]} name=${refusals[1]} expected="page_commands.py: ${refusals[2]}"
    refusals=("${refusals[@]:3}")
    if said=$(/usr/bin/python3 "$reader" "$file" "$name" 2>&1); then
        echo "FAILED: page_commands.py prints a block named $name of $file: $said"
        failed=1
    elif [ "$said" != "$expected" ]; then
        echo "FAILED: page_commands.py says [$said], not [$expected]"
        failed=1
    fi
done
[ "$failed" = 0 ] && echo "page_commands.py gives each named block of ${#cases[@]}, and refuses" \
    "an unknown name, a name given twice and a name no block follows"
exit "$failed"
