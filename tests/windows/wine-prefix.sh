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

case $action in
start)
    # A server left from an earlier run would not be detached: start afresh.
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    "$wineserver" -w </dev/null >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # Making a new prefix goes on in processes of its own after wineboot
    # returns; a second set of wine's services started while it does leaves
    # every new console waiting seconds for its desktop. So the prefix is made
    # first, to its end, and only then is the persistent server started.
    "$wine" wineboot --init </dev/null >/dev/null 2>&1
    "$wineserver" -w </dev/null >/dev/null 2>&1
    "$wineserver" -p </dev/null >/dev/null 2>&1
    "$wine" wineboot </dev/null >/dev/null 2>&1
    # The first console program also brings up wine's desktop process; let
    # that happen here rather than inside a test, whose stderr it would inherit.
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1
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
