#!/usr/bin/env python3
"""The third-party notices of a package as its user reads them: each Debian
package they name is installed at the version named and built from the
source package named, and they name exactly the source packages that the
release's manifest (packaging/manifest.json, its "linked") expects of PRESET;
with crlf, every line ends in CR LF, as Windows' own tools want.

usage: python3 -m tests.package.check-notices NOTICES PRESET [crlf]
"""

import re
import sys

from release.tests import linked


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    notices, preset = sys.argv[1], sys.argv[2]
    failures = []

    def fail(message):
        failures.append(message)
        print("FAILED: %s: %s" % (notices, message))

    with open(notices, "rb") as file:
        lines = file.read().split(b"\n")[:-1]
    if sys.argv[3:] == ["crlf"] and not all(line.endswith(b"\r") for line in lines):
        fail("not every line ends in CR LF")
    named = []
    for line in lines:
        match = re.fullmatch(r"- [^:]*: (\S+) (\S+) \((\S+)\), built from Debian's source "
                             r"package (\S+) (\S+);", line.decode("utf-8").rstrip("\r"))
        if match:
            named.append(dict(zip(("package", "version", "architecture", "source",
                                   "sourceVersion"), match.groups())))
    linked.check_static(preset, named, fail)
    if failures:
        sys.exit(1)
    print("the notices name, as installed: " + ", ".join(
        "%(package)s %(version)s (%(architecture)s)" % record for record in named))


if __name__ == "__main__":
    main()
