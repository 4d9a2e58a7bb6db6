"""Prints the commands of one section of the project's page: the text of
every <pre><code> block from the heading whose id is ID to the next heading
of the same or a higher level, as a browser copies it (entities decoded),
each block followed by a NUL byte. Fails when no heading has that id.

  mapfile -d '' blocks < <(/usr/bin/python3 page-commands.py PAGE ID)

usage: page-commands.py PAGE ID
"""

import sys

import html5lib

HEADINGS = {"h1": 1, "h2": 2, "h3": 3, "h4": 4, "h5": 5, "h6": 6}


def codes(element):
    """The outermost <code> elements inside ELEMENT."""
    for child in element:
        if child.tag == "code":
            yield child
        else:
            yield from codes(child)


def sections(tree):
    """{heading id: [text of each <pre><code> block of its section]} of the
    page's TREE (html5lib's, without namespaces)."""
    found = {}
    open_ = []  # [(level, id)] of the sections the walk is in
    for element in tree.iter():
        if element.tag in HEADINGS:
            level = HEADINGS[element.tag]
            while open_ and open_[-1][0] >= level:
                open_.pop()
            open_.append((level, element.get("id")))
            if element.get("id") is not None:
                found.setdefault(element.get("id"), [])
        elif element.tag == "pre":
            # html5lib drops the line break just after <pre>, as a browser does.
            for code in codes(element):
                for _, name in open_:
                    if name is not None:
                        found[name].append("".join(code.itertext()))
    return found


def blocks(page, name):
    """The blocks of the section whose heading's id is NAME in the page's
    text PAGE, or None when no heading has that id."""
    return sections(html5lib.parse(page, namespaceHTMLElements=False)).get(name)


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as file:
        found = blocks(file.read(), sys.argv[2])
    if found is None:
        print("page-commands.py: %s has no heading with id %s" % (sys.argv[1], sys.argv[2]),
              file=sys.stderr)
        return 1
    for text in found:
        sys.stdout.buffer.write(text.encode("utf-8") + b"\0")
    return 0


if __name__ == "__main__":
    sys.exit(main())
