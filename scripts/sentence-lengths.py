#!/usr/bin/env python3
"""Words per sentence in Markdown documents: the mean, the longest and how many pass a limit.

Run by hand, not by the test command:

    python3 scripts/sentence-lengths.py README.md docs/*.md
    python3 scripts/sentence-lengths.py --longest 5 docs/architecture.md

A sentence ends at '.', '!' or '?' before white space. A list item, a table cell and a
paragraph each start a new sentence; a colon or a semicolon ends none. Code blocks and
headings are left out; inline code and a quoted text count as the words they hold, and a
full stop inside them ends nothing.
"""

import argparse
import re
import sys

LIMIT = 48
LIST_ITEM = re.compile(r"^\s*(?:[-*+]|\d+\.)\s+")
SENTENCE_END = re.compile(r"(?<=[.!?])\s+")
WORD = re.compile(r"\w", re.UNICODE)


def blocks(text):
    """The document's prose, one string per paragraph, list item or table cell."""
    out, current = [], []
    fenced = False
    previous_blank = True

    def flush():
        if current:
            out.append(" ".join(current))
            current.clear()

    for line in text.splitlines():
        stripped = line.strip()
        if stripped.startswith("```"):
            flush()
            fenced = not fenced
            continue
        if fenced:
            continue
        if not stripped:
            flush()
            previous_blank = True
            continue
        # An indented block after a blank line is code; a list item's own lines are indented less.
        if line.startswith("    ") and previous_blank and not current:
            continue
        previous_blank = False
        if stripped.startswith("#") or stripped.startswith("!["):
            flush()
            continue
        if stripped.startswith("|"):
            flush()
            cells = [c.strip() for c in stripped.strip("|").split("|")]
            if all(re.fullmatch(r":?-+:?", c) for c in cells if c):
                continue
            out.extend(c for c in cells if c)
            continue
        if LIST_ITEM.match(line):
            flush()
            line = LIST_ITEM.sub("", line, count=1)
        current.append(line.strip())
    flush()
    return out


def shield(block):
    """Full stops inside inline code and quoted texts end no sentence."""
    def plain(match):
        return match.group(0).replace(".", "·").replace("!", "·").replace("?", "·")

    block = re.sub(r"`[^`]*`", plain, block)
    return re.sub(r"\"[^\"]*\"", plain, block)


def sentences(text):
    for block in blocks(text):
        for sentence in SENTENCE_END.split(shield(block)):
            words = [w for w in sentence.split() if WORD.search(w)]
            if words:
                yield len(words), sentence.replace("·", ".")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("files", nargs="+")
    parser.add_argument("--longest", type=int, default=0, help="print the N longest sentences")
    args = parser.parse_args()
    print(f"{'document':28} {'sentences':>9} {'mean':>6} {'longest':>7} {'over ' + str(LIMIT):>7}")
    for path in args.files:
        with open(path, encoding="utf-8") as f:
            found = list(sentences(f.read()))
        if not found:
            continue
        lengths = [n for n, _ in found]
        mean = sum(lengths) / len(lengths)
        over = sum(1 for n in lengths if n > LIMIT)
        print(f"{path:28} {len(lengths):9} {mean:6.1f} {max(lengths):7} {over:7}")
        for n, sentence in sorted(found, key=lambda pair: -pair[0])[: args.longest]:
            print(f"  {n:4}  {sentence[:160]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
