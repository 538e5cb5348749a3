#!/usr/bin/python3
"""Prints what ezdxf reads from a DXF file, one line per layer and per entity, for the DXF filter's
tests to compare with the drawing the filter makes of the same file:

    LAYER <name> <colour> <on> <frozen> <locked> <line type>
    ENTITY <MODEL|PAPER|BLOCK:name> <kind> <layer> <colour> <line type> <values...>

Coordinates are world coordinates, angles radians, colours the file's colour numbers (256 by layer,
0 by block). Usage: /usr/bin/python3 dump_dxf.py FILE"""
import math
import sys

import ezdxf


def numbers(*values):
    out = []
    for value in values:
        if isinstance(value, (tuple, list)) or hasattr(value, 'x'):
            out.extend(float(c) for c in value)
        else:
            out.append(float(value))
    return ' '.join(repr(v) for v in out)


def wcs(entity, point):
    return entity.ocs().to_wcs(point)


def values(entity):
    kind = entity.dxftype()
    dxf = entity.dxf
    thickness = dxf.get('thickness', 0.0) if dxf.is_supported('thickness') else 0.0
    if kind == 'LINE':
        return numbers(dxf.start, dxf.end, thickness)
    if kind == 'POINT':
        return numbers(dxf.location)
    if kind == 'CIRCLE':
        return numbers(wcs(entity, dxf.center), dxf.radius, thickness)
    if kind == 'ARC':
        return numbers(wcs(entity, dxf.center), dxf.radius, entity.start_point, entity.end_point)
    if kind == 'ELLIPSE':
        major = dxf.major_axis.magnitude
        return numbers(dxf.center, entity.start_point, entity.end_point, major, major * dxf.ratio)
    if kind in ('TRACE', 'SOLID'):
        return numbers(*(wcs(entity, dxf.get('vtx%d' % i)) for i in range(4)), thickness)
    if kind == '3DFACE':
        return numbers(*(dxf.get('vtx%d' % i) for i in range(4)), dxf.get('invisible', 0))
    if kind in ('RAY', 'XLINE'):
        return numbers(dxf.start, dxf.unit_vector)
    if kind == 'TEXT':
        return numbers(wcs(entity, dxf.insert), dxf.height)
    if kind == 'MTEXT':
        return numbers(dxf.insert, dxf.char_height, len(entity.plain_text().split('\n')))
    if kind == 'POLYLINE':
        return numbers(1 if entity.is_closed else 0, *(v.dxf.location for v in entity.vertices))
    if kind == 'INSERT':
        return '%s %s' % (dxf.name, numbers(wcs(entity, dxf.insert), dxf.get('xscale', 1), dxf.get('yscale', 1),
                                            dxf.get('zscale', 1), math.radians(dxf.get('rotation', 0))))
    return ''


def line(container, entity):
    dxf = entity.dxf
    return ' '.join(filter(None, ['ENTITY', container, entity.dxftype(), dxf.get('layer', '0'),
                                  str(dxf.get('color', 256)), dxf.get('linetype', 'BYLAYER'), values(entity)]))


def main(path):
    doc = ezdxf.readfile(path)
    for layer in doc.layers:
        print('LAYER %s %d %d %d %d %s' % (layer.dxf.name, abs(layer.dxf.color), 1 if layer.is_on() else 0,
                                           1 if layer.is_frozen() else 0, 1 if layer.is_locked() else 0,
                                           layer.dxf.linetype))
    for entity in doc.modelspace():
        print(line('MODEL', entity))
        for attrib in getattr(entity, 'attribs', []):
            print(line('MODEL', attrib))
    for entity in doc.layouts.active_layout():
        print(line('PAPER', entity))
    for block in doc.blocks:
        if block.is_any_layout or block.name.upper().startswith('$'):
            continue
        for entity in block:
            print(line('BLOCK:' + block.name, entity))


if __name__ == '__main__':
    main(sys.argv[1])
