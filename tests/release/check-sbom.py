#!/usr/bin/env python3
"""The release's bill of materials as a scanner reads it: it parses as JSON,
holds the fields that SPDX 2.3 requires of a document and of each package,
its relationships join packages it holds, its licences are valid SPDX
expressions, every checksum matches the file of that name in DIST, every
file of DIST but SHA256SUMS and the bill itself is described, and every
archive or object that the linker pulled into a program (its MAP) is a
package of the bill, under the name and version of the Debian package that
ships it.

usage: check-sbom.py SBOM DIST MAP...
"""

import hashlib
import json
import os
import re
import subprocess
import sys

from license_expression import get_spdx_licensing

failures = []


def fail(message):
    failures.append(message)
    print("FAILED: " + message)


def linked(map_path):
    """(file, package, version) of each file the linker pulled in, as the
    package tests read them."""
    script = os.path.join(os.path.dirname(__file__), "..", "package", "linked-packages.sh")
    lines = subprocess.run(["bash", script, map_path], capture_output=True, text=True,
                           check=True).stdout.splitlines()
    return [line.split(" ") for line in lines]


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    sbom_path, dist, maps = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(sbom_path, encoding="utf-8") as file:
        document = json.load(file)

    for field in ("spdxVersion", "dataLicense", "SPDXID", "name", "documentNamespace",
                  "creationInfo"):
        if field not in document:
            fail("the document has no " + field)
    if document.get("spdxVersion") != "SPDX-2.3" or document.get("dataLicense") != "CC0-1.0" \
            or document.get("SPDXID") != "SPDXRef-DOCUMENT":
        fail("the document is not SPDX-2.3, CC0-1.0, SPDXRef-DOCUMENT")
    creation = document.get("creationInfo", {})
    if not re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", creation.get("created", "")):
        fail("creationInfo.created is not a UTC time: %r" % creation.get("created"))
    if not creation.get("creators"):
        fail("creationInfo names no creator")

    licensing = get_spdx_licensing()
    packages = document.get("packages", [])
    ids = {"SPDXRef-DOCUMENT"}
    described = {}
    for package in packages:
        for field in ("SPDXID", "name", "downloadLocation"):
            if field not in package:
                fail("a package has no %s: %s" % (field, package))
        if not re.fullmatch(r"SPDXRef-[A-Za-z0-9.-]+", package.get("SPDXID", "")):
            fail("%r is no SPDX identifier" % package.get("SPDXID"))
        if package.get("SPDXID") in ids:
            fail("two elements are %s" % package.get("SPDXID"))
        ids.add(package.get("SPDXID"))
        for field in ("licenseDeclared", "licenseConcluded"):
            value = package.get(field, "NOASSERTION")
            if value not in ("NOASSERTION", "NONE") and licensing.validate(value).errors:
                fail("%s of %s, %r, is no SPDX expression" % (field, package["name"], value))
        for checksum in package.get("checksums", []):
            path = os.path.join(dist, package.get("packageFileName", ""))
            if not os.path.isfile(path):
                fail("%s has a checksum but no file in %s" % (package["name"], dist))
                continue
            with open(path, "rb") as file:
                actual = hashlib.sha256(file.read()).hexdigest()
            if checksum != {"algorithm": "SHA256", "checksumValue": actual}:
                fail("the checksum of %s is not the file's" % package["name"])
            described[package["packageFileName"]] = package["SPDXID"]
    for relationship in document.get("relationships", []):
        for end in ("spdxElementId", "relatedSpdxElement"):
            if relationship.get(end) not in ids:
                fail("a relationship names %r, which the document lacks" % relationship.get(end))

    expected = set(os.listdir(dist)) - {"SHA256SUMS", "SHA256SUMS.asc",
                                        os.path.basename(sbom_path)}
    if set(described) != expected:
        fail("the bill describes %s, and %s holds %s" % (sorted(described), dist,
                                                          sorted(expected)))

    components = {(package["name"], package.get("versionInfo")) for package in packages}
    for map_path in maps:
        for path, package, version in linked(map_path):
            if package == "-":
                fail("no package ships %s, which the linker pulled in" % path)
            elif (package, version) not in components:
                fail("%s %s, whose %s the linker pulled in, is not in the bill" % (
                    package, version, path))
    if failures:
        sys.exit(1)
    print("%s: SPDX 2.3, %d packages, every checksum right, every linked package there"
          % (sbom_path, len(packages)))


if __name__ == "__main__":
    main()
