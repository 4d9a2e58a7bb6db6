"""Writes the project's page, SITE/index.html, for the release VERSION, from
the templates of release/site/, README.md's sections and named commands,
packaging/manifest.json's downloads and the keys of SITE/releaser.gpg; and,
beside it, LICENSE.txt and notices/. The same inputs give the same bytes.

RPM_KEY is the fingerprint of the key that alone signs the RPMs and dnf's
repomd.xml (zypper refuses an index signed by a key it lacks); every key of
releaser.gpg signs the rest. Without releaser.gpg the release is unsigned.
URL is the site's address, README's $REPOSITORY; "-" keeps that word, and
the page says no address was given.

usage: python3 -m release.make-page SOURCE SITE VERSION URL|- [RPM_KEY]"""

import email.utils
import os
import pathlib
import re
import subprocess
import sys
import tarfile
import tempfile
import zipfile

import jinja2
import markdown
import markupsafe
from debian.changelog import Changelog
from debian.debian_support import Version

from release import manifest, page_commands

NAME = "catalogo-cd"
# What a signed release signs, as a key's row names it, and whether the RPM
# signer alone signs it.
SIGNED = (("this version's", "downloads/VERSION/SHA256SUMS.asc", False),
          ("the apt repository's", "apt/dists/stable/InRelease", False),
          ("the dnf repository's", "rpm/repodata/repomd.xml.asc", True),
          ("the RPMs", "downloads/VERSION/*.rpm", True))
# The notices the page copies, by the preset whose archive holds them.
NOTICES = {"tarball": ("THIRD-PARTY-NOTICES-linux.txt", "of the Linux programs (the x86-64 "
                       "tarball's; each package carries its own)"),
           "windows": ("THIRD-PARTY-NOTICES-windows.txt", "of the Windows program")}


class Refusal(Exception):
    """Something the page cannot be made of, said to whoever runs it."""


def known(table, message):
    def entry(name):
        if name not in table:
            raise Refusal(message % name)
        return table[name]
    return entry


def marked_up(html):
    """Tables scroll in a box of their own, inside the page's width, and
    their headers say what they head; a command wider than a phone scrolls,
    so the keyboard must reach it."""
    html = re.sub(r"<th(?=[ >])", '<th scope="col"', html)
    html = html.replace("<table>", '<div class="table-scroll">\n<table>')
    html = html.replace("</table>", "</table>\n</div>")
    return html.replace("<pre><code", '<pre tabindex="0"><code')


def readme(source, url):
    """README.md's level-2 sections by id (the introduction under ""), its
    headings by id, and its named commands."""
    text = (source / "README.md").read_text(encoding="utf-8")
    if not text.startswith("# "):
        raise Refusal("README.md does not begin with its title, the page's heading")
    sections = {}
    for chunk in re.split(r"(?m)^(?=## )", text):
        rendered = marked_up(markdown.markdown(chunk, output_format="html", extensions=[
            "fenced_code", "tables", "toc"])) + "\n"
        rendered = rendered.replace("$REPOSITORY", markupsafe.escape(url or "$REPOSITORY"))
        name = re.match(r'(?:<h2 id="([^"]+)")?', rendered).group(1) or ""
        sections[name] = markupsafe.Markup(rendered)
    every = "".join(sections.values())
    headings = {name: markupsafe.Markup(title)
                for name, title in re.findall(r'<h[1-6] id="([^"]+)">(.*?)</h[1-6]>', every)}
    try:
        return sections, headings, page_commands.blocks(every)
    except ValueError as error:
        raise Refusal("README.md: %s" % error) from None


def release_date(source, version):
    with open(source / "debian/changelog", encoding="utf-8") as file:
        for entry in Changelog(file):
            if entry.package == NAME and entry.version.upstream_version == version:
                return email.utils.parsedate_to_datetime(entry.date)
    return None


def size(count):
    """As a reader takes it in: kB and MB are 1000 and a million bytes."""
    for unit, scale in (("GB", 1e9), ("MB", 1e6), ("kB", 1e3)):
        if count >= scale:
            value = count / scale
            return ("%.1f %s" if value < 10 else "%.0f %s") % (value, unit)
    return "%d bytes" % count


def sums(folder):
    path = folder / "SHA256SUMS"
    if not path.is_file():
        raise Refusal("%s is missing" % path)
    lines = path.read_text(encoding="utf-8").splitlines()
    matches = [re.fullmatch(r"([0-9a-f]{64}) [ *](.+)", line) for line in lines]
    if not all(matches):
        raise Refusal("%s: not a line of sha256sum: %r" % (path, lines[matches.index(None)]))
    return {match.group(2): match.group(1) for match in matches}


def download(folder, name, use, **fields):
    return dict(fields, path="downloads/%s/%s" % (folder.name, name), size=size(
        (folder / name).stat().st_size), **{"for": use})


def current_downloads(site, version):
    """The current version's files, with their checksums; its checksums' files."""
    folder = site / "downloads" / version
    if not folder.is_dir():
        raise Refusal("%s is missing: the current version's files" % folder)
    rows = manifest.downloads(version)
    present = {path.name for path in folder.iterdir()}
    unknown = sorted(present - {row["file"] for row in rows})
    if unknown:
        raise Refusal("%s/%s: %s does not say what it is for"
                      % (folder, unknown[0], manifest.PATH.relative_to(manifest.PATH.parents[1])))
    hashes = sums(folder)
    files, signatures = [], []
    for row in rows:
        name = row["file"]
        if name not in present:
            if not row["signed"] and not row["keys"]:
                raise Refusal("%s lacks %s, which every release has" % (folder, name))
        elif name in ("SHA256SUMS", "SHA256SUMS.asc"):
            signatures.append({"path": "downloads/%s/%s" % (version, name), "for": row["for"]})
        elif name not in hashes:
            raise Refusal("%s/SHA256SUMS does not list %s" % (folder, name))
        else:
            files.append(download(folder, name, row["for"], sha256=hashes[name]))
    return {"files": files, "signatures": signatures}


def earlier_downloads(source, site, version):
    """Each earlier version's date and files, newest first; the files in the
    manifest's order, those it does not name last."""
    folders = [path for path in (site / "downloads").iterdir()
               if path.is_dir() and path.name != version]
    versions = []
    for folder in sorted(folders, key=lambda path: Version(path.name), reverse=True):
        rows = manifest.downloads(folder.name)
        order = {row["file"]: (index, row["for"]) for index, row in enumerate(rows)}
        names = sorted((path.name for path in folder.iterdir() if path.is_file()),
                       key=lambda name: (order.get(name, (len(rows),))[0], name))
        versions.append({"version": folder.name, "date": release_date(source, folder.name),
                         "files": [download(folder, name, order.get(name, (0, None))[1])
                                   for name in names]})
    return versions


def downloads(version, suffix):
    """The current version's downloads whose names end with SUFFIX."""
    found = [row["file"] for row in manifest.downloads(version) if row["file"].endswith(suffix)]
    if not found:
        raise Refusal("%s names no download of %s ending %s, which the page leads with"
                      % (manifest.PATH.name, version, suffix))
    return ["downloads/%s/%s" % (version, name) for name in found]


def signing_keys(site, version, rpm_key):
    """releaser.gpg's keys in its order, with their user IDs, and what each
    signs and does not, as (whose, path), the RPMs no path; None: unsigned."""
    keyring = site / "releaser.gpg"
    if keyring.exists() != bool(rpm_key):
        raise Refusal("%s has %sreleaser.gpg, but the page is %s the key that signs the RPMs"
                      % ((site, "", "not told") if keyring.exists() else (site, "no ", "told")))
    if not rpm_key:
        return None
    for copy in ("releaser.asc", "rpm/RPM-GPG-KEY-catalogo-cd"):
        if not (site / copy).is_file():
            raise Refusal("%s has releaser.gpg but not %s, the same keys" % (site, copy))
    with tempfile.TemporaryDirectory(prefix="gnupg.") as home:
        listing = subprocess.run(["gpg", "--batch", "--show-keys", "--with-colons", str(keyring)],
                                 env=dict(os.environ, GNUPGHOME=home, LC_ALL="C", TZ="UTC"),
                                 capture_output=True, text=True, check=False)
    if listing.returncode != 0:
        raise Refusal("gpg cannot read %s:\n%s" % (keyring, listing.stderr))
    keys = []
    for record in (line.split(":") for line in listing.stdout.splitlines()):
        if record[0] == "pub":
            keys.append({"fingerprint": None, "users": []})
        elif record[0] == "fpr" and keys and keys[-1]["fingerprint"] is None:
            keys[-1]["fingerprint"] = record[9]
        elif record[0] == "uid" and keys:
            keys[-1]["users"].append(re.sub(r"\\x([0-9a-fA-F]{2})",
                                            lambda match: chr(int(match.group(1), 16)), record[9]))
    fingerprints = [key["fingerprint"] for key in keys]
    if rpm_key not in fingerprints:
        raise Refusal("%s holds no key %s, which signs the RPMs: %s"
                      % (keyring, rpm_key, ", ".join(fingerprints) or "no key at all"))
    signed = [((whose, None if "*" in path else path), alone)
              for whose, path, alone in ((whose, path.replace("VERSION", version), alone)
                                         for whose, path, alone in SIGNED)
              if any(site.glob(path))]
    for key in keys:
        ours = key["fingerprint"] == rpm_key
        key["signs"] = [item for item, alone in signed if ours or not alone]
        key["not_signed"] = [item for item, alone in signed if alone and not ours]
    return keys


def archived(path, member):
    """The bytes of the file MEMBER, under a top folder or not, of the ZIP or
    tar archive PATH; None unless it holds one such file."""
    def ours(name):
        return ("/" + name).endswith("/" + member)
    if zipfile.is_zipfile(path):
        with zipfile.ZipFile(path) as archive:
            names = [name for name in archive.namelist() if ours(name) and name[-1] != "/"]
            return archive.read(names[0]) if len(names) == 1 else None
    with tarfile.open(path) as archive:
        members = [item for item in archive.getmembers() if item.isfile() and ours(item.name)]
        return archive.extractfile(members[0]).read() if len(members) == 1 else None


def licence(source, site, version):
    """Copies the licence and the notices beside the page; the notices' words
    and the source code's download."""
    text = (source / "LICENSE").read_bytes()
    if not text.startswith(b"MIT License"):
        raise Refusal("%s/LICENSE is not the MIT licence, which the page says it is" % source)
    write(site / "LICENSE.txt", text)
    folder, target = site / "downloads" / version, site / "notices"
    target.mkdir(exist_ok=True)
    rows = manifest.downloads(version)
    sources, notices = [row["file"] for row in rows if row["source"]], []
    for row in (row for row in rows if row["notices"]):
        if row["preset"] not in NOTICES:
            raise Refusal("%s gives the notices of %s, the page has no words for %s's"
                          % (manifest.PATH.name, row["file"], row["preset"]))
        name, what = NOTICES[row["preset"]]
        data = archived(folder / row["file"], row["notices"])
        if data is None:
            raise Refusal("%s holds no %s" % (folder / row["file"], row["notices"]))
        write(target / name, data)
        notices.append({"path": "notices/" + name, "what": what})
    if len(sources) != 1:
        raise Refusal("%s names %d downloads of the release as its source code, not one"
                      % (manifest.PATH.name, len(sources)))
    return {"notices": notices, "source": "downloads/%s/%s" % (version, sources[0])}


def write(path, data):
    path.write_bytes(data)
    path.chmod(0o644)


def make(source, site, version, url, rpm_key=None):
    if url != "-" and not re.fullmatch(r"https?://[^\s\"'<>]+", url):
        raise Refusal("%r is not an http or https address" % url)
    url = None if url == "-" else url.rstrip("/")
    date = release_date(source, version)
    if date is None:
        raise Refusal("debian/changelog has no entry for %s" % version)
    sections, headings, commands = readme(source, url)
    environment = jinja2.Environment(
        loader=jinja2.FileSystemLoader(source / "release/site"), autoescape=True,
        undefined=jinja2.StrictUndefined, keep_trailing_newline=True, trim_blocks=True,
        lstrip_blocks=True)
    environment.globals.update(
        section=known(sections, "README.md has no section whose heading's id is %%s, which the "
                      "page shows; its sections: %s" % ", ".join(sorted(sections))),
        heading=known(headings, "README.md has no heading with the id %s, whose section the page "
                      "links"),
        commands=known(commands, "README.md names no block of commands %s, which the page leads "
                       "with"),
        downloads=lambda suffix: downloads(version, suffix))
    environment.filters["anchor"] = lambda name: "version-" + re.sub(r"[^A-Za-z0-9]+", "-", name)
    values = {
        "name": NAME, "version": version, "date": date, "address": url,
        "introduction": sections[""],
        "style": markupsafe.Markup((source / "release/site/page.css").read_text("utf-8")),
        "current": current_downloads(site, version),
        "earlier_versions": earlier_downloads(source, site, version),
        "keys": signing_keys(site, version, rpm_key), "licence": licence(source, site, version)}
    try:
        template = environment.get_template("page.html")
        # The contents are the level-2 headings of the page made without them.
        page = template.render(values, contents=[])
        contents = [{"id": name, "title": markupsafe.Markup(title)}
                    for name, title in re.findall(r'<h2 id="([^"]+)">(.*?)</h2>', page)]
        page = template.render(values, contents=contents)
    except jinja2.TemplateError as error:
        raise Refusal("release/site/page.html: %s" % error) from None
    ids = re.findall(r'<h[1-6] id="([^"]+)"', page)
    twice = sorted({name for name in ids if ids.count(name) > 1})
    if twice:
        raise Refusal("headings share the ids %s" % ", ".join(twice))
    write(site / "index.html", page.encode("utf-8"))


def main():
    if len(sys.argv) not in (5, 6):
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    source, site = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    try:
        make(source, site, *sys.argv[3:])
    except Refusal as refusal:
        print("make-page.py: %s" % refusal, file=sys.stderr)
        return 1
    print("make-page.py: %s" % (site / "index.html"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
