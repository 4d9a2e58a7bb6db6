"""Fails unless every fenced block of the Markdown pages DOC is either run
by CI or says why not: each finding is a line "FILE:LINE: ...".

A block that CI runs is named, by the comment <!-- commands: NAME --> just
above it, and LIST gives its runners: a line "DOC NAME RUNNER...", each
RUNNER a file of the tree that reads the block by its name and runs it, and
so names it. A block that CI does not run has the comment
<!-- not run by CI: REASON --> just above it instead, and may have a name
too (the page shows README's set-up blocks by name). No comment may hold
"--", which HTML does not allow in one.

In LIST, a section's id (#ID) in a name's place stands for the blocks of
that section that have neither a name nor a reason, and its runner is a
step of CI's, not a file: a provisional line, until each block is named. It
fails once the section has no such block.

usage: python3 -m tests.checks.command-blocks ROOT LIST DOC...
"""

import collections
import pathlib
import re
import sys

from tests.checks import doc_blocks

REASON = re.compile(r"not run by CI:(.*)", re.S)


def shown(root, path):
    return path.relative_to(root) if path.is_relative_to(root) else path


def runs(root, listing, docs):
    """{(DOC, NAME or #ID): (LINE, [RUNNER...])} of LIST, and its findings."""
    found, findings = {}, []
    name = shown(root, listing)
    for number, line in enumerate(listing.read_text(encoding="utf-8").splitlines(), 1):
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        if len(words) < 3:
            findings.append("%s:%d: gives no runner: %s" % (name, number, line))
        elif words[0] not in docs:
            findings.append("%s:%d: names %s, which is no page that the check reads"
                            % (name, number, words[0]))
        elif (words[0], words[1]) in found:
            findings.append("%s:%d: names %s's block %s again" % (name, number, words[0], words[1]))
        else:
            found[(words[0], words[1])] = (number, words[2:])
    return found, findings


def check(root, listing, docs):
    """The findings, and for each DOC how many blocks CI runs and how many
    say why not."""
    listed, findings = runs(root, listing, docs)
    used = set()
    counts = {}
    list_name = shown(root, listing)
    for doc in docs:
        blocks = doc_blocks.blocks((root / doc).read_text(encoding="utf-8"))
        names = collections.Counter(doc_blocks.name(block) for block in blocks)
        run = reasoned = 0
        for block in blocks:
            name = doc_blocks.name(block)
            reasons = [REASON.fullmatch(comment) for comment in block.comments]
            reasons = [reason.group(1).strip() for reason in reasons if reason]
            key = (doc, name) if (doc, name) in listed else None
            if name is not None and names[name] > 1:
                findings.append("%s:%d: another block is named %s too" % (doc, block.start, name))
            if any("--" in comment for comment in block.comments):
                findings.append("%s:%d: a comment above it holds --, which HTML does not allow in "
                                "one" % (doc, block.start))
            if reasons and not all(reasons):
                findings.append("%s:%d: says that CI does not run it, but not why"
                                % (doc, block.start))
            if key and reasons:
                findings.append("%s:%d: says that CI does not run it, and %s names its runners"
                                % (doc, block.start, list_name))
            section = (doc, "#" + block.section)
            if key is None and not reasons and name is None and section in listed:
                key = section
            if key:
                used.add(key)
                run += 1
            elif reasons:
                reasoned += 1
            elif name is None:
                findings.append("%s:%d: a block with no name, which CI cannot run, says no reason "
                                "why not (<!-- not run by CI: REASON -->)" % (doc, block.start))
            else:
                findings.append("%s:%d: the block %s, whose runners %s does not name, says no "
                                "reason why CI does not run it (<!-- not run by CI: REASON -->)"
                                % (doc, block.start, name, list_name))
        counts[doc] = (run, reasoned)
        for (listed_doc, name), (number, runners) in listed.items():
            if listed_doc != doc:
                continue
            if name.startswith("#"):
                if (doc, name) not in used:
                    findings.append("%s:%d: %s's section %s has no block without a name or a reason"
                                    % (list_name, number, doc, name))
                continue
            if not names[name]:
                findings.append("%s:%d: %s has no block named %s" % (list_name, number, doc, name))
                continue
            for runner in runners:
                path = root / runner
                if not path.is_file():
                    findings.append("%s:%d: %s, which runs %s's block %s, is no file of the tree"
                                    % (list_name, number, runner, doc, name))
                elif not re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(name),
                                   path.read_text(encoding="utf-8")):
                    findings.append("%s:%d: %s, which runs %s's block %s, does not name it"
                                    % (list_name, number, runner, doc, name))
    return findings, counts


def main():
    if len(sys.argv) < 4:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root = pathlib.Path(sys.argv[1]).resolve()
    listing = pathlib.Path(sys.argv[2]).resolve()
    docs = [str(shown(root, pathlib.Path(doc).resolve())) for doc in sys.argv[3:]]
    findings, counts = check(root, listing, docs)

    def order(finding):
        path, line = finding.split(":")[:2]
        return path, int(line)

    for finding in sorted(findings, key=order):
        print(finding)
    if findings:
        return 1
    for doc, (run, reasoned) in counts.items():
        print("%s: CI runs %d of its blocks, and %d say why CI does not run them"
              % (doc, run, reasoned))
    return 0


if __name__ == "__main__":
    sys.exit(main())
