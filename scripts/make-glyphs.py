#!/usr/bin/python3
"""Builds the package's glyph bitmaps (resources/bitmaps/*.bmp).

Pictures come from the public-domain Tango icon theme (Debian package
tango-icon-theme, icons under /usr/share/icons/Tango) or are drawn here.
Each glyph is laid on the button face colour, which is also its bottom-left
pixel, the colour a bitmap button takes as transparent; no other palette
entry has that colour. Output: uncompressed Windows BMP, 8 bits (256
colours) or 4 bits (16 colours) per pixel, bottom-up rows.

Needs python3-pil:  apt-get install tango-icon-theme python3-pil
Run:               /usr/bin/python3 scripts/make-glyphs.py [output folder]
"""
import os
import struct
import sys

from PIL import Image, ImageDraw

TANGO = "/usr/share/icons/Tango"
FACE = (240, 240, 240)          # clBtnFace; the transparent colour of the glyphs
OLIVE = (128, 128, 0)           # transparent colour of the check box pictures

# The 16 colours of the standard VGA palette, for the check box pictures.
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def tango(size, name):
    path = os.path.join(TANGO, "%dx%d" % (size, size), name + ".png")
    return Image.open(path).convert("RGBA")


def canvas(w, h):
    return Image.new("RGBA", (w, h), (0, 0, 0, 0))


def placed(img, w, h, x=None, y=None):
    """img on a transparent w x h canvas, centred unless placed."""
    c = canvas(w, h)
    if x is None:
        x = (w - img.width) // 2
    if y is None:
        y = (h - img.height) // 2
    c.alpha_composite(img, (x, y))
    return c


def check_mark(w, h, box):
    """A green tick inside box (x0, y0, x1, y1), drawn large and reduced."""
    k = 8
    big = canvas(w * k, h * k)
    d = ImageDraw.Draw(big)
    x0, y0, x1, y1 = [v * k for v in box]
    bw, bh = x1 - x0, y1 - y0
    pts = [(x0 + 0.05 * bw, y0 + 0.55 * bh), (x0 + 0.38 * bw, y0 + 0.90 * bh), (x0 + 0.95 * bw, y0 + 0.12 * bh)]
    width = max(int(0.20 * min(bw, bh)), k * 3)
    d.line(pts, fill=(32, 96, 16, 255), width=width + 2 * k, joint="curve")
    d.line(pts, fill=(92, 184, 44, 255), width=width, joint="curve")
    return big.resize((w, h), Image.LANCZOS)


def print_setup():
    img = tango(22, "devices/printer")
    gear = tango(16, "emblems/emblem-system").resize((12, 12), Image.LANCZOS)
    img.alpha_composite(gear, (10, 10))
    return img


def tape_calculator():
    img = canvas(22, 22)
    d = ImageDraw.Draw(img)
    # Paper tape rising from behind the calculator.
    d.rectangle((1, 0, 9, 14), fill=(255, 255, 255, 255), outline=(136, 138, 133, 255))
    for y in range(3, 13, 3):
        d.line((3, y, 7 - (y % 2) * 2, y), fill=(85, 87, 83, 255))
    calc = tango(22, "apps/accessories-calculator").resize((17, 17), Image.LANCZOS)
    img.alpha_composite(calc, (5, 5))
    return img


def plus_sign():
    """The plus of the 32-pixel icon without its padding, fitted to 22 x 22
    (the 22-pixel icon draws a small plus inside wide padding)."""
    big = tango(32, "actions/list-add")
    ink = big.crop(big.getchannel("A").point(lambda v: 255 if v >= 24 else 0).getbbox())
    return placed(ink.resize((22, 22), Image.LANCZOS), 22, 22)


# The pictures of the 32 x 32 glyphs are 22 x 22. Like classic glyphs, a
# 32 x 32 glyph leaves a transparent margin, widest on the caption's side:
# the negative spacings of the presets (down to -8) draw the caption over
# that margin. First-generation glyphs stand above their caption (margin at
# the bottom), second-generation glyphs left of it (margin at the right).
CONTENT = 22
FIRST_AT = (5, 2)       # 5 left and right, 2 top, 8 bottom
SECOND_AT = (0, 5)      # 10 right, 5 top and bottom

PICTURES = {
    "Incluir": lambda: plus_sign(),
    "Alterar": lambda: tango(22, "apps/accessories-text-editor"),
    "Cancelar": lambda: tango(22, "actions/edit-undo"),
    "Gravar": lambda: tango(22, "actions/document-save"),
    "Excluir": lambda: tango(22, "places/user-trash"),
    "Primeiro": lambda: tango(22, "actions/go-first"),
    "Anterior": lambda: tango(22, "actions/go-previous"),
    "Proximo": lambda: tango(22, "actions/go-next"),
    "Ultimo": lambda: tango(22, "actions/go-last"),
    "Pesquisar": lambda: tango(22, "actions/system-search"),
    "Atualizar": lambda: tango(22, "actions/view-refresh"),
    "Fechar": lambda: tango(22, "actions/system-log-out"),
    "Voltar": lambda: tango(22, "actions/system-log-out"),
    "Confirma": lambda: check_mark(22, 22, (1, 2, 21, 20)),
    "Sair": lambda: tango(22, "actions/system-log-out"),
    "Imprimir": lambda: tango(22, "actions/document-print"),
    "Visualiza": lambda: tango(22, "actions/document-print-preview"),
    "Preview": lambda: tango(22, "actions/document-print-preview"),
    "Grafico": lambda: tango(22, "mimetypes/x-office-spreadsheet"),
    "CONFIG_IMPRESSORA": print_setup,
    "CALCULADORA": lambda: tango(22, "apps/accessories-calculator"),
    "CALC_FITA": tape_calculator,
    "CD": lambda: tango(22, "devices/media-optical"),
    "Novo": lambda: tango(22, "actions/document-new"),
}


def glyph32(make, at):
    return lambda: placed(make(), 32, 32, at[0], at[1])


# name -> (picture, bits per pixel)
GLYPHS = {}
for key, make in PICTURES.items():
    GLYPHS["q%s2" % key] = (glyph32(make, SECOND_AT), 8)  # second generation: all 32 x 32, 256 colours
    GLYPHS["q%s" % key] = (glyph32(make, FIRST_AT), 8)    # first generation: 32 x 32, 256 colours ...
GLYPHS["qAtualizar"] = (lambda: placed(tango(24, "actions/view-refresh"), 25, 25, 1, 0), 8)
GLYPHS["qConfirma"] = (lambda: check_mark(18, 19, (1, 2, 17, 17)), 8)
GLYPHS["qNovo"] = (lambda: tango(16, "actions/document-new"), 4)
GLYPHS["qSair"] = (lambda: tango(16, "actions/system-log-out"), 4)
# Cancel button of the countdown warning, beside the 18 x 19 confirm glyph.
GLYPHS["qMessageTimeCancel"] = (lambda: placed(tango(16, "actions/process-stop"), 18, 19, 1, 1), 8)


def indexed(img, bits, face=FACE):
    """(palette, rows of indices): index 0 is the face colour, for every
    pixel that the picture leaves (nearly) uncovered and for the bottom-left
    pixel; the picture, laid on the face, gets the other entries."""
    w, h = img.size
    ncolors = 1 << bits
    bg = Image.new("RGBA", img.size, face + (255,))
    flat = Image.alpha_composite(bg, img).convert("RGB")
    q = flat.quantize(colors=ncolors - 1, method=Image.Quantize.MEDIANCUT,
                      dither=Image.Dither.FLOYDSTEINBERG if bits == 8 else Image.Dither.NONE)
    raw = q.getpalette()[: 3 * (ncolors - 1)]
    palette = [face]
    for i in range(0, len(raw), 3):
        c = tuple(raw[i:i + 3])
        if c == face:  # keep the transparent colour unique
            c = (face[0] - 1, face[1] - 1, face[2] - 1)
        palette.append(c)
    while len(palette) < ncolors:
        palette.append((0, 0, 0))
    alpha = img.getchannel("A")
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            if alpha.getpixel((x, y)) < 24 or (x == 0 and y == h - 1):
                row.append(0)
            else:
                row.append(q.getpixel((x, y)) + 1)
        rows.append(row)
    return palette, rows


def bmp_bytes(w, h, bits, palette, rows):
    ncolors = 1 << bits
    stride = ((w * bits + 31) // 32) * 4
    pixels = bytearray()
    for y in range(h - 1, -1, -1):  # bottom-up
        line = bytearray()
        row = rows[y]
        if bits == 8:
            line.extend(row)
        else:
            for x in range(0, w, 2):
                hi = row[x]
                lo = row[x + 1] if x + 1 < w else 0
                line.append((hi << 4) | lo)
        line.extend(b"\0" * (stride - len(line)))
        pixels.extend(line)
    pal = bytearray()
    for r, g, b in palette[:ncolors]:
        pal.extend((b, g, r, 0))
    offset = 14 + 40 + len(pal)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, len(pixels), 2835, 2835, ncolors, 0)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return head + info + bytes(pal) + bytes(pixels)


def write(folder, name, w, h, bits, palette, rows):
    assert len(rows) == h and all(len(r) == w for r in rows)
    assert all(0 <= i < len(palette) for r in rows for i in r)
    with open(os.path.join(folder, name + ".bmp"), "wb") as f:
        f.write(bmp_bytes(w, h, bits, palette, rows))


# --- Check box pictures: 19 x 14, 16 colours, olive background -------------

def checkbox(kind):
    """Light-grey sunken box with a blue check mark running out of its upper
    right corner, a blue question mark, or nothing."""
    w, h = 19, 14
    O, K, G, S, W, B, N = 3, 0, 8, 7, 15, 12, 4  # VGA indices
    px = [[O] * w for _ in range(h)]
    x0, y0, x1, y1 = 1, 1, 13, 13  # box, 13 x 13
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            px[y][x] = S
    for x in range(x0, x1 + 1):
        px[y0][x] = G
        px[y1][x] = W
    for y in range(y0, y1 + 1):
        px[y][x0] = G
        px[y][x1] = W
    for x in range(x0 + 1, x1):
        px[y0 + 1][x] = K
    for y in range(y0 + 1, y1):
        px[y][x0 + 1] = K
    if kind == "check":
        # Tick: down from (4,6) to (7,9), then up and out past the corner to (16,0).
        stroke = [(4, 6), (5, 7), (6, 8), (7, 9), (8, 8), (9, 7), (10, 6), (11, 5), (12, 4),
                  (13, 3), (14, 2), (15, 1), (16, 0)]
        for x, y in stroke:
            for dy in (0, 1, 2):
                if 0 <= y + dy < h:
                    px[y + dy][x] = B
        for x, y in stroke[4:]:  # dark edge under the rising stroke
            if y + 3 < h and px[y + 3][x] in (S, O):
                px[y + 3][x] = N
    elif kind == "question":
        q = ["..BBBB..",
             ".BB..BB.",
             "......BB",
             ".....BB.",
             "....BB..",
             "...BB...",
             "...BB...",
             "........",
             "...BB..."]
        for dy, line in enumerate(q):
            for dx, ch in enumerate(line):
                if ch == "B":
                    px[3 + dy][3 + dx] = B
    return px


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "bitmaps")
    os.makedirs(out, exist_ok=True)
    for name, (make, bits) in sorted(GLYPHS.items()):
        img = make()
        palette, rows = indexed(img, bits)
        write(out, name, img.width, img.height, bits, palette, rows)
    for name, kind in (("CHECKED", "check"), ("GRAYED", "question"), ("UNCHECKED", "empty")):
        write(out, name, 19, 14, 4, VGA, checkbox(kind))
    print("%d bitmaps in %s" % (len(GLYPHS) + 3, os.path.normpath(out)))


if __name__ == "__main__":
    main()
