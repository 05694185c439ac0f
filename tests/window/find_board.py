#!/usr/bin/env python3
"""Finds the chess board in a screenshot (binary PPM) and prints the screen
points of e2 and e4 (white at the bottom): "e2x e2y e4x e4y".

Parts of the squares are flat blocks of one colour each (at a coarse grain); every rank and file
has squares of both colours, so the pixels of a square colour span the whole
board, while the widgets and textures around it span no square."""
import sys
from collections import Counter


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            while data[pos:pos + 1] not in (b"\n", b""):
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise SystemExit("not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + width * height * 3]


def main():
    width, height, px = read_ppm(sys.argv[1])

    # Colours in steps of 16: a square drawn from a fine texture varies by a
    # few units from pixel to pixel, and stays one colour at this grain.
    coarse = bytes(b >> 4 for b in px)

    def at(x, y):
        i = (y * width + x) * 3
        return coarse[i:i + 3]

    step = 2
    flat = Counter()
    for y in range(2, height - 2, step):
        for x in range(2, width - 2, step):
            c = at(x, y)
            if c == at(x + 2, y) == at(x, y + 2) == at(x - 2, y) == at(x, y - 2):
                flat[c] += 1
    if not flat:
        raise SystemExit("no flat area")
    # The board is the most common flat colour whose pixels span a square
    # (the screen, the menus and the textures span no square).
    best = None
    for colour, _ in flat.most_common(20):
        xs, ys = [], []
        for y in range(0, height, step):
            for x in range(0, width, step):
                if at(x, y) == colour:
                    xs.append(x)
                    ys.append(y)
        left, right, top, bottom = min(xs), max(xs), min(ys), max(ys)
        w, h = right - left, bottom - top
        if w >= 160 and abs(w - h) <= max(8, w // 40):
            best = (left, top, right, bottom)
            break
    if best is None:
        raise SystemExit("no square board")
    left, top, right, bottom = best
    square = (right - left + step) / 8.0
    fx = left + 4.5 * square
    print(int(fx), int(top + 6.5 * square), int(fx), int(top + 4.5 * square))


if __name__ == "__main__":
    main()
