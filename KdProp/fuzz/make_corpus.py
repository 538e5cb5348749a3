#!/usr/bin/python3
"""Writes the seed corpus of the property-set fuzz target: a few valid sets and bare sections,
and a few damaged ones. Run from anywhere: /usr/bin/python3 KdProp/fuzz/make_corpus.py"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
SUMMARY = bytes.fromhex("E0859FF2F94F6810AB9108002B27B3D9")

VT_I2, VT_I4, VT_R8, VT_BSTR, VT_BOOL, VT_LPSTR, VT_LPWSTR, VT_CF, VT_VECTOR = 2, 3, 5, 8, 11, 30, 31, 71, 0x1000
VT_VARIANT, VT_UI1, VT_UI8 = 12, 17, 21
DOCUMENT_SUMMARY = bytes.fromhex("02D5CDD59C2E1B10939708002B2CF9AE")


def pad(b):
    return b + b"\0" * (-len(b) % 4)


def value(vt, payload):
    return pad(struct.pack("<I", vt) + payload)


def text(s):
    raw = s.encode("cp1252") + b"\0"
    return struct.pack("<I", len(raw)) + raw


def dictionary(section_name, names):
    entries = [(0, section_name)] + names
    out = struct.pack("<I", len(entries))
    for pid, name in entries:
        raw = name.encode("cp1252") + b"\0"
        out += struct.pack("<II", pid, len(raw)) + raw
    return pad(out)


def section(props):
    """props: list of (id, value bytes); the values are laid out after the table."""
    offset = 8 + 8 * len(props)
    table, values = b"", b""
    for pid, v in props:
        table += struct.pack("<II", pid, offset + len(values))
        values += v
    return struct.pack("<II", 8 + len(table) + len(values), len(props)) + table + values


def property_set(sections):
    out = struct.pack("<HHI16sI", 0xFFFE, 0, 0x00020004, b"\0" * 16, len(sections))
    offset = 28 + 20 * len(sections)
    body = b""
    for fmtid, sec in sections:
        out += fmtid + struct.pack("<I", offset + len(body))
        body += sec
    return out + body


def main():
    summary = section([
        (1, value(VT_I2, struct.pack("<h", 1252))),
        (2, value(VT_LPSTR, text("Title"))),
        (4, value(VT_LPSTR, text("Author"))),
        (17, value(VT_CF, struct.pack("<Ii", 8, -1) + struct.pack("<I", 3))),
    ])
    defaults = section([
        (0, dictionary("DrawingDefaults", [(20481, "$acadver"), (20482, "$insbase")])),
        (20481, value(VT_BSTR, text("AC1009"))),
        (20482, value(VT_VECTOR | VT_R8, struct.pack("<I3d", 3, 0, 0, 0))),
        (20483, value(VT_BOOL, struct.pack("<I", 1))),
        (20484, value(VT_VECTOR | VT_LPSTR, struct.pack("<I", 2) + text("a,b") + text("c"))),
        (20485, value(VT_LPWSTR, struct.pack("<I", 3) + "hi\0".encode("utf-16-le"))),
        (20486, value(VT_I4, struct.pack("<I", 0xFFC864))),
    ])
    # As spreadsheet programs write it: heading pairs as a vector of self-typed variants.
    document = section([
        (1, value(VT_I2, struct.pack("<h", 1252))),
        (12, value(VT_VECTOR | VT_VARIANT, struct.pack("<I", 2) + pad(struct.pack("<I", VT_LPSTR) + text("Worksheets"))
                   + struct.pack("<II", VT_I4, 1))),
        (13, value(VT_VECTOR | VT_LPSTR, struct.pack("<I", 1) + text("Sheet1"))),
        (14, value(VT_UI1, b"\x07")),
        (15, value(VT_UI8, struct.pack("<Q", 1 << 40))),
        (16, value(0x0E, b"\x11" * 16)),
    ])
    files = {
        "summary-set": property_set([(SUMMARY, summary)]),
        "two-sections-set": property_set([(SUMMARY, summary), (bytes(range(16)), defaults)]),
        "defaults-section": defaults,
        "empty-section": section([]),
        "truncated-set": property_set([(SUMMARY, summary)])[:-5],
        "huge-count-section": struct.pack("<II", 16, 0x7FFFFFFF) + b"\0" * 8,
        "overlapping-section": struct.pack("<IIIIII", 40, 2, 2, 24, 3, 24) + value(VT_LPSTR, text("abcdefghijk")),
        "unknown-type-section": section([(2, value(13, b"\0" * 4))]),
        "document-summary-set": property_set([(DOCUMENT_SUMMARY, document)]),
    }
    os.makedirs(CORPUS, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(CORPUS, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
