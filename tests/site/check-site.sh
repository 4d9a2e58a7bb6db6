#!/usr/bin/env bash
# The project's page made of the source tree's README.md for a small site
# (make-fixture.sh) and checked as the release checks its own, in WORK:
#   signed      a signed site with an address: the checker passes; the page
#               lists the versions newest first, and is made again the same
#   unsigned    an unsigned site without one: the checker passes, and says
#               it leaves the fingerprint out
#   undescribed, no-apt-section   the page maker refuses a download that
#               cmake/release.json does not describe, and a README whose
#               apt section lost its id
#   no-axe      a copy of the checker without axe-core beside it fails the
#               browser's checks with the command that installs it, and only
#               those
#   FAULT       a fault of faults.txt made in a good site: the checker fails,
#               with the findings that faults.txt gives and no other
#   FAULT+FAULT...   faults that do not touch each other's findings, made in
#               one site, for one start of Chromium: the checker fails with
#               the findings of them all and no other
#   good        the signed site and its page alone, which the other cases
#               copy when given it as GOOD rather than make their own
# usage: check-site.sh SOURCE WORK VERSION CASE [GOOD]
set -euo pipefail
source_tree=$(realpath "$1") work=$2 version=$3 case=$4 good=${5:-}
here=$(dirname "$(realpath "$0")")
python=/usr/bin/python3
url=https://catalogo-cd.example.org
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
site=$work/site out=$work/screenshots

fixture() { bash "$here/make-fixture.sh" "$site" "$version" "$1" "$2"; }
# The signed site with an address and its page: GOOD's copied, or made.
good_site() {
    if [ -n "$good" ]; then
        cp -a "$good/site" "$site"
    else
        fixture signed "$url"
        page "$url" >/dev/null
    fi
}
page() { "$python" "$source_tree/cmake/make-page.py" "${2:-$source_tree}" "$site" "$version" "$1"; }
check() {
    local options=()
    [ "$1" != --no-browser ] || { options=("$1"); shift; }
    "$python" "$here/check-page.py" "${options[@]}" "$site" "$@"
}

# Replaces the first match of the regular expression PATTERN in the page with
# REPLACEMENT (\1 for a group); the page must hold a match.
edit() {
    "$python" - "$site/index.html" "$1" "$2" <<'END'
import re, sys
path, pattern, replacement = sys.argv[1:]
with open(path, encoding="utf-8") as file:
    page, count = re.subn(pattern, replacement, file.read(), count=1, flags=re.DOTALL)
if count != 1:
    sys.exit("the page holds no match of %r" % pattern)
with open(path, "w", encoding="utf-8") as file:
    file.write(page)
END
}

# A key other than the releaser's, exported into FILE (--armor to armour it).
other_key() {
    local home
    home=$(mktemp -d /tmp/gnupg.XXXXXX)
    GNUPGHOME=$home gpg --batch --quiet --passphrase '' --quick-generate-key \
        'Another key <another@example.invalid>' ed25519 sign never 2>/dev/null
    GNUPGHOME=$home gpg --batch "${@:2}" --export >"$1"
    GNUPGHOME=$home gpgconf --kill all
    rm -rf "$home"
}

# The faults that only a browser sees; the checker leaves Chromium out for
# the others, which it finds in a second.
browser_faults=" wide-command no-viewport low-contrast no-dark "
fault_broken-link() { rm "$site/notices/THIRD-PARTY-NOTICES-windows.txt"; }
fault_external-link() { edit '</main>' '<p><a href="https://example.org/">Elsewhere</a></p>\n</main>'; }
fault_unlinked-download() {
    echo extra >"$site/downloads/0.9.0/catalogo-cd-0.9.0-extra.txt"
    (cd "$site/downloads/0.9.0" && sha256sum catalogo-cd-0.9.0-extra.txt >>SHA256SUMS)
}
fault_changed-download() { echo changed >>"$site/downloads/0.9.0/catalogo-cd-0.9.0.tar.gz"; }
fault_page-hash() {
    local hash
    hash=$(awk 'NR == 1 { print $1 }' "$site/downloads/$version/SHA256SUMS")
    edit "$hash" "$(printf '0%.0s' {1..64})"
}
fault_bad-signature() { cp "$site/downloads/$version/SHA256SUMS.asc" "$site/downloads/0.10.0/"; }
fault_wide-command() { edit '(pre \{)\s*overflow-x: auto;' '\1'; }
fault_no-viewport() { edit '<meta name="viewport"[^>]*>\n' ''; }
fault_low-contrast() { edit '</main>' '<p style="color: #949494">Faint text</p>\n</main>'; }
fault_no-dark() { edit '@media \(prefers-color-scheme: dark\) \{.*?\n\}\n' ''; }
fault_invalid-html() { edit '</main>' '</div>\n</main>'; }
fault_skipped-heading() { edit '(<h2 id="downloads">Downloads</h2>)' '\1\n<h4 id="deep">Deep</h4>'; }
fault_script() { edit '</head>' '<script>document.title = "changed";</script>\n</head>'; }
fault_table-headers() { edit '<th scope="col">' '<th>'; }
fault_prompt() { edit '(<code class="language-sh">)sudo apt update' '\1$ sudo apt update'; }
fault_two-keys() {
    other_key "$work/other.gpg"
    cat "$site/releaser.gpg" "$work/other.gpg" >"$site/apt/catalogo-cd-archive-keyring.gpg"
}
fault_other-key() { other_key "$site/rpm/RPM-GPG-KEY-catalogo-cd" --armor; }
fault_no-address() { page -; }

case $case in
signed)
    fixture signed "$url"
    page "$url"
    check "$out" "$url"
    order=$(grep -o '<h3 id="version-[^"]*"' "$site/index.html" | cut -d'"' -f2 | tr '\n' ' ')
    if [ "$order" != "version-${version//./-} version-0-10-0 version-0-9-0 " ]; then
        echo "FAILED: the page lists the versions in the order $order"
        exit 1
    fi
    cp "$site/index.html" "$work/first.html"
    page "$url" >/dev/null
    cmp "$work/first.html" "$site/index.html"
    echo "The versions newest first, and the page made again the same"
    ;;
unsigned)
    fixture unsigned -
    page -
    check "$out" | tee "$work/output"
    grep -qx 'skipped: the fingerprint: the site is unsigned (no releaser.gpg)' "$work/output"
    ;;
undescribed | no-apt-section)
    good_site
    if [ "$case" = undescribed ]; then
        echo extra >"$site/downloads/$version/catalogo-cd-$version-extra.txt"
        expected="make-page.py: $site/downloads/$version/catalogo-cd-$version-extra.txt: cmake/release.json does not say what it is for"
        tree=$source_tree
    else
        # A copy of what the page reads of the tree, its README's apt heading renamed.
        tree=$work/source
        mkdir -p "$tree/packaging"
        cp -r "$source_tree/packaging/site" "$tree/packaging/"
        cp -r "$source_tree/debian" "$tree/"
        cp "$source_tree/LICENSE" "$tree/"
        sed 's/^### Debian and Ubuntu: the apt repository$/### The apt repository/' \
            "$source_tree/README.md" >"$tree/README.md"
        expected="make-page.py: README.md has no heading with the id debian-and-ubuntu-the-apt-repository, whose commands the repository walks run"
    fi
    if page "$url" "$tree" 2>"$work/errors"; then
        echo "FAILED: make-page.py made a page"
        exit 1
    fi
    if [ "$(cat "$work/errors")" != "$expected" ]; then
        echo "FAILED: make-page.py says (- expected, + said):"
        diff -u <(echo "$expected") "$work/errors" | tail -n +3
        exit 1
    fi
    echo "make-page.py refuses: $expected"
    ;;
good)
    good_site
    ;;
no-axe)
    good_site
    mkdir "$work/checker"
    cp "$here/check-page.py" "$here/page-commands.py" "$work/checker/"
    status=0
    "$python" "$work/checker/check-page.py" "$site" - "$url" >"$work/output" || status=$?
    expected="axe-core is not installed, which checks the page's accessibility: npm ci --prefix tests/site"
    found=$(sed -n 's/^FAILED: //p' "$work/output")
    if [ "$status" != 1 ] || [ "$found" != "$expected" ]; then
        cat "$work/output"
        echo "FAILED: without axe-core, the checker ends with $status and finds: $found"
        exit 1
    fi
    echo "Without axe-core, the checker says: $found"
    ;;
*)
    IFS=+ read -ra faults <<<"$case"
    expected=
    browser=--no-browser
    for fault in "${faults[@]}"; do
        lines=$(sed -n "s/^$fault: //p" "$here/faults.txt")
        if [ -z "$lines" ] || ! declare -F "fault_$fault" >/dev/null; then
            echo "FAILED: $fault is no case of faults.txt with a function fault_$fault"
            exit 2
        fi
        expected+=$lines$'\n'
        [[ $browser_faults != *" $fault "* ]] || browser=
    done
    expected=$(sort <<<"${expected%$'\n'}")
    good_site
    for fault in "${faults[@]}"; do "fault_$fault"; done
    status=0
    # No screenshots: the faults are in the findings.
    check $browser - "$url" >"$work/output" || status=$?
    found=$(sed -n 's/^FAILED: //p' "$work/output" | sort)
    if [ "$status" != 1 ] || [ "$found" != "$expected" ]; then
        cat "$work/output"
        echo "FAILED: the checker, ended with $status, finds (- expected, + found):"
        diff -u <(echo "$expected") <(echo "$found") | tail -n +3
        exit 1
    fi
    grep -A20 '^FAILED: ' "$work/output" | grep -v '^ok: \|^skipped: '
    echo "The checker refuses ${case//+/ and }, as faults.txt says"
    ;;
esac
