# Writes foreign.wmf: a disk metafile with a placeable header and records the recorder never writes.
import struct, sys

def rec(function, *words):
    return struct.pack('<IH', 3 + len(words), function) + struct.pack('<%dH' % len(words), *[w & 0xFFFF for w in words])

records = b''.join([
    rec(0x020B, 0, 0),                        # SetWindowOrg y, x
    rec(0x020C, 100, 100),                    # SetWindowExt cy, cx
    rec(0x00F7, 0x300, 2, 0x00FF, 0x0000, 0xFF00, 0x0000),  # CreatePalette: two entries -> slot 0
    rec(0x0234, 0),                           # SelectPalette 0
    rec(0x0035),                              # RealizePalette
    rec(0x02FC, 0, 0x00FF, 0x0000, 0),        # CreateBrushIndirect solid red -> slot 1
    rec(0x012D, 1),                           # SelectObject 1
    rec(0x0940, 0x0021, 0x00F0, 0, 0, 0, 20, 30, 10, 10),  # DibBitBlt without bitmap: PATCOPY 30 x 20 at (10, 10)
    rec(0x02FA, 5, 0, 0, 0, 0),               # CreatePenIndirect null pen -> slot 2
    rec(0x012D, 2),                           # SelectObject 2
    rec(0x01F0, 0),                           # DeleteObject 0 (the palette)
    rec(0x02FC, 0, 0xFF00, 0x0000, 0),        # CreateBrushIndirect solid green -> slot 0 again
    rec(0x012D, 0),                           # SelectObject 0
    rec(0x041B, 90, 90, 50, 50),              # Rectangle bottom, right, top, left
    rec(0x0201, 0x0000, 0x00FF),              # SetBkColor blue
    rec(0x0A32, 60, 10, 0, 2, 10, 60, 40, 90),  # ExtTextOut y, x, no characters, opaque rectangle
    rec(0x0000),                              # end
])
pos, max_words = 0, 0
while pos < len(records):
    size = struct.unpack_from('<I', records, pos)[0]
    max_words = max(max_words, size)
    pos += size * 2
header = struct.pack('<HHHIHIH', 2, 9, 0x300, (18 + len(records)) // 2, 3, max_words, 0)
placeable = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, 0, 0, 100, 100, 1440, 0)
checksum = 0
for (w,) in struct.iter_unpack('<H', placeable):
    checksum ^= w
placeable += struct.pack('<H', checksum)
open(sys.argv[1] if len(sys.argv) > 1 else 'foreign.wmf', 'wb').write(placeable + header + records)
