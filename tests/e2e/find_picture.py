#!/usr/bin/env python3
"""Finds where a grab of a whole desktop shows the program's picture.

    find_picture.py GRAB.ppm SCREENSHOT.png [ROW]

Prints the left and top of the 640 x 480 picture, shown at scale 1, within
GRAB.ppm: where the first 200 pixels of pixel row ROW (a row with text on
it; 5 unless given) of SCREENSHOT.png, in its palette's colours, stand in
the grab (the rest of the row may hold a cursor the screenshot has not).
Exit status 1, with a line saying so, where they stand nowhere."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_grab import read_indexed_png, read_ppm  # noqa: E402


def main(argv):
    if len(argv) not in (3, 4):
        sys.exit(__doc__)
    width, _, grab = read_ppm(argv[1])
    sw, _, rows, palette = read_indexed_png(argv[2])
    row = int(argv[3]) if len(argv) == 4 else 5
    wanted = b"".join(bytes(palette[v]) for v in rows[row][:200])
    at = grab.find(wanted)
    while at >= 0 and at % 3 != 0:
        at = grab.find(wanted, at + 1)
    if at < 0:
        print(f"row {row} of the screenshot is nowhere in the grab")
        return 1
    pixel = at // 3
    print(pixel % width, pixel // width - row)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
