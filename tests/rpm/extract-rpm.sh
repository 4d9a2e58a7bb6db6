#!/usr/bin/env bash
# Unpacks an RPM's files into a fresh folder, as rpm would install them
# under that folder as its root.
# usage: extract-rpm.sh RPM FOLDER
set -euo pipefail
rpm=$(realpath "$1") folder=$2
rm -rf "$folder"
mkdir -p "$folder"
cd "$folder"
rpm2cpio "$rpm" | cpio -idm --quiet
