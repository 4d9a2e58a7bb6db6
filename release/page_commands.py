"""Prints one named block of commands of the project's page: the text of
the <pre><code> block that follows the comment <!-- commands: NAME -->,
which README.md puts before each block that a user runs and the walks run
too, as a browser copies it (entities decoded). The blocks are found by
name, not by their place, so that prose and other blocks may come and go
around them. Fails when no block has that name, or two do.

  add=$(/usr/bin/python3 page_commands.py PAGE NAME)

usage: page_commands.py PAGE NAME
"""

import re
import sys

import html5lib

MARK = re.compile(r"\s*commands:\s*(\S+)\s*")


def named(tree):
    """{name: text of its <pre><code> block} of the page's TREE (html5lib's,
    without namespaces), in the page's order. A name given twice, or one
    that no block follows before the next name, is an error (ValueError)."""
    found = {}
    pending = None
    for element in tree.iter():
        if not isinstance(element.tag, str):  # a comment
            mark = MARK.fullmatch(element.text or "")
            if mark:
                if pending:
                    raise ValueError("no block of commands follows the name %s" % pending)
                pending = mark.group(1)
                if pending in found:
                    raise ValueError("two blocks of commands are named %s" % pending)
        elif element.tag == "code" and pending:
            # html5lib drops the line break just after <pre>, as a browser does.
            found[pending] = "".join(element.itertext())
            pending = None
    if pending:
        raise ValueError("no block of commands follows the name %s" % pending)
    return found


def blocks(page):
    """named() of the page's text PAGE."""
    return named(html5lib.parse(page, namespaceHTMLElements=False))


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as file:
        try:
            found = blocks(file.read())
        except ValueError as error:
            print("page_commands.py: %s: %s" % (sys.argv[1], error), file=sys.stderr)
            return 1
    if sys.argv[2] not in found:
        print("page_commands.py: %s has no block of commands named %s" % (sys.argv[1], sys.argv[2]),
              file=sys.stderr)
        return 1
    sys.stdout.buffer.write(found[sys.argv[2]].encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
