#!/usr/bin/env python3
"""Writes the bundle icon files, the hicolor sizes and the built-in 32x32 window icon from the logo the
web application shows (apps/desktop/ui/public/logo.png), so that the launcher, the package, the window
and the program carry one mark.

The logo is a rounded square on a white page: the page becomes transparent, and each size is the
logo's area average, so small sizes stay smooth.

Run from anywhere: python3 apps/desktop/native/icons/make_icons.py
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CONFIG = os.path.join(HERE, "..", "config")
LOGO = os.path.join(HERE, "..", "..", "ui", "public", "logo.png")

# The hicolor sizes; each is written as <size>x<size>.png.
SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
# A channel at or above this on all three counts as the white page around the mark.
PAGE = 236


def read_png(path):
    """8-bit RGB or RGBA, not interlaced: (width, height, rows of (r, g, b, a) tuples)."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "only 8-bit RGB(A), not interlaced"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        previous = line
        if channels == 3:
            rows.append([(line[i], line[i + 1], line[i + 2], 255) for i in range(0, stride, 3)])
        else:
            rows.append([tuple(line[i:i + 4]) for i in range(0, stride, 4)])
    return width, height, rows


def without_page(width, height, rows):
    """The white page reached from the border becomes transparent; the edge pixels keep their coverage."""
    seen = [[False] * width for _ in range(height)]
    stack = [(x, y) for x in range(width) for y in (0, height - 1)] + [(x, y) for y in range(height) for x in (0, width - 1)]
    out = [list(row) for row in rows]
    while stack:
        x, y = stack.pop()
        if seen[y][x]:
            continue
        seen[y][x] = True
        r, g, b, _ = rows[y][x]
        if min(r, g, b) < PAGE:
            continue
        out[y][x] = (255, 255, 255, 0)
        for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            if 0 <= nx < width and 0 <= ny < height and not seen[ny][nx]:
                stack.append((nx, ny))
    # The antialiased rim: as transparent as it is close to white, its colour the mark's.
    for y in range(height):
        for x in range(width):
            r, g, b, a = out[y][x]
            if a == 0 or not any(
                0 <= x + dx < width and 0 <= y + dy < height and out[y + dy][x + dx][3] == 0
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))
            ):
                continue
            whiteness = min(r, g, b)
            cover = max(0.0, min(1.0, (255 - whiteness) / (255 - PAGE + 40)))
            out[y][x] = (r, g, b, round(255 * cover))
    return out


def crop_square(width, height, rows):
    """The smallest square around the mark, centred."""
    xs = [x for y in range(height) for x in range(width) if rows[y][x][3]]
    ys = [y for y in range(height) for x in range(width) if rows[y][x][3]]
    left, right, top, bottom = min(xs), max(xs) + 1, min(ys), max(ys) + 1
    side = max(right - left, bottom - top)
    left = max(0, min(width - side, (left + right - side) // 2))
    top = max(0, min(height - side, (top + bottom - side) // 2))
    return side, [row[left:left + side] for row in rows[top:top + side]]


def scale(side, rows, size):
    """Area average to size x size, with colour weighted by coverage."""
    out = []
    step = side / size
    for j in range(size):
        y0, y1 = j * step, (j + 1) * step
        line = bytearray()
        for i in range(size):
            x0, x1 = i * step, (i + 1) * step
            r = g = b = a = area = 0.0
            for y in range(int(y0), min(side, int(y1 + 0.999999))):
                wy = min(y + 1, y1) - max(y, y0)
                if wy <= 0:
                    continue
                row = rows[y]
                for x in range(int(x0), min(side, int(x1 + 0.999999))):
                    wx = min(x + 1, x1) - max(x, x0)
                    if wx <= 0:
                        continue
                    w = wx * wy
                    pr, pg, pb, pa = row[x]
                    r += pr * pa * w
                    g += pg * pa * w
                    b += pb * pa * w
                    a += pa * w
                    area += w
            if a > 0:
                line += bytes((round(r / a), round(g / a), round(b / a), round(a / area)))
            else:
                line += bytes(4)
        out.append(bytes(line))
    return out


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


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    width, height, rows = read_png(LOGO)
    side, square = crop_square(width, height, without_page(width, height, rows))
    pixels = {s: scale(side, square, s) for s in SIZES}
    pngs = {s: png(s, pixels[s]) for s in SIZES}
    for s in SIZES:
        write("%dx%d.png" % (s, s), pngs[s])
    # The bundle's own names
    write("128x128@2x.png", pngs[256])
    write("icon.png", pngs[512])
    write("icon.ico", ico([(32, pngs[32]), (128, pngs[128]), (256, pngs[256])]))
    write("icon.icns", icns([(128, pngs[128]), (256, pngs[256]), (512, pngs[512])]))
    flat = b"".join(pixels[32])
    assert len(flat) == 4096
    with open(os.path.join(CONFIG, "default_icon.inc"), "w") as f:
        f.write("// 32x32 RGBA, rows top to bottom; written by icons/make_icons.py.\n")
        for k in range(0, len(flat), 16):
            f.write(",".join("0x%02x" % b for b in flat[k:k + 16]) + ",\n")


if __name__ == "__main__":
    main()
