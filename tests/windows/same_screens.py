#!/usr/bin/env python3
"""The Windows program's screens against the Linux program's.

Runs both headless for several counts and frame counts, each leaving its
last screen (--screenshot) and a recording (--record), and compares the
screenshots decoded, pixels and palette, and the recordings byte for byte
(both builds encode them with the same giflib).

    same_screens.py LINUX_SPIRAL WINDOWS_SPIRAL_EXE WORK_DIR

The Windows program runs under wine; WINEPREFIX and WINEDEBUG come from
the environment.
"""
import concurrent.futures
import os
import struct
import subprocess
import sys
import zlib

COUNTS = ["400", "123", "7", "10.5"]
FRAMES = [1, 57, 400, 2500]
RECORDED = 400  # the frame count whose runs are recorded too


def decode_png(path):
    """(width, height, pixels as bytes, one a pixel, palette as bytes)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, plte, header = 8, b"", b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            plte = body
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour_type, _, _, interlace = header
    if colour_type != 3 or interlace != 0 or depth not in (1, 2, 4, 8):
        raise ValueError(f"{path}: not a plain indexed PNG")
    raw = zlib.decompress(idat)
    stride = (width * depth + 7) // 8
    previous = bytearray(stride)
    pixels = bytearray()
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(stride):
            left = row[i - 1] if i > 0 else 0
            up = previous[i]
            corner = previous[i - 1] if i > 0 else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                row[i] = (row[i] + pred) & 0xFF
        previous = row
        per_byte = 8 // depth
        for x in range(width):
            byte = row[x // per_byte]
            shift = 8 - depth * (x % per_byte + 1)
            pixels.append((byte >> shift) & ((1 << depth) - 1))
    return width, height, bytes(pixels), plte


def run(command, cwd):
    def once():
        return subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=120)
    result = once()
    # Every way the program fails says why on standard error; a run under
    # Wine that ends with 1 and says nothing is Wine's own failure to carry
    # it (seen once in 32 runs on a loaded machine): it is run once more,
    # and said so.
    if result.returncode == 1 and not result.stderr and command[0] == "wine":
        print(f"same_screens: {command} ended with 1 and said nothing; once more",
              file=sys.stderr)
        result = once()
    if result.returncode != 0:
        raise RuntimeError(f"{command} ended with {result.returncode}: "
                           f"{result.stderr}{result.stdout}")


def case(linux, windows, work, count, frames):
    name = f"{count}-{frames}"
    args = ["--headless", "--keys", count + "{Enter}", "--frames", str(frames),
            "--screenshot", f"{name}.png"]
    if frames == RECORDED:
        args += ["--record", f"{name}.gif", "--fps", "0"]
    os.makedirs(os.path.join(work, "linux"), exist_ok=True)
    os.makedirs(os.path.join(work, "windows"), exist_ok=True)
    run([linux] + args, os.path.join(work, "linux"))
    run(["wine", windows] + args, os.path.join(work, "windows"))
    problems = []
    a = decode_png(os.path.join(work, "linux", f"{name}.png"))
    b = decode_png(os.path.join(work, "windows", f"{name}.png"))
    if a[:2] != b[:2]:
        problems.append(f"{name}: sizes {a[:2]} and {b[:2]}")
    elif a[2] != b[2]:
        differ = sum(1 for p, q in zip(a[2], b[2]) if p != q)
        problems.append(f"{name}: {differ} pixels differ")
    if a[3] != b[3]:
        problems.append(f"{name}: the palettes differ")
    if frames == RECORDED:
        gifs = [open(os.path.join(work, side, f"{name}.gif"), "rb").read()
                for side in ("linux", "windows")]
        if gifs[0] != gifs[1]:
            problems.append(f"{name}: the recordings differ")
    return name, problems


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    linux, windows, work = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
    cases = [(c, f) for c in COUNTS for f in FRAMES]
    failed = False
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        jobs = [pool.submit(case, linux, windows, work, c, f) for c, f in cases]
        for job in jobs:
            name, problems = job.result()
            for p in problems:
                print("same_screens:", p, file=sys.stderr)
            failed = failed or bool(problems)
            print(f"same_screens: {name} {'differs' if problems else 'same'}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
