"""Prints one named block of commands of the project's page: the text of
the <pre><code> block that follows the comment <!-- commands: NAME -->,
which README.md puts before each block that a user runs and the walks run
too, as a browser copies it (entities decoded). The blocks are found by
name, not by their place, so that prose and other blocks may come and go
around them. Fails when no block has that name, or two do.

Of a Markdown file (PAGE ending in .md), the same of its text: the fenced
block that follows the comment, at any indent (a step of a numbered list),
its lines without the fence's indent, as a reader copies it; HACKING.md
names the blocks of the release's cut and of the keys so, which CI runs.

  add=$(/usr/bin/python3 page_commands.py PAGE NAME)

usage: page_commands.py PAGE NAME
"""

import collections
import re
import sys

MARK = re.compile(r"\s*commands:\s*(\S+)\s*")
# A Markdown comment that names the next block, alone on its line; a fence
# that opens a block, its indent, its ticks or tildes and its info string.
MARKDOWN_MARK = re.compile(r"[ \t]*<!--(%s)-->[ \t]*" % MARK.pattern)
FENCE = re.compile(r"([ \t]*)(`{3,}|~{3,})(.*)")

# A fenced block: the numbers of its fences' lines (from 1; the text's end
# for one left open), its info string, its lines with their ends, unindented.
Fenced = collections.namedtuple("Fenced", "start end info lines")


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
    # Here, not above: a Markdown file's reader needs no HTML parser.
    import html5lib

    return named(html5lib.parse(page, namespaceHTMLElements=False))


def markdown(text):
    """The Markdown TEXT in its order: each line outside a fenced block as
    (number, line), each block as a Fenced. A block closes at a line of at
    least as many of its fence's ticks or tildes, alone."""
    lines = text.splitlines(keepends=True)
    number = 0
    while number < len(lines):
        line = lines[number].splitlines()[0]
        number += 1
        fence = FENCE.fullmatch(line)
        if not fence:
            yield number, line
            continue
        indent, ticks, info = fence.groups()
        closing = re.compile(r"[ \t]*%s{%d,}\s*" % (re.escape(ticks[0]), len(ticks)))
        start, block = number, []
        while number < len(lines) and not closing.fullmatch(lines[number]):
            inner = lines[number]
            block.append(inner[len(indent):] if inner.startswith(indent) else inner.lstrip(" \t"))
            number += 1
        number += 1
        yield Fenced(start, min(number, len(lines)), info.strip(), block)


def markdown_blocks(text):
    """{name: text of its fenced block} of the Markdown TEXT, in its order,
    refused as named() refuses."""
    found = {}
    pending = None
    for part in markdown(text):
        if isinstance(part, Fenced):
            if pending:
                found[pending] = "".join(part.lines)
                pending = None
            continue
        mark = MARKDOWN_MARK.fullmatch(part[1])
        if mark:
            if pending:
                raise ValueError("no block of commands follows the name %s" % pending)
            pending = MARK.fullmatch(mark.group(1)).group(1)
            if pending in found:
                raise ValueError("two blocks of commands are named %s" % pending)
    if pending:
        raise ValueError("no block of commands follows the name %s" % pending)
    return found


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as file:
        try:
            text = file.read()
            found = markdown_blocks(text) if sys.argv[1].endswith(".md") else blocks(text)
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
