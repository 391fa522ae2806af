#!/usr/bin/python3
"""Writes resources/bitmaps/GRAYED.bmp: the check box picture of the grayed
state, the tick of CHECKED.bmp drawn in dark grey without its shadow.

Usage: draw_grayed_checkbox.py <bitmaps folder>"""
import struct
import sys

folder = sys.argv[1] if len(sys.argv) > 1 else "resources/bitmaps"
checked = open(f"{folder}/CHECKED.bmp", "rb").read()
unchecked = open(f"{folder}/UNCHECKED.bmp", "rb").read()
offset = struct.unpack("<I", checked[10:14])[0]
width, height = struct.unpack("<ii", checked[18:26])
assert struct.unpack("<H", checked[28:30])[0] == 4 and (width, height) == (19, 14)
stride = ((width * 4 + 31) // 32) * 4
BLUE, NAVY, DARK_GREY = 0xC, 0x4, 0x8


def pixel(data, x, y):
    b = data[offset + y * stride + x // 2]
    return (b >> 4) if x % 2 == 0 else (b & 0xF)


out = bytearray(checked)
for y in range(height):
    for x in range(width):
        v = pixel(checked, x, y)
        if v == BLUE:
            v = DARK_GREY          # the tick, greyed
        elif v == NAVY:
            v = pixel(unchecked, x, y)  # no shadow: what the empty box has there
        i = offset + y * stride + x // 2
        out[i] = (out[i] & 0x0F) | (v << 4) if x % 2 == 0 else (out[i] & 0xF0) | v
open(f"{folder}/GRAYED.bmp", "wb").write(bytes(out))
