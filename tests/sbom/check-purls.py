#!/usr/bin/env python3
"""A row of the bill's package URLs' table (check-purls.sh): ROW, the parts
of a purl and the canonical purl worked out by hand, or "refused" where
purl() must raise ValueError, apart by tabs, against what the purl() of the
bill's maker itself (release/sbom.py, imported) builds of the parts.
Prints the purl as expected, or fails with what purl() gave.

usage: python3 -m tests.sbom.check-purls ROW
"""

import sys

from release import sbom


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    fields = sys.argv[1].split("\t")
    if len(fields) < 5:
        sys.exit("FAILED: not a type, namespace, name, version, qualifiers and a purl")
    package_type, namespace, name, version = fields[:4]
    qualifiers, expected = fields[4:-1], fields[-1]
    parts = (package_type, None if namespace == "-" else namespace, name,
             None if version == "-" else version,
             dict(qualifier.split("=", 1) for qualifier in qualifiers))
    try:
        actual = sbom.purl(*parts)
    except ValueError as error:
        actual = "refused (%s)" % error
    if actual == expected or (expected == "refused" and actual.startswith("refused")):
        print("as expected: %s" % actual)
    else:
        sys.exit("FAILED: purl%r\n  gave     %s\n  expected %s" % (parts, actual, expected))


if __name__ == "__main__":
    main()
