#!/usr/bin/env python3
"""Draws the application icon, assets/images/app_icon.png (256 x 256).

A rounded square in the cyan-purple-pink gradient of the brand, a dark "N"
and a white orbit around it. Standard library only: the pixels are computed
here with 4 x 4 supersampling and written as a PNG through zlib.

    python3 tools/icon/make_app_icon.py [output.png]
"""
import math
import struct
import sys
import zlib

SIZE = 256
SAMPLES = 4
CYAN = (0x00, 0xF2, 0xFE)
PURPLE = (0x7F, 0x00, 0xFF)
PINK = (0xFF, 0x00, 0x7F)
INK = (0x09, 0x0D, 0x16)


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def brand(t):
    return lerp(CYAN, PURPLE, t / 0.5) if t < 0.5 else lerp(PURPLE, PINK, (t - 0.5) / 0.5)


def in_rounded_square(x, y, inset=8, radius=60):
    lo, hi = inset, SIZE - inset
    if not (lo <= x <= hi and lo <= y <= hi):
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def in_n(x, y):
    top, bottom = 70, 186
    if not (top <= y <= bottom):
        return False
    if 72 <= x <= 104 or 152 <= x <= 184:
        return True
    # The diagonal: a band from the top of the left bar to the bottom of the right one.
    t = (y - top) / (bottom - top)
    left = 72 + (152 - 72) * t
    return left <= x <= left + 34


def orbit_distance(x, y):
    # Distance from an ellipse (rx 112, ry 34) turned by -28 degrees about the centre.
    a = math.radians(28)
    dx, dy = x - 128, y - 128
    u = dx * math.cos(a) - dy * math.sin(a)
    v = dx * math.sin(a) + dy * math.cos(a)
    rx, ry = 112.0, 34.0
    k = math.sqrt((u / rx) ** 2 + (v / ry) ** 2)
    if k == 0:
        return rx
    # A scaled radial distance: close enough to the true one for a thin stroke.
    return abs(k - 1) * min(rx, ry)


def sample(x, y):
    """Premultiplied-free RGBA of one sample point."""
    colour, alpha = (0, 0, 0), 0.0
    if in_rounded_square(x, y):
        colour, alpha = brand((x + y) / (2 * SIZE)), 1.0
        # A soft light in the top left corner.
        glow = max(0.0, 1 - math.hypot(x - 70, y - 60) / 150) * 0.25
        colour = lerp(colour, (255, 255, 255), glow)
        if in_n(x, y):
            colour = INK
    near_orbit = orbit_distance(x, y) < 3.2
    # The orbit passes behind the letter on its upper half and in front on the lower.
    if near_orbit and not (in_n(x, y) and y < 128):
        colour = lerp(colour, (255, 255, 255), 0.9) if alpha else (255, 255, 255)
        alpha = max(alpha, 0.9)
    return colour, alpha


def render():
    rows = []
    step = 1.0 / SAMPLES
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    (cr, cg, cb), ca = sample(px + (sx + 0.5) * step, py + (sy + 0.5) * step)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            n = SAMPLES * SAMPLES
            if a > 0:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
            else:
                row += bytes((0, 0, 0, 0))
        rows.append(bytes(row))
    return b"".join(rows)


def png(width, height, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "assets/images/app_icon.png"
    with open(out, "wb") as f:
        f.write(png(SIZE, SIZE, render()))
    print(out)
