#!/usr/bin/python3
"""Writes the ten line-type pattern bitmaps: 62 x 23 pixels, 24 bits per
pixel, black, the pattern in white on pixel rows 11 and 12 (from the top).

    tools/make_linetype_bitmaps.py OUT_DIR      -> OUT_DIR/ltype01.bmp .. ltype10.bmp
"""
import os
import struct
import sys

WIDTH, HEIGHT = 62, 23
PATTERN_ROWS = (11, 12)

# White pixel columns of each line type, from the left. tools/pecheck_resources.py
# keeps its own copy of this table, in another form, on purpose: a mistake
# here must not pass the check of the module's bitmaps.
PATTERNS = {
    1: "2-59",
    2: "2-6, 9-11, 14-16, 19-21, 24-26, 29-31, 34-36, 39-41, 44-46, 49-51, 54-56, 59",
    3: "3-8, 12-14, 18-23, 27-29, 33-38, 42-44, 48-53, 57-59",
    4: "3-8, 11-13, 16-18, 21-26, 29-31, 34-36, 39-44, 47-49, 52-54, 57-59",
    5: "4-9, 14-19, 24-29, 34-39, 44-49, 54-59",
    6: "4-14, 18-21, 25-35, 39-42, 46-56",
    7: "3-13, 16-18, 21-23, 26-36, 39-41, 44-46, 49-59",
    8: "3-11, 19-28, 36-45, 53-59",
    9: "2-27, 33-38, 44-59",
    10: "2-24, 29-34, 39-44, 49-59",
}


def columns(ranges):
    result = set()
    for piece in ranges.split(","):
        first, _, last = piece.strip().partition("-")
        result.update(range(int(first), int(last or first) + 1))
    return result


def bitmap(white):
    stride = (WIDTH * 3 + 3) & ~3
    rows = []
    for y in range(HEIGHT - 1, -1, -1):  # bottom-up
        row = bytearray(stride)
        if y in PATTERN_ROWS:
            for x in white:
                row[x * 3:x * 3 + 3] = b"\xff\xff\xff"
        rows.append(bytes(row))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    offset = 14 + len(info)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + pixels


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for n, ranges in PATTERNS.items():
        data = bitmap(columns(ranges))
        path = os.path.join(out, f"ltype{n:02d}.bmp")
        with open(path, "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
