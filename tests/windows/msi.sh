#!/usr/bin/env bash
# The Windows installer as a user and an administrator use it, under wine.
# usage: msi.sh tables MSI VERSION NAME VENDOR UPGRADE-CODE
#        msi.sh install WINE MSI FILES ICON SNAPSHOT NAME VENDOR UPGRADE-CODE
#        msi.sh uninstall WINE MSI SNAPSHOT
#        msi.sh upgrade WINE OLD-MSI NEW-MSI NEW-FILES NAME VENDOR UPGRADE-CODE
# WINEPREFIX comes from the environment, a prefix of the test's own made by
# wine-prefix.sh. FILES is a folder with the three files the installer must
# put in place (the unpacked ZIP); SNAPSHOT a file name the install writes the
# prefix's state to and the uninstall compares against. NAME, VENDOR and
# UPGRADE-CODE are what the installer must show and carry.
set -euo pipefail

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
failed=0

fail() {
    echo "FAIL: $*" >&2
    failed=1
}

# The value of PROPERTY in the installer's Property table.
property() {
    msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' -v name="$2" '$1 == name { print $2 }'
}

# Runs msiexec ACTION on MSI, and exits with its status, which wine reports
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

# Fails unless the install folder holds exactly the files of the folder $1.
check_files() {
    local dir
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
entries() {
    reg_query "$uninstall_key" /s | awk -v name="$name" '
        /^HKEY_/ { key = $0; sub(/.*\\/, "", key) }
        $1 == "DisplayName" { value = $0; sub(/^ *DisplayName +REG_SZ +/, "", value); if (value == name) named[key] = 1 }
        $1 == "DisplayVersion" { version[key] = $3 }
        END { for (key in named) print key "|" version[key] }'
}

# What an install may change: the files under drive_c (temporary folders
# and the packages' copies aside) and the software registry of the machine and of the user.
snapshot() {
    (cd "$WINEPREFIX/drive_c" &&
        find . \( -path ./msi -o -path ./windows/temp -o -path './users/*/AppData/Local/Temp' \) -prune -o -printf '%y %p\n' |
        LC_ALL=C sort) >"$1.files"
    for root in HKLM HKCU; do
        "$wine" reg export "$root\\Software" "$1.$root.reg" /y </dev/null >/dev/null
        iconv -f UTF-16 -t UTF-8 "$1.$root.reg" | tr -d '\r' >"$1.$root.txt"
    done
}

case ${1-} in
tables)
    msi=$2 version=$3 name=$4 vendor=$5 upgrade_code=$6
    expect() {
        [ "$2" = "$3" ] || fail "$1 is '$2', not '$3'"
    }
    summary=$(msiinfo suminfo "$msi")
    summary_field() {
        sed -n "s/^$1: //p" <<<"$summary"
    }
    expect "the summary's template" "$(summary_field Template)" "x64;1040"
    expect "the summary's author" "$(summary_field Author)" "$vendor"
    expect "the summary's subject" "$(summary_field Subject)" "$name"
    expect "ProductVersion" "$(property "$msi" ProductVersion)" "$version"
    expect "ProductLanguage" "$(property "$msi" ProductLanguage)" 1040
    expect "ProductName" "$(property "$msi" ProductName)" "$name"
    expect "Manufacturer" "$(property "$msi" Manufacturer)" "$vendor"
    expect "UpgradeCode" "$(property "$msi" UpgradeCode)" "$upgrade_code"
    expect "ALLUSERS" "$(property "$msi" ALLUSERS)" 1
    expect "ARPNOMODIFY" "$(property "$msi" ARPNOMODIFY)" 1
    expect "ARPNOREPAIR" "$(property "$msi" ARPNOREPAIR)" 1
    # Apps & features shows the icon that ARPPRODUCTICON names in the Icon table.
    icon=$(property "$msi" ARPPRODUCTICON)
    # Exporting a table with a binary column writes its streams into the
    # current folder: a scratch one.
    icons=$(cd "$(mktemp -d)" && msiinfo export "$msi" Icon && rm -r "$PWD")
    expect "the Icon table" "$(tr -d '\r' <<<"$icons" | sed -n '4,$p' | cut -f1)" "$icon"
    # A downgrade is refused, in Italian.
    expect "the LaunchCondition table" "$(msiinfo export "$msi" LaunchCondition | tr -d '\r' | sed -n '4,$p')" \
        "$(printf 'NOT WIX_DOWNGRADE_DETECTED\tUna versione piu'"'"' recente di %s e'"'"' gia'"'"' installata.' "$name")"
    # The package code is a GUID, different from the product code.
    package_code=$(summary_field 'Revision number (UUID)')
    [[ $package_code =~ ^\{[0-9A-F-]{36}\}$ ]] || fail "the package code '$package_code' is not a GUID"
    [ "$package_code" != "$(property "$msi" ProductCode)" ] || fail "the package code is the product code"
    ;;
install)
    wine=$2 msi=$3 files=$4 icon=$5 snapshot=$6 name=$7 vendor=$8
    snapshot "$snapshot"
    msiexec /i "$msi" || fail "msiexec /i ended with status $?"
    check_files "$files"

    # Wine puts a machine's shortcuts in the user's Start menu; Windows in
    # every user's. Either way there is one, to the installed program and
    # started in its folder.
    mapfile -t links < <(find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/*' -name '*.lnk')
    if [ "${#links[@]}" -ne 1 ] || [ "$(basename "${links[0]}")" != "$name.lnk" ]; then
        fail "the Start menu holds [${links[*]}], not one $name.lnk"
    else
        strings -a "${links[0]}" | grep -qx 'C:\\Program Files\\catalogo-cd\\catalogo-cd.exe' ||
            fail "the shortcut does not start C:\\Program Files\\catalogo-cd\\catalogo-cd.exe"
        strings -a -el "${links[0]}" | grep -qx 'C:\\Program Files\\catalogo-cd\\' ||
            fail "the shortcut does not start in C:\\Program Files\\catalogo-cd\\"
    fi

    code=$(property "$msi" ProductCode)
    entry=$(reg_query "$uninstall_key\\$code")
    expect_value() {
        local value
        value=$(reg_value "$1" <<<"$entry")
        [ "$value" = "$2" ] || fail "Apps & features: $1 is '$value', not '$2'"
    }
    expect_value DisplayName "$name"
    expect_value DisplayVersion "$(property "$msi" ProductVersion)"
    expect_value Publisher "$vendor"
    expect_value NoModify 0x1
    expect_value NoRepair 0x1
    # The icon Apps & features shows: Windows Installer keeps a copy of it.
    product_icon=$(reg_query 'HKLM\Software\Classes\Installer\Products' /s | reg_value ProductIcon)
    icon_file=$("$wine" winepath -u "$product_icon" </dev/null 2>/dev/null || true)
    if [ -z "$product_icon" ] || ! cmp -s "$icon" "$icon_file"; then
        fail "the product's icon '$product_icon' is not the program's icon"
    fi
    ;;
uninstall)
    wine=$2 msi=$3 snapshot=$4
    msiexec /x "$msi" || fail "msiexec /x ended with status $?"
    snapshot "$snapshot.after"
    # Windows Installer keeps its own folder and keys, empty.
    if comm -13 "$snapshot.files" "$snapshot.after.files" | grep -v '^d \./windows/Installer$'; then
        fail "the uninstall left these behind"
    fi
    if comm -23 "$snapshot.files" "$snapshot.after.files" | grep .; then
        fail "the uninstall removed these"
    fi
    for root in HKLM HKCU; do
        if diff "$snapshot.$root.txt" "$snapshot.after.$root.txt" | grep '^[<>]' |
            grep -v -e '^> $' -e '^> \[HKEY_[^]]*\\Installer\(\\[^]]*\)\?\]$'; then
            fail "the uninstall changed these in $root\\Software"
        fi
    done
    ;;
upgrade)
    wine=$2 old=$3 new=$4 new_files=$5 name=$6
    new_version=$(property "$new" ProductVersion)
    msiexec /i "$old" || fail "msiexec /i of the older version ended with status $?"
    msiexec /i "$new" || fail "msiexec /i of the newer version ended with status $?"
    [ "$(property "$old" ProductCode)" != "$(property "$new" ProductCode)" ] ||
        fail "both versions have the product code $(property "$new" ProductCode)"
    listed=$(entries)
    [ "$listed" = "$(property "$new" ProductCode)|$new_version" ] ||
        fail "after the upgrade Apps & features lists [$listed], not only version $new_version"
    check_files "$new_files"
    # Windows Installer's 1603, fatal error, as wine reports it.
    status=0
    msiexec /i "$old" || status=$?
    [ "$status" -eq $((1603 % 256)) ] || fail "the older version over the newer ended with status $status, not 1603"
    [ "$(entries)" = "$listed" ] || fail "after the refused downgrade Apps & features lists [$(entries)]"
    check_files "$new_files"
    ;;
*)
    echo "usage: see the head of $0" >&2
    exit 2
    ;;
esac
exit "$failed"
