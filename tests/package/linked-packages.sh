#!/usr/bin/env bash
# What the linker pulled into a program, read from its map apart from the
# build's own reading: a line for each archive or object file, with the
# Debian package that ships it and that package's version, or "-" for both
# where no package ships it.
# usage: linked-packages.sh MAP
set -euo pipefail
awk '/^Archive member included/ { members = 1; next }
     /^(Discarded input sections|Memory Configuration)/ { members = 0 }
     members && /^\// { sub(/\(.*/, ""); print }
     /^LOAD \/.*\.o$/ { print $2 }' "$1" | while read -r file; do
    realpath "$file"
done | sort -u | while read -r file; do
    owner=$(dpkg -S "$file" 2>/dev/null || dpkg -S "${file#/usr}" 2>/dev/null || true)
    package=$(sed -n '1s/: .*//p' <<<"$owner")
    if [ -z "$package" ]; then
        echo "$file - -"
    else
        echo "$file ${package%%:*} $(dpkg-query -W -f='${Version}' "$package")"
    fi
done
