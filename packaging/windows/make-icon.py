#!/usr/bin/env python3
"""Draws the program's icon, a compact disc, and writes it as a Windows .ico
with 16, 32, 48 and 256 pixel images.

usage: make-icon.py OUTPUT.ico

Only the standard library: the disc is a few circles, computed per pixel with
4x4 supersampling for smooth edges. The small images are stored as bitmaps,
which every Windows reads; the 256 pixel one as PNG, as Windows expects at
that size. The output depends on nothing but this script, byte for byte.
"""

import colorsys
import math
import struct
import sys
import zlib

SIZES = (16, 32, 48, 256)
SAMPLES = 4  # per side of a pixel


def disc_colour(x, y):
    """Colour and opacity (r, g, b, a in 0..1) of the disc at a point of the
    unit square, (0.5, 0.5) its centre."""
    dx, dy = x - 0.5, y - 0.5
    r = math.hypot(dx, dy) / 0.5  # 0 at the centre, 1 at the rim
    if r > 0.97 or r < 0.14:  # outside, or the spindle hole
        return (0.0, 0.0, 0.0, 0.0)
    if r > 0.93 or r < 0.18:  # the dark rims of the disc and of the hole
        return (0.35, 0.37, 0.42, 1.0)
    if r < 0.33:  # the clear hub around the hole
        return (0.80, 0.83, 0.88, 1.0)
    # The data area: silver, with the rainbow that light draws on a CD, in two
    # opposite fans across it.
    angle = math.atan2(dy, dx)
    sheen = math.cos(2.0 * (angle - 0.6)) ** 2
    red, green, blue = colorsys.hsv_to_rgb((angle / math.pi + 1.0) % 1.0, 0.55, 1.0)
    silver = 0.72 + 0.18 * (1.0 - r)
    mix = 0.65 * sheen
    return (
        silver * (1.0 - mix) + red * mix,
        silver * (1.0 - mix) + green * mix,
        silver * (1.0 - mix) + blue * mix,
        1.0,
    )


def render(size):
    """Rows of (b, g, r, a) pixels, 0..255, top row first; the colour is not
    premultiplied by the opacity."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    red, green, blue, alpha = disc_colour(x, y)
                    total[0] += red * alpha
                    total[1] += green * alpha
                    total[2] += blue * alpha
                    total[3] += alpha
            alpha = total[3] / (SAMPLES * SAMPLES)
            if alpha == 0.0:
                row.append((0, 0, 0, 0))
                continue
            colour = [round(255 * min(1.0, c / total[3])) for c in total[:3]]
            row.append((colour[2], colour[1], colour[0], round(255 * alpha)))
        rows.append(row)
    return rows


def bitmap(size, rows):
    """A 32-bit DIB as an .ico holds it: header with twice the height, colour
    rows bottom-up, then the 1-bit AND mask (all zero: alpha decides)."""
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes(channel for pixel in row for channel in pixel) for row in reversed(rows))
    mask_row = ((size + 31) // 32) * 4
    return header + pixels + bytes(mask_row * size)


def png(size, rows):
    """An 8-bit RGBA PNG."""

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + bytes(c for b, g, r, a in row for c in (r, g, b, a)) for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon(sizes):
    images = []
    for size in sizes:
        rows = render(size)
        images.append((size, png(size, rows) if size >= 256 else bitmap(size, rows)))
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, data in images:
        # A width or height of 256 is written as 0.
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return directory + entries + b"".join(data for _, data in images)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-icon.py OUTPUT.ico")
    with open(sys.argv[1], "wb") as out:
        out.write(icon(SIZES))


if __name__ == "__main__":
    main()
