#!/usr/bin/env bash
# The manual pages as both formatters read them: any message at all from
# mandoc's lint or from groff's warnings fails the page.
# usage: check-man-pages.sh PAGE...
set -euo pipefail
source "$(dirname "$0")/../package/common.sh"
for page in "$@"; do
    artifact=$page
    macros=-man
    if grep -q '^\.Dd' "$page"; then macros=-mdoc; fi
    messages=$(mandoc -T lint -W all "$page" 2>&1 || true)
    [ -z "$messages" ] || fail "mandoc -T lint says:
$messages"
    messages=$(groff -ww -z "$macros" "$page" 2>&1 || true)
    [ -z "$messages" ] || fail "groff -ww says:
$messages"
done
[ "$failed" = 0 ] && echo "no message from mandoc or groff: $*"
exit "$failed"
