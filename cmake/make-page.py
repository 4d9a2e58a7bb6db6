"""Writes the project's page, SITE/index.html, for the release VERSION.

The page is README.md's own text for what the program is and how to install
and check it (its introduction and the sections named in SECTIONS, their
headings' ids those of Python-Markdown's toc extension). Right under the
introduction it leads with each platform's shortest way in, each linking
to its full section: README's named blocks of commands (<!-- commands:
NAME -->) that set up apt and dnf and unpack the tarball (QUICK), copied
from them, and a link to the Windows installer.
The rest are facts of the release read from the site it sits in:

  downloads/V/           each version's files and SHA256SUMS: a table of the
                         current version's, what each is for and their order
                         from cmake/release.json, then the earlier versions'
  releaser.gpg           the signing keys: a row each, with its fingerprint
                         and which of the release's signatures are its good
                         ones (gpgv): the version's SHA256SUMS.asc, the apt
                         repository's InRelease, the dnf repository's
                         repomd.xml.asc, and the signature of the version's
                         RPMs. An unsigned release has none, and the page
                         says so
  debian/changelog       the version's date

Beside the page it puts LICENSE.txt, the project's licence, and in notices/
the third-party notices of the archives that release.json says hold them
(the x86-64 tarball's and the Windows ZIP's). URL is
the address the site is published at, which the README's commands name as
$REPOSITORY; "-" keeps the placeholder, and the page says no address was
given. The same inputs give the same bytes.

usage: make-page.py SOURCE SITE VERSION URL|-
"""

import email.utils
import html
import os
import pathlib
import re
import subprocess
import sys
import tarfile
import tempfile
import urllib.parse
import xml.etree.ElementTree as ElementTree
import zipfile

import html5lib
import markdown
from debian.changelog import Changelog
from debian.debian_support import Version

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import manifest  # noqa: E402  (beside this script, whatever the working folder)
import page_commands  # noqa: E402

NAME = "catalogo-cd"
# README.md's level-2 sections that the page shows, by their ids.
SECTIONS = {
    "SESSION": "a-session",
    "INSTALL": "install",
    "WINDOWS": "windows",
    "CHECKING": "checking-a-download",
}
# The README blocks of commands that the page leads with, by platform, and
# the sections they come from, which the page links.
QUICK = {"apt": ("apt-set-up", "debian-and-ubuntu-the-apt-repository"),
         "dnf": ("dnf-set-up", "fedora-rhel-rocky-almalinux-and-opensuse-the-rpm-repository"),
         "tarball": ("tarball-install", "any-linux-the-tarball")}
NUMBERS = {1: "one", 2: "two", 3: "three"}
MONTHS = ("January", "February", "March", "April", "May", "June", "July",
          "August", "September", "October", "November", "December")
SIGNATURES = ("SHA256SUMS", "SHA256SUMS.asc")
# The notices the page copies, by the preset whose archive holds them: the
# name of the copy, and whose notices they are.
NOTICES = {
    "tarball": ("THIRD-PARTY-NOTICES-linux.txt",
                "of the Linux programs (the x86-64 tarball's; each package carries its own)"),
    "windows": ("THIRD-PARTY-NOTICES-windows.txt", "of the Windows program"),
}
HEADINGS = ("h1", "h2", "h3", "h4", "h5", "h6")


class Refusal(Exception):
    """Something the page cannot be made of, said to whoever runs it."""


def parse(text):
    """TEXT's elements, as html5lib parses a page: its <body>."""
    return html5lib.parse(text, namespaceHTMLElements=False).find("body")


def serialize(text, elements):
    """TEXT and ELEMENTS (each with its tail) as HTML."""
    fragment = ElementTree.Element("DOCUMENT_FRAGMENT")
    fragment.text = text
    fragment.extend(elements)
    return html5lib.serialize(fragment, tree="etree", quote_attr_values="always",
                              omit_optional_tags=False, resolve_entities=False)


def readme_sections(source, url):
    """README.md rendered: {id: html} of its level-2 sections, the
    introduction (the title and what comes before the first section) under
    "", and its elements. $REPOSITORY stands for the site's address."""
    text = (source / "README.md").read_text(encoding="utf-8")
    rendered = markdown.markdown(text, extensions=["fenced_code", "tables", "toc"],
                                 output_format="html")
    if url != "-":
        rendered = rendered.replace("$REPOSITORY", html.escape(url))
    body = parse(rendered)
    # A command wider than a phone scrolls in its box, which the keyboard
    # must reach to scroll it too.
    for block in body.iter("pre"):
        block.set("tabindex", "0")
    # Tables wide or not stay inside the page's width, and say what their
    # headers head.
    for index, element in enumerate(list(body)):
        if element.tag == "table":
            box = ElementTree.Element("div", {"class": "table-scroll"})
            box.text, box.tail, element.tail = "\n", element.tail, "\n"
            box.append(element)
            body[index] = box
    for header in body.iter("th"):
        header.attrib = {"scope": "col", **header.attrib}
    chunks = {"": []}
    for element in body:
        if element.tag == "h2":
            chunks[element.get("id", "")] = []
        list(chunks.values())[-1].append(element)
    sections = {name: serialize(body.text if name == "" else None, elements).strip() + "\n"
                for name, elements in chunks.items()}
    for key, wanted in SECTIONS.items():
        if wanted not in sections:
            raise Refusal("README.md has no section whose heading's id is %s, which the page "
                          "shows; its sections: %s" % (wanted, ", ".join(sorted(sections))))
    if len(body) == 0 or body[0].tag != "h1" or (body.text or "").strip():
        raise Refusal("README.md does not begin with its title, the page's heading")
    return sections, body


def release_date(source, version):
    """The date of VERSION's entry of the changelog, or None."""
    with open(source / "debian/changelog", encoding="utf-8") as file:
        for entry in Changelog(file):
            if entry.package == NAME and entry.version.upstream_version == version:
                return email.utils.parsedate_to_datetime(entry.date)
    return None


def shown_date(date):
    return "%d %s %d" % (date.day, MONTHS[date.month - 1], date.year)


def descriptions(version):
    """The downloads of VERSION in the page's order, from cmake/release.json."""
    return manifest.downloads(version)


def link(path, text=None):
    """A link relative to the page, to the site's file PATH."""
    return '<a href="%s">%s</a>' % (html.escape(urllib.parse.quote(path)),
                                    html.escape(path.rsplit("/", 1)[-1] if text is None else text))


def size(count):
    """A file's size as a reader takes it in: kB and MB are 1000 and a million bytes."""
    if count < 1000:
        return "%d bytes" % count
    for unit, scale in (("kB", 1e3), ("MB", 1e6), ("GB", 1e9)):
        if count < scale * 1000 or unit == "GB":
            value = count / scale
            return ("%.1f %s" if value < 10 else "%.0f %s") % (value, unit)
    raise AssertionError


def sums(folder):
    """The checksums of FOLDER's SHA256SUMS, by file name."""
    path = folder / "SHA256SUMS"
    if not path.is_file():
        raise Refusal("%s is missing" % path)
    listed = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        match = re.fullmatch(r"([0-9a-f]{64}) [ *](.+)", line)
        if not match:
            raise Refusal("%s: not a line of sha256sum: %r" % (path, line))
        listed[match.group(2)] = match.group(1)
    return listed


def current_downloads(site, version):
    """The table of the current version's files, then its checksums and their
    signature."""
    folder = site / "downloads" / version
    if not folder.is_dir():
        raise Refusal("%s is missing: the current version's files" % folder)
    rows = descriptions(version)
    known = {row["file"] for row in rows}
    present = sorted(path.name for path in folder.iterdir())
    for name in present:
        if name not in known:
            raise Refusal("%s/%s: %s does not say what it is for"
                          % (folder, name, manifest.PATH.relative_to(manifest.PATH.parents[1])))
    for row in rows:
        if not row["signed"] and not row["keys"] and row["file"] not in present:
            raise Refusal("%s lacks %s, which every release has" % (folder, row["file"]))
    hashes = sums(folder)
    lines = ['<h3 id="%s">Version %s</h3>' % (version_id(version), html.escape(version)),
             '<div class="table-scroll">', '<table class="downloads">', "<thead>",
             '<tr><th scope="col">File</th><th scope="col">For</th><th scope="col">Size</th>'
             '<th scope="col">SHA-256</th></tr>', "</thead>", "<tbody>"]
    after = []
    for name, what in ((row["file"], row["for"]) for row in rows):
        if name not in present:
            continue
        path = "downloads/%s/%s" % (version, name)
        if name in SIGNATURES:
            after.append("<li>%s: %s</li>" % (link(path), html.escape(what)))
            continue
        if name not in hashes:
            raise Refusal("%s/SHA256SUMS does not list %s" % (folder, name))
        lines.append('<tr><td class="file">%s</td><td>%s</td><td class="size">%s</td>'
                     '<td class="hash"><code>%s</code></td></tr>'
                     % (link(path), html.escape(what), size((folder / name).stat().st_size),
                        hashes[name]))
    lines += ["</tbody>", "</table>", "</div>", "<ul>"] + after + [
        '<li>How to check a download against them: <a href="#checking-a-download">'
        "Checking a download</a>.</li>", "</ul>"]
    return "\n".join(lines) + "\n"


def version_id(version):
    return "version-" + re.sub(r"[^A-Za-z0-9]+", "-", version)


def earlier_downloads(source, site, version):
    """Each earlier version's files, newest first: a link and a size each,
    and what it is for where release.json says."""
    folders = [path for path in (site / "downloads").iterdir()
               if path.is_dir() and path.name != version]
    lines = []
    for folder in sorted(folders, key=lambda path: Version(path.name), reverse=True):
        other = folder.name
        rows = descriptions(other)
        order = {row["file"]: (index, row["for"]) for index, row in enumerate(rows)}
        date = release_date(source, other)
        lines.append('<h3 id="%s">Version %s</h3>' % (version_id(other), html.escape(other)))
        if date:
            lines.append('<p class="release">Released <time datetime="%s">%s</time>.</p>'
                         % (date.date().isoformat(), shown_date(date)))
        lines.append('<ul class="files">')
        for path in sorted(folder.iterdir(),
                           key=lambda path: (order.get(path.name, (len(rows), ""))[0], path.name)):
            if not path.is_file():
                continue
            what = order.get(path.name, (0, None))[1]
            lines.append("<li>%s, %s%s</li>" % (
                link("downloads/%s/%s" % (other, path.name)), size(path.stat().st_size),
                ": " + html.escape(what) if what else ""))
        lines.append("</ul>")
    return "\n".join(lines) + "\n" if lines else ""


def section_of(body, name):
    """The heading of README's rendered BODY whose id is NAME, and the
    elements of its section: those after it up to the next heading of its
    level or higher."""
    elements = list(body)
    for index, element in enumerate(elements):
        if element.tag in HEADINGS and element.get("id") == name:
            level = HEADINGS.index(element.tag)
            section = []
            for after in elements[index + 1:]:
                if after.tag in HEADINGS and HEADINGS.index(after.tag) <= level:
                    break
                section.append(after)
            return element, section
    raise Refusal("README.md has no heading with the id %s, whose first commands the page "
                  "leads with" % name)


def section_link(heading):
    """A link to the README section that HEADING heads, named by it."""
    return '<a href="#%s">%s</a>' % (html.escape(heading.get("id")),
                                     serialize(heading.text, list(heading)))


def quick_commands(body, platform):
    """README's named block of commands for PLATFORM, as HTML, and a link to
    the section it comes from."""
    name, section = QUICK[platform]
    try:
        text = page_commands.named(body).get(name)
    except ValueError as error:
        raise Refusal("README.md: %s" % error) from None
    if text is None:
        raise Refusal("README.md names no block of commands %s, which the page leads with" % name)
    block = '<pre tabindex="0"><code class="language-sh">%s</code></pre>' % html.escape(text, quote=False)
    return block, section_link(section_of(body, section)[0])


def download(version, suffix):
    """The links to VERSION's downloads whose names end with SUFFIX, in the
    manifest's order."""
    found = [row["file"] for row in descriptions(version) if row["file"].endswith(suffix)]
    if not found:
        raise Refusal("%s names no download of %s ending %s, which the page leads with"
                      % (manifest.PATH.name, version, suffix))
    return [link("downloads/%s/%s" % (version, name)) for name in found]


def quick_install(body, version):
    """Each platform's shortest way in, at the top of the page: the first
    commands of its README section, with a link to the rest."""
    apt, apt_section = quick_commands(body, "apt")
    dnf, dnf_section = quick_commands(body, "dnf")
    tarball, tarball_section = quick_commands(body, "tarball")
    windows_section = section_link(section_of(body, SECTIONS["WINDOWS"])[0])
    tarballs = download(version, "-linux.tar.gz")
    return "\n".join([
        '<h2 id="quick-install">Quick install</h2>',
        '<h3 id="quick-install-apt">Debian and Ubuntu</h3>',
        "<p>The keyring package sets up the project's apt repository, then apt installs "
        "the program:</p>",
        apt.strip(),
        "<p><code>sha256sum</code> and <code>gpg --show-keys</code> print what to compare "
        'with the SHA-256 under <a href="#downloads">Downloads</a> and the fingerprints under '
        '<a href="#signing-keys">The signing keys</a>. Upgrades, removal and more: %s.</p>'
        % apt_section,
        '<h3 id="quick-install-dnf">Fedora, RHEL and their kin</h3>',
        "<p>The release package sets up the project's dnf repository, then dnf installs "
        "the program:</p>",
        dnf.strip(),
        "<p>dnf shows the fingerprint of the key before it imports it: compare it with those "
        'under <a href="#signing-keys">The signing keys</a>. openSUSE, upgrades, removal and '
        "more: %s.</p>" % dnf_section,
        '<h3 id="quick-install-windows">Windows</h3>',
        "<p>Download %s and double-click it: it installs the program for every user, with a "
        "shortcut in the Start menu. More: %s.</p>"
        % (" or ".join(download(version, "-win64.msi")), windows_section),
        '<h3 id="quick-install-tarball">Any Linux</h3>',
        "<p>Download %s%s, then unpack it into <code>~/.local</code>:</p>"
        % (tarballs[0], "".join(" (or %s)" % other for other in tarballs[1:])),
        tarball.strip(),
        "<p>More: %s.</p>" % tarball_section,
    ]) + "\n"


def good_signers(keyring, signature, signed=None):
    """The fingerprints of the primary keys of KEYRING whose good signature
    the file SIGNATURE holds: of the file SIGNED, or inline if None."""
    with tempfile.TemporaryDirectory(prefix="gnupg.") as home:
        verify = subprocess.run(
            ["gpgv", "--status-fd", "1", "--keyring", str(keyring.resolve()), str(signature)]
            + ([str(signed)] if signed else []),
            env=dict(os.environ, GNUPGHOME=home, LC_ALL="C", TZ="UTC"),
            capture_output=True, text=True, check=False)
    # VALIDSIG's last field is the primary key's fingerprint, the one the
    # page shows, where the signing subkey's comes first.
    return {fields[-1] for fields in (line.split() for line in verify.stdout.splitlines())
            if fields[:2] == ["[GNUPG:]", "VALIDSIG"]}


def rpm_signers(fingerprints, path):
    """Those of FINGERPRINTS whose key signed the RPM PATH, as rpm's own
    query names it, by the key's ID: rpmsign signs the main header, RSA keys
    under RSAHEADER, others under DSAHEADER. That the signature is good is
    the RPM's tests' to check (rpm.signature)."""
    query = subprocess.run(["rpm", "-qp", "--qf", "%{RSAHEADER:pgpsig}\\n%{DSAHEADER:pgpsig}\\n",
                            str(path)], capture_output=True, text=True, check=False)
    if query.returncode != 0:
        raise Refusal("rpm cannot read %s:\n%s" % (path, query.stderr))
    ids = re.findall(r"Key ID ([0-9a-f]{16})", query.stdout)
    return {fingerprint for fingerprint in fingerprints
            if any(fingerprint.lower().endswith(key_id) for key_id in ids)}


def signed_parts(site, version, keyring, fingerprints):
    """What the release signs: [(how a key's row names it when the key signs
    it, the file linked, and when not; the keys of KEYRING, whose
    FINGERPRINTS are given, whose signature it carries)]."""
    rpms = sorted((site / "downloads" / version).glob("*.rpm"))
    by_rpm = {path.name: rpm_signers(fingerprints, path) for path in rpms}
    if len({frozenset(keys) for keys in by_rpm.values()}) > 1:
        raise Refusal("the RPMs of %s carry different keys' signatures: %s" % (version, "; ".join(
            "%s: %s" % (name, ", ".join(sorted(keys)) or "none")
            for name, keys in by_rpm.items())))
    parts = []
    for whose, path, signed in (
            ("this version's", "downloads/%s/SHA256SUMS.asc" % version,
             "downloads/%s/SHA256SUMS" % version),
            ("the apt repository's", "apt/dists/stable/InRelease", None),
            ("the dnf repository's", "rpm/repodata/repomd.xml.asc", "rpm/repodata/repomd.xml")):
        if (site / path).is_file():
            keys = good_signers(keyring, site / path, signed and site / signed)
            parts.append(("%s %s" % (whose, link(path)), "%s <code>%s</code>"
                          % (whose, html.escape(path.rsplit("/", 1)[-1])), keys))
    if rpms:
        parts.append(("the RPMs", "the RPMs", next(iter(by_rpm.values()))))
    return parts


def listed(items):
    return items[0] if len(items) == 1 else ", ".join(items[:-1]) + " and " + items[-1]


def signing_keys(site, version, url):
    """What the page says of the keys that sign the release: each key's
    fingerprint and what it signs, and how to compare them; or that the
    release is unsigned."""
    keyring = site / "releaser.gpg"
    if not keyring.exists():
        return ('<p class="notice">This release is unsigned: it has no signing key, and no '
                "<code>SHA256SUMS.asc</code>.</p>\n")
    if not (site / "releaser.asc").is_file():
        raise Refusal("%s has releaser.gpg but not releaser.asc, the same keys armoured" % site)
    with tempfile.TemporaryDirectory(prefix="gnupg.") as home:
        listing = subprocess.run(
            ["gpg", "--batch", "--show-keys", "--with-colons", str(keyring)],
            env=dict(os.environ, GNUPGHOME=home, LC_ALL="C", TZ="UTC"),
            capture_output=True, text=True, check=False)
    if listing.returncode != 0:
        raise Refusal("gpg cannot read %s:\n%s" % (keyring, listing.stderr))
    keys = []  # [(fingerprint, [user ID])], in the keyring's order
    for record in (line.split(":") for line in listing.stdout.splitlines()):
        if record[0] == "pub":
            keys.append([None, []])
        elif record[0] == "fpr" and keys and keys[-1][0] is None:
            keys[-1][0] = record[9]
        elif record[0] == "uid" and keys:
            keys[-1][1].append(re.sub(r"\\x([0-9a-fA-F]{2})",
                                      lambda match: chr(int(match.group(1), 16)), record[9]))
    if not keys:
        raise Refusal("%s holds no key" % keyring)
    parts = signed_parts(site, version, keyring, [fingerprint for fingerprint, _ in keys])
    rows = []
    for fingerprint, users in keys:
        groups = [fingerprint[index:index + 4] for index in range(0, len(fingerprint), 4)]
        grouped = " ".join(groups[:5]) + "  " + " ".join(groups[5:])
        signs = [linked for linked, _, signers in parts if fingerprint in signers]
        not_signed = [named for _, named, signers in parts if fingerprint not in signers]
        if not not_signed:
            what = "all of them: " + listed(signs)
        elif signs:
            what = "%s; not %s" % (listed(signs), listed(not_signed))
        else:
            what = "none of them"
        rows.append('<tr><td><code class="fingerprint">%s</code><br>'
                    '<code class="fingerprint">%s</code>%s</td><td class="signs">%s</td></tr>'
                    % (fingerprint, grouped, "".join(
                        "<br>%s" % html.escape(user) for user in users), what))
    address = "$REPOSITORY" if url == "-" else url
    count = NUMBERS.get(len(keys), str(len(keys)))
    lines = [
        "<p>The release is signed with the releaser's %s. Each row gives a key's "
        "fingerprint, as <code>gpg --show-keys</code> prints it and grouped as "
        "<code>gpg --fingerprint</code> prints it, its user ID, and which of the release's "
        "signed files carry its good signature:</p>"
        % ("OpenPGP key" if len(keys) == 1 else "%s OpenPGP keys" % count),
        '<div class="table-scroll">', '<table class="keys">', "<thead>",
        '<tr><th scope="col">Key</th><th scope="col">Signs</th></tr>', "</thead>", "<tbody>",
    ] + rows + ["</tbody>", "</table>", "</div>",
                "<p>Before trusting a copy of the keys, compare the fingerprints that gpg "
                "prints for it with those above:</p>",
                '<pre tabindex="0"><code class="language-sh">curl -fsSL %s | gpg --show-keys\n'
                "</code></pre>" % html.escape('"%s/releaser.asc"' % address)]
    copies = [("releaser.asc", "armoured, for <code>gpg --import</code>"),
              ("releaser.gpg", "binary, for <code>gpgv --keyring</code>"),
              ("rpm/RPM-GPG-KEY-catalogo-cd", "for <code>rpm --import</code>")]
    lines.append("<p>The same keys: %s; and the packages that set up apt and dnf install "
                 "them.</p>" % "; ".join(
                     "%s, %s" % (link(path), what) for path, what in copies
                     if (site / path).is_file()))
    return "\n".join(lines) + "\n"


def archived(path, member):
    """The bytes of the file MEMBER (a path that may sit under a top folder)
    of the tar or ZIP archive PATH."""
    if zipfile.is_zipfile(path):
        with zipfile.ZipFile(path) as archive:
            names = [name for name in archive.namelist()
                     if ("/" + name).endswith("/" + member) and not name.endswith("/")]
            return archive.read(names[0]) if len(names) == 1 else None
    with tarfile.open(path) as archive:
        members = [entry for entry in archive.getmembers()
                   if entry.isfile() and ("/" + entry.name).endswith("/" + member)]
        return archive.extractfile(members[0]).read() if len(members) == 1 else None


def notices(site, version):
    """The third-party notices of the archives that release.json says hold
    them, copied into notices/: [(site path, what)]."""
    folder = site / "downloads" / version
    target = site / "notices"
    target.mkdir(exist_ok=True)
    written = []
    for row in descriptions(version):
        if not row["notices"]:
            continue
        if row["preset"] not in NOTICES:
            raise Refusal("%s gives the notices of %s, the page has no words for %s's"
                          % (manifest.PATH.name, row["file"], row["preset"]))
        name, what = NOTICES[row["preset"]]
        data = archived(folder / row["file"], row["notices"])
        if data is None:
            raise Refusal("%s holds no %s" % (folder / row["file"], row["notices"]))
        write(target / name, data)
        written.append(("notices/" + name, what))
    return written


def source_archive(version):
    """The release's own download that is its source code."""
    found = [row["file"] for row in descriptions(version)
             if row["source"]]
    if len(found) != 1:
        raise Refusal("%s names %d downloads of the release as its source code, not one"
                      % (manifest.PATH.name, len(found)))
    return found[0]


def licence(source, site, version):
    text = (source / "LICENSE").read_bytes()
    if not text.startswith(b"MIT License"):
        raise Refusal("%s/LICENSE is not the MIT licence, which the page says it is" % source)
    write(site / "LICENSE.txt", text)
    items = ["<li>%s %s</li>" % (link(path, "The notices"), what)
             for path, what in notices(site, version)]
    archive = "downloads/%s/%s" % (version, source_archive(version))
    return "\n".join([
        "<p>catalogo-cd is free software, under the MIT licence: %s.</p>"
        % link("LICENSE.txt"),
        "<p>Its programs hold code of others, linked in (the GNU C Library, GCC's runtime "
        "libraries, on Windows the mingw-w64 runtime), under their own licences, which "
        "the notices name and hold:</p>",
        "<ul>"] + items + [
        "<li>The source code: %s.</li>" % link(archive),
        "</ul>"]) + "\n"


def write(path, data):
    path.write_bytes(data)
    path.chmod(0o644)


def fill(template, values):
    """TEMPLATE with each @NAME@ replaced, in one pass; every name must be known."""
    def value(match):
        if match.group(1) not in values:
            raise Refusal("the page's template names @%s@, which the page maker lacks"
                          % match.group(1))
        return values[match.group(1)]
    return re.sub(r"@([A-Z_]+)@", value, template)


def make(source, site, version, url):
    if url != "-":
        if not re.fullmatch(r"https?://[^\s\"'<>]+", url):
            raise Refusal("%r is not an http or https address" % url)
        url = url.rstrip("/")
    date = release_date(source, version)
    if date is None:
        raise Refusal("debian/changelog has no entry for %s" % version)
    sections, body = readme_sections(source, url)
    values = {key: sections[wanted] for key, wanted in SECTIONS.items()}
    values.update({
        "NAME": NAME,
        "VERSION": html.escape(version),
        "ISO_DATE": date.date().isoformat(),
        "DATE": shown_date(date),
        "STYLE": (source / "packaging/site/page.css").read_text(encoding="utf-8"),
        "INTRODUCTION": sections[""],
        "QUICK": quick_install(body, version),
        "ADDRESS": "" if url != "-" else (
            '<p class="notice">No address was given for this page: its commands show '
            "<code>$REPOSITORY</code> where the address of the project's site goes.</p>"),
        "DOWNLOADS": current_downloads(site, version)
        + earlier_downloads(source, site, version),
        "KEYS": signing_keys(site, version, url),
        "LICENCE": licence(source, site, version),
        "CONTENTS": "@CONTENTS@",
    })
    page = fill((source / "packaging/site/page.html").read_text(encoding="utf-8"), values)
    # The contents: every level-2 heading, in the page's order.
    headings = [element for element in parse(page).iter() if element.tag in HEADINGS]
    ids = [element.get("id") for element in headings if element.get("id")]
    twice = sorted({name for name in ids if ids.count(name) > 1})
    if twice:
        raise Refusal("headings share the ids %s" % ", ".join(twice))
    contents = "\n".join('<li><a href="#%s">%s</a></li>'
                         % (html.escape(heading.get("id")), serialize(heading.text, list(heading)))
                         for heading in headings if heading.tag == "h2" and heading.get("id"))
    if page.count("@CONTENTS@") != 1:
        raise Refusal("the page's text holds @CONTENTS@ other than in its template")
    page = page.replace("@CONTENTS@", contents)
    write(site / "index.html", page.encode("utf-8"))


def main():
    if len(sys.argv) != 5:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    source, site = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    try:
        make(source, site, sys.argv[3], sys.argv[4])
    except Refusal as refusal:
        print("make-page.py: %s" % refusal, file=sys.stderr)
        return 1
    print("make-page.py: %s" % (site / "index.html"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
