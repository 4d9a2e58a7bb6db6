"""Writes the project's page, SITE/index.html, for the release VERSION:
packaging/site/page.html, with the parts of packaging/site/parts.html,
filled with README.md's introduction and SECTIONS (Python-Markdown, whose
toc extension gives the headings' ids), led by README's named blocks of
commands (<!-- commands: NAME -->) of QUICK; the downloads of each version
of the site's downloads/, in release/manifest.json's order and words, the
current one's with its SHA256SUMS; the keys of releaser.gpg (gpg), each
with the signatures that are its good ones (gpgv; rpm's query for the
RPMs), or that the release is unsigned; each version's date, from
debian/changelog. Beside the page go LICENSE.txt and, in notices/, the
third-party notices of the archives that release.json says hold them.

URL is the site's address, which README's commands name as $REPOSITORY;
"-" keeps the placeholder, and the page says no address was given. The
same inputs give the same bytes.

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
# README's blocks of commands that the page leads with, by platform, and the
# sections they come from, which the page links.
QUICK = {"APT": ("apt-set-up", "debian-and-ubuntu-the-apt-repository"),
         "DNF": ("dnf-set-up", "fedora-rhel-rocky-almalinux-and-opensuse-the-rpm-repository"),
         "TARBALL": ("tarball-install", "any-linux-the-tarball")}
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


class Refusal(Exception):
    """Something the page cannot be made of, said to whoever runs it."""


class Markup(markdown.treeprocessors.Treeprocessor):
    """A table stays inside the page's width in a box of its own, and says
    what its headers head. A command wider than a phone scrolls in its box,
    which the keyboard must reach to scroll it too: fenced code comes back
    as raw HTML after the tree's processors, so a postprocessor marks it."""

    def run(self, root):
        for parent in list(root.iter()):
            for index, child in enumerate(list(parent)):
                if child.tag == "th":
                    child.set("scope", "col")
                elif child.tag == "table":
                    box = ElementTree.Element("div", {"class": "table-scroll"})
                    box.text, box.tail, child.tail = "\n", child.tail, "\n"
                    box.append(child)
                    parent[index] = box


class Commands(markdown.postprocessors.Postprocessor):
    def run(self, text):
        return text.replace("<pre><code", '<pre tabindex="0"><code')


class PageExtension(markdown.extensions.Extension):
    def extendMarkdown(self, md):
        md.treeprocessors.register(Markup(md), "page-markup", 0)
        md.postprocessors.register(Commands(md), "page-commands", 0)


def readme_sections(source, url):
    """README.md rendered: {id: html} of its level-2 sections, each on its
    own, the introduction (its title and what comes before the first section)
    under ""; and its headings' {id: html}, $REPOSITORY the site's address."""
    text = (source / "README.md").read_text(encoding="utf-8")
    if not text.startswith("# "):
        raise Refusal("README.md does not begin with its title, the page's heading")
    sections = {}
    for chunk in re.split(r"(?m)^(?=## )", text):
        rendered = markdown.markdown(chunk, output_format="html", extensions=[
            "fenced_code", "tables", "toc", PageExtension()]).strip() + "\n"
        if url != "-":
            rendered = rendered.replace("$REPOSITORY", html.escape(url))
        sections[re.match(r'(?:<h2 id="([^"]+)")?', rendered).group(1) or ""] = rendered
    for wanted in SECTIONS.values():
        if wanted not in sections:
            raise Refusal("README.md has no section whose heading's id is %s, which the page "
                          "shows; its sections: %s" % (wanted, ", ".join(sorted(sections))))
    headings = dict(re.findall(r'<h[1-6] id="([^"]+)">(.*?)</h[1-6]>', "".join(sections.values())))
    return sections, headings


def release_date(source, version):
    """The date of VERSION's entry of the changelog, or None."""
    with open(source / "debian/changelog", encoding="utf-8") as file:
        for entry in Changelog(file):
            if entry.package == NAME and entry.version.upstream_version == version:
                return email.utils.parsedate_to_datetime(entry.date)
    return None


def shown_date(date):
    return "%d %s %d" % (date.day, MONTHS[date.month - 1], date.year)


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


def version_id(version):
    return "version-" + re.sub(r"[^A-Za-z0-9]+", "-", version)


def current_downloads(parts, site, version):
    """The table of the current version's files, then its checksums and their
    signature."""
    folder = site / "downloads" / version
    if not folder.is_dir():
        raise Refusal("%s is missing: the current version's files" % folder)
    rows = manifest.downloads(version)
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
    files, signatures = "", ""
    for row in rows:
        name, path = row["file"], "downloads/%s/%s" % (version, row["file"])
        if name not in present:
            continue
        values = {"LINK": link(path), "FOR": html.escape(row["for"])}
        if name in SIGNATURES:
            signatures += parts.fill("signature", values)
            continue
        if name not in hashes:
            raise Refusal("%s/SHA256SUMS does not list %s" % (folder, name))
        files += parts.fill("download", values, SIZE=size((folder / name).stat().st_size),
                            SHA256=hashes[name])
    return parts.fill("current", ID=version_id(version), VERSION=html.escape(version),
                      ROWS=files, SIGNATURES=signatures)


def earlier_downloads(parts, source, site, version):
    """Each earlier version's files, newest first: a link and a size each,
    and what it is for where release.json says."""
    folders = [path for path in (site / "downloads").iterdir()
               if path.is_dir() and path.name != version]
    text = ""
    for folder in sorted(folders, key=lambda path: Version(path.name), reverse=True):
        rows = manifest.downloads(folder.name)
        order = {row["file"]: (index, row["for"]) for index, row in enumerate(rows)}
        date = release_date(source, folder.name)
        files = "".join(
            parts.fill("file", LINK=link("downloads/%s/%s" % (folder.name, path.name)),
                       SIZE=size(path.stat().st_size),
                       FOR=": " + html.escape(order[path.name][1]) if path.name in order else "")
            for path in sorted(folder.iterdir(), key=lambda path: (
                order.get(path.name, (len(rows),))[0], path.name))
            if path.is_file())
        released = parts.fill("released", ISO_DATE=date.date().isoformat(),
                              DATE=shown_date(date)) if date else ""
        text += parts.fill("earlier", ID=version_id(folder.name),
                           VERSION=html.escape(folder.name), RELEASED=released, FILES=files)
    return text


def download(version, suffix):
    """The links to VERSION's downloads whose names end with SUFFIX, in the
    manifest's order."""
    found = [row["file"] for row in manifest.downloads(version) if row["file"].endswith(suffix)]
    if not found:
        raise Refusal("%s names no download of %s ending %s, which the page leads with"
                      % (manifest.PATH.name, version, suffix))
    return [link("downloads/%s/%s" % (version, name)) for name in found]


def section_link(headings, name):
    """A link to README's section NAME, named by its heading."""
    if name not in headings:
        raise Refusal("README.md has no heading with the id %s, whose section the page "
                      "links" % name)
    return '<a href="#%s">%s</a>' % (html.escape(name), headings[name])


def quick_install(parts, sections, headings, version):
    """Each platform's shortest way in, at the top of the page: README's
    named commands, each with a link to its section."""
    try:
        named = page_commands.blocks("".join(sections.values()))
    except ValueError as error:
        raise Refusal("README.md: %s" % error) from None
    values = {"WINDOWS_SECTION": section_link(headings, SECTIONS["WINDOWS"]),
              "MSI": " or ".join(download(version, "-win64.msi"))}
    for key, (name, section) in QUICK.items():
        if name not in named:
            raise Refusal("README.md names no block of commands %s, which the page leads with"
                          % name)
        values[key] = html.escape(named[name], quote=False)
        values[key + "_SECTION"] = section_link(headings, section)
    tarballs = download(version, "-linux.tar.gz")
    values["TARBALLS"] = tarballs[0] + "".join(" (or %s)" % other for other in tarballs[1:])
    return parts.fill("quick", values)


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
    signed = []
    for whose, path, data in (
            ("this version's", "downloads/%s/SHA256SUMS.asc" % version,
             "downloads/%s/SHA256SUMS" % version),
            ("the apt repository's", "apt/dists/stable/InRelease", None),
            ("the dnf repository's", "rpm/repodata/repomd.xml.asc", "rpm/repodata/repomd.xml")):
        if (site / path).is_file():
            keys = good_signers(keyring, site / path, data and site / data)
            signed.append(("%s %s" % (whose, link(path)), "%s <code>%s</code>"
                           % (whose, html.escape(path.rsplit("/", 1)[-1])), keys))
    if rpms:
        signed.append(("the RPMs", "the RPMs", next(iter(by_rpm.values()))))
    return signed


def listed(items):
    return items[0] if len(items) == 1 else ", ".join(items[:-1]) + " and " + items[-1]


def signing_keys(parts, site, version, url):
    """What the page says of the keys that sign the release: each key's
    fingerprint and what it signs, and how to compare them; or that the
    release is unsigned."""
    keyring = site / "releaser.gpg"
    if not keyring.exists():
        return parts.fill("unsigned")
    for copy in ("releaser.asc", "rpm/RPM-GPG-KEY-catalogo-cd"):
        if not (site / copy).is_file():
            raise Refusal("%s has releaser.gpg but not %s, the same keys" % (site, copy))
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
    signed = signed_parts(site, version, keyring, [fingerprint for fingerprint, _ in keys])
    rows = ""
    for fingerprint, users in keys:
        groups = [fingerprint[index:index + 4] for index in range(0, len(fingerprint), 4)]
        signs = [linked for linked, _, signers in signed if fingerprint in signers]
        not_signed = [named for _, named, signers in signed if fingerprint not in signers]
        if not not_signed:
            what = "all of them: " + listed(signs)
        elif signs:
            what = "%s; not %s" % (listed(signs), listed(not_signed))
        else:
            what = "none of them"
        rows += parts.fill("key", FINGERPRINT=fingerprint, SIGNS=what,
                           GROUPED=" ".join(groups[:5]) + "  " + " ".join(groups[5:]),
                           USERS="".join("<br>%s" % html.escape(user) for user in users))
    count = "OpenPGP key" if len(keys) == 1 else "%s OpenPGP keys" % NUMBERS.get(
        len(keys), str(len(keys)))
    return parts.fill("keys", KEYS=count, ROWS=rows,
                      ADDRESS=html.escape("$REPOSITORY" if url == "-" else url))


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


def licence(parts, source, site, version):
    """The licence, copied beside the page, and the third-party notices of
    the archives that release.json says hold them, copied into notices/."""
    text = (source / "LICENSE").read_bytes()
    if not text.startswith(b"MIT License"):
        raise Refusal("%s/LICENSE is not the MIT licence, which the page says it is" % source)
    write(site / "LICENSE.txt", text)
    folder, target = site / "downloads" / version, site / "notices"
    target.mkdir(exist_ok=True)
    notices, sources = "", []
    for row in manifest.downloads(version):
        if row["source"]:
            sources.append(row["file"])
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
        notices += parts.fill("notice", LINK=link("notices/" + name, "The notices"), FOR=what)
    if len(sources) != 1:
        raise Refusal("%s names %d downloads of the release as its source code, not one"
                      % (manifest.PATH.name, len(sources)))
    return parts.fill("licence", NOTICES=notices,
                      SOURCE=link("downloads/%s/%s" % (version, sources[0])))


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
    return re.sub(r"@([A-Z_0-9]+)@", value, template)


class Parts:
    """packaging/site/parts.html: each part from its <!-- part: NAME -->
    line to the next."""

    def __init__(self, path):
        pieces = re.split(r"^<!-- part: ([a-z-]+) -->\n", path.read_text(encoding="utf-8"),
                          flags=re.M)
        self.parts = dict(zip(pieces[1::2], pieces[2::2]))

    def fill(self, name, values=None, **more):
        return fill(self.parts[name], {**(values or {}), **more})


def make(source, site, version, url):
    if url != "-":
        if not re.fullmatch(r"https?://[^\s\"'<>]+", url):
            raise Refusal("%r is not an http or https address" % url)
        url = url.rstrip("/")
    date = release_date(source, version)
    if date is None:
        raise Refusal("debian/changelog has no entry for %s" % version)
    parts = Parts(source / "packaging/site/parts.html")
    sections, headings = readme_sections(source, url)
    values = {key: sections[wanted] for key, wanted in SECTIONS.items()}
    values.update({
        "NAME": NAME,
        "VERSION": html.escape(version),
        "ISO_DATE": date.date().isoformat(),
        "DATE": shown_date(date),
        "STYLE": (source / "packaging/site/page.css").read_text(encoding="utf-8"),
        "INTRODUCTION": sections[""],
        "QUICK": quick_install(parts, sections, headings, version),
        "ADDRESS": "" if url != "-" else parts.fill("no-address").rstrip("\n"),
        "DOWNLOADS": current_downloads(parts, site, version)
        + earlier_downloads(parts, source, site, version),
        "KEYS": signing_keys(parts, site, version, url),
        "LICENCE": licence(parts, source, site, version),
        "CONTENTS": "@CONTENTS@",
    })
    page = fill((source / "packaging/site/page.html").read_text(encoding="utf-8"), values)
    # The contents: every level-2 heading, in the page's order; no id twice.
    ids = re.findall(r'<h[1-6] id="([^"]+)"', page)
    twice = sorted({name for name in ids if ids.count(name) > 1})
    if twice:
        raise Refusal("headings share the ids %s" % ", ".join(twice))
    contents = "".join(parts.fill("contents", ID=name, TITLE=title)
                       for name, title in re.findall(r'<h2 id="([^"]+)">(.*?)</h2>', page))
    if page.count("@CONTENTS@") != 1:
        raise Refusal("the page's text holds @CONTENTS@ other than in its template")
    write(site / "index.html", page.replace("@CONTENTS@", contents).encode("utf-8"))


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
