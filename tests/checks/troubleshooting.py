"""HACKING.md's map of what users report holds to the tables that show it:
each row of the walks' tables of refusals and of a key rotation
(release/tests/check-*-repository.sh) and of the downloads' refusals
(release/tests/check-dist.sh), whose last cells are the pattern (grep -E)
of what the package manager or the check says, has a message in the map
for its client that the pattern finds; and each message that the map gives
a client is one that a row of that client's tables finds. Says what is
amiss, a line each, and fails on it.

The map is the table of HACKING.md whose heading row begins with
"| a user of | reports |": its first cell names the client (apt, dnf,
zypper, or "a download" for the tarball, the ZIP and the MSI), its second
gives the messages, each in backticks.

usage: troubleshooting.py PAGE TESTS
TESTS is the folder of the release's tests, release/tests/.
"""

import pathlib
import re
import shlex
import sys

HEADING = "| a user of | reports |"
# Each test's client, and where each table keeps its pattern: a refusal's
# in its fourth cell, a rotation's outcome in its third ("accepted" for
# none), rows of four.
CLIENTS = {"check-apt-repository.sh": "apt", "check-dnf-repository.sh": "dnf",
           "check-zypper-repository.sh": "zypper", "check-dist.sh": "a download"}
TABLES = {"faults": 3, "rotation": 2}
COLUMNS = 4


def rows(path):
    """(table, row's name, pattern) of each row of the test PATH's tables.
    A cell "$NAME" is the value of NAME's assignment in the test."""
    text = path.read_text(encoding="utf-8")
    values = {name: shlex.split(value)[0]
              for name, value in re.findall(r"(?m)^(\w+)=('[^'\n]*'|\"[^\"$\n]*\")$", text)}
    for table, column in TABLES.items():
        found = re.search(r"(?ms)^%s=\(\n(.*?)^\)$" % table, text)
        if not found:
            continue
        lines = [line for line in found.group(1).splitlines() if not line.strip().startswith("#")]
        cells = [re.sub(r"\$(\w+)", lambda name: values.get(name.group(1), name.group(0)), cell)
                 for cell in shlex.split("\n".join(lines))]
        for start in range(0, len(cells) - COLUMNS + 1, COLUMNS):
            row = cells[start:start + COLUMNS]
            if table == "rotation" and row[column] == "accepted":
                continue
            name = row[0] if table == "faults" else "holding %s, signed by %s" % tuple(row[:2])
            yield table, name, row[column]


def mapped(page):
    """{client: [message, ...]} of the page's map, in its order."""
    found = {}
    lines = page.read_text(encoding="utf-8").splitlines()
    for number, line in enumerate(lines):
        if line.startswith(HEADING):
            for row in lines[number + 2:]:
                if not row.startswith("|"):
                    break
                cells = [cell.strip() for cell in row.strip("|").split(" | ")]
                client = next((name for name in CLIENTS.values() if cells[0].startswith(name)), cells[0])
                found.setdefault(client, []).extend(re.findall(r"`([^`]+)`", cells[1]))
            break
    return found


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    page, tests = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    messages = mapped(page)
    amiss = []
    if not messages:
        amiss.append("%s has no map whose heading row begins with %s" % (page, HEADING))
    patterns = {}
    for test, client in CLIENTS.items():
        if not (tests / test).is_file():
            amiss.append("%s has no %s, whose tables show what %s says" % (tests, test, client))
            continue
        for table, name, pattern in rows(tests / test):
            patterns.setdefault(client, []).append(pattern)
            if not any(re.search(pattern, message) for message in messages.get(client, [])):
                amiss.append("%s's %s row '%s' (saying %s) has no message for %s in the map of %s"
                             % (test, table, name, pattern, client, page.name))
    for client, said in messages.items():
        if client not in patterns:
            amiss.append("the map of %s names %s, which no test walks" % (page.name, client))
            continue
        for message in said:
            if not any(re.search(pattern, message) for pattern in patterns[client]):
                amiss.append("the map of %s gives %s the message `%s`, which no row of its tests finds"
                             % (page.name, client, message))
    for line in amiss:
        print(line)
    if not amiss:
        print("the map of %s gives each row of the tables a message, %d in all, and no other"
              % (page.name, sum(len(said) for said in messages.values())))
    return 1 if amiss else 0


if __name__ == "__main__":
    sys.exit(main())
