#!/usr/bin/env python3
"""Writes the page's terminal font: the system's DejaVu Sans Mono cut down to
the graphics of code page 437, whose code points it reads from the table the
terminal drawing uses, as a WOFF file.

    make_font.py CODE_PAGE_437_HEADER FONT_TTF OUTPUT_WOFF
"""
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def code_points(header):
    with open(header, encoding="utf-8") as table:
        text = table.read()
    body = text[text.index("CODE_PAGE_437 = {"):]
    body = body[:body.index("};")]
    points = [int(value, 16) for value in re.findall(r"0x([0-9A-Fa-f]{4})", body)]
    if len(points) != 256:
        sys.exit(f"make_font.py: {header} holds {len(points)} codes, not 256")
    return sorted(set(points))


def main():
    header, font_file, output = sys.argv[1:4]
    wanted = code_points(header)
    font = TTFont(font_file)
    missing = [point for point in wanted if point not in font.getBestCmap()]
    if missing:
        sys.exit("make_font.py: the font lacks " + " ".join(f"U+{p:04X}" for p in missing))
    options = subset.Options()
    options.flavor = "woff"
    options.layout_features = []
    options.name_IDs = ["*"]  # the copyright and licence entries stay
    options.notdef_outline = True
    options.drop_tables += ["FFTM"]  # the maker's timestamps, which subsetting cannot keep
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=wanted)
    subsetter.subset(font)
    font.flavor = "woff"
    font.save(output)


if __name__ == "__main__":
    main()
