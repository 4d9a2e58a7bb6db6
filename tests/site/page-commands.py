"""Prints the commands of one section of the project's page: the text of
every <pre><code> block from the heading whose id is ID to the next heading
of the same or a higher level, as a browser copies it (entities decoded),
each block followed by a NUL byte. Fails when no heading has that id.

  mapfile -d '' blocks < <(/usr/bin/python3 page-commands.py PAGE ID)

usage: page-commands.py PAGE ID
"""

import html.parser
import sys

HEADINGS = {"h1": 1, "h2": 2, "h3": 3, "h4": 4, "h5": 5, "h6": 6}


class Blocks(html.parser.HTMLParser):
    """Collects, by heading id, the text of the <pre><code> blocks of each
    section of a page."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open = []      # [(level, id)] of the sections the parser is in
        self.sections = {}  # id: [block text]
        self.pre = 0        # depth of <pre> elements around the parser
        self.code = None    # the text of the block being read, or None
        self.after_pre = False

    def handle_starttag(self, tag, attrs):
        self.after_pre = False
        if tag in HEADINGS:
            level = HEADINGS[tag]
            while self.open and self.open[-1][0] >= level:
                self.open.pop()
            name = dict(attrs).get("id")
            self.open.append((level, name))
            if name is not None:
                self.sections.setdefault(name, [])
        elif tag == "pre":
            self.pre += 1
            self.after_pre = True
        elif tag == "code" and self.pre and self.code is None:
            self.code = []

    def handle_endtag(self, tag):
        self.after_pre = False
        if tag == "pre" and self.pre:
            self.pre -= 1
        elif tag == "code" and self.code is not None:
            text = "".join(self.code)
            for _, name in self.open:
                if name is not None:
                    self.sections[name].append(text)
            self.code = None

    def handle_data(self, data):
        # A line break just after <pre> is no part of its text.
        if self.after_pre and data.startswith("\n"):
            data = data[1:]
        elif self.after_pre and data.startswith("\r\n"):
            data = data[2:]
        self.after_pre = False
        if self.code is not None:
            self.code.append(data)


def blocks(page, name):
    """The blocks of the section whose heading's id is NAME in the page's
    text PAGE, or None when no heading has that id."""
    parser = Blocks()
    parser.feed(page)
    parser.close()
    return parser.sections.get(name)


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
