#!/usr/bin/env python3
"""Draws the wait dialog's animation: 12 dots on a ring, one lit after the other, as a
looping GIF of 128 x 128 pixels with 12 frames of 50 ms. Standard library only.

    python3 make_wait_gif.py res/wait.gif
"""
import math
import struct
import sys

SIZE = 128
FRAMES = 12
DELAY_CS = 5  # 50 ms, in hundredths of a second
# 0 transparent, then the dots from faint to lit.
PALETTE = [(255, 255, 255), (214, 222, 234), (150, 170, 200), (70, 110, 170), (20, 70, 150), (0, 0, 0), (0, 0, 0),
           (0, 0, 0)]
RING_RADIUS = 44
DOT_RADIUS = 9


def frame_pixels(lit):
    pixels = bytearray(SIZE * SIZE)
    for dot in range(FRAMES):
        # The lit dot is darkest; the three behind it fade out.
        age = (lit - dot) % FRAMES
        colour = {0: 4, 1: 3, 2: 2}.get(age, 1)
        angle = 2 * math.pi * dot / FRAMES - math.pi / 2
        cx = SIZE / 2 + RING_RADIUS * math.cos(angle)
        cy = SIZE / 2 + RING_RADIUS * math.sin(angle)
        for y in range(int(cy - DOT_RADIUS) - 1, int(cy + DOT_RADIUS) + 2):
            for x in range(int(cx - DOT_RADIUS) - 1, int(cx + DOT_RADIUS) + 2):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= DOT_RADIUS ** 2:
                    pixels[y * SIZE + x] = colour
    return bytes(pixels)


def lzw(pixels, min_code_size):
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out, bit_buffer, bit_count = bytearray(), 0, 0

    def emit(code, width):
        nonlocal bit_buffer, bit_count
        bit_buffer |= code << bit_count
        bit_count += width
        while bit_count >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8

    def reset():
        return {bytes([i]): i for i in range(clear)}, end + 1, min_code_size + 1

    table, next_code, width = reset()
    emit(clear, width)
    current = b""
    for value in pixels:
        candidate = current + bytes([value])
        if candidate in table:
            current = candidate
            continue
        emit(table[current], width)
        if next_code == 4096:
            emit(clear, width)
            table, next_code, width = reset()
        else:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        current = bytes([value])
    emit(table[current], width)
    emit(end, width)
    if bit_count:
        out.append(bit_buffer & 0xFF)
    return bytes(out)


def sub_blocks(data):
    blocks = bytearray()
    for start in range(0, len(data), 255):
        chunk = data[start:start + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks) + b"\x00"


def gif():
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", SIZE, SIZE, 0xF2, 0, 0)  # global table of 8 colours
    for colour in PALETTE:
        data += bytes(colour)
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for lit in range(FRAMES):
        # Disposal 2 (restore background) with colour 0 transparent.
        data += b"\x21\xF9\x04" + struct.pack("<BHB", 0x09, DELAY_CS, 0) + b"\x00"
        data += b"\x2C" + struct.pack("<HHHHB", 0, 0, SIZE, SIZE, 0)
        data += bytes([3]) + sub_blocks(lzw(frame_pixels(lit), 3))
    data += b"\x3B"
    return bytes(data)


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as target:
        target.write(gif())
