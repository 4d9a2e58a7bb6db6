#!/usr/bin/env bash
# The two ways of table.sh, on rows made for it, their whole output
# compared: a table of rows that stand alone runs every row, a fault ending
# its own row alone; a table of steps that run in order ends at the first
# that fails, and names each step after it as skipped; a table that is not
# whole rows, or that runs as a condition, runs no row; and failed tells
# whether a row failed.
# usage: check-table.sh
set -euo pipefail
source "$(dirname "$0")/table.sh"

# A row: NAME ran, then stops, failed, unless it is good.
row() {
    echo "ran $1"
    [ "$2" = good ] || fail "$1 is $2"
    echo "$1 passed"
}
expected='ok - alone 1
    ran alone 1
    alone 1 passed
FAILED - alone 2
    ran alone 2
    FAILED: alone 2 is bad
ok - alone 3
    ran alone 3
    alone 3 passed
failed: 1
ok - step 1
    ran step 1
    step 1 passed
FAILED - step 2
    ran step 2
    FAILED: step 2 is bad
skipped - step 3
failed: 1
ok - step 1
    ran step 1
    step 1 passed
ok - step 2
    ran step 2
    step 2 passed
failed: 0
FAILED - the table of row: a row lacks a cell (3 cells, rows of 2)
failed: 1
FAILED - the table of row: run as a condition, where its rows would not stop at a fault
failed: 1'
actual=$(
    table 2 1 row 'alone 1' good 'alone 2' bad 'alone 3' good
    echo "failed: $failed"
    failed=0
    steps 2 1 row 'step 1' good 'step 2' bad 'step 3' good
    echo "failed: $failed"
    failed=0
    steps 2 1 row 'step 1' good 'step 2' good
    echo "failed: $failed"
    failed=0
    table 2 1 row 'alone 1' good 'alone 2' || true
    echo "failed: $failed"
    failed=0
    if table 2 1 row 'alone 1' good; then :; fi
    echo "failed: $failed"
)
if [ "$actual" != "$expected" ]; then
    echo "FAILED: table.sh's tables print (- expected, + actual):"
    diff -u <(echo "$expected") <(echo "$actual") | tail -n +3
    exit 1
fi
echo "table.sh runs every row that stands alone, ends the steps at the first that fails, and refuses a table it cannot run"
