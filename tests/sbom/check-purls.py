#!/usr/bin/env python3
"""The package URLs of the bill of materials, built by the purl() of the bill's
maker itself (release/sbom.py, imported), against TABLE's rows: each the parts of a
purl and the canonical purl worked out by hand, or "refused" where purl()
must raise ValueError. Every row is tried; a failing one is printed with
what purl() gave.

usage: python3 -m tests.sbom.check-purls TABLE
"""

import sys

from release import sbom


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    passed = failed = 0
    with open(sys.argv[1], encoding="utf-8") as table:
        rows = [(number, line.rstrip("\n")) for number, line in enumerate(table, 1)
                if line.strip() and not line.startswith("#")]
    for number, line in rows:
        fields = line.split("\t")
        if len(fields) < 5:
            sys.exit("%s:%d: not a type, namespace, name, version, qualifiers and a purl" % (
                sys.argv[1], number))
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
            passed += 1
            print("as expected: line %d: %s" % (number, actual))
        else:
            failed += 1
            print("FAILED: line %d: purl%r\n  gave     %s\n  expected %s" % (
                number, parts, actual, expected))
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed or not passed else 0)


if __name__ == "__main__":
    main()
