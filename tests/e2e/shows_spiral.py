#!/usr/bin/env python3
"""Checks that a grab shows the spiral, of a frame not known beforehand.

    shows_spiral.py GRAB.ppm COOL.png WARM.png

COOL.png and WARM.png are the program's own screenshots, one in each colour
ramp. The grab shows the spiral when it has at least MIN_LIT lit (not
black) pixels, and every one of them has a colour of one of the two ramps.
Exit status 0 when it does."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_grab import read_indexed_png, read_ppm  # noqa: E402

MIN_LIT = 500


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    width, height, grab = read_ppm(argv[1])
    colours = set()
    for path in argv[2:]:
        colours.update(tuple(c) for c in read_indexed_png(path)[3])
    lit = foreign = 0
    for i in range(0, len(grab), 3):
        c = tuple(grab[i:i + 3])
        if c == (0, 0, 0):
            continue
        lit += 1
        if c not in colours:
            foreign += 1
    print(f"{lit} lit pixels in {width}x{height}, {foreign} of colours of neither ramp")
    return 0 if lit >= MIN_LIT and foreign == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
