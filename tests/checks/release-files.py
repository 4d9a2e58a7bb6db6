"""Fails unless HACKING.md's account of the release (its section "Releases")
names, as a file or as a folder that holds it, each file of the clone that
the release reads: the prerequisites of the release's targets, as make's
database gives them (`make -pq`, into SCRATCH), the trees' (every file they
are built from, the presets among them) included; the files the make file
reads itself (the changelog, the control file); and the make file. The
source archive is the whole clone, and stands for no file in particular.
HACKING's account is prose: where make gives what a stage is made of, it
points there, and this check holds that no file the release reads is one
it does not name.

usage: release-files.py ROOT SCRATCH [HACKING]
"""

import os
import pathlib
import re
import subprocess
import sys

SECTION = "\n## Releases\n"


def made_of(root, scratch):
    # The make file names every path relative to its folder, SCRATCH too.
    folder = root / "release"
    out = os.path.relpath(scratch, folder)
    database = subprocess.run(["make", "-C", str(folder), "-pq", "out=%s" % out],
                              capture_output=True, text=True, check=False).stdout
    named = []
    for line in database.splitlines():
        target, colon, prerequisites = line.partition(": ")
        if colon and target.startswith(out + "/") and not target.endswith("/archive.stamp"):
            named += prerequisites.split()
    # What the make file reads with its own functions, not as a prerequisite.
    makefile = (folder / "Makefile").read_text(encoding="utf-8")
    named += re.findall(r"\$\((?:source|here)\)/([\w./-]+\w)", makefile)
    named += ["../" + path for path in re.findall(r"\$\(source\)/([\w./-]+\w)", makefile)]
    files = {"release/Makefile"}
    for prerequisite in named:
        path = pathlib.Path(os.path.normpath(folder / prerequisite))
        # The trees' outputs, under build/, are made, not read.
        if path.is_relative_to(root) and not path.is_relative_to(root / "build") \
                and not path.is_relative_to(scratch) and path.is_file():
            files.add(str(path.relative_to(root)))
    return files


def named_in(hacking):
    text = hacking.read_text(encoding="utf-8")
    section = text.split(SECTION, 1)[1].split("\n## ", 1)[0]
    return set(re.findall(r"`([^`\s]+)`", section))


def main():
    root, scratch = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    hacking = pathlib.Path(sys.argv[3]) if len(sys.argv) > 3 else root / "HACKING.md"
    files, named = made_of(root, scratch), named_in(hacking)
    folders = {name for name in named if name.endswith("/")}
    # A pattern rule's prerequisite (check-%-repository.sh) is each file it matches.
    for pattern in [path for path in files if "%" in path]:
        files.remove(pattern)
        files.update(str(path.relative_to(root)) for path in root.glob(pattern.replace("%", "*")))
    unnamed = sorted(path for path in files if path not in named
                     and not any(path.startswith(folder) for folder in folders))
    for path in unnamed:
        print("%s: the release reads %s, which its account of the release does not name" % (hacking.name, path))
    if not files - {"release/Makefile"}:
        print("make -pq gave no prerequisite of the release's targets")
        return 1
    if unnamed:
        return 1
    print("%s: its account of the release names the %d files the release reads" % (hacking.name, len(files)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
