#!/usr/bin/python3
"""Writes the contour structure of some glyphs of a TrueType font, as python3-fonttools reads it,
and the number of vertices a flattened outline polyline of each glyph holds.

Usage: /usr/bin/python3 glyph_counts.py FONT.ttf CHARACTERS > COUNTS.txt

A contour starts at its first on-curve point (pen up) and is closed by that point again; every
on-curve point that follows a straight segment adds one vertex, every off-curve (control) point
adds one quadratic section of four segments; a contour of control points only starts at the
midpoint of its last and first point. From the second contour of a glyph on, one more vertex goes
back to the start of the first contour.
"""
import os
import sys

from fontTools.ttLib import TTFont


def contour_vertices(flags):
    n = len(flags)
    on = [bool(f & 1) for f in flags]
    if not any(on):
        return 2 + 4 * n
    s = on.index(True)
    ring = [on[(s + k) % n] for k in range(1, n)] + [True]  # ends back at the start
    vertices = 1  # the start, pen up
    previous_off = False
    for i, point_on in enumerate(ring):
        closing = i == len(ring) - 1
        if not point_on:
            vertices += 4
            previous_off = True
            continue
        if not previous_off and not closing:
            vertices += 1
        previous_off = False
    return vertices + 1  # closed by the start point


def main():
    path, characters = sys.argv[1], sys.argv[2]
    font = TTFont(path)
    glyf = font["glyf"]
    cmap = font.getBestCmap()
    print("# font %s %d" % (os.path.basename(path), os.path.getsize(path)))
    print("# code contours vertices points:on-curve per contour")
    for ch in characters:
        glyph = glyf[cmap[ord(ch)]]
        if glyph.isComposite():
            raise SystemExit("composite glyph %r" % ch)
        coordinates, ends, flags = glyph.getCoordinates(glyf)
        contours = []
        first = 0
        for end in ends:
            contours.append(list(flags[first:end + 1]))
            first = end + 1
        total = sum(contour_vertices(c) for c in contours) + max(0, len(contours) - 1)
        shapes = " ".join("%d:%d" % (len(c), sum(1 for f in c if f & 1)) for c in contours)
        print("%d %d %d %s" % (ord(ch), len(contours), total, shapes))


main()
