#!/usr/bin/env python3
"""Writes the release's software bill of materials, SPDX 2.3 in JSON, of the
trees' facts (each tree's release-facts.txt): each file of the release with
its SHA-256; the program in each package but the keyring and release
packages, which hold none; what is linked statically into that program, as
Debian packages with their source packages; what a .deb's program runs
with, from its Depends; the tools that built it. A tree that links its
program itself names what its linker map says, at this machine's versions;
a .deb is built in a root of its own, at the versions its .buildinfo lists.
The creation time is the changelog's, so that a rebuild gives the same bytes.

usage: python3 -m release.sbom DIST OUTPUT SOURCE-ARCHIVE FACTS...
"""

import hashlib
import json
import os
import platform
import re
import subprocess
import sys
import time
from urllib.parse import quote

from cmake import third_party

# The downloads that a package manager installs; any other is an archive.
INSTALLED = (".deb", ".rpm", ".msi")
# What GCC links into every program from the root it builds in: the C
# library's start files and its own; a cross build's -ARCH-cross packages.
START_FILES = r"(libc6-dev|libgcc-[0-9]+-dev)"
# What the purl specification lets a type and a qualifier's key hold.
PURL_TYPE = re.compile(r"[a-z.+-][a-z0-9.+-]*")
PURL_KEY = re.compile(r"[a-z._-][a-z0-9._-]*")
_OS = platform.freedesktop_os_release()
# The distribution built on, as a purl's namespace and distro name it.
VENDOR_ID, DISTRO = _OS["ID"], "%s-%s" % (_OS["ID"], _OS["VERSION_ID"])


def spdx_id(*parts):
    return "SPDXRef-" + re.sub(r"[^A-Za-z0-9.-]+", "-", "-".join(parts))


def sha256(path):
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def tree_facts(path):
    """What a tree's build wrote for the release in its release-facts.txt, a
    line a fact, "NAME VALUE", a list's name on a line of each of its values."""
    facts = {"packages": [], "tools": []}
    with open(path, encoding="utf-8") as file:
        for line in file.read().splitlines():
            name, _, value = line.partition(" ")
            if isinstance(facts.get(name), list):
                facts[name].append(value)
            else:
                facts[name] = value
    return facts


def purl(package_type, namespace, name, version=None, qualifiers=()):
    """The package URL of these parts, in the purl specification's canonical
    form: the type, and the deb type's namespace and name, lowercased; the
    namespace's empty segments dropped; every part percent-encoded as UTF-8
    but for the unreserved characters and the colon; the qualifiers (pairs
    or a dict) with their keys lowercased, sorted, those of empty values
    dropped."""
    package_type = package_type.lower()
    if not PURL_TYPE.fullmatch(package_type):
        raise ValueError("%r is no purl type" % package_type)
    if not name:
        raise ValueError("a purl needs a name")
    if package_type == "deb":
        namespace, name = (namespace or "").lower(), name.lower()
    segments = [segment for segment in (namespace or "").split("/") if segment]
    text = "pkg:" + "/".join([package_type] + [quote(part, safe=":") for part in segments + [name]])
    if version:
        text += "@" + quote(version, safe=":")
    pairs = {}
    for key, value in dict(qualifiers).items():
        key = key.lower()
        if not PURL_KEY.fullmatch(key) or key in pairs:
            raise ValueError("%r is no purl qualifier key, or a repeated one" % key)
        pairs[key] = value
    pairs = sorted((key, quote(value, safe=":")) for key, value in pairs.items() if value)
    return text + ("?" + "&".join("%s=%s" % pair for pair in pairs) if pairs else "")


def package(spdx, name, supplier, **fields):
    """An SPDX package of which the bill asserts no more than FIELDS."""
    return dict({"SPDXID": spdx, "name": name, "supplier": supplier,
                 "downloadLocation": "NOASSERTION", "filesAnalyzed": False,
                 "licenseConcluded": "NOASSERTION", "licenseDeclared": "NOASSERTION",
                 "copyrightText": "NOASSERTION"}, **fields)


def debian_package(name, version, architecture, **fields):
    if version:
        fields["versionInfo"] = version
    return package(spdx_id("Debian", name, version or "any", architecture), name,
                   "Organization: Debian", externalRefs=[{
                       "referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
                       "referenceLocator": purl("deb", VENDOR_ID, name, version, {
                           "arch": architecture, "distro": DISTRO})}], **fields)


def runtime_packages(deb):
    """(name, constraint) of each package the .deb's Depends names, the first
    of alternatives, which a resolver installs by default."""
    # Imported here, as python3-debian is the bill's alone: the purl tests
    # import this module with whatever python3 they find.
    from debian.deb822 import PkgRelation

    depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], check=True,
                             capture_output=True, text=True).stdout.strip()
    # parse_relations would read no Depends as one package with no name.
    return [(alternatives[0]["name"], PkgRelation.str([alternatives[:1]]))
            for alternatives in PkgRelation.parse_relations(depends)] if depends else []


def buildinfo_versions(path):
    """{package: version} of the .buildinfo PATH's Installed-Build-Depends,
    the architecture it was built on and the one built for."""
    from debian.deb822 import BuildInfo

    with open(path, encoding="utf-8") as file:
        buildinfo = BuildInfo(file)
    versions = {alternatives[0]["name"]: alternatives[0]["version"][1]
                for alternatives in buildinfo.relations["installed-build-depends"]
                if alternatives[0]["version"]}
    if not versions:
        sys.exit("%s lists no Installed-Build-Depends" % path)
    built_for = [name for name in buildinfo["Architecture"].split() if name != "all"]
    return versions, buildinfo["Build-Architecture"], built_for[0]


def installed_as(package_name, architecture):
    """PACKAGE as dpkg names the one installed here for ARCHITECTURE or all."""
    found = subprocess.run(["dpkg-query", "-W", "-f", "${binary:Package} ${Architecture}\n",
                            package_name], capture_output=True, text=True).stdout.split()
    for name, installed_architecture in zip(found[::2], found[1::2]):
        if installed_architecture in (architecture, "all"):
            return name
    sys.exit("%s is not installed here, to tell its source package" % package_name)


def as_held(package_name, held, buildinfo):
    """What dpkg knows of the installed PACKAGE, at the version of it that the
    build root of BUILDINFO held, HELD (None: this machine's build); its
    source package's version not known where the two versions differ."""
    record = third_party.package_record(package_name)
    if held is None:
        return record
    version = held.get(record["package"])
    if version is None:
        sys.exit("%s names no %s" % (buildinfo, record["package"]))
    return record if version == record["version"] else \
        dict(record, version=version, sourceVersion=None)


def start_files(held, architecture, built_for, buildinfo):
    """A record of each package whose start files GCC linked in, of HELD, a
    root of ARCHITECTURE that built for BUILT_FOR, with its licence."""
    pattern = START_FILES
    if built_for != architecture:
        pattern += re.escape("-%s-cross" % built_for)
    records = [third_party.licensed(as_held(installed_as(name, architecture), held, buildinfo))
               for name in sorted(held) if re.fullmatch(pattern, name)]
    if not records:
        sys.exit("%s names no package of the start files that GCC links in" % buildinfo)
    return records


def made_file(artifact, name, version, preset):
    """What a tree's file is to the bill: its purpose, what the bill says of
    it, and how it relates to the tree's program or the source archive."""
    if "-dbgsym_" in artifact:
        return ("INSTALL", "The debug symbols of the program that the %s preset builds." % preset,
                ("file", "GENERATED_FROM", "program"))
    if artifact.endswith(".buildinfo"):
        return ("FILE", "How the %s preset's Debian packages were built: the build root's "
                "packages, with their versions (.buildinfo)." % preset,
                ("file", "METAFILE_OF", "program"))
    if artifact in ("%s_%s.dsc" % (name, version), "%s_%s.tar.xz" % (name, version)):
        return ("SOURCE", "The Debian source package (%s)." % (
            "its control file" if artifact.endswith(".dsc") else "its files"),
                ("program", "GENERATED_FROM", "file"))
    for prefix, tool in ((name + "-release-", "dnf and zypper"),
                         (name + "-archive-keyring_", "apt")):
        if artifact.startswith(prefix):
            return ("INSTALL", "The repository's entry and the releaser's keys, which set up %s "
                    "(made by the %s preset)." % (tool, preset),
                    ("file", "GENERATED_FROM", "source"))
    return ("INSTALL" if artifact.endswith(INSTALLED) else "ARCHIVE",
            "Made by the %s preset." % preset, ("file", "CONTAINS", "program"))


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    dist, output, source_archive = sys.argv[1:4]
    trees = [tree_facts(path) for path in sys.argv[4:]]
    name, version = trees[0]["name"], trees[0]["version"]
    supplier = "Organization: " + trees[0]["vendor"]
    packages, relationships = {}, []

    def add(made):
        packages.setdefault(made["SPDXID"], made)
        return made["SPDXID"]

    def ours(spdx, label, purpose, comment, **fields):
        return add(package(spdx, label, supplier, versionInfo=version, licenseDeclared="MIT",
                           primaryPackagePurpose=purpose, comment=comment, **fields))

    def file_package(file_name, purpose, comment):
        return ours(spdx_id("File", file_name), file_name, purpose, comment,
                    packageFileName=file_name, checksums=[{
                        "algorithm": "SHA256",
                        "checksumValue": sha256(os.path.join(dist, file_name))}])

    source = file_package(source_archive, "SOURCE", "The source of every program of the release.")
    relationships.append(("SPDXRef-DOCUMENT", "DESCRIBES", source))
    for tree in trees:
        preset = tree["preset"]
        # A .deb's record of the root it was built in.
        buildinfo = next((made for made in tree["packages"] if made.endswith(".buildinfo")), None)
        held, root_architecture, built_for = buildinfo_versions(buildinfo) if buildinfo else \
            (None, None, None)
        program = ours(spdx_id("Program", preset), name, "APPLICATION",
                       "%s, as the %s preset builds it." % (tree["program"], preset))
        relationships.append((program, "GENERATED_FROM", source))
        for made in sorted(tree["packages"], key=os.path.basename):
            artifact = os.path.basename(made)
            purpose, comment, (element, kind, related) = made_file(artifact, name, version,
                                                                   preset)
            ends = {"file": file_package(artifact, purpose, comment), "program": program,
                    "source": source}
            relationships.append(("SPDXRef-DOCUMENT", "DESCRIBES", ends["file"]))
            relationships.append((ends[element], kind, ends[related]))
            if kind == "CONTAINS" and artifact.endswith(".deb"):
                architecture = subprocess.run(["dpkg-deb", "-f", made, "Architecture"], check=True,
                                              capture_output=True, text=True).stdout.strip()
                for library, constraint in runtime_packages(made):
                    relationships.append((program, "DYNAMIC_LINK", add(debian_package(
                        library, None, architecture, primaryPackagePurpose="LIBRARY",
                        comment="The .deb's Depends: %s." % constraint))))
        linked = third_party.components(tree["linkMap"]) if held is None else \
            start_files(held, root_architecture, built_for, buildinfo)
        for record in linked:
            binary = add(debian_package(
                record["package"], record["version"], record["architecture"],
                licenseDeclared=record["licence"], primaryPackagePurpose="LIBRARY"))
            relationships.append((binary, "GENERATED_FROM", add(debian_package(
                record["source"], record["sourceVersion"], "source",
                primaryPackagePurpose="SOURCE"))))
            relationships.append((program, "STATIC_LINK", binary))
        for tool in tree["tools"]:
            owner = third_party.owner(os.path.realpath(tool))
            if owner is None:
                sys.exit("no installed package ships the tool " + tool)
            record = as_held(owner, held, buildinfo)
            relationships.append((add(debian_package(record["package"], record["version"],
                                                     record["architecture"])),
                                  "BUILD_TOOL_OF", program))

    # The same release names the same document: the namespace follows from
    # its files' checksums.
    digest = hashlib.sha256("".join(
        made.get("checksums", [{}])[0].get("checksumValue", "")
        for made in packages.values()).encode()).hexdigest()
    document = {
        "spdxVersion": "SPDX-2.3",
        "dataLicense": "CC0-1.0",
        "SPDXID": "SPDXRef-DOCUMENT",
        "name": "%s-%s" % (name, version),
        "documentNamespace": "https://spdx.org/spdxdocs/%s-%s-%s" % (name, version, digest),
        "creationInfo": {
            "created": time.strftime("%Y-%m-%dT%H:%M:%SZ",
                                     time.gmtime(int(trees[0]["sourceDateEpoch"]))),
            "creators": [supplier, "Tool: %s-sbom.py-%s" % (name, version)],
        },
        "packages": sorted(packages.values(), key=lambda made: made["SPDXID"]),
        "relationships": [
            {"spdxElementId": element, "relationshipType": kind, "relatedSpdxElement": related}
            for element, kind, related in sorted(set(relationships))
        ],
    }
    with open(output, "w", encoding="utf-8") as file:
        json.dump(document, file, indent=2, sort_keys=True)
        file.write("\n")


if __name__ == "__main__":
    main()
