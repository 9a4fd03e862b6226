#!/usr/bin/env python3
"""Writes the control panel's bitmaps as resource bitmaps (a 40-byte DIB header, the colour table,
then the rows bottom first, each padded to 4 bytes) into the folder given:
  panel-116.dib  background, 245 x 365, 24 bits: logo, the two slider scales with their ticks, the Help
                 button, the upgrade box with its two buttons, the version line and the web link
  panel-117.dib  slider thumb, 11 x 21, 8 bits with a grey table
  panel-118.dib  Smoothness track, 164 x 21, 24 bits
  panel-119.dib  Max Correction track, 164 x 21, 24 bits
"""
import os
import struct
import sys


def dib(width, height, bits, rows, table=b''):
    """rows: top row first, each a list of pixels ((b, g, r) tuples at 24 bits, indexes at 8)."""
    stride = (width * bits // 8 + 3) & ~3
    body = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for pixel in row:
            line += bytes(pixel) if bits == 24 else bytes([pixel])
        body += line + bytes(stride - len(line))
    colours = len(table) // 4
    header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, len(body), 2835, 2835, colours, 0)
    return header + table + bytes(body)


def canvas(width, height, colour):
    return [[colour] * width for _ in range(height)]


def box(rows, left, top, right, bottom, colour):
    for y in range(top, bottom):
        for x in range(left, right):
            rows[y][x] = colour


def background():
    width, height = 245, 365
    rows = [[(0x40 + y // 8, 0x30 + y // 12, 0x28) for _ in range(width)] for y in range(height)]
    box(rows, 20, 10, 225, 62, (0x20, 0x80, 0xE0))  # logo
    box(rows, 30, 22, 215, 50, (0x10, 0x50, 0xB0))
    # Slider scales: ticks under each track at the values' thumb centres.
    for top, count in ((108, 5), (161, 3)):
        for k in range(count):
            x = 68 + 6 + 5 + round(k * 142 / (count - 1))
            box(rows, x, top, x + 1, top + 5, (0xD0, 0xD0, 0xD0))
    box(rows, 15, 115, 70, 137, (0x90, 0x90, 0x90))  # Help button
    box(rows, 17, 117, 68, 135, (0xB8, 0xB8, 0xB8))
    box(rows, 10, 280, 235, 330, (0x58, 0x48, 0x40))  # upgrade box
    box(rows, 21, 300, 120, 320, (0x30, 0xA0, 0x30))  # Find out more
    box(rows, 125, 300, 224, 320, (0x30, 0x30, 0xC0))  # Upgrade now
    box(rows, 60, 337, 185, 339, (0xA0, 0xA0, 0xA0))  # version line
    box(rows, 51, 360, 127, 361, (0xF0, 0xC0, 0x60))  # web link underline
    return dib(width, height, 24, rows)


def thumb():
    width, height = 11, 21
    table = b''.join(struct.pack('<BBBB', g, g, g, 0) for g in range(256))
    rows = [[0x60 + 0x10 * min(x, width - 1 - x) for x in range(width)] for _ in range(height)]
    for x in range(width):
        rows[0][x] = rows[height - 1][x] = 0x20
    return dib(width, height, 8, rows, table)


def track(colour):
    width, height = 164, 21
    rows = canvas(width, height, (0x30, 0x30, 0x30))
    box(rows, 11, 9, 153, 12, colour)
    return dib(width, height, 24, rows)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for ident, data in ((116, background()), (117, thumb()), (118, track((0x40, 0xC0, 0xF0))),
                        (119, track((0xF0, 0x90, 0x40)))):
        with open(os.path.join(folder, f'panel-{ident}.dib'), 'wb') as out:
            out.write(data)


if __name__ == '__main__':
    main()
