#!/usr/bin/env python3
"""Writes the release's software bill of materials, SPDX 2.3 in JSON: each
file of the release with its SHA-256; the program in each package (but
the keyring and release packages, made of the source's files, which hold
none); each Debian package linked statically into that program, with the
Debian source package it is built from; the Debian packages a .deb's
program runs with, from its Depends; the tools that built it. A tree's
facts (name, version, vendor, date, preset, its packages, the program's
path in them, the tools, and where it linked the program itself, its
linker map) are those its build wrote in its release-facts.txt. A tree
that links its program itself names what the map says it linked in, at
this machine's versions. A .deb's program is built in a root of its own,
not on this machine: what built it and what it links in are at the
versions of that root, as its .buildinfo (Installed-Build-Depends) lists
them. The creation time is the changelog's date, so that a rebuild gives
the same bytes.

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

from cmake import third_party  # the notices' reader of linker maps, the build's


# The packages that a package manager installs, by their names' ends; any
# other download of a tree is an archive, unpacked. A new kind of package
# that installs adds its own here.
INSTALLED = (".deb", ".rpm", ".msi")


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


def os_release():
    """The Debian-like distribution built on, as the purl's namespace and
    distro qualifier name it: ("debian", "debian-12")."""
    fields = platform.freedesktop_os_release()
    return fields["ID"], "%s-%s" % (fields["ID"], fields["VERSION_ID"])


VENDOR_ID, DISTRO = os_release()


# What the purl specification lets a type and a qualifier's key hold.
PURL_TYPE = re.compile(r"[a-z.+-][a-z0-9.+-]*")
PURL_KEY = re.compile(r"[a-z._-][a-z0-9._-]*")
# The types whose namespace and name are not case sensitive, and so
# lowercased.
PURL_CASE_INSENSITIVE = {"deb"}


def purl_encode(text):
    """TEXT percent-encoded as a purl's components are: its UTF-8 bytes, each
    but the unreserved characters (ASCII letters and digits, . - _ ~) and
    the colon written %XX, upper case."""
    return quote(text, safe=":")


def purl(package_type, namespace, name, version=None, qualifiers=()):
    """The package URL of these parts in the canonical form of the purl
    specification: the type lowercased; the namespace's segments (split on
    /, the empty ones dropped), the name, the version and each qualifier's
    value percent-encoded (purl_encode); the qualifiers, (key, value) pairs
    or a dict, with their keys lowercased, those of empty values dropped,
    sorted by key. The deb type's namespace and name are lowercased too."""
    package_type = package_type.lower()
    if not PURL_TYPE.fullmatch(package_type):
        raise ValueError("%r is no purl type" % package_type)
    if not name:
        raise ValueError("a purl needs a name")
    if package_type in PURL_CASE_INSENSITIVE:
        namespace, name = (namespace or "").lower(), name.lower()
    text = "pkg:" + package_type + "/"
    segments = [segment for segment in (namespace or "").split("/") if segment]
    text += "".join(purl_encode(segment) + "/" for segment in segments)
    text += purl_encode(name)
    if version:
        text += "@" + purl_encode(version)
    pairs, keys = {}, set()
    for key, value in dict(qualifiers).items():
        key = key.lower()
        if not PURL_KEY.fullmatch(key) or key in keys:
            raise ValueError("%r is no purl qualifier key, or a repeated one" % key)
        keys.add(key)
        if value:
            pairs[key] = value
    if pairs:
        text += "?" + "&".join("%s=%s" % (key, purl_encode(pairs[key])) for key in sorted(pairs))
    return text


def debian_package(name, version, architecture, **fields):
    package = {
        "SPDXID": spdx_id("Debian", name, version or "any", architecture),
        "name": name,
        "supplier": "Organization: Debian",
        "downloadLocation": "NOASSERTION",
        "filesAnalyzed": False,
        "licenseConcluded": "NOASSERTION",
        "licenseDeclared": "NOASSERTION",
        "copyrightText": "NOASSERTION",
        "externalRefs": [{"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
                          "referenceLocator": purl("deb", VENDOR_ID, name, version, {
                              "arch": architecture, "distro": DISTRO})}],
    }
    if version:
        package["versionInfo"] = version
    package.update(fields)
    return package


def runtime_packages(deb):
    """(name, constraint) of each package the .deb's Depends names."""
    # Imported here: only the bill needs Debian's python3-debian, and the purl
    # tests import this module with whatever python3 they find.
    from debian.deb822 import PkgRelation

    depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], check=True,
                             capture_output=True, text=True).stdout.strip()
    if not depends:
        # Which parse_relations would read as one package with no name.
        return []
    # Of alternatives, the first is what a resolver installs by default.
    return [(alternatives[0]["name"], PkgRelation.str([alternatives[:1]]))
            for alternatives in PkgRelation.parse_relations(depends)]


# What GCC links into every program from the root it builds in, beside the
# libraries the program runs with: the C library's start files (libc6-dev)
# and its own (libgcc-N-dev); a cross build's, their -ARCH-cross packages.
START_FILES = r"(libc6-dev|libgcc-[0-9]+-dev)"


def buildinfo_versions(path):
    """{package: version} of the Installed-Build-Depends of the .buildinfo
    PATH, the architecture it was built on and the one built for."""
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


def installed_as(package, architecture):
    """PACKAGE as dpkg names the one installed here for ARCHITECTURE, or for
    all."""
    found = subprocess.run(["dpkg-query", "-W", "-f", "${binary:Package} ${Architecture}\n",
                            package], capture_output=True, text=True).stdout.split()
    for name, installed_architecture in zip(found[::2], found[1::2]):
        if installed_architecture in (architecture, "all"):
            return name
    sys.exit("%s is not installed here, to tell its source package" % package)


def as_held(package, held, buildinfo):
    """What this machine knows of PACKAGE, at the version the build root of
    BUILDINFO held, HELD (None: this machine's own build): its source
    package's version is this machine's where the two versions agree, and
    not known where they do not."""
    record = third_party.package_record(package)
    if held is None:
        return record
    version = held.get(record["package"])
    if version is None:
        sys.exit("%s names no %s" % (buildinfo, record["package"]))
    if version == record["version"]:
        return record
    return dict(record, version=version, sourceVersion=None)


def start_files(held, architecture, built_for, buildinfo):
    """A record of each package of HELD, a root of ARCHITECTURE that built
    for BUILT_FOR, whose start files GCC linked in, with its licence."""
    pattern = START_FILES
    if built_for != architecture:
        pattern += re.escape("-%s-cross" % built_for)
    records = []
    for package in sorted(held):
        if not re.fullmatch(pattern, package):
            continue
        record = as_held(installed_as(package, architecture), held, buildinfo)
        licence = third_party.licence_of(record["source"])
        if licence is None:
            sys.exit("%s (source package %s) is linked in, but its licence is not known"
                     % (package, record["source"]))
        records.append(dict(record, licence=licence[1]))
    if not records:
        sys.exit("%s names no package of the start files that GCC links in" % buildinfo)
    return records


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    dist, output, source_archive = sys.argv[1], sys.argv[2], sys.argv[3]
    trees = [tree_facts(path) for path in sys.argv[4:]]
    first = trees[0]
    name, version = first["name"], first["version"]
    supplier = "Organization: " + first["vendor"]

    packages = {}
    relationships = []

    def add(package):
        packages.setdefault(package["SPDXID"], package)
        return package["SPDXID"]

    def file_package(file_name, purpose, comment):
        return add({
            "SPDXID": spdx_id("File", file_name),
            "name": file_name,
            "packageFileName": file_name,
            "versionInfo": version,
            "supplier": supplier,
            "downloadLocation": "NOASSERTION",
            "filesAnalyzed": False,
            "checksums": [{"algorithm": "SHA256",
                           "checksumValue": sha256(os.path.join(dist, file_name))}],
            "licenseConcluded": "NOASSERTION",
            "licenseDeclared": "MIT",
            "copyrightText": "NOASSERTION",
            "primaryPackagePurpose": purpose,
            "comment": comment,
        })

    def installed(record):
        """A package linked in, and the source package it is built from."""
        binary = add(debian_package(
            record["package"], record["version"], record["architecture"],
            licenseDeclared=record["licence"], primaryPackagePurpose="LIBRARY"))
        source = add(debian_package(record["source"], record["sourceVersion"], "source",
                                    primaryPackagePurpose="SOURCE"))
        relationships.append((binary, "GENERATED_FROM", source))
        return binary

    source = file_package(source_archive, "SOURCE",
                          "The source of every program of the release.")
    relationships.append(("SPDXRef-DOCUMENT", "DESCRIBES", source))
    for tree in trees:
        preset = tree["preset"]
        # A .deb's record of the root it was built in.
        buildinfo = next((made for made in tree["packages"] if made.endswith(".buildinfo")), None)
        held, root_architecture, built_for = buildinfo_versions(buildinfo) if buildinfo else \
            (None, None, None)
        program = add({
            "SPDXID": spdx_id("Program", preset),
            "name": name,
            "versionInfo": version,
            "supplier": supplier,
            "downloadLocation": "NOASSERTION",
            "filesAnalyzed": False,
            "licenseConcluded": "NOASSERTION",
            "licenseDeclared": "MIT",
            "copyrightText": "NOASSERTION",
            "primaryPackagePurpose": "APPLICATION",
            "comment": "%s, as the %s preset builds it." % (tree["program"], preset),
        })
        relationships.append((program, "GENERATED_FROM", source))
        for made in sorted(tree["packages"], key=os.path.basename):
            artifact = os.path.basename(made)
            if "-dbgsym_" in artifact:
                # The program's debugging sections, not the program.
                package = file_package(artifact, "INSTALL", "The debug symbols of the program "
                                       "that the %s preset builds." % preset)
                relationships.append(("SPDXRef-DOCUMENT", "DESCRIBES", package))
                relationships.append((package, "GENERATED_FROM", program))
                continue
            if artifact.endswith(".buildinfo"):
                # The record of the .debs' build, not a package of the program.
                package = file_package(artifact, "FILE", "How the %s preset's Debian packages "
                                       "were built: the build root's packages, with their "
                                       "versions (.buildinfo)." % preset)
                relationships.append(("SPDXRef-DOCUMENT", "DESCRIBES", package))
                relationships.append((package, "METAFILE_OF", program))
                continue
            if artifact in ("%s_%s.dsc" % (name, version), "%s_%s.tar.xz" % (name, version)):
                # The Debian source package, which the .debs' programs are built from.
                package = file_package(artifact, "SOURCE", "The Debian source package (%s)."
                                       % ("its control file" if artifact.endswith(".dsc")
                                          else "its files"))
                relationships.append(("SPDXRef-DOCUMENT", "DESCRIBES", package))
                relationships.append((program, "GENERATED_FROM", package))
                continue
            setting_up = {name + "-release-": "dnf and zypper", name + "-archive-keyring_": "apt"}
            sets_up = next((tool for prefix, tool in setting_up.items()
                            if artifact.startswith(prefix)), None)
            if sets_up:
                # The keyring and release packages: no program, but what
                # sets up apt, or dnf and zypper, for the repository, made of the
                # source's files.
                package = file_package(artifact, "INSTALL", "The repository's entry and the "
                                       "releaser's keys, which set up %s (made by the %s "
                                       "preset)." % (sets_up, preset))
                relationships.append(("SPDXRef-DOCUMENT", "DESCRIBES", package))
                relationships.append((package, "GENERATED_FROM", source))
                continue
            package = file_package(artifact, "INSTALL" if artifact.endswith(INSTALLED)
                                   else "ARCHIVE", "Made by the %s preset." % preset)
            relationships.append(("SPDXRef-DOCUMENT", "DESCRIBES", package))
            relationships.append((package, "CONTAINS", program))
            if artifact.endswith(".deb"):
                architecture = subprocess.run(
                    ["dpkg-deb", "-f", made, "Architecture"],
                    check=True, capture_output=True, text=True).stdout.strip()
                for library, constraint in runtime_packages(made):
                    runtime = add(debian_package(
                        library, None, architecture, primaryPackagePurpose="LIBRARY",
                        comment="The .deb's Depends: %s." % constraint))
                    relationships.append((program, "DYNAMIC_LINK", runtime))
        linked = third_party.components(tree["linkMap"]) if held is None else \
            start_files(held, root_architecture, built_for, buildinfo)
        for record in linked:
            relationships.append((program, "STATIC_LINK", installed(record)))
        for tool in tree["tools"]:
            package = third_party.owner(os.path.realpath(tool))
            if package is None:
                sys.exit("no installed package ships the tool " + tool)
            record = as_held(package, held, buildinfo)
            tool_id = add(debian_package(record["package"], record["version"],
                                         record["architecture"]))
            relationships.append((tool_id, "BUILD_TOOL_OF", program))

    created = time.strftime("%Y-%m-%dT%H:%M:%SZ",
                            time.gmtime(int(first["sourceDateEpoch"])))
    # The same release names the same document: the namespace follows from
    # its files' checksums.
    digest = hashlib.sha256("".join(
        package.get("checksums", [{}])[0].get("checksumValue", "")
        for package in packages.values()).encode()).hexdigest()
    document = {
        "spdxVersion": "SPDX-2.3",
        "dataLicense": "CC0-1.0",
        "SPDXID": "SPDXRef-DOCUMENT",
        "name": "%s-%s" % (name, version),
        "documentNamespace": "https://spdx.org/spdxdocs/%s-%s-%s" % (name, version, digest),
        "creationInfo": {
            "created": created,
            # Who made the document: the project, with its own script.
            "creators": [supplier, "Tool: %s-sbom.py-%s" % (name, version)],
        },
        "packages": sorted(packages.values(), key=lambda package: package["SPDXID"]),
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
