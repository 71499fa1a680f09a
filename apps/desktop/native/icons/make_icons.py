#!/usr/bin/env python3
"""Draws the application icon and writes the bundle icon files and the built-in 32x32 window icon.

Run from anywhere: python3 apps/desktop/native/icons/make_icons.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CONFIG = os.path.join(HERE, "..", "config")

BACKGROUND = (30, 32, 40)
ACCENT = (124, 156, 255)


def inside_rounded_square(x, y, radius):
    # unit square [0,1]^2 with rounded corners
    cx = min(max(x, radius), 1 - radius)
    cy = min(max(y, radius), 1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def sample(x, y):
    """Colour and coverage of the icon at a point of the unit square."""
    if not inside_rounded_square(x, y, 0.22):
        return None
    # a "V": two strokes meeting at the bottom
    d = min(distance_to_segment(x, y, 0.28, 0.27, 0.5, 0.74), distance_to_segment(x, y, 0.72, 0.27, 0.5, 0.74))
    return ACCENT if d <= 0.075 else BACKGROUND


def render(size, samples=4):
    rows = []
    for j in range(size):
        row = bytearray()
        for i in range(size):
            r = g = b = a = 0
            for sj in range(samples):
                for si in range(samples):
                    c = sample((i + (si + 0.5) / samples) / size, (j + (sj + 0.5) / samples) / size)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            n = samples * samples
            if a:
                row += bytes((r // a, g // a, b // a, round(255 * a / n)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico(images):
    # PNG-compressed entries, allowed since Windows Vista
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset + len(body))
        body += data
    return out + body


def icns(images):
    # ic07: 128x128 PNG, ic08: 256x256 PNG, ic09: 512x512 PNG
    kinds = {128: b"ic07", 256: b"ic08", 512: b"ic09"}
    body = b"".join(kinds[s] + struct.pack(">I", len(d) + 8) + d for s, d in images if s in kinds)
    return b"icns" + struct.pack(">I", len(body) + 8) + body


def main():
    pngs = {s: png(s, render(s)) for s in (32, 128, 256, 512)}
    for name, size in (("32x32.png", 32), ("128x128.png", 128), ("128x128@2x.png", 256), ("icon.png", 512)):
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(pngs[size])
    with open(os.path.join(HERE, "icon.ico"), "wb") as f:
        f.write(ico([(32, pngs[32]), (128, pngs[128]), (256, pngs[256])]))
    with open(os.path.join(HERE, "icon.icns"), "wb") as f:
        f.write(icns([(128, pngs[128]), (256, pngs[256]), (512, pngs[512])]))
    pixels = b"".join(render(32))
    assert len(pixels) == 4096
    with open(os.path.join(CONFIG, "default_icon.inc"), "w") as f:
        f.write("// 32x32 RGBA, rows top to bottom; written by icons/make_icons.py.\n")
        for k in range(0, len(pixels), 16):
            f.write(",".join("0x%02x" % b for b in pixels[k:k + 16]) + ",\n")


if __name__ == "__main__":
    main()
