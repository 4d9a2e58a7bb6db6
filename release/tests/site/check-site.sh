#!/usr/bin/env bash
# The project's page made of the source tree's README.md for a small site
# (make-fixture.sh) and checked as the release checks its own, in WORK:
#   signed      a signed site with an address: the checker passes; the page
#               leads with the first commands of the apt, RPM and tarball
#               sections and none of the Windows one; its key signs all the
#               release signs; it lists the versions newest first, and is
#               made again the same
#   rotation    a site signed by two keys, the first alone signing the RPMs:
#               the checker passes, and the page's rows say so; told that
#               the second signs them, the page misstates what each key
#               signs, and the checker refuses it
#   unsigned    an unsigned site without an address: the checker passes,
#               and says it leaves the fingerprint out
#   undescribed, unnamed-apt-set-up, foreign-rpm-key, unsigned-rpm-key
#               the page maker refuses a download that packaging/manifest.json
#               does not describe, a README whose apt set-up commands lost
#               their name, an RPM signer that is none of releaser.gpg's
#               keys, and one given for an unsigned site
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

# The fixture's key that signs the RPMs, which the page is told, is kept
# in WORK/rpm-key (empty: unsigned).
fixture() { bash "$here/make-fixture.sh" "$site" "$version" "$1" >"$work/rpm-key"; }
# The signed site with an address and its page: GOOD's copied, or made.
good_site() {
    if [ -n "$good" ]; then
        cp -a "$good/site" "$site"
        cp "$good/rpm-key" "$work/rpm-key"
    else
        fixture signed
        page "$url" >/dev/null
    fi
}
# The project's Python runs as modules of the tree, from its top.
in_tree() { (cd "$source_tree" && "$python" -m "$@"); }
# The page of URL, made of the source tree TREE, told that RPM_KEY signs the
# RPMs: page URL [TREE [RPM_KEY]].
page() {
    local rpm_key=${3-$(cat "$work/rpm-key")}
    in_tree release.make-page "$(realpath "${2:-$source_tree}")" "$site" "$version" "$1" \
        ${rpm_key:+"$rpm_key"}
}
check() {
    local options=()
    [ "$1" != --no-browser ] || { options=("$1"); shift; }
    in_tree release.tests.site.check-page "${options[@]}" "$site" "$@"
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

# GnuPG as the holder of a key other than the releaser's: a home of its own,
# made at the first call and gone with the test.
other_gpg() {
    if [ -z "${other_home-}" ]; then
        other_home=$(mktemp -d /tmp/gnupg.XXXXXX)
        trap 'GNUPGHOME=$other_home gpgconf --kill all; rm -rf "$other_home"' EXIT
        GNUPGHOME=$other_home bash "$source_tree/release/keys.sh" throwaway 'Another key' >/dev/null
    fi
    GNUPGHOME=$other_home gpg --batch --yes "$@"
}

# WHAT: the checker run by COMMAND... ends with status 1, its output in
# OUTPUT, and finds EXPECTED alone.
refused_alone() {
    local what=$1 output=$2 expected=$3 status=0 found
    shift 3
    "$@" >"$output" || status=$?
    found=$(sed -n 's/^FAILED: //p' "$output")
    if [ "$status" != 1 ] || [ "$found" != "$expected" ]; then
        cat "$output"
        echo "FAILED: $what, the checker ends with $status and finds: $found"
        exit 1
    fi
}

# The page's table of keys, a line a row: the fingerprint it gives first,
# and what it says the key signs.
keys_table() {
    "$python" - "$site/index.html" <<'END'
import sys
import html5lib

with open(sys.argv[1], encoding="utf-8") as file:
    root = html5lib.parse(file.read(), namespaceHTMLElements=False)
for table in root.iter("table"):
    if "keys" in table.get("class", "").split():
        for cells in (row.findall("td") for row in table.iter("tr")):
            if cells:
                print("%s: %s" % ("".join(cells[0].find("code").itertext()),
                                  " ".join("".join(cells[1].itertext()).split())))
END
}

# The page's table of keys against EXPECTED, a line a row, where KEY1, KEY2
# stand for the fingerprints of releaser.gpg's keys, in its order.
check_keys_table() {
    local expected=$1 number=1 fingerprint
    while read -r fingerprint; do
        expected=${expected//KEY$number/$fingerprint}
        number=$((number + 1))
    done < <(bash "$source_tree/release/keys.sh" fingerprints "$site/releaser.gpg")
    if [ "$(keys_table)" != "$expected" ]; then
        echo "FAILED: the page's table of keys (- expected, + given):"
        diff -u <(echo "$expected") <(keys_table) | tail -n +3
        exit 1
    fi
    echo "The page's table of keys:"
    keys_table
}
all="all of them: this version's SHA256SUMS.asc, the apt repository's InRelease, the dnf repository's repomd.xml.asc and the RPMs"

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
fault_unlisted-key() {
    other_gpg --export >>"$site/releaser.gpg"
    other_gpg --armor --export >>"$site/releaser.asc"
    other_gpg --armor --export >>"$site/rpm/RPM-GPG-KEY-catalogo-cd"
}
fault_extra-key() { other_gpg --armor --export >>"$site/releaser.asc"; }
fault_other-key() { other_gpg --armor --export >"$site/rpm/RPM-GPG-KEY-catalogo-cd"; }
fault_foreign-fingerprint() { edit '(<code class="fingerprint">)[0-9A-F]{40}' "\\g<1>$(printf 'F%.0s' {1..40})"; }
fault_unlinked-signature() { edit '<a href="apt/dists/stable/InRelease">(InRelease)</a>' '\1'; }
fault_other-signer() { other_gpg --clearsign --output "$site/apt/dists/stable/InRelease" "$site/apt/dists/stable/Release"; }
fault_no-address() { page -; }
fault_other-address() { edit "$url/rpm/" 'https://mirror.example.net/rpm/'; }
# The site's newest keyring package an earlier version's, which the site
# has; the RPM section's commands fetching a release package by another
# name than the site's newest.
fault_earlier-setup() {
    cp "$site/downloads/0.10.0/catalogo-cd-archive-keyring_0.10.0_all.deb" "$site/catalogo-cd-archive-keyring.deb"
}
fault_missing-setup() {
    edit '(id="fedora-rhel-rocky-almalinux-and-opensuse-the-rpm-repository".*?/catalogo-cd-release)\.noarch' \
        '\1-2.noarch'
}

case $case in
signed)
    fixture signed
    page "$url"
    check "$out" "$url"
    check_keys_table "KEY1: $all"
    # The lead-in's commands are README's named set-up blocks.
    (cd "$source_tree" && "$python" - "$site/index.html") <<'END'
import sys

import html5lib

from release import page_commands as commands

with open(sys.argv[1], encoding="utf-8") as file:
    tree = html5lib.parse(file.read(), namespaceHTMLElements=False)
named = commands.named(tree)
leads = {"quick-install-apt": "apt-set-up", "quick-install-dnf": "dnf-set-up",
         "quick-install-tarball": "tarball-install"}
# The first block of each lead-in's heading, before the next heading.
shown, heading = {}, None
for element in tree.iter():
    if element.tag in ("h1", "h2", "h3"):
        heading = element.get("id")
    elif element.tag == "code" and element.get("class") and heading in leads and heading not in shown:
        shown[heading] = "".join(element.itertext())
wrong = ["%s: %r, not %r" % (lead, shown.get(lead), named.get(name))
         for lead, name in leads.items() if shown.get(lead) != named.get(name)]
if wrong:
    sys.exit("FAILED: the lead-in's commands are not README's named set-up blocks:\n  "
             + "\n  ".join(wrong))
print("The lead-in's commands are README's named set-up blocks")
END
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
rotation)
    fixture rotation
    page "$url"
    check "$out" "$url"
    check_keys_table "KEY1: $all
KEY2: this version's SHA256SUMS.asc and the apt repository's InRelease; not the dnf repository's repomd.xml.asc and the RPMs"
    # Told that the second key signs the RPMs, the page gives it repomd.xml's
    # signature, and takes it from the first.
    second=$(bash "$source_tree/release/keys.sh" fingerprints "$site/releaser.gpg" | sed -n 2p)
    page "$url" "$source_tree" "$second" >/dev/null
    refused_alone "told the wrong RPM signer" "$work/misstated" "the page's rows do not say what each key signs" \
        check --no-browser - "$url"
    echo "Told that the second key signs the RPMs, the checker refuses the page:"
    grep -A2 '^FAILED: ' "$work/misstated"
    ;;
unsigned)
    fixture unsigned
    page -
    check "$out" | tee "$work/output"
    grep -qx 'skipped: the fingerprint: the site is unsigned (no releaser.gpg)' "$work/output"
    ;;
undescribed | unnamed-apt-set-up | foreign-rpm-key | no-rpm-key | unsigned-rpm-key)
    if [ "$case" = unsigned-rpm-key ]; then fixture unsigned; else good_site; fi
    tree=$source_tree rpm_key=$(cat "$work/rpm-key")
    case $case in
    undescribed)
        echo extra >"$site/downloads/$version/catalogo-cd-$version-extra.txt"
        expected="make-page.py: $site/downloads/$version/catalogo-cd-$version-extra.txt: packaging/manifest.json does not say what it is for"
        ;;
    unnamed-apt-set-up)
        # A copy of what the page reads of the tree, its README's apt set-up
        # commands no longer named.
        tree=$work/source
        mkdir -p "$tree/release"
        cp -r "$source_tree/release/site" "$tree/release/"
        cp -r "$source_tree/debian" "$tree/"
        cp "$source_tree/LICENSE" "$tree/"
        sed '/^<!-- commands: apt-set-up -->$/d' "$source_tree/README.md" >"$tree/README.md"
        expected="make-page.py: README.md names no block of commands apt-set-up, which the page leads with"
        ;;
    foreign-rpm-key)
        rpm_key=$(other_gpg --export | bash "$source_tree/release/keys.sh" fingerprints)
        expected="make-page.py: $site/releaser.gpg holds no key $rpm_key, which signs the RPMs: $(cat "$work/rpm-key")"
        ;;
    no-rpm-key)
        rpm_key=
        expected="make-page.py: $site has releaser.gpg, but the page is not told the key that signs the RPMs"
        ;;
    unsigned-rpm-key)
        rpm_key=$(printf 'A%.0s' {1..40})
        expected="make-page.py: $site has no releaser.gpg, but the page is told the key that signs the RPMs"
        ;;
    esac
    if page "$url" "$tree" "$rpm_key" 2>"$work/errors"; then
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
    mkdir -p "$work/checker/release/tests/site"
    cp "$here/check-page.py" "$work/checker/release/tests/site/"
    cp "$source_tree"/release/{__init__,page_commands}.py "$work/checker/release/"
    expected="axe-core is not installed, which checks the page's accessibility: npm ci --prefix release/tests/site"
    refused_alone "without axe-core" "$work/output" "$expected" \
        env -C "$work/checker" "$python" -m release.tests.site.check-page "$site" - "$url"
    echo "Without axe-core, the checker says: $expected"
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
