#!/usr/bin/env python3
"""What the program of a package embeds of others' code, read from the
linker's map: every archive member and object file that the linker pulled
in, traced to the Debian package that ships it (dpkg -S), with that package's
version, source package and copyright file.

usage: third_party.py notices MAP NOTICES --name NAME --version VERSION
           --vendor VENDOR --program PATH-IN-PACKAGE --preset PRESET [--crlf]
       third_party.py linked MAP

notices writes the notices that go into the package: what is embedded and
under which licence, each package's copyright file, the licence texts they
refer to, and how to relink the program with a modified GNU C Library.
linked prints each file the linker pulled in and its package, a line each.
Both fail on a file that no installed package ships, or a package whose
licence is not known here: its code would go out without its notice.
"""

import argparse
import os
import re
import subprocess
import sys

# The licences of the source packages (regular expressions, so that GCC's
# is known whatever its release) whose code a program may embed: what the
# code is, its licence as SPDX says it, and the texts of COMMON_LICENCES
# that its copyright file refers to.
LIBC = ("GNU C Library", "LGPL-2.1-or-later", ["LGPL-2.1"])
GCC = ("GCC's runtime libraries, libstdc++ and libgcc",
       "GPL-3.0-or-later WITH GCC-exception-3.1", ["GPL-3"])
LICENCES = [
    (r"glibc", LIBC),
    # Debian's cross C libraries are built from the GNU C Library's source.
    (r"cross-toolchain-base", LIBC),
    (r"gcc-[0-9]+(-cross)?", GCC),
    (r"gcc-mingw-w64", GCC),
    (r"mingw-w64", ("mingw-w64 runtime and winpthreads",
                    "ZPL-2.1 AND MIT AND BSD-3-Clause", [])),
]
COMMON_LICENCES = "/usr/share/common-licenses"
RULE = "-" * 72
HEAD = """Third-party notices for {name} {version}
{underline}

{name} is the work of {vendor}, under the MIT licence (see its licence file).
Its program, {program}, also holds code of others, linked into it
from these Debian packages, whose notices and licences follow:
"""
COMPONENT = """- {description}: {package} {version} ({architecture}), built from Debian's \
source package {source} {sourceVersion};
  licence: {licence}."""
RELINK = """{rule}
Relinking with a modified {description}
{rule}

The GNU Lesser General Public License lets you relink the program with
a modified version of the library. The program's complete source is
this release's source archive, {name}-{version}.tar.gz, published beside this
package. Unpack it, build your modified library's static archive
(libc.a) into a folder, set LIBDIR to that folder, and from the
unpacked folder run

  cmake --preset {preset} -DBUILD_TESTING=OFF "-DCMAKE_EXE_LINKER_FLAGS=-L$LIBDIR"
  cmake --build --preset {preset}

which links the program with the library of LIBDIR and packs it as this
package is packed. The exact source of the library linked into this
program is Debian's source package {source}, version {sourceVersion}:
`apt-get source {source}={sourceVersion}`, or the Debian snapshot archive.
"""


def linked_files(map_path):
    """The absolute paths of the archives whose members the linker included,
    and of the object files it loaded by absolute path (the project's own are
    relative)."""
    files = set()
    members = False
    with open(map_path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            if line.startswith("Archive member included"):
                members = True
            elif members and line.startswith("/"):
                files.add(re.sub(r"\(.*", "", line.rstrip("\n")))
            elif line.startswith(("Discarded input sections", "Memory Configuration")):
                members = False
            elif line.startswith("LOAD /") and line.rstrip().endswith((".o", ".obj")):
                files.add(line[5:].rstrip("\n"))
    return sorted(os.path.realpath(path) for path in files)


def owner(path):
    """The installed package[:architecture] that ships PATH, or None."""
    # With a merged /usr, dpkg may know a file by its other name.
    for candidate in [path] + ([path[len("/usr"):]] if path.startswith("/usr/lib/") else []):
        found = subprocess.run(["dpkg", "-S", candidate], capture_output=True, text=True)
        if found.returncode == 0:
            return found.stdout.splitlines()[0].split(": ")[0]
    return None


def package_record(package):
    """What dpkg knows of an installed PACKAGE[:ARCHITECTURE]."""
    fields = ("version", "architecture", "source", "sourceVersion")
    values = subprocess.run(
        ["dpkg-query", "-W", "-f", "${Version}\n${Architecture}\n${source:Package}\n"
         "${source:Version}", package], check=True, capture_output=True, text=True).stdout
    name = package.split(":")[0]
    return dict(zip(fields, values.split("\n")), package=name,
                copyright="/usr/share/doc/%s/copyright" % name)


def licensed(record):
    """RECORD with what its code is and its licence; exits where the licence
    is not known here."""
    licence = next((licence for pattern, licence in LICENCES
                    if re.fullmatch(pattern, record["source"])), None)
    if licence is None:
        sys.exit("%s %s (source package %s) is linked in, but its licence is not known: "
                 "add it to LICENCES in %s" % (record["package"], record["version"],
                                               record["source"], __file__))
    return dict(record, **dict(zip(("description", "licence", "licenceTexts"), licence)))


def owners(map_path):
    """(file, package) of each file the linker pulled in."""
    pairs = [(path, owner(path)) for path in linked_files(map_path)]
    unknown = [path for path, package in pairs if package is None]
    if unknown:
        sys.exit("no installed package ships these files the linker pulled in:\n  "
                 + "\n  ".join(unknown))
    return pairs


def components(map_path):
    """A record of each Debian package whose files the linker pulled in, with
    its licence, sorted by name."""
    by_package = {}
    for path, package in owners(map_path):
        if package not in by_package:
            by_package[package] = dict(package_record(package), files=[])
        by_package[package]["files"].append(path)
    return [licensed(record) for record in sorted(by_package.values(),
                                                  key=lambda record: record["package"])]


def notices(args, records):
    title = "Third-party notices for %s %s" % (args.name, args.version)
    text = [HEAD.format(underline="=" * len(title), **vars(args))]
    text += [COMPONENT.format(**record) for record in records] + [""]
    # The relinking's name and version are the program's, not the library's.
    text += [RELINK.format(rule=RULE, **dict(record, **vars(args)))
             for record in records if record["licence"].startswith("LGPL")]
    # Packages built from one source share one copyright file: each text once.
    shown = {}
    for record in records:
        with open(record["copyright"], encoding="utf-8", errors="replace") as file:
            shown.setdefault(file.read(), []).append(
                "%s %s" % (record["package"], record["version"]))
    for content, packages in shown.items():
        text += [RULE, "The copyright file of %s" % " and ".join(packages), RULE, "",
                 content.rstrip("\n"), ""]
    for name in sorted({name for record in records for name in record["licenceTexts"]}):
        with open(os.path.join(COMMON_LICENCES, name), encoding="utf-8") as file:
            text += [RULE, "%s, as %s/%s holds it" % (name, COMMON_LICENCES, name), RULE, "",
                     file.read().rstrip("\n"), ""]
    return "\n".join(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    write = commands.add_parser("notices")
    write.add_argument("map")
    write.add_argument("notices")
    for option in ("name", "version", "vendor", "program", "preset"):
        write.add_argument("--" + option, required=True)
    write.add_argument("--crlf", action="store_true")
    commands.add_parser("linked").add_argument("map")
    args = parser.parse_args()
    if args.command == "linked":
        for path, package in owners(args.map):
            print(path, package)
        return
    records = components(args.map)
    with open(args.notices, "w", encoding="utf-8", newline="\r\n" if args.crlf else "\n") as file:
        file.write(notices(args, records) + "\n")


if __name__ == "__main__":
    main()
