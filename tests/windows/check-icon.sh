#!/usr/bin/env bash
# Fails unless the executable's resources hold one icon group, with images of
# 16, 32, 48 and 256 pixels.
# usage: check-icon.sh EXE SCRATCH-FOLDER
set -euo pipefail
exe=$1 scratch=$2
artifact=$(basename "$exe")

# Type 14 is RT_GROUP_ICON: the icons Explorer and the shortcut choose from.
groups=$(wrestool --list --type=14 "$exe")
if [ "$(wc -l <<<"$groups")" -ne 1 ] || [ -z "$groups" ]; then
    echo "FAILED: $artifact: it holds these icon groups, not one:"
    echo "$groups"
    exit 1
fi
mkdir -p "$scratch"
wrestool --extract --type=14 --output="$scratch/group.ico" "$exe"
sizes=$(icotool --list "$scratch/group.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\1 .*/\1/p' | tr '\n' ' ')
if [ "$sizes" != "16 32 48 256 " ]; then
    echo "FAILED: $artifact: the icon's images are [$sizes], not [16 32 48 256 ]"
    exit 1
fi
echo "one icon group, of 16, 32, 48 and 256 pixels: $artifact"
