#!/usr/bin/env python3
"""Writes the release's software bill of materials, SPDX 2.3 in JSON: each
file of the release with its SHA-256; the program in each package; each
component linked statically into that program, with its version, licence,
supplier and package URL; the tools that built it. Everything comes from
the files of DIST and the record (bom.json) that each TREE's build wrote of
its program; the creation time is the changelog's date, so that a rebuild
gives the same bytes.

usage: sbom.py DIST OUTPUT SOURCE-ARCHIVE TREE...
"""

import hashlib
import json
import os
import re
import sys
import time
from urllib.parse import quote


def spdx_id(*parts):
    return "SPDXRef-" + re.sub(r"[^A-Za-z0-9.-]+", "-", "-".join(parts))


def sha256(path):
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def purl(record):
    return "pkg:deb/debian/%s@%s?arch=%s" % (
        record["package"], quote(record["version"], safe=""), record["architecture"])


def debian_package(record):
    return {
        "SPDXID": spdx_id("Debian", record["package"], record["version"], record["architecture"]),
        "name": record["package"],
        "versionInfo": record["version"],
        "supplier": "Organization: Debian",
        "downloadLocation": "NOASSERTION",
        "filesAnalyzed": False,
        "sourceInfo": "built from Debian's source package %s %s"
                      % (record["source"], record["sourceVersion"]),
        "licenseConcluded": "NOASSERTION",
        "licenseDeclared": record.get("licence", "NOASSERTION"),
        "copyrightText": "NOASSERTION",
        "externalRefs": [{"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
                          "referenceLocator": purl(record)}],
    }


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    dist, output, source_archive, trees = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    boms = []
    for tree in trees:
        with open(os.path.join(tree, "bom.json"), encoding="utf-8") as file:
            bom = json.load(file)
        made = os.path.join(tree, "packages")
        bom["artifacts"] = sorted(name for name in os.listdir(made)
                                  if os.path.isfile(os.path.join(made, name)))
        boms.append(bom)
    first = boms[0]
    name, version, vendor = first["name"], first["version"], first["vendor"]
    supplier = "Organization: " + vendor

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

    source = file_package(source_archive, "SOURCE",
                          "The source of every program of the release.")
    relationships.append(("SPDXRef-DOCUMENT", "DESCRIBES", source))
    for bom in boms:
        program = add({
            "SPDXID": spdx_id("Program", bom["preset"]),
            "name": name,
            "versionInfo": version,
            "supplier": supplier,
            "downloadLocation": "NOASSERTION",
            "filesAnalyzed": False,
            "licenseConcluded": "NOASSERTION",
            "licenseDeclared": "MIT",
            "copyrightText": "NOASSERTION",
            "primaryPackagePurpose": "APPLICATION",
            "comment": "%s, as the %s preset builds it." % (bom["program"], bom["preset"]),
        })
        relationships.append((program, "GENERATED_FROM", source))
        for artifact in bom["artifacts"]:
            package = file_package(artifact, "INSTALL" if artifact.endswith((".deb", ".msi"))
                                   else "ARCHIVE", "Made by the %s preset." % bom["preset"])
            relationships.append(("SPDXRef-DOCUMENT", "DESCRIBES", package))
            relationships.append((package, "CONTAINS", program))
        for component in bom["components"]:
            relationships.append((program, "STATIC_LINK", add(debian_package(component))))
        for tool in bom["tools"]:
            relationships.append((add(debian_package(tool)), "BUILD_TOOL_OF", program))

    created = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(first["epoch"]))
    tools = sorted("Tool: %s-%s" % (tool["package"], tool["version"])
                   for bom in boms for tool in bom["tools"])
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
            "creators": [supplier] + sorted(set(tools)),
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
