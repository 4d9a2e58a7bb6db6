#!/bin/sh
# Prepares (start) or tears down (stop) the wine prefix the Windows tests run in;
# fresh starts a new prefix in place of an earlier run's, for the installer's
# tests, which must find nothing installed.
# usage: wine-prefix.sh start|fresh|stop WINE WINESERVER
# WINEPREFIX comes from the environment.
#
# The server and wine's own services are started here, detached from every
# pipe, so that later runs neither pay wine's start-up time nor leave a helper
# holding a test's output pipe open.
set -eu
action=$1 wine=$2 wineserver=$3
export WINEDEBUG=-all

if [ "$action" = fresh ]; then
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    "$wineserver" -w </dev/null >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    action=start
fi

case $action in
start)
    mkdir -p "$WINEPREFIX"
    # A server left from an earlier run would not be detached: start afresh.
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    "$wineserver" -w </dev/null >/dev/null 2>&1 || true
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
    echo "usage: $0 start|fresh|stop WINE WINESERVER" >&2
    exit 2
    ;;
esac
