"""The fenced blocks of a Markdown page, at any indent (a block of a
numbered list's step stands indented under it), each with the HTML
comments on the lines just above it and the section it stands in, for the
checks of the documents. (A named block's commands, to run, are
release/page_commands.py's to print.)

A block opens at a line of three or more backticks or tildes, after any
indent, and closes at a line of at least as many of the same, alone; its
lines lose the opening fence's indent.
"""

import collections
import re

FENCE = re.compile(r"^( *)(`{3,}|~{3,})(.*)$")
COMMENT = re.compile(r"^ *<!--(.*?)-->\s*$")
HEADING = re.compile(r"^(#{1,6}) +(.*?)\s*#*\s*$")
NAMED = re.compile(r"\s*commands:\s*(\S+)\s*")

Block = collections.namedtuple("Block", "start end info lines comments section")
Block.__doc__ = """A fenced block: the numbers of its opening and closing
lines (from 1; the end of the page for a block left open), its info
string, its lines, the texts of the comments just above it, and the id of
the heading it stands under ("" before the first)."""


def heading_id(title):
    """The id that a heading's TITLE gets, as Python-Markdown's toc and
    GitHub make it: "Keys, and a rotation" is keys-and-a-rotation."""
    plain = re.sub(r"[^\w\s-]", "", re.sub(r"`", "", title)).strip().lower()
    return re.sub(r"[-\s]+", "-", plain)


def blocks(text):
    """The fenced blocks of the Markdown TEXT, in its order."""
    found = []
    comments = []
    section = ""
    lines = text.splitlines()
    number = 0
    while number < len(lines):
        line = lines[number]
        number += 1
        fence = FENCE.match(line)
        if not fence:
            comment = COMMENT.match(line)
            comments = comments + [comment.group(1).strip()] if comment else []
            heading = HEADING.match(line)
            if heading:
                section = heading_id(heading.group(2))
            continue
        indent, mark = len(fence.group(1)), fence.group(2)
        start, body = number, []
        closing = re.compile(r"^ *%s{%d,}\s*$" % (re.escape(mark[0]), len(mark)))
        while number < len(lines) and not closing.match(lines[number]):
            body.append(re.sub(r"^ {0,%d}" % indent, "", lines[number]))
            number += 1
        number += 1
        found.append(Block(start, min(number, len(lines)), fence.group(3).strip(), body, comments,
                           section))
        comments = []
    return found


def name(block):
    """The name that a comment above BLOCK gives it, or None."""
    for comment in block.comments:
        named = NAMED.fullmatch(comment)
        if named:
            return named.group(1)
    return None
