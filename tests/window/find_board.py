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
    coarse = px.translate(bytes(i >> 4 for i in range(256)))

    # Every second pixel of every second row, a colour as one number; whole
    # rows at a time, so a 1600 x 1000 screen takes a fraction of a second.
    step = 2
    grid = []
    for y in range(0, height, step):
        row = coarse[y * width * 3:(y + 1) * width * 3]
        r, g, b = row[0::3 * step], row[1::3 * step], row[2::3 * step]
        grid.append([(i << 8) | (j << 4) | k for i, j, k in zip(r, g, b)])

    flat = Counter()
    columns = len(grid[0])
    for j in range(1, len(grid) - 1):
        up, row, down = grid[j - 1], grid[j], grid[j + 1]
        if (height - 2) <= j * step:
            break
        last = min(columns - 1, (width - 3) // step + 1)
        flat.update(c for i, c in enumerate(row[1:last], 1)
                    if c == row[i + 1] == row[i - 1] == up[i] == down[i])
    if not flat:
        raise SystemExit("no flat area")
    # The board is the most common flat colour whose pixels span a square
    # (the screen, the menus and the textures span no square).
    best = None
    for colour, _ in flat.most_common(20):
        left = top = None
        right = bottom = -1
        for j, row in enumerate(grid):
            if colour not in row:
                continue
            first, final = row.index(colour), columns - 1 - row[::-1].index(colour)
            left = first if left is None else min(left, first)
            right = max(right, final)
            top = j if top is None else top
            bottom = j
        left, right, top, bottom = left * step, right * step, top * step, bottom * step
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
