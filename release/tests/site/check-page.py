"""Checks the project's page, SITE/index.html, in the site it is published
with, as its readers meet it:

  valid       tidy and html5lib (strict) find nothing to say about its HTML
  structure   lang="en"; one h1, then h2 and h3 with no level skipped, each
              with an id, no id twice; tables with column headers; no
              JavaScript, no style sheet or file from elsewhere; commands in
              <pre><code>, without a prompt
  links       served on 127.0.0.1, every href and src answers with the bytes
              of the site's file it names; no link leaves the site; every
              version's files are linked, match their SHA256SUMS and the
              page's SHA-256
  browser     Chromium at 1280 CSS pixels and as a 360-pixel phone, light and
              dark: nothing wider than the window, no violation of WCAG 2.1
              A and AA that axe-core finds (installed beside this script by
              npm ci), and dark unlike light; screenshots into OUT (none
              with "-"): page-WIDTH-light.png the whole page,
              page-WIDTH-dark.png its first screen
  keys        signed (releaser.gpg), the page's table of keys has a row for
              each key of releaser.gpg, in its order, giving that key's
              fingerprint alone; releaser.asc and rpm/RPM-GPG-KEY-catalogo-cd
              hold the same keys; every SHA256SUMS.asc and the repositories'
              signatures are good; and the signed files a key's row links
              (this version's SHA256SUMS.asc, InRelease, repomd.xml.asc) are
              those that carry its good signature. Unsigned, the page gives
              no fingerprint
  address     given URL, the commands name it, and no other address; the
              apt and RPM set-up commands (README's named blocks) download
              this version's keyring and release packages from
              URL/downloads/VERSION/

This version is the newest of the site's downloads/.

Each finding is a line "FAILED: ..." (its details indented below it); the
status is 1 when there is one.

--no-browser leaves Chromium out, for the tests of the other checks.

usage: python3 -m release.tests.site.check-page [--no-browser] SITE OUT|- [URL]
"""

import base64
import hashlib
import http.server
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import urllib.error
import urllib.parse
import urllib.request

import html5lib
from debian.debian_support import Version

from release import page_commands

HEADINGS = {"h1": 1, "h2": 2, "h3": 3, "h4": 4, "h5": 5, "h6": 6}
LINKS = ("href", "src", "srcset", "action", "data", "poster")
# The named blocks of commands that set up apt and dnf, by the package each
# downloads (VERSION: this version's; RELEASE: any RPM release number).
SETUP = {"apt-set-up": ("catalogo-cd-archive-keyring.deb", "catalogo-cd-archive-keyring_VERSION_all.deb"),
         "dnf-set-up": ("catalogo-cd-release.noarch.rpm", "catalogo-cd-release-VERSION-RELEASE.noarch.rpm")}
# The other copies of releaser.gpg's keys.
COPIES = ("releaser.asc", "rpm/RPM-GPG-KEY-catalogo-cd")
# The repositories' signatures, by the file each signs (None: inline); and
# those of them that a key's row of the page links when the key signs them,
# with this version's SHA256SUMS.asc.
SIGNATURES = {"apt/dists/stable/InRelease": None,
              "apt/dists/stable/Release.gpg": "apt/dists/stable/Release",
              "rpm/repodata/repomd.xml.asc": "rpm/repodata/repomd.xml"}
CLAIMED = ("apt/dists/stable/InRelease", "rpm/repodata/repomd.xml.asc")
WIDTHS = (1280, 360)
SCHEMES = ("light", "dark")
# axe-core, pinned by package.json beside this script, and the rules it runs.
AXE = pathlib.Path(__file__).resolve().with_name("node_modules") / "axe-core" / "axe.min.js"
AXE_TAGS = ("wcag2a", "wcag2aa", "wcag21a", "wcag21aa")

failures = []


def fail(summary, details=()):
    failures.append(summary)
    print("FAILED: " + summary)
    for detail in details:
        for line in str(detail).splitlines():
            print("  " + line)


def note(line):
    print(line)


def text_of(element):
    return "".join(element.itertext())


def classes(element):
    return element.get("class", "").split()


class Page:
    """What the checks need of the page's markup, read from html5lib's tree."""

    def __init__(self, root):
        self.root = root
        elements = [element for element in root.iter() if isinstance(element.tag, str)]
        self.lang = root.get("lang")
        self.tags = {element.tag for element in elements}
        self.headings = [(HEADINGS[element.tag], element.get("id"), text_of(element))
                         for element in elements if element.tag in HEADINGS]
        self.ids = [element.get("id") for element in elements if element.get("id") is not None]
        self.links = [(element.tag, name, value) for element in elements
                      for name, value in element.items() if name in LINKS]
        self.handlers = ["%s %s" % (element.tag, name) for element in elements
                         for name in element.keys() if name.startswith("on")]
        self.style = "".join(text_of(element) for element in elements if element.tag == "style")
        self.tables = [[header.get("scope") for header in element.iter("th")]
                       for element in elements if element.tag == "table"]
        self.pres = [(element.find(".//code") is not None, text_of(element))
                     for element in elements if element.tag == "pre"]
        # The commands: every block of code but those marked as plain text
        # (```text), which shows what is not run, a setting or an output.
        self.commands = [text_of(element) for element in elements if element.tag == "pre"
                         and not any("language-text" in classes(code) for code in element.iter("code"))]
        self.fingerprints = [text_of(element) for element in elements
                             if element.tag == "code" and "fingerprint" in classes(element)]
        # Each row of the table of keys: the fingerprints it gives, and what
        # it links.
        self.keys = [({re.sub(r"\s", "", text_of(code)) for code in row.iter("code")
                       if "fingerprint" in classes(code)},
                      [link.get("href") for link in row.iter("a") if link.get("href")])
                     for table in elements if table.tag == "table" and "keys" in classes(table)
                     for row in table.iter("tr") if row.find("td") is not None]
        # Each table row's links, and the text of its SHA-256 cell.
        self.rows = [([link.get("href") for link in row.iter("a") if link.get("href")],
                      "".join(text_of(cell) for cell in row.iter("td") if "hash" in classes(cell)))
                     for row in elements if row.tag == "tr"]


def check_valid(site):
    """Checks the page's HTML, and returns html5lib's tree of it."""
    index = site / "index.html"
    tidy = subprocess.run(["tidy", "-q", "-e", "-utf8", str(index)],
                          capture_output=True, text=True, check=False)
    details = ["tidy: " + line for line in (tidy.stdout + tidy.stderr).splitlines()]
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
    try:
        root = parser.parse(index.read_bytes())
    except html5lib.html5parser.ParseError as error:
        line, column = parser.errors[0][0] if parser.errors else ("?", "?")
        details.append("html5lib: line %s column %s: %s" % (line, column, error))
        root = html5lib.parse(index.read_bytes(), namespaceHTMLElements=False)
    if details or tidy.returncode != 0:
        fail("index.html is not valid HTML", details)
    else:
        note("ok: index.html is valid HTML (tidy, html5lib)")
    return root


def check_structure(page):
    before = len(failures)
    if page.lang != "en":
        fail('the page\'s <html> says lang="%s", not lang="en"' % page.lang)
    order = []
    previous = 0
    for level, name, text in page.headings:
        if (previous == 0 and level != 1) or level > previous + 1 or (level == 1 and previous):
            order.append("h%d %r follows %s" % (level, text.strip(),
                                                 "h%d" % previous if previous else "nothing"))
        previous = level
    if order or sum(1 for level, _, _ in page.headings if level == 1) != 1:
        fail("the headings skip a level, or the page has not one h1 first", order)
    unnamed = ["h%d %r" % (level, text.strip()) for level, name, text in page.headings
               if level in (2, 3) and not name]
    if unnamed:
        fail("headings without an id", unnamed)
    twice = sorted({name for name in page.ids if page.ids.count(name) > 1})
    if twice:
        fail("ids given twice", twice)
    headless = [index for index, scopes in enumerate(page.tables, 1)
                if not scopes or any(scope not in ("col", "row") for scope in scopes)]
    if headless:
        fail('tables without column headers (<th scope="col">)',
             ["table %d" % index for index in headless])
    scripts = (["<script>"] if "script" in page.tags else []) + page.handlers + [
        value for _, _, value in page.links if value.strip().lower().startswith("javascript:")]
    if scripts:
        fail("the page holds JavaScript", scripts)
    style = page.style
    outside = [tag for tag in ("link", "iframe", "object", "embed", "frame") if tag in page.tags]
    if "style" not in page.tags or re.search(r"url\s*\(|@import", style) or outside:
        fail("the page's style is not all inline, or it loads files (url(), @import, %s)"
             % ", ".join("<%s>" % tag for tag in ("link", "iframe", "object", "embed")),
             outside)
    bare = [text.strip().splitlines()[0] for has_code, text in page.pres if not has_code and text.strip()]
    prompted = [line for has_code, text in page.pres if has_code for line in text.splitlines()
                if re.match(r"(\$|>|PS [^>]*>|[A-Z]:\\[^>]*>) ", line)]
    if bare or prompted:
        fail("commands not in <pre><code>, or with a prompt to copy", bare + prompted)
    if len(failures) == before:
        note("ok: lang, headings, ids, table headers; no JavaScript, nothing from elsewhere; "
             "commands in <pre><code>")


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *arguments):
        pass


def serve(site):
    """The site served on 127.0.0.1 at a free port, in a thread: its address."""
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), lambda *arguments: Quiet(*arguments, directory=str(site)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/" % server.server_address[1]


def site_path(site, value):
    """The file of SITE that the relative link VALUE names, or why it names none."""
    parts = urllib.parse.urlsplit(value)
    if parts.scheme or parts.netloc:
        return None, "leaves the site"
    if parts.path.startswith("/"):
        return None, "starts at the host's root, not at the page"
    path = (site / urllib.parse.unquote(parts.path)).resolve()
    if not path.is_relative_to(site):
        return None, "leaves the site's folder"
    return path, None


def check_links(site, page, address):
    leaving = []
    broken = []
    linked = set()
    for tag, attribute, value in page.links:
        shown = "<%s %s=%s>" % (tag, attribute, value)
        if value.startswith("#"):
            if value[1:] not in page.ids:
                broken.append("%s: no element has that id" % shown)
            continue
        path, why = site_path(site, value)
        if path is None:
            leaving.append("%s %s" % (shown, why))
            continue
        try:
            with urllib.request.urlopen(urllib.parse.urljoin(address, value), timeout=30) as answer:
                status, body = answer.status, answer.read()
        except urllib.error.HTTPError as error:
            status, body = error.code, b""
        except urllib.error.URLError as error:
            status, body = error.reason, b""
        if status != 200:
            broken.append("%s: answered %s" % (shown, status))
        elif not path.is_file() or body != path.read_bytes():
            broken.append("%s: not the bytes of %s" % (shown, path.relative_to(site)))
        else:
            linked.add(path)
    if leaving:
        fail("links leave the site", leaving)
    if broken:
        fail("broken links", broken)

    # Every version's files, their checksums and signature.
    unlinked, differing, unlisted = [], [], []
    actual = {}
    for folder in sorted((site / "downloads").iterdir()):
        listed = {}
        sums = folder / "SHA256SUMS"
        if sums.is_file():
            for line in sums.read_text(encoding="utf-8").splitlines():
                hash_, _, name = line.partition("  ")
                listed[name.lstrip("*")] = hash_
        for path in sorted(folder.iterdir()):
            if path.resolve() not in linked:
                unlinked.append(str(path.relative_to(site)))
            if path.name in ("SHA256SUMS", "SHA256SUMS.asc"):
                continue
            relative = path.relative_to(site).as_posix()
            actual[relative] = hashlib.sha256(path.read_bytes()).hexdigest()
            if path.name not in listed:
                unlisted.append(relative)
            elif listed[path.name] != actual[relative]:
                differing.append("%s: SHA256SUMS says %s" % (relative, listed[path.name]))
        unlisted += ["%s: SHA256SUMS lists it, the folder lacks it" % (folder / name).relative_to(site)
                     for name in listed if not (folder / name).is_file()]
    if unlinked:
        fail("downloads the page does not link", unlinked)
    if differing or unlisted:
        fail("downloads that their version's SHA256SUMS does not check", differing + unlisted)
    shown = []
    for hrefs, hashes in page.rows:
        text = hashes.strip()
        if not text:
            continue
        names = [urllib.parse.unquote(href) for href in hrefs if href.startswith("downloads/")]
        for name in names:
            if actual.get(name) != text:
                shown.append("%s: the page says %s" % (name, text))
    if shown:
        fail("the page's SHA-256 of a download is not the file's", shown)

    if not (leaving or broken or unlinked or differing or unlisted or shown):
        note("ok: %d links answer with the site's bytes; every download is linked and "
             "matches its SHA256SUMS and the page" % len(page.links))


def keys_of(path):
    """The fingerprints of the primary keys in the key file PATH."""
    with tempfile.TemporaryDirectory(prefix="gnupg.") as home:
        listing = subprocess.run(["gpg", "--batch", "--show-keys", "--with-colons", str(path)],
                                 env=dict(os.environ, GNUPGHOME=home, LC_ALL="C"),
                                 capture_output=True, text=True, check=False)
    records = [line.split(":") for line in listing.stdout.splitlines()]
    return [after[9] for record, after in zip(records, records[1:])
            if record[0] == "pub" and after[0] == "fpr"]


def verify(keyring, signature, signed):
    """gpgv's verdict on the file SIGNATURE of the file SIGNED (None: inline)
    with KEYRING: whether every signature in it is good, what gpgv says, and
    the primary keys whose good signature it holds."""
    with tempfile.TemporaryDirectory(prefix="gnupg.") as home:
        run = subprocess.run(["gpgv", "--status-fd", "1", "--keyring", str(keyring.resolve()),
                              str(signature)] + ([str(signed)] if signed else []),
                             env=dict(os.environ, GNUPGHOME=home, LC_ALL="C"),
                             capture_output=True, text=True, check=False)
    signers = {fields[-1] for fields in (line.split() for line in run.stdout.splitlines())
               if fields[:2] == ["[GNUPG:]", "VALIDSIG"]}
    return run.returncode == 0, run.stderr.strip(), signers


def check_keys(site, page, version):
    shown = sorted({re.sub(r"\s", "", text) for text in page.fingerprints})
    keyring = site / "releaser.gpg"
    if not keyring.is_file():
        if shown:
            fail("the page gives a fingerprint, where the site has no releaser.gpg", shown)
        else:
            note("skipped: the fingerprint: the site is unsigned (no releaser.gpg)")
        return
    before = len(failures)
    keys = keys_of(keyring)
    for name in COPIES:
        if not (site / name).is_file():
            fail("%s is missing, in a signed site" % name)
        elif sorted(keys_of(site / name)) != sorted(keys):
            fail("%s holds other keys than releaser.gpg" % name,
                 ["%s: %s" % (name, " ".join(keys_of(site / name)) or "none"),
                  "releaser.gpg: %s" % " ".join(keys)])
    rows = [" or ".join(sorted(fingerprints)) for fingerprints, _ in page.keys]
    if rows != keys:
        fail("the page's keys are not releaser.gpg's, a row each",
             ["releaser.gpg: %s" % " ".join(keys), "the page's rows: %s" % "; ".join(rows)])

    # The signatures, and which keys' good signature each holds.
    signatures = {"downloads/%s/SHA256SUMS.asc" % path.parent.name:
                  "downloads/%s/SHA256SUMS" % path.parent.name
                  for path in sorted((site / "downloads").glob("*/SHA256SUMS.asc"))}
    signatures.update(SIGNATURES)
    bad, signers = [], {}
    for name, signed in signatures.items():
        if not (site / name).is_file():
            fail("%s is missing, in a signed site" % name)
            continue
        good, said, signers[name] = verify(keyring, site / name, signed and site / signed)
        if not good:
            bad.append("%s: %s" % (name, said))
    if bad:
        fail("signatures that releaser.gpg does not make good", bad)
    wrong = []
    for (fingerprints, links), fingerprint in zip(page.keys, rows):
        if fingerprint not in keys:
            continue
        for name in ("downloads/%s/SHA256SUMS.asc" % version,) + CLAIMED:
            signs = fingerprint in signers.get(name, ())
            if (name in links) != signs:
                wrong.append("%s %s %s, and its row %s" % (
                    fingerprint, "signs" if signs else "does not sign", name,
                    "does not link it" if signs else "links it"))
    if wrong:
        fail("the page's rows do not say what each key signs", wrong)
    if len(failures) == before:
        note("ok: the page's keys, a row each, are releaser.gpg's, %s, as are %s; its "
             "signatures are good (%s), and each row links those of its key"
             % (" ".join(keys), " and ".join(name + "'s" for name in COPIES),
                ", ".join(signatures)))


def check_address(site, page, page_text, url, version):
    if url is None:
        note("skipped: the address: none given")
        return
    url = url.rstrip("/")
    before = len(failures)
    others = sorted({address for block in page.commands
                     for address in re.findall(r"https?://[^\s\"'|]+", block)
                     if not address.startswith(url + "/")})
    if "$REPOSITORY" in page_text:
        fail("the page shows $REPOSITORY where the address goes")
    if others:
        fail("commands name another address than %s" % url, others)
    try:
        named = page_commands.named(page.root)
    except ValueError as error:
        fail("the page's named blocks of commands: %s" % error)
        named = {}
    wrong = []
    # A release made without the releaser's public keys has no set-up packages.
    packages = {section: sorted(site.glob("downloads/%s/%s" % (
        version, package.replace("VERSION", version).replace("RELEASE", "*"))))
        for section, (_, package) in SETUP.items()}
    keyless = not any(packages.values())
    if keyless:
        note("this release carries no public key, and so no keyring or release package")
    for section, (alias, _) in SETUP.items():
        block = named.get(section, "")
        wanted = "%s/%s" % (url, alias)
        if wanted not in block:
            wrong.append("%s: its commands do not download %s:\n  %s"
                         % (section, wanted, block.strip().replace("\n", "\n  ") or "none"))
        elif not keyless and not ((site / alias).is_file() and any(
                (site / alias).read_bytes() == package.read_bytes() for package in packages[section])):
            wrong.append("%s: the site's %s is not this version's package" % (section, alias))
    if wrong:
        fail("the apt and RPM set-up commands do not download this version's keyring and "
             "release packages from %s/" % url, wrong)
    if len(failures) == before:
        note("ok: the commands name %s, and the apt and RPM set-up commands download this "
             "version's packages from %s/" % (url, url))


# The page's width, what reaches past it (but inside a box that scrolls),
# and its colours, which the dark scheme must change.
MEASURE = r"""
function describe(element) {
  const text = element.textContent.trim().replace(/\s+/g, ' ');
  return element.tagName.toLowerCase() + (element.className ? '.' + element.className : '')
    + ' "' + text.slice(0, 50) + '"';
}
const width = document.documentElement.clientWidth;
const wide = [];
for (const element of document.body.querySelectorAll('*')) {
  let clipped = false;
  for (let e = element.parentElement; e && e !== document.body; e = e.parentElement) {
    if (getComputedStyle(e).overflowX !== 'visible') { clipped = true; break; }
  }
  if (clipped || element.getBoundingClientRect().right <= width + 0.5) continue;
  if (element.parentElement && element.parentElement.getBoundingClientRect().right > width + 0.5
      && element.parentElement !== document.body) continue;
  wide.push(describe(element) + ': reaches ' + Math.round(element.getBoundingClientRect().right));
}
const root = getComputedStyle(document.documentElement);
return {width: width, scrollWidth: document.documentElement.scrollWidth, wide: wide.slice(0, 5),
        look: [root.backgroundColor, root.color, getComputedStyle(document.body).color].join(' ')};
"""

# axe-core's violations of the tags given, each as its rule, impact and the
# CSS selectors of its elements.
AUDIT = r"""
const done = arguments[arguments.length - 1];
axe.run(document, {runOnly: {type: 'tag', values: arguments[0]}, resultTypes: ['violations']})
  .then(results => done(results.violations.map(rule => ({
    id: rule.id, impact: rule.impact, help: rule.help,
    targets: rule.nodes.map(node => node.target.join(' '))}))),
        error => done([{id: 'axe-core failed', impact: String(error), help: '', targets: []}]));
"""


def check_browser(address, out):
    if not AXE.is_file():
        fail("axe-core is not installed, which checks the page's accessibility: "
             "npm ci --prefix release/tests/site")
        return
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="chromium.")
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--disable-default-apps", "--hide-scrollbars",
                     "--window-size=1280,900", "--user-data-dir=" + profile):
        options.add_argument(argument)
    # Chromium writes its crash reports and settings' cache into its home,
    # whatever the profile: it gets the profile's, not the user's.
    home = {"HOME": profile, "XDG_CONFIG_HOME": profile + "/.config", "XDG_CACHE_HOME": profile + "/.cache"}
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver", env=dict(os.environ, **home)),
                              options=options)
    measured, violations = {}, {}
    try:
        driver.set_script_timeout(120)
        driver.get(address + "index.html")
        driver.execute_script(AXE.read_text(encoding="utf-8"))
        for width in WIDTHS:
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": 800, "deviceScaleFactor": 1, "mobile": width < 500})
            for scheme in SCHEMES:
                driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
                    "features": [{"name": "prefers-color-scheme", "value": scheme}]})
                measured[width, scheme] = driver.execute_script(MEASURE)
                violations[width, scheme] = driver.execute_async_script(AUDIT, AXE_TAGS)
                if out is None:
                    continue
                # The whole page in light, the first screen in dark: a
                # whole page takes a second or two.
                shot = {"format": "png"}
                if scheme == "light":
                    size = driver.execute_cdp_cmd("Page.getLayoutMetrics", {})["cssContentSize"]
                    shot.update(captureBeyondViewport=True, clip={
                        "x": 0, "y": 0, "width": size["width"], "height": size["height"],
                        "scale": 1})
                (out / ("page-%d-%s.png" % (width, scheme))).write_bytes(
                    base64.b64decode(driver.execute_cdp_cmd("Page.captureScreenshot", shot)["data"]))
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)

    before = len(failures)
    for width in WIDTHS:
        found = measured[width, "light"]
        if found["width"] != width:
            fail("at %d CSS pixels the page is laid out %d pixels wide: it lacks "
                 '<meta name="viewport" content="width=device-width">' % (width, found["width"]))
        elif found["scrollWidth"] > found["width"]:
            fail("at %d CSS pixels the page scrolls sideways" % width,
                 ["%d pixels wide" % found["scrollWidth"]] + found["wide"])
    for width in WIDTHS:
        for scheme in SCHEMES:
            if violations[width, scheme]:
                fail("axe-core finds the page inaccessible at %d CSS pixels in the %s scheme"
                     % (width, scheme),
                     ["%s (%s): %s: %s" % (rule["id"], rule["impact"], rule["help"],
                                           ", ".join(rule["targets"]))
                      for rule in violations[width, scheme]])
    if measured[WIDTHS[0], "light"]["look"] == measured[WIDTHS[0], "dark"]["look"]:
        fail("the page looks the same in the dark scheme as in the light one: it does not "
             "follow prefers-color-scheme", [measured[WIDTHS[0], "light"]["look"]])
    if len(failures) == before:
        note("ok: in Chromium at %s CSS pixels, light and dark: no sideways scroll, and no "
             "violation of %s by axe-core%s"
             % (" and ".join(map(str, WIDTHS)), ", ".join(AXE_TAGS),
                "; screenshots in %s" % out if out else ""))


def main():
    arguments = sys.argv[1:]
    browser = arguments[:1] != ["--no-browser"]
    if not browser:
        arguments = arguments[1:]
    if len(arguments) not in (2, 3):
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    site = pathlib.Path(arguments[0]).resolve()
    out = None if arguments[1] == "-" else pathlib.Path(arguments[1])
    url = arguments[2] if len(arguments) == 3 else None
    if out:
        out.mkdir(parents=True, exist_ok=True)
    text = (site / "index.html").read_text(encoding="utf-8")
    page = Page(check_valid(site))
    check_structure(page)
    server, address = serve(site)
    try:
        check_links(site, page, address)
        if browser:
            check_browser(address, out)
        else:
            note("skipped: the browser's checks (--no-browser)")
    finally:
        server.shutdown()
    version = max((path.name for path in (site / "downloads").iterdir() if path.is_dir()),
                  key=Version)
    check_keys(site, page, version)
    check_address(site, page, text, url, version)
    if failures:
        print("%s: checks failed: %d" % (site / "index.html", len(failures)))
        return 1
    print("%s: every check passed" % (site / "index.html"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
