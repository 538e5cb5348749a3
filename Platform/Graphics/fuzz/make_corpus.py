#!/usr/bin/python3
"""Writes the seed corpora of the DIB, metafile, bitmap-brush and thumbnail fuzz targets: a few sound
bitmaps and metafiles of every kind the readers take, and a few damaged or oversized ones.
Run from anywhere: /usr/bin/python3 Platform/Graphics/fuzz/make_corpus.py"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))


def info(width, height, bits, compression=0, image=0, colors=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, image, 0, 0, colors, 0)


def table(*rgb):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in rgb)


def bmp(dib, table_bytes):
    return b"BM" + struct.pack("<IHHI", 14 + len(dib), 0, 0, 14 + 40 + table_bytes) + dib


def dibs():
    red, green, white = (255, 0, 0), (0, 255, 0), (255, 255, 255)
    eight = info(3, 2, 8, colors=2) + table(green, white) + bytes([1, 0, 1, 0, 0, 0, 5, 0])
    rle8 = bytes([4, 1, 0, 0, 2, 2, 0, 3, 1, 2, 0, 0, 0, 0, 0, 1])  # rows padded past the width
    rle4 = bytes([0, 4, 0x12, 0x21, 4, 0x12, 0, 2, 1, 0, 2, 0x21, 0, 1])
    return {
        "eight-bit": eight,
        "rle8-padded-rows": info(3, 2, 8, 1, len(rle8), 3) + table((0, 0, 0), red, green) + rle8,
        "rle4-delta": info(4, 2, 4, 2, len(rle4), 3) + table((0, 0, 0), red, green) + rle4,
        "top-down-24": info(2, -2, 24) + bytes([0, 0, 255, 0, 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0]),
        "bit-fields-16": info(2, 1, 16, 3) + struct.pack("<III", 0xF800, 0x07E0, 0x001F) + bytes([0, 0xF8, 0xE0, 0x07]),
        "core-header-1": struct.pack("<IHHHH", 12, 8, 1, 1, 1) + bytes([255, 255, 255, 0, 0, 0]) + bytes([0xA5, 0, 0, 0]),
        "small-image-size": info(3, 2, 8, 0, 6, 2) + table(green, white) + bytes([1, 0, 1, 0, 0, 0, 5, 0]),
        "huge-rle": info(8192, 8192, 8, 1, 2, 1) + table(red) + bytes([0, 1]),
        "bmp-file": bmp(eight, 8),
        "bmp-bad-offset": b"BM" + struct.pack("<IHHI", 14 + len(eight), 0, 0, 14) + eight,
    }


def record(function, words=b""):
    return struct.pack("<IH", 3 + len(words) // 2, function) + words


def metafile(records, objects=2):
    body = b"".join(records) + record(0)
    largest = max(struct.unpack_from("<I", r)[0] for r in records + [record(0)])
    return struct.pack("<HHHIHIH", 1, 9, 0x300, 9 + len(body) // 2, objects, largest, 0) + body


def words(*values):
    return struct.pack("<" + "h" * len(values), *values)


def metafiles():
    dib = dibs()["eight-bit"]
    pad = dib + (b"\0" if len(dib) % 2 else b"")
    pen = record(0x02FA, words(0, 1, 0) + struct.pack("<I", 0x0000FF))
    select = record(0x012D, words(0))
    line = record(0x0214, words(10, 5)) + record(0x0213, words(20, 40))
    stretch = record(0x0F43, struct.pack("<I", 0x00CC0020) + words(0, 2, 3, 0, 0, 20, 30, 0, 0) + pad)
    brush = record(0x0142, words(5, 0) + pad)
    huge = dibs()["huge-rle"]
    return {
        "lines": metafile([pen, select, line]),
        "stretch-dib": metafile([stretch]),
        "pattern-brush": metafile([brush, select, record(0x041B, words(20, 20, 0, 0))]),
        "huge-bitmap": metafile([record(0x0F43, struct.pack("<I", 0x00CC0020) + words(0, 8192, 8192, 0, 0, 20, 30, 0, 0)
                                        + huge)]),
        "text": metafile([record(0x0521, words(5) + b"Hallo\0" + words(10, 10))]),
    }


def write(folder, files):
    os.makedirs(folder, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main():
    bitmaps = dibs()
    pictures = metafiles()
    write(os.path.join(HERE, "corpus", "dib"), bitmaps)
    write(os.path.join(HERE, "corpus", "metafile"), pictures)
    write(os.path.join(ROOT, "Kddb", "fuzz", "corpus", "brush"),
          {k: bitmaps[k] for k in ("eight-bit", "rle8-padded-rows", "bmp-file", "core-header-1", "huge-rle")}
          | {"palette-all-colours": info(1, 1, 24, colors=0xFFFFFFFF)})
    thumbnails = {"dib-" + k: bitmaps[k] for k in ("eight-bit", "rle4-delta", "huge-rle")}
    for name, data in pictures.items():
        thumbnails["picture-" + name] = struct.pack("<hhhh", 8, 100, 50, 0) + data
    write(os.path.join(ROOT, "KdProp", "fuzz", "corpus-thumbnail"), thumbnails)


if __name__ == "__main__":
    main()
