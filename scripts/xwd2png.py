#!/usr/bin/env python3
"""Converts an X window dump (xwd, 24/32 bits per pixel) to PNG, optionally
cropped: xwd2png.py IN.xwd OUT.png [X Y W H]."""
import struct
import sys
import zlib


def read_xwd(path):
    data = open(path, 'rb').read()
    h = struct.unpack('>25I', data[:100])
    header_size, version, fmt, depth, width, height = h[0:6]
    byte_order, bpp, bpl, ncolors = h[7], h[11], h[12], h[19]
    red_mask, green_mask, blue_mask = h[14], h[15], h[16]
    if version != 7 or fmt != 2 or bpp not in (24, 32):
        raise SystemExit('unsupported xwd: version %d format %d bpp %d' % (version, fmt, bpp))
    pixels = data[header_size + 12 * ncolors:]
    step = bpp // 8

    def shift(mask):
        s = 0
        while mask and not mask & 1:
            mask >>= 1
            s += 1
        return s
    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = []
    for y in range(height):
        line = pixels[y * bpl:y * bpl + width * step]
        out = bytearray(width * 3)
        for x in range(width):
            px = line[x * step:x * step + step]
            v = int.from_bytes(px, 'little' if byte_order == 0 else 'big')
            out[3 * x] = (v & red_mask) >> rs
            out[3 * x + 1] = (v & green_mask) >> gs
            out[3 * x + 2] = (v & blue_mask) >> bs
        rows.append(bytes(out))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        c = struct.pack('>I', len(body)) + kind + body
        return c + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)
    raw = b''.join(b'\0' + r for r in rows)
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(png)


def main():
    w, h, rows = read_xwd(sys.argv[1])
    if len(sys.argv) == 7:
        x, y, cw, ch = map(int, sys.argv[3:7])
        cw, ch = min(cw, w - x), min(ch, h - y)
        rows = [r[3 * x:3 * (x + cw)] for r in rows[y:y + ch]]
        w, h = cw, ch
    write_png(sys.argv[2], w, h, rows)


main()
