#!/usr/bin/env python3
"""Writes Ulvane's built-in picture: 768 x 512 opaque pixels in the layer format (B, G, R, A bytes),
eight colour bars over the top half and a grey ramp from black to white over the bottom half."""
import sys

WIDTH, HEIGHT = 768, 512
BARS = [(255, 255, 255), (255, 255, 0), (0, 255, 255), (0, 255, 0),
        (255, 0, 255), (255, 0, 0), (0, 0, 255), (0, 0, 0)]  # R, G, B


def main():
    rows = []
    bar_width = WIDTH // len(BARS)
    top = bytearray()
    for x in range(WIDTH):
        r, g, b = BARS[x // bar_width]
        top += bytes((b, g, r, 255))
    bottom = bytearray()
    for x in range(WIDTH):
        v = x * 255 // (WIDTH - 1)
        bottom += bytes((v, v, v, 255))
    for y in range(HEIGHT):
        rows.append(top if y < HEIGHT // 2 else bottom)
    with open(sys.argv[1], 'wb') as f:
        f.write(b''.join(rows))


if __name__ == '__main__':
    main()
