"""The fenced blocks of a Markdown page, at any indent (a block of a
numbered list's step stands indented under it), each with the HTML
comments on the lines just above it and the section it stands in, for the
checks of the documents. The fences are found as release/page_commands.py
finds them, which prints a named block's commands, to run.
"""

import collections
import re

from release import page_commands

COMMENT = re.compile(r"^ *<!--(.*?)-->\s*$")
HEADING = re.compile(r"^(#{1,6}) +(.*?)\s*#*\s*$")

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
    for part in page_commands.markdown(text):
        if isinstance(part, page_commands.Fenced):
            found.append(Block(part.start, part.end, part.info, "".join(part.lines).splitlines(),
                               comments, section))
            comments = []
            continue
        line = part[1]
        comment = COMMENT.match(line)
        comments = comments + [comment.group(1).strip()] if comment else []
        heading = HEADING.match(line)
        if heading:
            section = heading_id(heading.group(2))
    return found


def name(block):
    """The name that a comment above BLOCK gives it, or None."""
    for comment in block.comments:
        named = page_commands.MARK.fullmatch(comment)
        if named:
            return named.group(1)
    return None
