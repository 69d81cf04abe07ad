"""Small pictures drawn on demand: menu and toolbar icons (PNG or ICO) and login
background pictures (PNG), written with zlib and struct alone."""

import colorsys
import struct
import zlib


def png(width, height, pixels):
    """PNG of RGBA rows: pixels is a list of rows, each a list of (r, g, b, a)."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    raw = b"".join(b"\x00" + bytes(value for pixel in row for value in pixel) for row in pixels)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico(width, height, pixels):
    """ICO with one 32-bit bitmap image of RGBA rows (alpha carried, AND mask empty)."""
    xor = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_row = ((width + 31) // 32) * 4
    mask = b"\x00" * (mask_row * height)
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def _colour(name):
    hue = (zlib.crc32(name.encode("utf-8")) % 360) / 360.0
    r, g, b = colorsys.hsv_to_rgb(hue, 0.65, 0.85)
    return int(r * 255), int(g * 255), int(b * 255)


def icon_pixels(name, size):
    """A round badge in a colour of the name with a white bar, upright bar or cross chosen by
    the name; transparent corners."""
    colour = _colour(name)
    glyph = sum(name.encode("utf-8")) % 3
    centre = (size - 1) / 2.0
    radius = size / 2.0
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            distance = ((x - centre) ** 2 + (y - centre) ** 2) ** 0.5
            if distance > radius:
                row.append((0, 0, 0, 0))
            elif ((glyph != 1 and abs(y - centre) < size / 8.0 and abs(x - centre) < radius * 0.6)
                  or (glyph != 0 and abs(x - centre) < size / 8.0 and abs(y - centre) < radius * 0.6)):
                row.append((255, 255, 255, 255))
            else:
                row.append(colour + (255,))
        rows.append(row)
    return rows


def background_pixels(name, width, height):
    """A vertical gradient from a colour of the name to white."""
    top = _colour(name)
    rows = []
    for y in range(height):
        t = y / max(1, height - 1)
        pixel = tuple(int(c + (255 - c) * t) for c in top) + (255,)
        rows.append([pixel] * width)
    return rows
