#!/usr/bin/env bash
# Makes a new wine prefix for Windows tests (start), in place of an earlier
# run's, so that they find nothing installed, or stops its server (stop).
# usage: wine-prefix.sh start|stop WINE WINESERVER
# WINEPREFIX comes from the environment.
#
# The server and wine's own services are started here, detached from every
# pipe, so that later runs neither pay wine's start-up time nor leave a helper
# holding a test's output pipe open.
set -euo pipefail
action=$1 wine=$2 wineserver=$3
export WINEDEBUG=-all

# What wine says goes to a log beside the prefix, a file that no test reads;
# a step that fails says which command stopped it, and shows the log's end.
log=$WINEPREFIX.log
step() {
    local status=0
    "$@" </dev/null >>"$log" 2>&1 || status=$?
    if [ "$status" != 0 ]; then
        echo "wine-prefix.sh: failed ($status): $*; the end of $log:" >&2
        tail -n 40 "$log" >&2
        exit 1
    fi
}

case $action in
start)
    # A server left from an earlier run would not be detached: start afresh.
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    "$wineserver" -w </dev/null >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    : >"$log"
    # Making a new prefix goes on in processes of its own after wineboot
    # returns; a second set of wine's services started while it does leaves
    # every new console waiting seconds for its desktop. So the prefix is made
    # first, to its end, and only then is the persistent server started.
    step "$wine" wineboot --init
    step "$wineserver" -w
    step "$wineserver" -p
    step "$wine" wineboot
    # The first console program also brings up wine's desktop process; let
    # that happen here rather than inside a test, whose stderr it would inherit.
    step "$wine" cmd /c exit
    ;;
stop)
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    "$wineserver" -w </dev/null >/dev/null 2>&1 || true
    ;;
*)
    echo "usage: $0 start|stop WINE WINESERVER" >&2
    exit 2
    ;;
esac
