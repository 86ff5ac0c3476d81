#!/usr/bin/env python3
"""Checks that a grab of the window shows what the program saved.

    compare_grab.py GRAB.ppm SCREENSHOT.png SCALE [ROW COLUMN]

GRAB.ppm is the window's contents as a binary PPM (P6, 8 bits a channel);
SCREENSHOT.png is the program's own indexed screenshot (colour type 3, its
PLTE the live palette). Each window pixel is classified to the nearest
palette entry; it matches when that entry's colour is the colour expected
there.

With SCALE 1 or more, the window shows the 640 x 480 screen enlarged SCALE
times and centred, so window pixel (x, y) shows screen pixel
((x - left) // SCALE, (y - top) // SCALE), and every one of them must match.

With SCALE 0, the window is smaller than the screen and shows it shrunk to
fit, its proportions kept (the width or the height that fits, the other
rounded down), centred. The renderers sample a shrunk picture each their
own way, so a window pixel matches when its colour is that of one of the
screen pixels at or next to (one either way, across and down) the one its
centre maps to. So that a black or a partly missing picture does not pass
for one that is dark there, the lit (not black) window pixels are counted
too: the whole picture, its quarters and theirs, each that should show at
least MIN_LIT of them, shows between half and twice as many as the
screen's part under it has, shrunk.

Either way, the window outside the picture (the letterbox) is black. With
ROW and COLUMN (text cells of 8 x 16 pixels, counted from 1), the window is
expected to show that cell inverted (its attributes exclusive-or 15), as
the line editor's cursor does while it waits and the screenshot, taken
after the input ended, does not. Exit status 0 when every pixel matches.
"""

import struct
import sys
import zlib


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            while data[pos:pos + 1] not in (b"\n", b""):
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1  # the single blank before the samples
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos:pos + width * height * 3]
    if len(pixels) != width * height * 3:
        raise ValueError(f"{path}: truncated")
    return width, height, pixels


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_indexed_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos = 8
    header = None
    palette = []
    compressed = b""
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    width, height, depth, colour_type, _, _, interlace = header
    if colour_type != 3 or interlace != 0 or depth not in (1, 2, 4, 8):
        raise ValueError(f"{path}: not a plain indexed PNG")
    raw = zlib.decompress(compressed)
    stride = (width * depth + 7) // 8
    bpp = 1  # filters look one byte back for every indexed depth
    rows = []
    previous = bytearray(stride)
    pos = 0
    for _ in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                line[i] = (line[i] + paeth(a, b, c)) & 255
        per_byte = 8 // depth
        mask = (1 << depth) - 1
        values = []
        for x in range(width):
            byte = line[x // per_byte]
            shift = 8 - depth * (x % per_byte + 1)
            values.append((byte >> shift) & mask)
        rows.append(values)
        previous = line
    return width, height, rows, palette


# The parts of a shrunk picture whose lit pixels are counted: the whole,
# in 1 x 1, and the parts in 2 x 2 and 4 x 4; only those that should show
# MIN_LIT or more, as fewer are too few to count on when the renderers
# sample the screen each their own way.
PARTS = (1, 2, 4)
MIN_LIT = 40


def picture_rect(gw, gh, sw, sh, scale):
    """Where the picture is in a window of gw x gh: left, top, width and
    height, at the whole scale given or, with scale 0, shrunk to fit."""
    if scale >= 1:
        w, h = sw * scale, sh * scale
    elif gw * sh < gh * sw:
        w, h = gw, gw * sh // sw
    else:
        w, h = gh * sw // sh, gh
    return (gw - w) // 2, (gh - h) // 2, w, h


def letterbox_faults(grab, gw, gh, rect):
    """The window pixels outside the picture that are not black, as
    (x, y) pairs."""
    left, top, w, h = rect
    faults = []
    for y in range(gh):
        spans = [(0, left), (left + w, gw)] if top <= y < top + h else [(0, gw)]
        for a, b in spans:
            line = grab[(y * gw + a) * 3:(y * gw + b) * 3]
            if line.count(0) != len(line):
                faults.extend((a + x, y) for x in range(b - a) if any(line[3 * x:3 * x + 3]))
    return faults


class Faults:
    """What differs: the first few messages, and how many there are."""

    SHOWN = 10

    def __init__(self):
        self.messages = []
        self.count = 0

    def add(self, message):
        if self.count < self.SHOWN:
            self.messages.append(message)
        self.count += 1


class Palette:
    """The screenshot's palette, and which of its entries a window colour
    is nearest to."""

    def __init__(self, colours):
        self.colours = colours
        self.nearest = {}
        self.exact = True

    def classify(self, rgb):
        if rgb not in self.nearest:
            self.nearest[rgb] = min(
                range(len(self.colours)),
                key=lambda i: sum((p - q) ** 2 for p, q in zip(self.colours[i], rgb)))
            if self.colours[self.nearest[rgb]] != rgb:
                self.exact = False
        return self.nearest[rgb]


def compare_scaled(grab, gw, rect, shot, palette, scale, faults):
    """Every pixel of the picture at a whole scale. A window line that
    holds exactly the colours of its screen line is passed over whole;
    only the others are looked at pixel by pixel."""
    left, top, w, h = rect
    colours = palette.colours
    as_bytes = [bytes(c) for c in colours]
    for y in range(h):
        row = shot[y // scale]
        if y % scale == 0:
            line = b"".join(as_bytes[v] * scale for v in row)
        base = ((top + y) * gw + left) * 3
        if grab[base:base + 3 * w] == line:
            continue
        for x in range(w):
            rgb = tuple(grab[base + 3 * x:base + 3 * x + 3])
            want = row[x // scale]
            got = palette.classify(rgb)
            if colours[got] != colours[want]:
                faults.add(f"window ({left + x}, {top + y}): colour {rgb} is entry {got}, "
                           f"the screenshot has entry {want} {colours[want]}")


def compare_shrunk(grab, gw, rect, shot, palette, faults):
    """The picture shrunk: each pixel against the screen pixels around the
    one its centre maps to, and the share of lit pixels in each part of
    it."""
    left, top, w, h = rect
    sw, sh = len(shot[0]), len(shot)
    colours = palette.colours
    black = (0, 0, 0)
    screen = [[colours[v] != black for v in row] for row in shot]
    screen_colours = [[colours[v] for v in row] for row in shot]
    # Where each window column's or row's centre is on the screen.
    xs = [(2 * x + 1) * sw // (2 * w) for x in range(w)]
    ys = [(2 * y + 1) * sh // (2 * h) for y in range(h)]
    lit = [[False] * w for _ in range(h)]
    for y in range(h):
        rows = screen_colours[max(ys[y] - 1, 0):ys[y] + 2]
        base = ((top + y) * gw + left) * 3
        for x in range(w):
            rgb = tuple(grab[base + 3 * x:base + 3 * x + 3])
            got = colours[palette.classify(rgb)]
            lit[y][x] = got != black
            a, b = max(xs[x] - 1, 0), xs[x] + 2
            if not any(got in row[a:b] for row in rows):
                faults.add(f"window ({left + x}, {top + y}): colour {rgb} is {got}, none of "
                           f"the screen's around ({xs[x]}, {ys[y]})")
    # The whole picture, its quarters and their quarters: each part that
    # should show enough lit pixels shows between half and twice as many
    # as the screen's part has, shrunk.
    parts = []
    for n in PARTS:
        for i in range(n):
            for j in range(n):
                parts.append((w * i // n, w * (i + 1) // n, h * j // n, h * (j + 1) // n))
    for x0, x1, y0, y1 in parts:
        shown = sum(sum(lit[y][x0:x1]) for y in range(y0, y1))
        # The lit pixels of the screen's part under it, shrunk.
        sx0, sx1 = x0 * sw // w, x1 * sw // w
        sy0, sy1 = y0 * sh // h, y1 * sh // h
        want = sum(sum(row[sx0:sx1]) for row in screen[sy0:sy1]) * w * h / (sw * sh)
        if want >= MIN_LIT and not want / 2 <= shown <= want * 2:
            faults.add(f"window ({left + x0}..{left + x1 - 1}, {top + y0}..{top + y1 - 1}): "
                       f"{shown} pixels lit where the screen's shrunk would light about "
                       f"{want:.0f}")


def main(argv):
    if len(argv) not in (4, 6):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    grab_path, shot_path, scale = argv[1], argv[2], int(argv[3])
    gw, gh, grab = read_ppm(grab_path)
    sw, sh, shot, colours = read_indexed_png(shot_path)
    if len(argv) == 6:
        row, column = int(argv[4]), int(argv[5])
        for y in range((row - 1) * 16, row * 16):
            for x in range((column - 1) * 8, column * 8):
                shot[y][x] ^= 15
    if scale >= 1 and (gw < sw * scale or gh < sh * scale):
        print(f"grab {gw}x{gh} is smaller than {sw}x{sh} at scale {scale}")
        return 1
    if scale < 1 and gw >= sw and gh >= sh:
        print(f"grab {gw}x{gh} is not smaller than {sw}x{sh}: nothing to shrink")
        return 1
    rect = picture_rect(gw, gh, sw, sh, scale)
    left, top, w, h = rect
    palette = Palette(colours)
    faults = Faults()
    if scale >= 1:
        compare_scaled(grab, gw, rect, shot, palette, scale, faults)
    else:
        compare_shrunk(grab, gw, rect, shot, palette, faults)
    for x, y in letterbox_faults(grab, gw, gh, rect):
        faults.add(f"window ({x}, {y}): the letterbox around the picture at ({left}, {top}) "
                   f"is not black")
    if faults.count:
        print("\n".join(faults.messages))
        print(f"{faults.count} faults in the {gw}x{gh} window")
        return 1
    shown = len({v for row in shot for v in row})
    how = f"at scale {scale}" if scale >= 1 else f"shrunk to {w}x{h}"
    print(f"{sw}x{sh} {how} at ({left}, {top}) in {gw}x{gh}: all pixels match "
          f"({shown} attributes shown, colours {'exact' if palette.exact else 'nearest'})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
