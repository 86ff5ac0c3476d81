#!/usr/bin/env python3
"""Checks that two of the program's screenshots show the same frame.

    same_frame.py A.png B.png SKIP_ROWS

A and B are indexed PNGs (the program's --screenshot or F12 files). They
show the same frame when their palettes are the same and every pixel from
row SKIP_ROWS down has the same colour: the rows above hold the rate
display, whose figures are measured and differ from run to run. Exit
status 0 when they do.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from compare_grab import read_indexed_png  # noqa: E402


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    a_path, b_path, skip = argv[1], argv[2], int(argv[3])
    aw, ah, a_rows, a_palette = read_indexed_png(a_path)
    bw, bh, b_rows, b_palette = read_indexed_png(b_path)
    if (aw, ah) != (bw, bh):
        print(f"{a_path} is {aw}x{ah}, {b_path} is {bw}x{bh}")
        return 1
    if a_palette != b_palette:
        print(f"the palettes differ: {a_palette} and {b_palette}")
        return 1
    faults = 0
    for y in range(skip, ah):
        for x in range(aw):
            a = a_palette[a_rows[y][x]]
            b = b_palette[b_rows[y][x]]
            if a != b:
                if faults < 10:
                    print(f"({x}, {y}): {a_path} shows {a}, {b_path} {b}")
                faults += 1
    if faults:
        print(f"{faults} pixels differ below row {skip}")
        return 1
    print(f"the same frame below row {skip}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
