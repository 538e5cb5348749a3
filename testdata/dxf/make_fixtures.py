#!/usr/bin/python3
"""Writes the DXF fixtures of the DXF filter's tests with ezdxf (Debian package python3-ezdxf).

Run from anywhere:  /usr/bin/python3 testdata/dxf/make_fixtures.py
Each drawing is small; together they hold every entity kind the reader meets in files of release 12
and later, with layers, line types, blocks and the objects of later releases."""
import os

import ezdxf
from ezdxf.math import Vec3

HERE = os.path.dirname(os.path.abspath(__file__))


def add_tables(doc):
    doc.linetypes.add('DASHED', pattern=[0.75, 0.5, -0.25], description='Dashed __ __ __')
    doc.layers.add('Walls', color=1)
    doc.layers.add('Hidden', color=3, linetype='DASHED').off()
    doc.layers.add('Frozen', color=140).freeze()
    doc.layers.add('Locked', color=254).lock()


def add_block(doc):
    door = doc.blocks.new('DOOR', base_point=(1, 0))
    door.add_line((0, 0), (2, 0), dxfattribs={'layer': 'Walls'})
    door.add_arc((0, 0), 2, 0, 90, dxfattribs={'color': 0})
    door.add_attdef('TAG', (0, 3), dxfattribs={'height': 0.5})
    return door


def add_common(msp, release12):
    msp.add_line((0, 0, 0), (10, 5, 0), dxfattribs={'layer': 'Walls'})
    msp.add_line((0, 0), (1, 0), dxfattribs={'thickness': 2, 'color': 5})
    msp.add_line((1, 1), (4, 2), dxfattribs={'layer': 'Hidden', 'linetype': 'DASHED', 'color': 256})
    msp.add_point((3, 4, 0), dxfattribs={'color': 2})
    msp.add_circle((5, 5), 2.5, dxfattribs={'layer': 'Frozen'})
    msp.add_circle((5, 5, 1), 1.5, dxfattribs={'extrusion': (0, 0, -1), 'color': 7})
    msp.add_circle((2, 2), 1, dxfattribs={'thickness': 1.5})
    msp.add_circle((9, 9), 0)  # degenerate: left out
    msp.add_arc((0, 0), 3, 30, 120, dxfattribs={'color': 11})
    msp.add_arc((0, 0), 3, 45, 45)  # empty sweep: left out
    msp.add_arc((1, 2, 3), 2, 10, 200, dxfattribs={'extrusion': (0.6, 0.0, 0.8)})
    msp.add_trace([(0, 0), (2, 0), (0, 1), (2, 1)], dxfattribs={'color': 30})
    msp.add_solid([(5, 0), (7, 0), (5, 2), (7, 2)], dxfattribs={'layer': 'Locked'})
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)], dxfattribs={'invisible': 5})
    msp.add_text('Hello', dxfattribs={'insert': (1, 8), 'height': 0.5})
    msp.add_polyline2d([(0, 0), (3, 0), (3, 3)], dxfattribs={'layer': 'Walls'})
    msp.add_polyline3d([(0, 0, 0), (1, 1, 1), (2, 0, 2)])
    ref = msp.add_blockref('DOOR', (20, 10), dxfattribs={'xscale': 2, 'yscale': 2, 'rotation': 90})
    ref.add_attrib('TAG', 'D1', (20, 13))
    msp.add_blockref('DOOR', (30, 10), dxfattribs={'color': 4})


def r12():
    doc = ezdxf.new('R12')
    add_tables(doc)
    add_block(doc)
    add_common(doc.modelspace(), True)
    doc.saveas(os.path.join(HERE, 'entities-r12.dxf'))


def later(release, name):
    doc = ezdxf.new(release)
    add_tables(doc)
    add_block(doc)
    msp = doc.modelspace()
    add_common(msp, False)
    msp.add_ellipse((4, 4), major_axis=(3, 1), ratio=0.5, start_param=0.5, end_param=2.5,
                    dxfattribs={'color': 6})
    msp.add_ellipse((0, 0, 1), major_axis=(2, 0, 0), ratio=0.25,
                    dxfattribs={'extrusion': (0, 0, -1)})
    msp.add_ray((1, 1), (1, 2))
    msp.add_xline((0, 5), (1, 0), dxfattribs={'layer': 'Walls'})
    msp.add_lwpolyline([(0, 0), (5, 0), (5, 5)], dxfattribs={'layer': 'Walls'})
    msp.add_mtext('{Hello\\PWorld}', dxfattribs={'insert': (2, 12), 'char_height': 0.4})
    msp.add_spline([(0, 0), (1, 2), (3, 1), (4, 4)])
    hatch = msp.add_hatch(color=3)
    hatch.paths.add_polyline_path([(10, 0), (12, 0), (12, 2)], is_closed=True)
    # Paper space of the active layout and a second layout with its own paper-space block.
    doc.layouts.get('Layout1').add_line((0, 0), (100, 50), dxfattribs={'color': 1})
    doc.layouts.new('Sheet2').add_circle((10, 10), 5)
    # Objects of later releases: a dictionary with an extension record.
    extra = doc.rootdict.add_new_dict('ZANDORIN_TEST')
    record = doc.objects.add_xrecord(extra.dxf.handle)
    record.reset([(1, 'kept aside'), (40, 2.5)])
    extra['NOTE'] = record
    doc.saveas(os.path.join(HERE, name))


def structure(name):
    """Blocks nested three deep, a block that inserts itself, dimensions of each kind and a
    paper-space layout with a viewport onto model space."""
    doc = ezdxf.new('R2000')
    doc.blocks.new('INNER').add_line((0, 0), (1, 0))
    doc.blocks.new('MIDDLE').add_blockref('INNER', (2, 0))
    doc.blocks.new('OUTER').add_blockref('MIDDLE', (0, 3), dxfattribs={'rotation': 90})
    itself = doc.blocks.new('SELF')
    itself.add_circle((0, 0), 1)
    itself.add_blockref('SELF', (5, 5))
    msp = doc.modelspace()
    msp.add_blockref('OUTER', (10, 10))
    msp.add_blockref('SELF', (20, 0))
    msp.add_line((0, 0), (50, 30))
    msp.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(10, 0)).render()
    msp.add_aligned_dim(p1=(0, 0), p2=(10, 10), distance=2).render()
    msp.add_angular_dim_2l(base=(5, 5), line1=((0, 0), (10, 0)), line2=((0, 0), (10, 10))).render()
    msp.add_diameter_dim(center=(20, 20), radius=5, angle=45).render()
    msp.add_radius_dim(center=(30, 20), radius=4, angle=30).render()
    msp.add_ordinate_x_dim(feature_location=(3, 4), offset=(1, 2)).render()
    sheet = doc.layouts.get('Layout1')
    sheet.add_viewport(center=(5, 4), size=(8, 6), view_center_point=(25, 15), view_height=30)
    sheet.add_text('Sheet', dxfattribs={'insert': (1, 1), 'height': 0.25})
    doc.saveas(os.path.join(HERE, name))


if __name__ == '__main__':
    r12()
    later('R2000', 'objects-r2000.dxf')
    later('R2018', 'objects-r2018.dxf')
    structure('structure-r2000.dxf')
