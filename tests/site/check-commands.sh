#!/usr/bin/env bash
# page-commands.py on a page of sections (commands/page.html): a table of
# heading ids and the whole output each must give, the blocks' text
# decoded, each followed by a NUL (written \0 here); an id that no heading
# has fails.
# usage: check-commands.sh
set -euo pipefail
here=$(dirname "$(realpath "$0")")
page=$here/commands/page.html
failed=0

top='echo top\n'
first_block='sudo curl -fsSLo /tmp/a "$REPOSITORY/a" && echo <done> "ok" '"'x'"'\ncat <<END\n two  spaces kept\tand a tab\nEND\n'
inner='the line break just after pre is no part of the block\n\0\nthe line break inside code is\n'
second='echo second'
cases=(
    # id           output
    "first         $first_block\0$inner\0"
    "first-inner   $inner\0"
    "second        $second\0"
    "empty         "
    "top           $top\0$first_block\0$inner\0$second\0"
)
for row in "${cases[@]}"; do
    id=${row%% *}
    expected=${row#"$id"}
    expected=${expected#"${expected%%[! ]*}"}
    if ! cmp -s <(printf '%b' "$expected") <(/usr/bin/python3 "$here/page-commands.py" "$page" "$id"); then
        echo "FAILED: the blocks of $id (- expected, + given, a NUL a line ^@):"
        diff -u <(printf '%b' "$expected" | cat -v) \
            <(/usr/bin/python3 "$here/page-commands.py" "$page" "$id" | cat -v) | tail -n +3
        failed=1
    fi
done

expected="page-commands.py: $page has no heading with id no-such-id"
if said=$(/usr/bin/python3 "$here/page-commands.py" "$page" no-such-id 2>&1); then
    echo "FAILED: page-commands.py prints the blocks of an id that no heading has"
    failed=1
elif [ "$said" != "$expected" ]; then
    echo "FAILED: for an unknown id, page-commands.py says: $said"
    failed=1
fi
[ "$failed" = 0 ] && echo "page-commands.py gives the blocks of each section of ${#cases[@]}, and refuses an unknown id"
exit "$failed"
