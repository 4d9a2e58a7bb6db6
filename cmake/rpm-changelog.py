#!/usr/bin/env python3
"""Writes the Debian changelog's entries as an RPM spec's %changelog (without
the %changelog line), newest first: a heading line of each entry's date,
author, version and RPM release, then its items, each `- ` and its
continuation lines indented.

usage: rpm-changelog.py CHANGELOG RELEASE OUTPUT
"""

import email.utils
import subprocess
import sys
import time


def entries(changelog):
    """(version, maintainer, timestamp, items) of every entry, newest first."""
    text = subprocess.run(["dpkg-parsechangelog", "-l", changelog, "--all", "--format", "rfc822"],
                          check=True, capture_output=True, text=True).stdout
    for stanza in filter(None, text.split("\n\n")):
        fields, key = {}, None
        for line in stanza.split("\n"):
            if line.startswith(" "):
                fields[key] += "\n" + line[1:]
            else:
                key, _, value = line.partition(":")
                fields[key] = value.strip()
        # Changes: the entry's own heading, a " ." line, then its items.
        items, item = [], None
        for line in fields["Changes"].split("\n")[2:]:
            text = line.strip()
            if text.startswith("* "):
                item = [text[2:]]
                items.append(item)
            elif text and item is not None:
                item.append(text)
        yield fields["Version"], fields["Maintainer"], int(fields["Timestamp"]), items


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
