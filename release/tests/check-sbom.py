#!/usr/bin/env python3
"""The release's bill of materials as a scanner reads it: it parses as JSON,
holds the fields that SPDX 2.3 requires of a document and of each package,
names as its creators an organisation and a tool, its relationships join
packages it holds, its licences are valid SPDX expressions, every checksum
matches the file of that name in DIST, every file of DIST but SHA256SUMS and
the bill itself is described, and every Debian package carries a purl in
the canonical form with its name, version, architecture and distribution.
Each program names what the release's manifest (packaging/manifest.json, its
"linked") expects of its preset: the Debian packages it links in
statically, each installed at the version named and built from the source
package (a component of its own) that it is GENERATED_FROM, and the
packages it runs with. A .deb's program was built in a root of its own:
each package its bill names it linked and built with is one that its
.buildinfo (a METAFILE_OF it) names among the root's, at that version.

usage: python3 -m release.tests.check-sbom SBOM DIST
"""

import hashlib
import json
import os
import re
import sys
from urllib.parse import quote, unquote

from debian.deb822 import BuildInfo
from license_expression import get_spdx_licensing

from release.tests import linked

failures = []


def fail(message):
    failures.append(message)
    print("FAILED: " + message)


def canonical(part):
    """PART decoded, where it is percent-encoded as a canonical purl's
    components are: every character but the unreserved ones (ASCII letters
    and digits, . - _ ~) and the colon as %XX of its UTF-8 bytes, upper case,
    and no other; else None."""
    try:
        text = unquote(part, errors="strict")
    except UnicodeDecodeError:
        return None
    return text if quote(text, safe=":") == part else None


def purl_fields(package):
    """(namespace, name, version, qualifiers) of a package's purl, decoded,
    or None where it has none, or one not in the canonical form: its parts
    each percent-encoded as canonical() says, its qualifiers sorted by key."""
    for ref in package.get("externalRefs", []):
        if ref.get("referenceType") == "purl":
            match = re.fullmatch(r"pkg:deb/([^/]+)/([^@?]+)(?:@([^?]+))?\?(.*)",
                                 ref["referenceLocator"])
            if not match:
                return None
            pairs = [pair.split("=", 1) for pair in match.group(4).split("&")]
            keys = [pair[0] for pair in pairs]
            parts = [match.group(1), match.group(2), match.group(3) or ""] + \
                [pair[1] for pair in pairs if len(pair) == 2]
            decoded = [canonical(part) for part in parts]
            if None in decoded or len(decoded) != 3 + len(keys) or keys != sorted(set(keys)) or \
                    not all(re.fullmatch(r"[a-z._-][a-z0-9._-]*", key) for key in keys):
                return None
            return (decoded[0], decoded[1], decoded[2] or None, dict(zip(keys, decoded[3:])))
    return None


def buildinfo_versions(path):
    """{package: version} of the Installed-Build-Depends of the .buildinfo
    PATH, as python3-debian reads it."""
    with open(path, encoding="utf-8") as file:
        relations = BuildInfo(file).relations["installed-build-depends"]
    if not relations:
        fail("%s has no Installed-Build-Depends" % path)
    return {alternatives[0]["name"]: alternatives[0]["version"][1] for alternatives in relations
            if alternatives[0]["version"]}


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sbom_path, dist = sys.argv[1], sys.argv[2]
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
    creators = creation.get("creators", [])
    if sorted(creator.split(":")[0] for creator in creators) != ["Organization", "Tool"]:
        fail("creationInfo.creators is not an organisation and a tool: %r" % creators)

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

    by_id = {package.get("SPDXID"): package for package in packages}
    related = {}
    for relationship in document.get("relationships", []):
        related.setdefault((relationship.get("spdxElementId"),
                            relationship.get("relationshipType")), []).append(
            by_id.get(relationship.get("relatedSpdxElement"), {}))
    for package in packages:
        if package.get("supplier") != "Organization: Debian":
            continue
        fields = purl_fields(package)
        if fields is None or fields[1] != package["name"] or \
                fields[2] != package.get("versionInfo") or \
                set(fields[3]) != {"arch", "distro"} or \
                not fields[3]["distro"].startswith(fields[0] + "-"):
            fail("%s has no canonical purl of its name, version, arch and distro" %
                 package["SPDXID"])

    programs = [package for package in packages if package.get("primaryPackagePurpose") ==
                "APPLICATION"]
    # What each .deb's build recorded of its root, by the program it built.
    recorded = {}
    for relationship in document.get("relationships", []):
        if relationship.get("relationshipType") == "METAFILE_OF":
            name = by_id.get(relationship.get("spdxElementId"), {}).get("packageFileName", "")
            recorded[relationship.get("relatedSpdxElement")] = (
                name, buildinfo_versions(os.path.join(dist, name)))
    presets = []
    for program in programs:
        preset = program["SPDXID"][len("SPDXRef-Program-"):]
        presets.append(preset)
        named = []
        for binary in related.get((program["SPDXID"], "STATIC_LINK"), []):
            sources = related.get((binary.get("SPDXID"), "GENERATED_FROM"), [])
            fields = purl_fields(binary)
            if len(sources) != 1 or fields is None:
                fail("%s links %s, which has no purl or not one source package" % (
                    program["SPDXID"], binary.get("SPDXID")))
                continue
            named.append({"package": binary["name"], "version": binary.get("versionInfo"),
                          "architecture": fields[3]["arch"], "source": sources[0]["name"],
                          "sourceVersion": sources[0].get("versionInfo")})
            if purl_fields(sources[0]) is None or purl_fields(sources[0])[3]["arch"] != "source":
                fail("the source package %s has no purl with arch=source" % sources[0]["SPDXID"])
        installed = linked.installed
        if program["SPDXID"] in recorded:
            # Built elsewhere: each tool and each package linked in is one of
            # the build's .buildinfo, at its version there.
            buildinfo, versions = recorded[program["SPDXID"]]
            for tool in packages:
                if program in related.get((tool.get("SPDXID"), "BUILD_TOOL_OF"), []) and \
                        versions.get(tool["name"]) != tool.get("versionInfo"):
                    fail("%s names the tool %s %s, where %s has %s" % (
                        program["SPDXID"], tool["name"], tool.get("versionInfo"), buildinfo,
                        versions.get(tool["name"], "none")))
            by_name = {(record["package"], record["architecture"]): record for record in named}

            def installed(package, architecture, versions=versions, by_name=by_name):
                record = by_name.get((package, architecture))
                if record is None:
                    return linked.installed(package, architecture)
                return (versions.get(package), record["source"], record["sourceVersion"])
        linked.check_static(preset, named, lambda message, program=program: fail(
            "%s %s" % (program["SPDXID"], message)), installed=installed)
        runtime = sorted(package["name"] for package in
                         related.get((program["SPDXID"], "DYNAMIC_LINK"), []))
        wanted_runtime = sorted(linked.expected(preset)[1])
        if runtime != wanted_runtime:
            fail("%s runs with %s, not %s" % (program["SPDXID"], runtime, wanted_runtime))
    wanted = sorted(linked.presets())
    if sorted(presets) != wanted:
        fail("the bill holds the programs of %s, not of %s" % (sorted(presets), wanted))
    if failures:
        sys.exit(1)
    print("%s: SPDX 2.3, %d packages, every checksum right, every program's linked packages "
          "as expected" % (sbom_path, len(packages)))


if __name__ == "__main__":
    main()
