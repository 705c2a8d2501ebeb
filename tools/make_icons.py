#!/usr/bin/env python3
"""Draws the reminder icons (assets/Icons/icon_small.png, icon_large.png):
a red dodgeball with a white seam on the court's orange, anti-aliased by
supersampling. Only the standard library, so it runs anywhere."""
import math
import os
import struct
import zlib

COURT = (237, 140, 64)
BALL = (217, 26, 31)
SEAM = (255, 255, 255)


def pixel(x, y):
    """Colour of a point in the unit square, (0, 0) top-left."""
    dx, dy = x - 0.5, y - 0.5
    r = math.hypot(dx, dy)
    if r > 0.42:
        return COURT, 0 if r > 0.5 else 255
    # Two seams: arcs of circles centred off the ball, as on a volleyball.
    for cx in (-0.55, 1.55):
        if abs(math.hypot(x - cx, y - 0.5) - 0.78) < 0.03:
            return SEAM, 255
    shade = 1.0 - 0.35 * max(0.0, (dx + dy) / 0.6)
    return tuple(int(c * shade) for c in BALL), 255


def draw(size, samples=4):
    rows = []
    for j in range(size):
        row = bytearray([0])  # filter: none
        for i in range(size):
            acc = [0, 0, 0, 0]
            for sj in range(samples):
                for si in range(samples):
                    (r, g, b), a = pixel((i + (si + 0.5) / samples) / size,
                                         (j + (sj + 0.5) / samples) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = samples * samples
            alpha = acc[3] / n
            rgb = [int(c / acc[3]) if acc[3] else 0 for c in acc[:3]]
            row += bytes(rgb + [int(alpha)])
        rows.append(bytes(row))
    return b"".join(rows)


def png(path, size):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    data = zlib.compress(draw(size), 9)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) +
                chunk(b"IEND", b""))


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(__file__), "..", "assets", "Icons")
    png(os.path.join(out, "icon_small.png"), 48)
    png(os.path.join(out, "icon_large.png"), 192)
