# The release tests' one way to run a table of checks, sourced: the table
# is its cells, rows of a number of columns, and each row is a check that a
# function of the test makes of its cells.
#
# table COLUMNS NAMED ROW CELL...
# runs the function ROW on each row of COLUMNS cells in turn, in a subshell
# under set -e: the first command that fails ends the row, failed (fail,
# below, says why), and the next row runs. A row leaves its state for the
# next on disk (a walk's root, its site), not in the shell's variables. The
# row's first NAMED cells name it: each row prints a line, "ok - NAME" or
# "FAILED - NAME", then everything the row printed. Where a row fails,
# failed is 1, the test's exit status at its end: the table itself returns
# 0, so that under set -e the test's next table runs too. It returns 1, and
# runs no row, where the table is not whole rows, or runs as a condition.
#
# steps COLUMNS NAMED ROW CELL...
# is the same for a table of steps that run in order, each on what the one
# before it left (a walk's install, then its upgrade): the first step that
# fails ends the table, and each step after it prints "skipped - NAME",
# having nothing to run on.
#
# Bash ignores set -e throughout a function run as a condition (after if,
# while or !, or before && or ||): such a table's rows would go on past a
# fault, so a table runs as a command of its own, and refuses otherwise.
failed=0

# A row's fault, what is wrong: the row ends there.
fail() {
    echo "FAILED: $*"
    return 1
}

table() {
    # Names of their own: the rows see the caller's variables, which these
    # must not hide.
    local table_columns=$1 table_named=$2 table_row=$3 table_errexit='' table_log table_name table_cell table_status
    local table_stopped=''
    shift 3
    if [ $(($# % table_columns)) != 0 ]; then
        echo "FAILED - the table of $table_row: a row lacks a cell ($# cells, rows of $table_columns)"
        failed=1
        return 1
    fi
    case $- in *e*) table_errexit=1 ;; esac
    set +e
    # A subshell that false stops, but where set -e is ignored.
    (
        set -e
        false
        true
    )
    table_status=$?
    if [ "$table_status" = 0 ]; then
        echo "FAILED - the table of $table_row: run as a condition, where its rows would not stop at a fault"
        failed=1
        [ -z "$table_errexit" ] || set -e
        return 1
    fi
    table_log=$(mktemp)
    while [ $# -gt 0 ]; do
        table_name=
        for table_cell in "${@:1:table_named}"; do
            [ -z "$table_cell" ] || table_name+=${table_name:+, }$table_cell
        done
        if [ -n "$table_stopped" ]; then
            echo "skipped - $table_name"
            shift "$table_columns"
            continue
        fi
        # A command that stops the row is named, but for a function's
        # return, whose function (fail) said why.
        (
            set -e
            trap 'table_status=$?
                if [ "$table_status" != 0 ] && [[ $BASH_COMMAND != return* ]]; then
                    echo "stopped by: $BASH_COMMAND (status $table_status)"
                fi' EXIT
            "$table_row" "${@:1:table_columns}"
        ) >"$table_log" 2>&1
        table_status=$?
        if [ "$table_status" = 0 ]; then
            echo "ok - $table_name"
        else
            echo "FAILED - $table_name"
            failed=1
            table_stopped=${table_in_order-}
        fi
        sed 's/^/    /' "$table_log"
        shift "$table_columns"
    done
    rm -f "$table_log"
    [ -z "$table_errexit" ] || set -e
}

steps() {
    local table_in_order=1
    table "$@"
}
