#!/usr/bin/env python3
"""Writes the seed files of the DXF reader's fuzz target into corpus/read: small drawings that
reach every section, table and entity reader."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def groups(*pairs):
    return ''.join('%3d\n%s\n' % (code, value) for code, value in pairs)


def section(name, body):
    return groups((0, 'SECTION'), (2, name)) + body + groups((0, 'ENDSEC'))


EOF_ = groups((0, 'EOF'))

HEADER = section('HEADER', groups((9, '$ACADVER'), (1, 'AC1009'), (9, '$EXTMIN'), (10, '0'), (20, '0'),
                                  (9, '$PDMODE'), (70, '34'), (9, '$PDSIZE'), (40, '-5'), (9, '$LTSCALE'),
                                  (40, '2'), (9, '$DWGCODEPAGE'), (3, 'ANSI_1252'), (9, '$SNAPUNIT'), (10, '0.5'),
                                  (20, '0.5'), (9, '$FILLMODE'), (70, '1'), (9, '$CECOLOR'), (62, '3')))

TABLES = section('TABLES',
                 groups((0, 'TABLE'), (2, 'VPORT'), (70, '1'), (0, 'VPORT'), (2, '*ACTIVE'), (70, '0'), (12, '5'),
                        (22, '5'), (16, '0'), (26, '0'), (36, '1'), (40, '10'), (41, '1.5'), (0, 'ENDTAB'),
                        (0, 'TABLE'), (2, 'LTYPE'), (70, '2'), (0, 'LTYPE'), (2, 'DASHED'), (70, '0'), (3, ''),
                        (72, '65'), (73, '2'), (40, '1'), (49, '0.5'), (49, '-0.5'), (0, 'LTYPE'), (2, 'BYLAYER'),
                        (0, 'ENDTAB'), (0, 'TABLE'), (2, 'LAYER'), (70, '1'), (0, 'LAYER'), (2, 'WALLS'),
                        (70, '5'), (62, '-3'), (6, 'DASHED'), (0, 'ENDTAB'), (0, 'TABLE'), (2, 'STYLE'),
                        (0, 'STYLE'), (2, 'ROMANS'), (3, 'romans.shx'), (0, 'ENDTAB'), (0, 'TABLE'), (2, 'DIMSTYLE'),
                        (0, 'DIMSTYLE'), (2, 'STANDARD'), (5, 'ARROW'), (40, '1'), (170, '0'), (0, 'ENDTAB'),
                        (0, 'TABLE'), (2, 'BLOCK_RECORD'), (0, 'BLOCK_RECORD'), (2, '*MODEL_SPACE'),
                        (0, 'ENDTAB')))

BLOCKS = section('BLOCKS',
                 groups((0, 'BLOCK'), (2, 'DOOR'), (10, '1'), (20, '0'), (0, 'LINE'), (11, '1'), (0, 'INSERT'),
                        (2, 'DOOR'), (0, 'ATTDEF'), (2, 'TAG'), (0, 'ENDBLK'), (0, 'BLOCK'), (2, 'A'), (0, 'INSERT'),
                        (2, 'B'), (0, 'ENDBLK'), (0, 'BLOCK'), (2, 'B'), (0, 'INSERT'), (2, 'A'), (0, 'XLINE'),
                        (0, 'ENDBLK'), (0, 'BLOCK'), (2, '*D1'), (0, 'POINT'), (0, 'ENDBLK'), (0, 'BLOCK'),
                        (2, '*G1'), (0, 'CIRCLE'), (40, '1'), (0, 'ENDBLK')))

ENTITIES = section('ENTITIES', groups(
    (0, 'LINE'), (8, 'WALLS'), (62, '1'), (6, 'DASHED'), (39, '2'), (10, '0'), (20, '0'), (11, '1'), (21, '1'),
    (0, 'POINT'), (10, '1'), (0, 'CIRCLE'), (40, '2'), (230, '-1'), (0, 'CIRCLE'), (39, '1'), (40, '1'),
    (0, 'ARC'), (40, '1'), (50, '0'), (51, '90'), (210, '0.6'), (230, '0.8'),
    (0, 'ELLIPSE'), (11, '2'), (21, '1'), (40, '0.5'), (41, '0.5'), (42, '2'),
    (0, 'SOLID'), (11, '1'), (12, '0'), (22, '1'), (13, '1'), (23, '1'), (39, '1'),
    (0, 'TRACE'), (11, '1'), (0, '3DFACE'), (11, '1'), (12, '1'), (22, '1'), (70, '5'),
    (0, 'RAY'), (11, '1'), (0, 'XLINE'), (67, '1'),
    (0, 'TEXT'), (1, 'hello'), (7, ''), (0, 'MTEXT'), (3, '{a\\Pb'), (1, '}\\S1^2;'),
    (0, 'INSERT'), (66, '1'), (2, 'DOOR'), (41, '2'), (50, '30'), (0, 'ATTRIB'), (2, 'TAG'), (1, 'v'),
    (0, 'SEQEND'), (0, 'POLYLINE'), (66, '1'), (40, '0.5'), (0, 'VERTEX'), (10, '0'), (42, '1'),
    (0, 'VERTEX'), (10, '2'), (0, 'SEQEND'),
    (0, 'MLINE'), (2, 'STANDARD'), (72, '2'), (73, '1'), (11, '0'), (21, '0'), (31, '0'), (74, '1'), (41, '0.5'),
    (11, '1'), (21, '0'), (31, '0'), (74, '0'),
    (0, 'VIEWPORT'), (40, '10'), (41, '8'), (68, '1'), (69, '2'), (1001, 'ACAD'), (1000, 'MVIEW'),
    (1070, '16'), (1010, '0'), (1020, '0'), (1030, '0'), (1040, '0'), (1040, '9'),
    (0, 'LINE'), (1001, 'APP'), (1002, '{'), (1010, '1'), (1020, '2'), (1030, '3'), (1040, '2.5'), (1070, '7'),
    (1071, '70000'), (1005, 'FF'), (1004, '0A0B'), (1002, '}'),
    (0, 'SPLINE'), (70, '8'), (0, 'DIMENSION'), (2, '*D1'), (70, '0'), (0, 'SHAPE'), (2, 'S')))

OBJECTS = section('OBJECTS', groups((0, 'DICTIONARY'), (3, 'ACAD_GROUP'), (350, 'A'), (0, 'MLINESTYLE'),
                                    (2, 'STANDARD'), (71, '2'), (49, '0.5'), (62, '1'), (6, 'BYLAYER'), (49, '-0.5'),
                                    (0, 'XRECORD'), (1, 'x')))

SEEDS = {
    'r12.dxf': HEADER + TABLES + BLOCKS + ENTITIES + EOF_,
    'objects.dxf': section('CLASSES', groups((0, 'CLASS'), (1, 'X'))) + TABLES + ENTITIES + OBJECTS + EOF_,
    'crlf.dxf': (HEADER + ENTITIES + EOF_).replace('\n', '\r\n'),
    'unknown.dxf': section('THUMBNAILIMAGE', groups((90, '1'))) +
    section('ENTITIES', groups((0, 'HATCH'), (2, 'SOLID'), (0, 'LWPOLYLINE'), (90, '2'))) + EOF_,
    'comments.dxf': groups((999, 'a comment')) + section('ENTITIES', groups((999, 'x'), (0, 'LINE'))) + EOF_,
}

if __name__ == '__main__':
    folder = os.path.join(HERE, 'corpus', 'read')
    os.makedirs(folder, exist_ok=True)
    for name, text in SEEDS.items():
        with open(os.path.join(folder, name), 'w', newline='') as out:
            out.write(text)
