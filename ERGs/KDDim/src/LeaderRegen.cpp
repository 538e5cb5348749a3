// The regen of leaders: a polyline through the points the user picked (vertices 2 on), with an
// arrowhead at its start and the dimension's own text at its end. Vertex 0 is the text point and
// vertex 1 the text point as the last regen placed it.
#include "DimHelpers.h"
#include "DimMethods.h"
#include "DimProperties.h"
#include "DimTextBlock.h"

#include "erg/GeneratedChildren.h"

#include "kddb/Geometry.h"
#include "kddb/Graphic.h"
#include "kddb/Style.h"
#include "kddb/Text.h"

namespace kddim {

namespace {

struct LeaderChildren {
    Graphic* leader = nullptr;
    Graphic* arrow = nullptr;
    Graphic* text = nullptr;
};

// Reuses the children when a group, a second child and a third follow each other with the kinds
// group, group, text. They are created below in that same order, which the next regeneration
// relies on to recognise them.
bool FindOrMakeChildren(Graphic* dimension, LeaderChildren& c) {
    erg::GeneratedChildren walk(dimension);
    c.leader = walk.NextOfKind(GK_GROUP);
    c.arrow = c.leader ? walk.Next() : nullptr;
    c.text = c.arrow ? walk.Next() : nullptr;
    if (c.text && GraphicGetFields(c.arrow)->kind == GK_GROUP && GraphicGetFields(c.text)->kind == GK_TEXT) {
        return true;
    }
    erg::DisposeGeneratedChildren(dimension);
    // The pointers found by the walk refer to disposed children by now and must be dropped.
    c = LeaderChildren{};
    c.leader = DimNewChild(dimension, GK_GROUP);
    Vertex model = AsVertex({});
    SetFlags(&model, 0x10 | 0x20 | VF_PEN_DOWN, 0x40 | 0x80);
    if (!c.leader || !erg::GrowVertices(c.leader, 2, model)) {
        return false;
    }
    SetPenDown(GraphicVertexAt(c.leader, 0), false);
    c.arrow = DimNewChild(dimension, GK_GROUP);
    c.text = DimNewChild(dimension, GK_TEXT);
    return c.arrow && c.text;
}

} // namespace

void LeaderRegen(Graphic* dimension) {
    if (!dimension) {
        return;
    }
    const uint32_t count = GraphicVertexCount(dimension, 0, 0xFFFF);
    // The arrowhead needs the first two picked points, vertices 2 and 3, so four vertices are the
    // least that can be drawn.
    if (count < 4) {
        GraphicSetDirty(dimension, 0);
        return;
    }
    LeaderChildren c;
    if (!FindOrMakeChildren(dimension, c)) {
        GraphicSetDirty(dimension, 0);
        return;
    }
    DimMarkExtentsDirty(dimension, {c.leader, c.arrow});

    const double scale = DimOverallScale(dimension);
    const uint32_t lineColour = DimInt(dimension, kDimClrd, 0);
    GraphicSetPenColor(c.leader, lineColour);
    const double asz = DimR8(dimension, kDimAsz, 0.0) * scale;
    const double tick = DimR8(dimension, kDimDle, 0.0) * scale;
    const uint32_t style = DimInt(dimension, kDimBlk1, kArrowFilled30);

    // The arrowhead runs from vertex 3 to its tip at vertex 2, and join is the point where the
    // leader line has to meet it.
    const Point join = DimBuildArrowhead(c.arrow, At(GraphicVertexAt(dimension, 3)),
                                         At(GraphicVertexAt(dimension, 2)), asz, style, tick, 1);
    DimColourArrowhead(c.arrow, lineColour);

    // The first two vertices are text points, so five vertices give three leader points. Trimming
    // first removes the landing and underline vertices that an earlier regeneration appended.
    const uint32_t points = count - 2;
    DimTrimVertices(c.leader, points);
    if (!erg::GrowVertices(c.leader, points, AsVertex({}))) {
        GraphicSetDirty(dimension, 0);
        return;
    }
    for (uint32_t i = 0; i < points; ++i) {
        Vertex* lv = GraphicVertexAt(c.leader, static_cast<int32_t>(i));
        Put(lv, At(GraphicVertexAt(dimension, static_cast<int32_t>(i + 2))));
        if (i > 0) {
            SetPenDown(lv, true);
        }
    }
    // Overwrites the picked start copied by the loop, so the line begins at the arrowhead's joint.
    Put(GraphicVertexAt(c.leader, 0), join);

    // The last leg: back from the end past points that coincide with it.
    Vertex* last = GraphicVertexAt(c.leader, static_cast<int32_t>(points - 1));
    int32_t before = static_cast<int32_t>(points) - 2;
    // Without this skip, repeated end points would give a last leg of zero length and no direction
    // for the text.
    while (before > 0 && VertexEqual(GraphicVertexAt(c.leader, before), last)) {
        --before;
    }
    const Point l = At(last);
    const Point k = At(GraphicVertexAt(c.leader, before < 0 ? 0 : before));

    const double gap = DimR8(dimension, kDimGap, 0.0) * scale;
    const uint32_t textColour = DimInt(dimension, kDimClrt, 0);
    const double height = DimR8(dimension, kDimTxt, 0.0) * scale;
    const double shift = DimR8(dimension, kDimTvp, 0.0);
    const bool horizontal = DimInt(dimension, kDimTih, 0) != 0;
    const uint32_t above = DimInt(dimension, kDimTad, 0);
    const double dx = l.x - k.x;

    double angle = 0.0;
    Point end = l;
    Point previous = k;
    if (!horizontal) {
        const double dy = l.y - k.y;
        if (dx != 0.0 || dy != 0.0) {
            // A leg running left is reversed so that the text is not upside down: the leg (-1, 1)
            // gives -45 degrees instead of 135. The angle stays between -90 and 90.
            angle = dx >= 0.0 ? std::atan2(dy, dx) : std::atan2(-dy, -dx);
        }
    } else {
        // Horizontal text gets a level landing as long as the arrowhead, continuing to the side of
        // the last leg; a vertical leg lands to the left.
        end = l + Point{dx <= 0.0 ? -asz : asz, 0.0, 0.0};
        previous = l;
        Vertex landing = AsVertex(end, last->flags);
        SetPenDown(&landing, true);
        GraphicVertexAdd(c.leader, &landing);
    }

    const double s = std::sin(angle);
    const double co = std::cos(angle);
    // The text goes on the far side of the end point, away from the leader. On the left it is
    // right-justified, hence the 2 in the code below; 8 stands it above the point and 4 centres it
    // in height.
    const bool left = end.x < previous.x;
    const Point along = left ? Point{-co * gap, -s * gap, 0.0} : Point{co * gap, s * gap, 0.0};
    const Point across = above == 0 ? Point{-s * height * shift, co * height * shift, 0.0} : Point{-s * gap, co * gap, 0.0};
    const uint16_t code = static_cast<uint16_t>((left ? 2 : 0) + (above == 0 ? 4 : 8));
    const Point automatic = end + along + across;

    const Point textAt = DimTextPlace(GraphicVertexAt(dimension, 0), GraphicVertexAt(dimension, 1), automatic);

    GraphicSetPenColor(c.text, textColour);
    const std::string own = DimOwnText(dimension);
    const Vertex textVertex = AsVertex(textAt);
    TextSetVWHAEx(c.text, &textVertex, 0.0, height, angle, own.c_str());
    SetTextAnchor(c.text, textAt);
    TextExternalJustify(c.text, code);

    if (above != 0) {
        // The bottom edge of the text as a vector, readable only after the text has been written
        // and justified. With a width of 20 and a gap of 1 the underline runs 21 from the end
        // point.
        const Point base = At(GraphicVertexAt(c.text, 3)) - At(GraphicVertexAt(c.text, 2));
        Vertex under = AsVertex(end + (left ? -base : base) + along);
        SetFlags(&under, VF_PEN_DOWN, 0x80 | 0x40 | 0x20 | 0x10);
        GraphicVertexAdd(c.leader, &under);
    }
    if (DimAnyVertexInTextBox(c.arrow, c.text)) {
        DimHidePolyline(c.arrow);
    }
    // Clipping comes last because the landing and the underline must already be part of the
    // leader.
    GraphicClipToText(c.leader, c.text);
    DimMarkGenerated(dimension);
    GraphicSetDirty(dimension, 0);
}

} // namespace kddim
