#!/usr/bin/env python3
"""Writes the seed streams of the native reader's fuzz target into corpus/read."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def header(version=640, options=0, next_id=100):
    return bytes([2]) + struct.pack('<I', 3) + bytes([1, 6]) + struct.pack('<H', version) + \
        bytes([2, 6]) + struct.pack('<H', options) + bytes([3, 7]) + struct.pack('<I', next_id)


def vertex(x, y, full=False, z=None):
    if z is None:
        return bytes([19, 16]) + struct.pack('<dd' if full else '<ff', x, y)
    return bytes([19, 17]) + struct.pack('<ddd' if full else '<fff', x, y, z)


def graphics(body, count=1):
    return bytes([10]) + struct.pack('<I', count) + body


LAST = bytes([255, 0, 0, 0, 0])
ROOT = bytes([12, 5, 11, 14, 7]) + struct.pack('<I', 0x113) + bytes([21])
END = bytes([22])


def line(full=False):
    return bytes([14, 7]) + struct.pack('<I', 0x33) + bytes([23, 7]) + struct.pack('<I', 2) + bytes([21]) + \
        vertex(0, 0, full) + vertex(10, 5, full) + END


def eed():
    items = bytes([6]) + struct.pack('<H', 1000) + bytes([6]) + struct.pack('<H', 3) + b'ab\0'
    items += bytes([6]) + struct.pack('<H', 1010) + bytes([6]) + struct.pack('<H', 48) + vertex(1, 2, False, 3)
    items += bytes([6]) + struct.pack('<H', 1070) + bytes([6, 0, 0, 7]) + struct.pack('<I', 42)
    return bytes([12, 5, 16, 21, 18, 7]) + struct.pack('<I', 3) + items + END


def block():
    return bytes([9]) + struct.pack('<I', 1) + bytes([1, 1, 1]) + b'B' + bytes([14, 7]) + \
        struct.pack('<I', 0x2113) + bytes([21]) + vertex(0, 0) + line() + END


def insertion():
    return bytes([12, 5, 17, 21]) + vertex(0, 0) + vertex(1, 0) + vertex(0, 1) + vertex(0, 0, False, 1) + \
        bytes([18, 1, 1]) + b'B' + bytes([5, 1]) + END


SEEDS = {
    'line.kdw': header() + graphics(ROOT + line() + END) + LAST,
    'full-precision.kdw': header(options=7) + graphics(ROOT + line(True) + END) + LAST,
    'block-insert-eed.kdw': header() + block() + graphics(ROOT + insertion() + eed() + END) + LAST,
    'version-624.kdw': header(version=624) + graphics(ROOT + bytes([12, 5, 11, 21, 21]) + line() + END + END + END) + LAST,
    'arc-cache.kdw': header(options=4) + graphics(ROOT + bytes([12, 5, 2, 21]) + vertex(0, 0) * 4 +
                                                 bytes([18, 7]) + struct.pack('<I', 41) + struct.pack('<5dB', 1, 1, 0, 1, 0, 0) +
                                                 END + END) + LAST,
}

if __name__ == '__main__':
    folder = os.path.join(HERE, 'corpus', 'read')
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(data)
