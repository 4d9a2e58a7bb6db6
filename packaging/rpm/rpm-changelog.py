#!/usr/bin/env python3
"""Writes the Debian changelog's entries as an RPM spec's %changelog (without
the %changelog line), newest first.

usage: rpm-changelog.py CHANGELOG RELEASE OUTPUT
"""

import email.utils
import sys
import time

try:
    from debian.changelog import Changelog
except ImportError:
    sys.exit("The RPM's %changelog is read with Debian's python3-debian: install it, and run "
             "this with Debian's /usr/bin/python3 (a build tree configured before names the "
             "python3 found then: configure it with -DCATALOGO_PYTHON=/usr/bin/python3).")


def entries(changelog):
    """(version, maintainer, timestamp, items) of every entry; an item is
    its lines, the first without its `* `. A line before the first item
    (such as `[ Name ]`) is left out; a blank line within an entry is a `.`,
    as dpkg-parsechangelog writes one."""
    with open(changelog, encoding="utf-8") as file:
        blocks = list(Changelog(file, strict=True))
    for block in blocks:
        lines = [line.strip() for line in block.changes()]
        while lines and not lines[-1]:
            lines.pop()
        items, item = [], None
        for text in lines:
            if text.startswith("* "):
                item = [text[2:]]
                items.append(item)
            elif item is not None:
                item.append(text or ".")
        timestamp = email.utils.mktime_tz(email.utils.parsedate_tz(block.date))
        yield str(block.version), block.author, timestamp, items


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    changelog, release, output = sys.argv[1:]
    lines = []
    for version, maintainer, timestamp, items in entries(changelog):
        name, address = email.utils.parseaddr(maintainer)
        day = time.strftime("%a %b %d %Y", time.gmtime(timestamp))
        lines.append("* %s %s <%s> - %s-%s" % (day, name, address, version, release))
        for item in items:
            lines.append("- " + item[0])
            lines.extend("  " + text for text in item[1:])
        lines.append("")
    with open(output, "w", encoding="utf-8") as file:
        file.write("\n".join(lines).rstrip("\n") + "\n")


if __name__ == "__main__":
    main()
