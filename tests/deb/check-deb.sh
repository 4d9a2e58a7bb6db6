#!/usr/bin/env bash
# The .deb as apt and dpkg see it: the files it ships with their modes and
# owners (CONTENTS), its control files, its control fields (CONTROL, VERSION
# standing for the version and ARCH for Debian's name of the architecture)
# and an extended description, a Depends that names every library the
# program needs, and the program hardened and stripped.
# usage: check-deb.sh DEB VERSION ARCH CONTENTS CONTROL
set -euo pipefail
source "$(dirname "$0")/../package/common.sh"
deb=$1 version=$2 arch=$3 contents=$4 control=$5
artifact=$(basename "$deb")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

same "the file list" "$(expected "$contents")" "$(dpkg-deb -c "$deb" | listing)"
same "the control files" "-rw-r--r-- root/root ./control
-rw-r--r-- root/root ./md5sums" "$(dpkg-deb --ctrl-tarfile "$deb" | tar -tvf - | listing | grep -v ' \./$' | sort -k3)"

# Each field as `dpkg-deb -f` prints it; of the description, the summary.
fields=$(expected "$control" | sed "s/VERSION/$version/; s/ARCH/$arch/")
actual=$(while IFS=: read -r field _; do
    echo "$field: $(dpkg-deb -f "$deb" "$field" | head -n 1)"
done <<<"$fields")
same "the control fields" "$fields" "$actual"
if [ "$(dpkg-deb -f "$deb" Description | wc -l)" -lt 2 ]; then
    fail "no extended description"
fi

# Depends is dpkg-shlibdeps' work: every library the program needs must come
# from a package named there, with a version. The libraries are the ones of
# the package's architecture, which need not be this machine's.
dpkg-deb -x "$deb" "$work"
program=$work/usr/bin/catalogo-cd
depends=$(dpkg-deb -f "$deb" Depends)
if ! multiarch=$(dpkg-architecture -a "$arch" -q DEB_HOST_MULTIARCH 2>/dev/null); then
    fail "dpkg-architecture knows no architecture '$arch'"
    exit 1
fi
for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    # No owner is a failure of its own, told below, not the script's end.
    package=$(dpkg -S "*/lib/$multiarch/$library" 2>/dev/null || true)
    package=$(sed -n '1s/:.*//p' <<<"$package")
    if [ -z "$package" ]; then
        fail "no installed package ships $library for $arch"
    elif ! grep -Fqx "$package (>=" <<<"$(tr ',' '\n' <<<"$depends" | sed 's/^ *//' | cut -d' ' -f1-2)"; then
        fail "Depends ($depends) does not name $package, which ships $library"
    fi
done

# Debian's own check: a PIE, the stack protector, full RELRO and immediate
# binding. The program calls no function that _FORTIFY_SOURCE replaces, so
# that line has nothing to find; control-flow protection is not among the
# flags of this Debian release.
if ! report=$(hardening-check --nofortify --nocfprotection "$program"); then
    fail "the program is not hardened:
$report"
fi
check_stripped "$program"
[ "$failed" = 0 ] && echo "checked: $artifact"
exit "$failed"
