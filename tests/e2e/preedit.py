#!/usr/bin/env python3
"""Checks the text an input method composes as the diary draws it, from two
pictures of the same box of the window (binary PPM, as ImageMagick writes
them): the cells the composition covers while it is composed, and the same
cells once it has been committed and the editor has written it.

    preedit.py SCALE COMPOSING.ppm COMMITTED.ppm

While composed, the box holds the console's white on black and nothing
else, its last raster line (SCALE rows of pixels) is the underline, and the
glyphs above it are the very dots the editor then writes there: the
composition stands where its text lands, and looks like it.
"""
import sys

INK = (255, 255, 255)
PAPER = (0, 0, 0)


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1  # the one blank after the maximum value
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit(f"{path}: not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at:at + width * height * 3]
    rows = [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]
    return width, height, rows


def fail(reason):
    print(f"preedit: {reason}")
    sys.exit(1)


def main():
    scale = int(sys.argv[1])
    width, height, composing = read_ppm(sys.argv[2])
    committed_size = read_ppm(sys.argv[3])
    if committed_size[:2] != (width, height):
        fail("the two pictures differ in size")
    committed = committed_size[2]
    others = {p for row in composing for p in row if p not in (INK, PAPER)}
    if others:
        fail(f"colours other than white on black while composing: {sorted(others)[:4]}")
    underline = height - scale
    if any(p != INK for row in composing[underline:] for p in row):
        fail("the last raster line is not underlined")
    glyphs = [[p == INK for p in row] for row in composing[:underline]]
    written = [[p != PAPER for p in row] for row in committed[:underline]]
    if not any(any(row) for row in glyphs):
        fail("no glyph above the underline")
    if glyphs != written:
        wrong = sum(a != b for g, w in zip(glyphs, written) for a, b in zip(g, w))
        fail(f"{wrong} of {width * underline} dots differ from the committed text's")
    inked = sum(sum(row) for row in glyphs)
    print(f"preedit: {inked} dots of glyphs, white on black, underlined, as committed")


if __name__ == "__main__":
    main()
