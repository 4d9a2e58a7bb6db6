"""Writes the project's page, SITE/index.html, for the release VERSION.

The page is README.md's own text for what the program is and how to install
and check it (its introduction and the sections named in SECTIONS, their
headings' ids those of Python-Markdown's toc extension), and facts of the
release read from the site it sits in:

  downloads/V/           each version's files and SHA256SUMS: a table of the
                         current version's, what each is for from
                         tests/release/dist.txt, then the earlier versions'
  releaser.gpg           the signing key, whose fingerprint the page gives
                         (an unsigned release has none, and the page says so)
  packaging/debian/changelog   the version's date

Beside the page it puts LICENSE.txt, the project's licence, and in notices/
the third-party notices of the x86-64 tarball and of the Windows ZIP. URL is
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
import zipfile

import markdown

NAME = "catalogo-cd"
# README.md's level-2 sections that the page shows, by their ids.
SECTIONS = {
    "SESSION": "a-session",
    "INSTALL": "install",
    "WINDOWS": "windows",
    "CHECKING": "checking-a-download",
}
# Headings whose sections' commands the release's repository walks run,
# read from the page by tests/site/page-commands.py.
WALKED = ("debian-and-ubuntu-the-apt-repository",
          "fedora-rhel-rocky-almalinux-and-opensuse-the-rpm-repository")
MONTHS = ("January", "February", "March", "April", "May", "June", "July",
          "August", "September", "October", "November", "December")
SIGNATURES = ("SHA256SUMS", "SHA256SUMS.asc")


class Refusal(Exception):
    """Something the page cannot be made of, said to whoever runs it."""


def readme_sections(source, url):
    """README.md rendered, as {id: html} of its level-2 sections, the
    introduction (the title and what comes before the first section) under
    "". $REPOSITORY stands for the site's address."""
    text = (source / "README.md").read_text(encoding="utf-8")
    rendered = markdown.markdown(text, extensions=["fenced_code", "tables", "toc"],
                                 output_format="html")
    if url != "-":
        rendered = rendered.replace("$REPOSITORY", html.escape(url))
    # Tables wide or not stay inside the page's width, and say what their
    # headers head.
    rendered = rendered.replace("<table>", '<div class="table-scroll">\n<table>')
    rendered = rendered.replace("</table>", "</table>\n</div>")
    rendered = re.sub(r"<th(?=[ >])", '<th scope="col"', rendered)
    sections = {}
    for chunk in re.split(r"(?m)^(?=<h2[ >])", rendered):
        match = re.match(r'<h2 id="([^"]+)">', chunk)
        sections[match.group(1) if match else ""] = chunk.strip() + "\n"
    for key, wanted in SECTIONS.items():
        if wanted not in sections:
            raise Refusal("README.md has no section whose heading's id is %s, which the page "
                          "shows; its sections: %s" % (wanted, ", ".join(sorted(sections))))
    for wanted in WALKED:
        if 'id="%s"' % wanted not in rendered:
            raise Refusal("README.md has no heading with the id %s, whose commands the "
                          "repository walks run" % wanted)
    if not sections[""].startswith("<h1"):
        raise Refusal("README.md does not begin with its title, the page's heading")
    return sections


def release_date(source, version):
    """The date of VERSION's entry of the changelog, or None."""
    entry = None
    for line in (source / "packaging/debian/changelog").read_text(encoding="utf-8").splitlines():
        heading = re.match(r"^%s \(([^)]+)\)" % re.escape(NAME), line)
        if heading:
            entry = heading.group(1)
        elif entry and line.startswith(" -- ") and re.fullmatch(
                r"(\d+:)?%s(-[^-]+)?" % re.escape(version), entry):
            return email.utils.parsedate_to_datetime(line.split("  ", 1)[1])
    return None


def shown_date(date):
    return "%d %s %d" % (date.day, MONTHS[date.month - 1], date.year)


def descriptions(source):
    """tests/release/dist.txt: [(name with VERSION, when, what it is for)]."""
    rows = []
    path = source / "tests/release/dist.txt"
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if line.startswith("#") or not line.strip():
            continue
        fields = line.split(None, 2)
        if len(fields) < 3 or fields[1] not in ("always", "signed"):
            raise Refusal("%s:%d is not NAME always|signed DESCRIPTION" % (path, number))
        rows.append(tuple(fields))
    return rows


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


def version_key(version):
    return tuple((0, int(part), "") if part.isdigit() else (1, 0, part)
                 for part in re.split(r"[.~+-]", version))


def current_downloads(site, version, rows):
    """The table of the current version's files, then its checksums, their
    signature and the bill of materials."""
    folder = site / "downloads" / version
    if not folder.is_dir():
        raise Refusal("%s is missing: the current version's files" % folder)
    names = [(pattern.replace("VERSION", version), when, what) for pattern, when, what in rows]
    known = {name for name, _, _ in names}
    present = sorted(path.name for path in folder.iterdir())
    for name in present:
        if name not in known:
            raise Refusal("%s/%s: tests/release/dist.txt does not say what it is for"
                          % (folder, name))
    for name, when, _ in names:
        if when == "always" and name not in present:
            raise Refusal("%s lacks %s, which every release has" % (folder, name))
    hashes = sums(folder)
    lines = ['<h3 id="%s">Version %s</h3>' % (version_id(version), html.escape(version)),
             '<div class="table-scroll">', '<table class="downloads">', "<thead>",
             '<tr><th scope="col">File</th><th scope="col">For</th><th scope="col">Size</th>'
             '<th scope="col">SHA-256</th></tr>', "</thead>", "<tbody>"]
    after = []
    for name, _, what in names:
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


def earlier_downloads(source, site, version, rows):
    """Each earlier version's files, newest first: a link and a size each,
    and what it is for where dist.txt says."""
    folders = [path for path in (site / "downloads").iterdir()
               if path.is_dir() and path.name != version]
    lines = []
    for folder in sorted(folders, key=lambda path: version_key(path.name), reverse=True):
        other = folder.name
        order = {pattern.replace("VERSION", other): (index, what)
                 for index, (pattern, _, what) in enumerate(rows)}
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


def signing_key(site, url):
    """What the page says of the key that signs the release: its fingerprint
    and how to see it, or that the release is unsigned."""
    keyring = site / "releaser.gpg"
    if not keyring.exists():
        return ('<p class="notice">This release is unsigned: it has no signing key, and no '
                "<code>SHA256SUMS.asc</code>.</p>\n")
    if not (site / "releaser.asc").is_file():
        raise Refusal("%s has releaser.gpg but not releaser.asc, the same key armoured" % site)
    with tempfile.TemporaryDirectory(prefix="gnupg.") as home:
        listing = subprocess.run(
            ["gpg", "--batch", "--show-keys", "--with-colons", str(keyring)],
            env=dict(os.environ, GNUPGHOME=home, LC_ALL="C", TZ="UTC"),
            capture_output=True, text=True, check=False)
    if listing.returncode != 0:
        raise Refusal("gpg cannot read %s:\n%s" % (keyring, listing.stderr))
    records = [line.split(":") for line in listing.stdout.splitlines()]
    keys = [index for index, record in enumerate(records) if record[0] == "pub"]
    if len(keys) != 1:
        raise Refusal("%s holds %d keys, where the page names one" % (keyring, len(keys)))
    fingerprint = next(record[9] for record in records[keys[0]:] if record[0] == "fpr")
    users = [re.sub(r"\\x([0-9a-fA-F]{2})", lambda match: chr(int(match.group(1), 16)), record[9])
             for record in records if record[0] == "uid"]
    groups = [fingerprint[index:index + 4] for index in range(0, len(fingerprint), 4)]
    grouped = " ".join(groups[:5]) + "  " + " ".join(groups[5:])
    address = "$REPOSITORY" if url == "-" else url
    lines = [
        "<p>The release is signed with the releaser's OpenPGP key: "
        "<code>SHA256SUMS.asc</code>, the apt repository, and the RPMs and their repository. "
        "Its fingerprint, as <code>gpg --show-keys</code> prints it, and grouped as "
        "<code>gpg --fingerprint</code> prints it:</p>",
        '<p><code class="fingerprint">%s</code><br>' % fingerprint,
        '<code class="fingerprint">%s</code></p>' % grouped,
    ]
    if users:
        lines.append("<p>Its user ID: %s.</p>"
                     % ", ".join("<code>%s</code>" % html.escape(user) for user in users))
    lines += [
        "<p>Before trusting a copy of the key, compare the fingerprint that gpg prints for "
        "it with the one above:</p>",
        '<pre><code class="language-sh">curl -fsSL %s | gpg --show-keys\n</code></pre>'
        % html.escape('"%s/releaser.asc"' % address),
    ]
    copies = [("releaser.asc", "armoured, for <code>gpg --import</code>"),
              ("releaser.gpg", "binary, for <code>gpgv --keyring</code>"),
              ("apt/catalogo-cd-archive-keyring.gpg", "the apt repository's keyring"),
              ("rpm/RPM-GPG-KEY-catalogo-cd", "the dnf repository's key")]
    lines.append("<p>The same key: %s.</p>" % "; ".join(
        "%s, %s" % (link(path), what) for path, what in copies if (site / path).is_file()))
    return "\n".join(lines) + "\n"


def notices(site, version):
    """The third-party notices of the x86-64 tarball and of the Windows ZIP,
    copied into notices/: [(site path, what)]."""
    folder = site / "downloads" / version
    target = site / "notices"
    target.mkdir(exist_ok=True)
    tarball = folder / ("%s-%s-x86_64-linux.tar.gz" % (NAME, version))
    with tarfile.open(tarball) as archive:
        members = [member for member in archive.getmembers() if member.isfile() and
                   ("/" + member.name).endswith("/share/doc/%s/THIRD-PARTY-NOTICES" % NAME)]
        if len(members) != 1:
            raise Refusal("%s holds no share/doc/%s/THIRD-PARTY-NOTICES" % (tarball, NAME))
        linux = archive.extractfile(members[0]).read()
    ziparchive = folder / ("%s-%s-win64.zip" % (NAME, version))
    with zipfile.ZipFile(ziparchive) as archive:
        members = [name for name in archive.namelist()
                   if name.rsplit("/", 1)[-1] == "THIRD-PARTY-NOTICES.txt"]
        if len(members) != 1:
            raise Refusal("%s holds no THIRD-PARTY-NOTICES.txt" % ziparchive)
        windows = archive.read(members[0])
    written = []
    for name, data, what in (("THIRD-PARTY-NOTICES-linux.txt", linux, "of the Linux programs "
                              "(the x86-64 tarball's; each package carries its own)"),
                             ("THIRD-PARTY-NOTICES-windows.txt", windows, "of the Windows program")):
        write(target / name, data)
        written.append(("notices/" + name, what))
    return written


def licence(source, site, version):
    text = (source / "LICENSE").read_bytes()
    if not text.startswith(b"MIT License"):
        raise Refusal("%s/LICENSE is not the MIT licence, which the page says it is" % source)
    write(site / "LICENSE.txt", text)
    items = ["<li>%s %s</li>" % (link(path, "The notices"), what)
             for path, what in notices(site, version)]
    archive = "downloads/%s/%s-%s.tar.gz" % (version, NAME, version)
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
        raise Refusal("packaging/debian/changelog has no entry for %s" % version)
    sections = readme_sections(source, url)
    rows = descriptions(source)
    values = {key: sections[wanted] for key, wanted in SECTIONS.items()}
    values.update({
        "NAME": NAME,
        "VERSION": html.escape(version),
        "ISO_DATE": date.date().isoformat(),
        "DATE": shown_date(date),
        "STYLE": (source / "packaging/site/page.css").read_text(encoding="utf-8"),
        "INTRODUCTION": sections[""],
        "ADDRESS": "" if url != "-" else (
            '<p class="notice">No address was given for this page: its commands show '
            "<code>$REPOSITORY</code> where the address of the project's site goes.</p>"),
        "DOWNLOADS": current_downloads(site, version, rows)
        + earlier_downloads(source, site, version, rows),
        "KEY": signing_key(site, url),
        "LICENCE": licence(source, site, version),
        "CONTENTS": "@CONTENTS@",
    })
    page = fill((source / "packaging/site/page.html").read_text(encoding="utf-8"), values)
    # The contents: every level-2 heading, in the page's order.
    ids = re.findall(r'<h[1-6] id="([^"]+)"', page)
    twice = sorted({name for name in ids if ids.count(name) > 1})
    if twice:
        raise Refusal("headings share the ids %s" % ", ".join(twice))
    contents = "\n".join('<li><a href="#%s">%s</a></li>' % (name, title) for name, title in
                         re.findall(r'<h2 id="([^"]+)">(.*?)</h2>', page))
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
