// The regen of datum (ordinate) dimensions: the horizontal or vertical distance of a feature point
// (vertex 1) from the datum origin (vertex 0), shown at the end of a stepped leader that runs from
// the feature point, with an arrowhead there, to the leader end (vertex 2).
#include "DimHelpers.h"
#include "DimMethods.h"
#include "DimProperties.h"
#include "DimTextBlock.h"

#include "erg/GeneratedChildren.h"

#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Style.h"
#include "kddb/Text.h"

#include <array>

namespace kddim {

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// The generated children of one dimension, in the order in which they are created and later
// walked. The struct only borrows them; upper and lower can stay null, so they are checked before
// use.
struct DatumChildren {
    Graphic* leader = nullptr;
    Graphic* arrow = nullptr;
    Graphic* text = nullptr;
    Graphic* upper = nullptr;
    Graphic* lower = nullptr;
};

// A new leader or arrowhead: vertices with 0x10 and 0x20 set and 0x40 and 0x80 cleared, the first
// pen-up, the others pen-down.
Graphic* NewLeg(Graphic* dimension, uint32_t count) {
    Graphic* g = DimNewChild(dimension, GK_GROUP);
    Vertex model = AsVertex({});
    SetFlags(&model, 0x10 | 0x20 | VF_PEN_DOWN, 0x40 | 0x80);
    if (!g || !erg::GrowVertices(g, count, model)) {
        return nullptr;
    }
    SetPenDown(GraphicVertexAt(g, 0), false);
    return g;
}

// Reuses the children of the previous regen when the walk finds a group, a group and a text in
// that order. Otherwise it disposes of the generated children and builds the set again in the same
// order, which the next walk relies on. False means that the leader, arrowhead or text could not
// be made.
bool FindOrMakeChildren(Graphic* dimension, DatumChildren& c, uint32_t show, double plus, double minus) {
    erg::GeneratedChildren walk(dimension);
    c.leader = walk.NextOfKind(GK_GROUP);
    c.arrow = c.leader ? walk.Next() : nullptr;
    c.text = c.arrow ? walk.Next() : nullptr;
    const bool complete = c.text && GraphicGetFields(c.arrow)->kind == GK_GROUP &&
                          GraphicGetFields(c.text)->kind == GK_TEXT;
    if (complete) {
        // Trimming drops surplus vertices and growing adds missing ones, so indices 0 to 3, which
        // the regen writes later, exist whatever the old leader held.
        DimTrimVertices(c.leader, 4);
        Vertex model = AsVertex({});
        SetFlags(&model, 0x10 | 0x20 | VF_PEN_DOWN, 0x40 | 0x80);
        erg::GrowVertices(c.leader, 4, model);
        // The children after the text are the old tolerance texts. They go because
        // DimNewTolerances makes new ones below, and the old ones would otherwise pile up with
        // each regen.
        walk.DisposeNext(2);
    } else {
        erg::DisposeGeneratedChildren(dimension);
        // The pointers found by the walk refer to children that were just disposed of, so they are
        // cleared before the new ones are stored.
        c = DatumChildren{};
        c.leader = NewLeg(dimension, 4);
        c.arrow = DimNewChild(dimension, GK_GROUP);
        c.text = DimNewChild(dimension, GK_TEXT);
        if (!c.leader || !c.arrow || !c.text) {
            return false;
        }
    }
    DimNewTolerances(dimension, show, plus, minus, c.upper, c.lower);
    return true;
}

} // namespace

void DatumDimensionRegen(Graphic* dimension) {
    if (!dimension) {
        return;
    }
    // Vertices 0 to 2 are read below without further checks. A dimension with fewer is left as it
    // is, and its dirty mark is still cleared.
    if (GraphicVertexCount(dimension, 0, 0xFFFF) < 3) {
        GraphicSetDirty(dimension, 0);
        return;
    }
    const uint32_t tolerance = DimInt(dimension, kDimTol, 0);
    const double plus = DimR8(dimension, kDimTp, 0.0);
    const double minus = DimR8(dimension, kDimTm, 0.0);
    const double toleranceFactor = DimR8(dimension, kDimTfac, 1.0);

    DatumChildren c;
    if (!FindOrMakeChildren(dimension, c, tolerance, plus, minus)) {
        GraphicSetDirty(dimension, 0);
        return;
    }

    const Point origin = At(GraphicVertexAt(dimension, 0));
    const Point feature = At(GraphicVertexAt(dimension, 1));
    const Point end = At(GraphicVertexAt(dimension, 2));
    const double scale = DimOverallScale(dimension);
    const uint32_t lineColour = DimInt(dimension, kDimClrd, 0);
    const uint32_t textColour = DimInt(dimension, kDimClrt, 0);
    const double asz = DimR8(dimension, kDimAsz, 0.18) * scale;
    const double height = DimR8(dimension, kDimTxt, 0.18) * scale;
    // Not multiplied by the scale, unlike the lengths around it: it is a factor of the text
    // height, which is scaled already.
    const double shift = DimR8(dimension, kDimTvp, 0.0);
    const uint32_t above = DimInt(dimension, kDimTad, 0);
    const double gap = DimR8(dimension, kDimGap, 0.09) * scale;
    const uint32_t style = DimInt(dimension, kDimBlk1, kArrowFilled30);
    const double tick = DimR8(dimension, kDimDle, 0.0) * scale;
    GraphicSetPenColor(c.leader, lineColour);
    DimColourArrowhead(c.arrow, lineColour);
    GraphicSetPenColor(c.text, textColour);
    for (Graphic* g : {c.upper, c.lower}) {
        if (g) {
            GraphicSetPenColor(g, textColour);
        }
    }

    // The larger extent decides the direction of the leader, and a tie counts as horizontal.
    // Feature (1, 1) and end (5, 3) give extents 4 and 2, so the leader is horizontal, with its
    // step at x = 3: (1, 1), (3, 1), (3, 3), (5, 3).
    const bool horizontal = std::fabs(end.x - feature.x) >= std::fabs(end.y - feature.y);
    std::array<Point, 4> points;
    double angle = 0.0;
    bool forwards = false;
    Point text;
    double measured = 0.0;
    if (horizontal) {
        const double step = (feature.x + end.x) / 2.0;
        points = {feature, Point{step, feature.y, feature.z}, Point{step, end.y, end.z}, end};
        forwards = feature.x < end.x;
        // On the line, the text starts a gap beyond the leader end, on the side the leader points
        // to, and is shifted across the line. Above the line, it starts at the leader end and is
        // lifted by the gap.
        text = above == 0 ? Point{forwards ? end.x + gap : end.x - gap, end.y + shift * height, end.z}
                          : Point{end.x, end.y + gap, end.z};
        measured = feature.x - origin.x;
    } else {
        const double step = (feature.y + end.y) / 2.0;
        points = {feature, Point{feature.x, step, feature.z}, Point{end.x, step, end.z}, end};
        angle = kHalfPi;
        forwards = feature.y < end.y;
        text = above == 0 ? Point{end.x - shift * height, forwards ? end.y + gap : end.y - gap, end.z}
                          : Point{end.x - gap, end.y, end.z};
        measured = feature.y - origin.y;
    }
    // On the line the code is 4 forwards and 6 backwards; above it, 8 and 10. The same code goes
    // to the text and to the block, so both use one justification.
    const uint16_t code = static_cast<uint16_t>((above == 0 ? 4 : 8) + (forwards ? 0 : 2));

    const double shown = DimShownValue(dimension, measured, ValueKind::Linear);
    const std::string valueText = DimValueText(dimension, shown, ValueKind::Linear);
    const Vertex textVertex = AsVertex(text);
    TextSetVWHAEx(c.text, &textVertex, 0.0, height, angle, valueText.c_str());
    SetTextAnchor(c.text, text);
    TextExternalJustify(c.text, code);

    DimTextBlock block;
    block.Attach(dimension, c.text, c.upper, c.lower);
    block.MakeTolerances(plus, minus, tolerance, toleranceFactor, height);
    block.SetAngle(angle);
    block.SetMargins(gap, 0.0);
    block.Place(&text, code);

    if (above != 0) {
        // Text above the line lies over the last leg, so that leg is stretched to a corner of the
        // text box. The corner is known only after Place, and just the coordinate along the leg is
        // taken, which keeps the leg straight.
        const Point corner = block.BoxCorner(forwards ? 2 : 1);
        if (horizontal) {
            points[3].x = corner.x;
        } else {
            points[3].y = corner.y;
        }
    }
    for (int i = 0; i < 4; ++i) {
        Put(GraphicVertexAt(c.leader, i), points[i]);
    }

    // The arrowhead is built with its tip at the feature point, and the leader then starts at the
    // returned point instead. This must follow the loop above, which puts vertex 0 at the feature
    // point itself.
    const Point join = DimBuildArrowhead(c.arrow, points[1], points[0], asz, style, tick, 1);
    PutXY(GraphicVertexAt(c.leader, 0), join);
    GraphicSetDirty(dimension, 0);
}

} // namespace kddim
