#!/usr/bin/env python3
"""Checks that a grab of the window shows what the program saved.

    compare_grab.py GRAB.ppm SCREENSHOT.png SCALE [ROW COLUMN]

GRAB.ppm is the window's contents as a binary PPM (P6, 8 bits a channel);
SCREENSHOT.png is the program's own indexed screenshot (colour type 3, its
PLTE the live palette). The window shows the 640 x 480 screen enlarged
SCALE times and centred, so window pixel (x, y) shows screen pixel
((x - left) // SCALE, (y - top) // SCALE). Each window pixel is classified to
the nearest palette entry; it matches when that entry's colour is the colour
of the screenshot's pixel. With ROW and COLUMN (text cells of 8 x 16 pixels,
counted from 1), the window is expected to show that cell inverted (its
attributes exclusive-or 15), as the line editor's cursor does while it waits
and the screenshot, taken after the input ended, does not. Exit status 0
when every pixel matches.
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


def main(argv):
    if len(argv) not in (4, 6):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    grab_path, shot_path, scale = argv[1], argv[2], int(argv[3])
    gw, gh, grab = read_ppm(grab_path)
    sw, sh, shot, palette = read_indexed_png(shot_path)
    if len(argv) == 6:
        row, column = int(argv[4]), int(argv[5])
        for y in range((row - 1) * 16, row * 16):
            for x in range((column - 1) * 8, column * 8):
                shot[y][x] ^= 15
    if gw < sw * scale or gh < sh * scale:
        print(f"grab {gw}x{gh} is smaller than {sw}x{sh} at scale {scale}")
        return 1
    left, top = (gw - sw * scale) // 2, (gh - sh * scale) // 2

    nearest = {}

    def classify(rgb):
        if rgb not in nearest:
            nearest[rgb] = min(
                range(len(palette)),
                key=lambda i: sum((p - q) ** 2 for p, q in zip(palette[i], rgb)))
        return nearest[rgb]

    mismatches = 0
    exact = True
    shown = set()
    for y in range(sh * scale):
        row = shot[y // scale]
        base = ((top + y) * gw + left) * 3
        for x in range(sw * scale):
            rgb = tuple(grab[base + 3 * x:base + 3 * x + 3])
            want = row[x // scale]
            got = classify(rgb)
            if rgb != palette[got]:
                exact = False
            if palette[got] != palette[want]:
                if mismatches < 10:
                    print(f"window ({left + x}, {top + y}): colour {rgb} is entry {got}, "
                          f"the screenshot has entry {want} {palette[want]}")
                mismatches += 1
            shown.add(want)
    if mismatches:
        print(f"{mismatches} of {sw * sh * scale * scale} window pixels differ")
        return 1
    print(f"{sw}x{sh} at scale {scale}: all pixels match "
          f"({len(shown)} attributes shown, colours {'exact' if exact else 'nearest'})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
