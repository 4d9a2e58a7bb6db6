#!/usr/bin/env bash
# The bill of materials' package URLs against TABLE (purls.tsv says how it
# is written): a table of rows that stand alone (release/tests/table.sh),
# a row a line of TABLE, which check-purls.py checks against the bill's own
# purl(). Every row is tried; a failing one is printed with what purl()
# gave.
# usage: check-purls.sh TABLE
set -euo pipefail
table_file=$(realpath "$1")
source_tree=$(cd "$(dirname "$0")/../.." && pwd)
source "$source_tree/release/tests/table.sh"

# A row: the line LINE of the table, named by its number NAME. The project's
# Python runs as a module of the tree, from its top.
built() {
    (cd "$source_tree" && python3 -m tests.sbom.check-purls "$2")
}
rows=() number=0
while IFS= read -r line; do
    number=$((number + 1))
    [[ -z ${line//[[:space:]]/} || $line == '#'* ]] || rows+=("$(basename "$table_file"):$number" "$line")
done <"$table_file"
if [ ${#rows[@]} = 0 ]; then
    echo "FAILED: $table_file holds no row"
    exit 1
fi
table 2 1 built "${rows[@]}"
exit "$failed"
