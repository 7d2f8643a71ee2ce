#!/usr/bin/env python3
"""Writes the game's icon: an SVG and the PNG sizes of the desktop's hicolor theme, plus the
window icon in the content folder. One drawing, described once as shapes in a unit square, feeds
both the SVG and a small anti-aliased rasteriser, so the two never drift apart.

Run from the repository root: python3 tools/desktop/make_icons.py
"""
import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SIZES = (16, 32, 48, 64, 128, 256)
WINDOW_ICON_SIZE = 64

SKY = (0x3d, 0x8f, 0xd6)
GRASS = (0x3f, 0xa3, 0x4d)
WHITE = (0xf7, 0xf7, 0xf2)
RED = (0xd9, 0x3a, 0x2b)
GOLD = (0xf2, 0xc1, 0x2e)

# The drawing, back to front. Coordinates are fractions of the icon, y down.
#   ("round_rect", x0, y0, x1, y1, radius, colour)
#   ("rect", x0, y0, x1, y1, colour)
#   ("arc", cx, cy, radius, width, from_degrees, to_degrees, colour)   0 degrees points right
SHAPES = [
    ("round_rect", 0.04, 0.04, 0.96, 0.96, 0.18, SKY),
    ("rect", 0.04, 0.70, 0.96, 0.80, GRASS),
    ("round_rect", 0.04, 0.70, 0.96, 0.96, 0.18, GRASS),
    # the line of a jump over the fence
    ("arc", 0.50, 0.74, 0.36, 0.06, 200, 340, GOLD),
    # two wings of the fence and its striped pole
    ("rect", 0.22, 0.40, 0.28, 0.76, WHITE),
    ("rect", 0.72, 0.40, 0.78, 0.76, WHITE),
    ("rect", 0.22, 0.52, 0.78, 0.58, WHITE),
    ("rect", 0.32, 0.52, 0.42, 0.58, RED),
    ("rect", 0.52, 0.52, 0.62, 0.58, RED),
    ("rect", 0.22, 0.64, 0.78, 0.68, RED),
]


def inside(shape, x, y):
    kind = shape[0]
    if kind == "rect":
        _, x0, y0, x1, y1, _ = shape
        return x0 <= x < x1 and y0 <= y < y1
    if kind == "round_rect":
        _, x0, y0, x1, y1, r, _ = shape
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    if kind == "arc":
        _, cx, cy, r, w, a0, a1, _ = shape
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > w / 2:
            return False
        # y is down on screen, so the angle is measured with y flipped.
        a = math.degrees(math.atan2(-(y - cy), x - cx)) % 360
        lo, hi = 360 - a1, 360 - a0
        return lo <= a <= hi
    raise ValueError(kind)


def colour_at(x, y):
    out = None
    for shape in SHAPES:
        if inside(shape, x, y):
            out = shape[-1]
    return out


def raster(size, samples=4):
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((px + (sx + 0.5) / samples) / size,
                                  (py + (sy + 0.5) / samples) / size)
                    if c:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            n = samples * samples
            if a:
                row += bytes((r // a, g // a, b // a, 255 * a // n))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(rows, size):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def hex_colour(c):
    return "#%02x%02x%02x" % c


def svg():
    s = 256.0
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">']
    for shape in SHAPES:
        kind = shape[0]
        if kind == "rect":
            _, x0, y0, x1, y1, c = shape
            parts.append('  <rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>'
                         % (x0 * s, y0 * s, (x1 - x0) * s, (y1 - y0) * s, hex_colour(c)))
        elif kind == "round_rect":
            _, x0, y0, x1, y1, r, c = shape
            parts.append('  <rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"/>'
                         % (x0 * s, y0 * s, (x1 - x0) * s, (y1 - y0) * s, r * s, hex_colour(c)))
        elif kind == "arc":
            _, cx, cy, r, w, a0, a1, c = shape
            def point(deg):
                return (cx + r * math.cos(math.radians(deg))) * s, (cy - r * math.sin(math.radians(deg))) * s
            (sx, sy), (ex, ey) = point(a0), point(a1)
            parts.append('  <path d="M %.2f %.2f A %g %g 0 0 0 %.2f %.2f" fill="none" stroke="%s" '
                         'stroke-width="%g" stroke-linecap="butt"/>'
                         % (ex, ey, r * s, r * s, sx, sy, hex_colour(c), w * s))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "w" if isinstance(data, str) else "wb"
    with open(path, mode) as f:
        f.write(data)


def main():
    icons = os.path.join(ROOT, "desktop", "icons")
    write(os.path.join(icons, "clearround.svg"), svg())
    for size in SIZES:
        image = png(raster(size), size)
        write(os.path.join(icons, "%dx%d" % (size, size), "clearround.png"), image)
        if size == WINDOW_ICON_SIZE:
            write(os.path.join(ROOT, "content", "icons", "clearround.png"), image)


if __name__ == "__main__":
    main()
