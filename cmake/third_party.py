#!/usr/bin/env python3
"""What the program of a package embeds of others' code, read from the
linker's map: every archive member and object file that the linker pulled
in, traced to the Debian package that ships it (dpkg -S), with that package's
version, source package and copyright file.

usage: third_party.py notices MAP NOTICES --name NAME --version VERSION
           --vendor VENDOR --program PATH-IN-PACKAGE --preset PRESET [--crlf]
       third_party.py linked MAP

notices writes the notices that go into the package: which code is
embedded, under which licence, the Debian copyright file of each package
and the full licence texts that they refer to, and for the GNU C Library
how to relink the program with a modified one. linked prints each file the
linker pulled in and the package that ships it, a line each. The bill of
materials (sbom.py) reads the maps through this module too.

Fails when the linker pulled in a file that no installed package ships, or
a package whose licence is not known here: such code would go out without
its notice.
"""

import argparse
import os
import re
import subprocess
import sys

# The licences of the source packages whose code a program may embed, by the
# source package's name (a regular expression, so that GCC's runtime is
# known whatever its release): what the code is, its licence as an SPDX
# expression, and the licence texts of /usr/share/common-licenses that its
# copyright file refers to for it.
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


def linked_files(map_path):
    """The absolute paths of the archives and objects the linker pulled in:
    the archives of the members it included, and the object files it loaded
    by absolute path (the project's own are relative)."""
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


def query(package, field):
    return subprocess.run(["dpkg-query", "-W", "-f", "${" + field + "}", package],
                          check=True, capture_output=True, text=True).stdout


def owner(path):
    """The installed package (with its architecture) that ships PATH."""
    # With a merged /usr, dpkg may know a file by its other name.
    candidates = [path]
    if path.startswith("/usr/lib/"):
        candidates.append(path[len("/usr"):])
    for candidate in candidates:
        found = subprocess.run(["dpkg", "-S", candidate], capture_output=True, text=True)
        if found.returncode == 0:
            # "package[:architecture]: path", a line a package.
            return found.stdout.splitlines()[0].split(": ")[0]
    return None


def package_record(package):
    """What dpkg knows of an installed PACKAGE[:ARCHITECTURE]."""
    return {
        "package": package.split(":")[0],
        "version": query(package, "Version"),
        "architecture": query(package, "Architecture"),
        "source": query(package, "source:Package"),
        "sourceVersion": query(package, "source:Version"),
        "copyright": "/usr/share/doc/%s/copyright" % package.split(":")[0],
    }


def licence_of(source):
    for pattern, licence in LICENCES:
        if re.fullmatch(pattern, source):
            return licence
    return None


def owners(map_path):
    """(file, package) for each file the linker pulled in; exits naming the
    files that no installed package ships."""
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
    records = sorted(by_package.values(), key=lambda record: record["package"])
    for record in records:
        licence = licence_of(record["source"])
        if licence is None:
            sys.exit("%s %s (source package %s) is linked in, but its licence is not known: "
                     "add it to LICENCES in %s" % (record["package"], record["version"],
                                                   record["source"], __file__))
        what, expression, texts = licence
        record.update(description=what, licence=expression, licenceTexts=texts)
    return records


def notices(args, records):
    text = []
    title = "Third-party notices for %s %s" % (args.name, args.version)
    text += [title, "=" * len(title), ""]
    text += [
        "%s is the work of %s, under the MIT licence (see its licence file)." % (
            args.name, args.vendor),
        "Its program, %s, also holds code of others, linked into it" % args.program,
        "from these Debian packages, whose notices and licences follow:",
        "",
    ]
    for record in records:
        text.append("- %s: %s %s (%s), built from Debian's source package %s %s;"
                    % (record["description"], record["package"], record["version"],
                       record["architecture"], record["source"], record["sourceVersion"]))
        text.append("  licence: %s." % record["licence"])
    text.append("")
    libc = [record for record in records if record["licence"].startswith("LGPL")]
    for record in libc:
        text += [
            RULE,
            "Relinking with a modified %s" % record["description"],
            RULE,
            "",
            "The GNU Lesser General Public License lets you relink the program with",
            "a modified version of the library. The program's complete source is",
            "this release's source archive, %s-%s.tar.gz, published beside this"
            % (args.name, args.version),
            "package. Unpack it, build your modified library's static archive",
            "(libc.a) into a folder, set LIBDIR to that folder, and from the",
            "unpacked folder run",
            "",
            "  cmake --preset %s -DBUILD_TESTING=OFF \"-DCMAKE_EXE_LINKER_FLAGS=-L$LIBDIR\""
            % args.preset,
            "  cmake --build --preset %s" % args.preset,
            "",
            "which links the program with the library of LIBDIR and packs it as this",
            "package is packed. The exact source of the library linked into this",
            "program is Debian's source package %s, version %s:"
            % (record["source"], record["sourceVersion"]),
            "`apt-get source %s=%s`, or the Debian snapshot archive."
            % (record["source"], record["sourceVersion"]),
            "",
        ]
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
    listing = commands.add_parser("linked")
    listing.add_argument("map")
    args = parser.parse_args()

    if args.command == "linked":
        for path, package in owners(args.map):
            print(path, package)
        return
    records = components(args.map)
    newline = "\r\n" if args.crlf else "\n"
    with open(args.notices, "w", encoding="utf-8", newline=newline) as file:
        file.write(notices(args, records) + "\n")


if __name__ == "__main__":
    main()
