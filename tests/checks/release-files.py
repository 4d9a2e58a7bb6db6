"""Fails unless HACKING.md's table of the files the release command runs or
reads names each file that the release's stages are made of, and no file
that they are not: the prerequisites of the release's own targets, as
make's database gives them (`make -pq`, into SCRATCH), but the trees',
which are made of every file of the clone; and the make file itself. A
folder of the table stands for the files in it.

usage: release-files.py ROOT SCRATCH
"""

import os
import pathlib
import re
import subprocess
import sys

TABLE = "What the release command does is read from these files:"


def made_of(root, scratch):
    # The make file names every path relative to its folder, SCRATCH too.
    folder = root / "release"
    out = os.path.relpath(scratch, folder)
    database = subprocess.run(["make", "-C", str(folder), "-pq", "out=%s" % out],
                              capture_output=True, text=True, check=False).stdout
    files = {"release/Makefile"}
    for line in database.splitlines():
        target, colon, prerequisites = line.partition(": ")
        if not colon or not target.startswith(out + "/"):
            continue
        # The trees, the test runner and the source archive are made of the clone.
        if re.search(r"/trees/[^/]+/done$|/(runner|archive)\.stamp$", target):
            continue
        for prerequisite in prerequisites.split():
            path = pathlib.Path(os.path.normpath(folder / prerequisite))
            if path.is_relative_to(root) and not path.is_relative_to(scratch):
                files.add(str(path.relative_to(root)))
    return files


def tabled(root):
    text = (root / "HACKING.md").read_text(encoding="utf-8")
    table = text.split(TABLE, 1)[1].split("\n\n", 2)[1]
    named = set()
    for row in table.splitlines()[2:]:
        named.update(re.findall(r"`([^`\s]+)`", row.split(" | ")[0]))
    return named


def main():
    root, scratch = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    files, named = made_of(root, scratch), tabled(root)
    folders = {name for name in named if name.endswith("/")}
    # A pattern rule's prerequisite (check-%-repository.sh) is each file it matches.
    for pattern in [path for path in files if "%" in path]:
        files.remove(pattern)
        files.update(str(path.relative_to(root)) for path in root.glob(pattern.replace("%", "*")))
    unnamed = sorted(path for path in files if path not in named
                     and not any(path.startswith(folder) for folder in folders))
    idle = sorted(name for name in named - folders if name not in files)
    for path in unnamed:
        print("HACKING.md: the release reads %s, which its table of files does not name" % path)
    for name in idle:
        print("HACKING.md: its table of the release's files names %s, which the release does not read"
              % name)
    if not files - {"release/Makefile"}:
        print("make -pq gave no prerequisite of the release's targets")
        return 1
    if unnamed or idle:
        return 1
    print("HACKING.md: its table names the %d files the release reads" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
