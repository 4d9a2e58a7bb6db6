"""Fails unless every file, folder and preset that the Markdown pages DOC name
is the source tree's: each finding is a line "DOC:LINE: ...".

A path is a link's target, from the top of the tree, or a name in backticks
(without blanks: those are commands) that holds a "/" or ends in an
extension of the project's files, outside fenced blocks (at any indent). Names in backticks
that are not the source tree's are left alone:
  - names that start with /, ~ or $, or hold a ":": places on a system the
    project installs to or runs on, addresses, package URLs;
  - names whose first folder is one that the project makes: its build trees
    and the release (build/), an install prefix (bin/, share/), and the
    release's downloads (dist/), and its site's (downloads/) and apt and dnf
    repositories (apt/, rpm/, pool/, dists/, by-hash/, Packages/, repodata/);
  - names that carry a version (1.2.3, or VERSION in its place): the
    downloads and the folders in them.
A name with *, ? or [ is a pattern, which must match. A name without a "/" is
checked only in a table: in the first column, from the top of the tree, and
in a row whose first column is a folder, in that folder; elsewhere it may be
a file of a package (LICENSE.txt of the ZIP).

A preset is what follows --preset, of the kind of the command (cmake
--workflow, cmake --build, ctest, else cmake's configure presets); the first
column of a table whose first heading is "preset"; and a name in backticks
just before "preset" or "tree". Each must be a visible preset of
CMakePresets.json.

usage: python3 -m tests.checks.doc-names ROOT DOC...
"""

import json
import pathlib
import re
import sys

from tests.checks import doc_blocks

EXTENSIONS = (".cmake", ".txt", ".md", ".cpp", ".hpp", ".sh", ".py", ".json",
              ".toml", ".in", ".wxs", ".case", ".answers", ".map", ".expected",
              ".rpmlintrc")
MADE = {"build", "bin", "share", "dist", "downloads", "apt", "rpm", "pool", "dists", "by-hash",
        "Packages", "repodata"}
VERSION = re.compile(r"[0-9]+\.[0-9]+\.[0-9]+|VERSION")
SPAN = re.compile(r"`([^`]+)`")
LINK = re.compile(r"\]\(([^)\s]+)\)")
PRESET_OPTION = re.compile(r"--preset[ =]([A-Za-z0-9_.-]+)")
PRESET_WORD = re.compile(
    r"((?:`[^`\s]+`(?:,\s+|\s+and\s+|\s+or\s+))*`[^`\s]+`)\s+(?:preset|tree)s?(?:'s)?\b")


def presets(root):
    """The visible presets of CMakePresets.json, by kind."""
    with open(root / "CMakePresets.json", encoding="utf-8") as file:
        document = json.load(file)
    return {kind: {preset["name"] for preset in document.get(kind + "Presets", [])
                   if not preset.get("hidden")}
            for kind in ("configure", "build", "test", "workflow")}


def preset_kind(command):
    """The kind of preset that the command line COMMAND takes."""
    words = command.split()
    if words[:1] == ["sudo"]:
        words = words[1:]
    if "--workflow" in words:
        return "workflow"
    if "--build" in words:
        return "build"
    if words and words[0] == "ctest":
        return "test"
    return "configure"


def is_path(name):
    """Whether NAME, which holds no blank, is a path of the source tree."""
    if "/" not in name and not name.endswith(EXTENSIONS):
        return False
    if name[0] in "/~$" or ":" in name or VERSION.search(name):
        return False
    return name.split("/")[0] not in MADE


def exists(folder, name):
    """Whether the tree has NAME in FOLDER: a folder if it ends in /, every
    file that it matches if it is a pattern."""
    if any(character in name for character in "*?["):
        return any(folder.glob(name))
    path = folder / name
    return path.is_dir() if name.endswith("/") else path.exists()


def rows(lines):
    """For each line of a table's body, by number: the names in backticks in
    its first column, and whether the table's first heading is "preset"."""
    found = {}
    header = None
    for number, line in enumerate(lines, 1):
        if not line.startswith("|"):
            header = None
            continue
        row = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if header is None:
            header = row
        elif not set(line) <= set("|-: "):
            found[number] = (SPAN.findall(row[0]), header[0] == "preset")
    return found


def check(root, doc, known):
    """The findings of DOC, in the order of its lines, and how many names it
    checked."""
    source = doc.read_text(encoding="utf-8")
    # Fenced blocks, at any indent, hold commands alone; the rest is prose,
    # where a name in backticks may run over a line's end.
    prose = source.splitlines()
    commands = []
    for block in doc_blocks.blocks(source):
        commands += [(block.start + offset, line) for offset, line in enumerate(block.lines, 1)]
        prose[block.start - 1:block.end] = [""] * (block.end - block.start + 1)
    text = "\n".join(prose)

    def numbered(pattern, group=1):
        return [(text.count("\n", 0, match.start()) + 1, match.group(group))
                for match in pattern.finditer(text)]

    spans = numbered(SPAN)
    table = rows(prose)
    findings = []
    checked = 0

    def preset(number, name, kind):
        nonlocal checked
        checked += 1
        if name not in known[kind]:
            findings.append((number, "names the %s preset %s, which CMakePresets.json lacks"
                             % (kind, name)))

    for number, line in commands + spans:
        for command in re.split(r"&&|\|\||;|\|", line):
            for name in PRESET_OPTION.findall(command):
                preset(number, name, preset_kind(command))
    for number, names in numbered(PRESET_WORD):
        for name in SPAN.findall(names):
            preset(number, name, "configure")
    for number, (first, presets_table) in table.items():
        if presets_table:
            for name in first:
                preset(number, name, "configure")

    # A link's target is a file of the tree wherever it stands; a name in
    # backticks, where the rules above say.
    links = [(number, target.split("#")[0], True) for number, target in numbered(LINK)
             if "://" not in target and not target.startswith("#")]
    for number, name, linked in links + [(number, name, False) for number, name in spans]:
        first = table.get(number, ([], False))[0]
        folder = None
        if len(first) == 1 and first[0].endswith("/") and (root / first[0]).is_dir():
            folder = root / first[0]
        if not linked:
            if re.search(r"\s", name) or not is_path(name):
                continue
            if "/" not in name and name not in first and folder is None:
                continue
        checked += 1
        bases = [root] if name in first or folder is None else [folder, root]
        if not any(exists(base, name) for base in bases):
            findings.append((number, "names %s, which the source tree lacks" % name))
    shown = doc.relative_to(root) if doc.is_relative_to(root) else doc
    return ["%s:%d: %s" % (shown, number, finding)
            for number, finding in sorted(findings, key=lambda finding: finding[0])], checked


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    known = presets(root)
    failed = False
    for argument in sys.argv[2:]:
        doc = pathlib.Path(argument).resolve()
        findings, checked = check(root, doc, known)
        for line in findings:
            print(line)
        if checked == 0:
            print("%s: names no path or preset at all" % doc.name)
            failed = True
        elif findings:
            failed = True
        else:
            print("%s: the %d paths and presets it names are the tree's" % (doc.name, checked))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
