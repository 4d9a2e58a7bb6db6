# What the installer's checks share, sourced by them: the expected values of
# installer.txt, the installer's tables, msiexec and the registry under wine,
# and the state of the wine prefix. The callers set wine, the wine64
# launcher; WINEPREFIX comes from the environment, a prefix of the test's own
# made by wine-prefix.sh. Failures are told as the package checks tell
# theirs, by the same functions.
source "$(dirname "${BASH_SOURCE[0]}")/../package/common.sh"

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# A command that stops a check (set -e), a call of wine's among them, says
# which, rather than ending the check without a word.
trap 'echo "FAILED: $artifact: \"$BASH_COMMAND\" ended with status $?, line $LINENO"' ERR

# The rows of the file of expected values INSTALLER that WHERE begins, as
# "name<tab>value", VERSION standing for VERSION.
# usage: installer INSTALLER WHERE VERSION
installer() {
    expected "$1" | sed "s/VERSION/$3/g" | awk -F '\t' -v where="$2" '$1 == where { print $2 "\t" $3 }'
}

# The one value of NAME among the rows of WHERE.
# usage: installer_value INSTALLER WHERE NAME
installer_value() {
    expected "$1" | awk -F '\t' -v where="$2" -v name="$3" '$1 == where && $2 == name { print $3 }'
}

# The value of PROPERTY in the installer's Property table.
# usage: property MSI PROPERTY
property() {
    msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' -v name="$2" '$1 == name { print $2 }'
}

# The rows of a table of the installer, without its three header lines.
# usage: table MSI TABLE
table() {
    msiinfo export "$1" "$2" | tr -d '\r' | sed -n '4,$p'
}

# Runs msiexec ACTION on MSI, and returns its status, which wine reports
# modulo 256. wine's msiexec fails on a long path to the package, as a build
# folder deep in a home folder gives: it gets a copy at a short one, C:\msi\.
msiexec() {
    local action=$1 msi=$2
    mkdir -p "$WINEPREFIX/drive_c/msi"
    cp "$msi" "$WINEPREFIX/drive_c/msi/"
    "$wine" msiexec "$action" "C:\\msi\\$(basename "$msi")" /qn </dev/null
}

# `reg query` of a key, CR LF ends removed; empty when there is no such key.
reg_query() {
    "$wine" reg query "$@" </dev/null 2>/dev/null | tr -d '\r' || true
}

# The value NAME in reg_query's output for one key.
reg_value() {
    awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^  */, ""); print }'
}

installed_dir() {
    echo "$WINEPREFIX/drive_c/Program Files/catalogo-cd"
}

# Fails unless the install folder holds exactly the files of the folder FILES,
# with the same bytes.
# usage: check_files FILES
check_files() {
    local dir file
    dir=$(installed_dir)
    if [ "$(ls "$dir" 2>/dev/null | sort | tr '\n' ' ')" != "$(ls "$1" | sort | tr '\n' ' ')" ]; then
        fail "Program Files\\catalogo-cd holds [$(ls "$dir" 2>/dev/null | tr '\n' ' ')], not [$(ls "$1" | tr '\n' ' ')]"
        return
    fi
    for file in "$1"/*; do
        cmp -s "$file" "$dir/$(basename "$file")" || fail "the installed $(basename "$file") is not $file"
    done
}

# The Apps & features entries named NAME, one "product code|version" a line.
# usage: entries NAME
entries() {
    reg_query "$uninstall_key" /s | awk -v name="$1" '
        /^HKEY_/ { key = $0; sub(/.*\\/, "", key) }
        $1 == "DisplayName" { value = $0; sub(/^ *DisplayName +REG_SZ +/, "", value); if (value == name) named[key] = 1 }
        $1 == "DisplayVersion" { version[key] = $3 }
        END { for (key in named) print key "|" version[key] }'
}

# Writes to FILE.* what an install may change: the files under drive_c
# (temporary folders and the packages' copies aside) and the software
# registry of the machine and of the user.
# usage: snapshot FILE
snapshot() {
    local root
    (cd "$WINEPREFIX/drive_c" &&
        find . \( -path ./msi -o -path ./windows/temp -o -path './users/*/AppData/Local/Temp' \) -prune -o -printf '%y %p\n' |
        LC_ALL=C sort) >"$1.files"
    for root in HKLM HKCU; do
        "$wine" reg export "$root\\Software" "$1.$root.reg" /y </dev/null >/dev/null
        iconv -f UTF-16 -t UTF-8 "$1.$root.reg" | tr -d '\r' >"$1.$root.txt"
    done
}
