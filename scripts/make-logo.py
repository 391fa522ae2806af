#!/usr/bin/python3
"""Draws the about box's default vendor logo, resources/bitmaps/LOGOSOBRE.bmp
(209 by 137 pixels, 24-bit uncompressed Windows BMP, bottom-up rows).

Run: /usr/bin/python3 scripts/make-logo.py [output file]
"""
import os
import struct
import sys

W, H = 209, 137

# 5x7 letters, '#' marks a pixel.
FONT = {
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "v": [".....", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "u": [".....", "#...#", "#...#", "#...#", "#...#", "#..##", ".##.#"],
    "t": [".#...", ".#...", "####.", ".#...", ".#...", ".#..#", "..##."],
    "e": [".....", ".###.", "#...#", "#####", "#....", "#...#", ".###."],
    "i": ["..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."],
    "s": [".....", ".####", "#....", ".###.", "....#", "....#", "####."],
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "resources", "bitmaps", "LOGOSOBRE.bmp")
    px = [[(0, 0, 0)] * W for _ in range(H)]
    # Background: a vertical gradient from deep blue to a lighter blue.
    for y in range(H):
        t = y / (H - 1)
        c = (int(16 + 40 * t), int(48 + 70 * t), int(110 + 90 * t))
        for x in range(W):
            px[y][x] = c
    # A green and a yellow band near the bottom.
    for y in range(H - 22, H - 16):
        for x in range(W):
            px[y][x] = (0, 150, 70)
    for y in range(H - 16, H - 12):
        for x in range(W):
            px[y][x] = (250, 210, 40)

    def text(word, x0, y0, scale, colour):
        for n, ch in enumerate(word):
            rows = FONT[ch]
            for r, row in enumerate(rows):
                for c, cell in enumerate(row):
                    if cell != "#":
                        continue
                    for dy in range(scale):
                        for dx in range(scale):
                            x = x0 + (n * 6 + c) * scale + dx
                            y = y0 + r * scale + dy
                            if 0 <= x < W and 0 <= y < H:
                                px[y][x] = colour

    text("QV", 20, 12, 8, (255, 255, 255))
    text("uteis", 110, 46, 3, (250, 210, 40))
    # Bottom-up rows, each padded to a multiple of four bytes.
    stride = (W * 3 + 3) & ~3
    data = bytearray()
    for y in range(H - 1, -1, -1):
        row = bytearray()
        for (r, g, b) in px[y]:
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(out, "wb") as f:
        f.write(header + info + data)


if __name__ == "__main__":
    main()
