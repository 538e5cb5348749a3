// The regen of angular dimensions: the angle between two rays from an apex, measured over the
// sector that holds the arc point, with two extension lines along the rays, the dimension arc in
// two pieces around the value text, two arrowheads, the value text in degrees and the tolerance
// texts. The rays come from three points (apex, a point on each ray) or from two lines whose
// crossing is the apex.
#include "DimHelpers.h"
#include "DimMethods.h"
#include "DimProperties.h"
#include "DimTextBlock.h"

#include "erg/GeneratedChildren.h"

#include "kddb/Arc.h"
#include "kddb/Geometry.h"
#include "kddb/Graphic.h"
#include "kddb/Intersect.h"
#include "kddb/Kddb.h"
#include "kddb/Style.h"
#include "kddb/Text.h"

#include <cfloat>

namespace kddim {

namespace {

struct AngularChildren {
    Graphic* extension1 = nullptr;
    Graphic* extension2 = nullptr;
    Graphic* endArc = nullptr;
    Graphic* startArc = nullptr;
    Graphic* startArrow = nullptr;
    Graphic* endArrow = nullptr;
    Graphic* text = nullptr;
    Graphic* upper = nullptr;
    Graphic* lower = nullptr;
};

uint8_t KindOf(Graphic* g) {
    return g ? GraphicGetFields(g)->kind : 0;
}

void PrepareExtensionLine(Graphic* line) {
    DimTrimVertices(line, 2);
    erg::GrowVertices(line, 2, AsVertex({}));
    for (int i = 0; i < 2; ++i) {
        Vertex* v = GraphicVertexAt(line, i);
        DimSetChildVertexFlags(v);
        SetPenDown(v, i == 1);
    }
}

bool FindOrMakeChildren(Graphic* dimension, AngularChildren& c, uint32_t show, double plus, double minus) {
    erg::GeneratedChildren walk(dimension);
    c.extension1 = walk.NextOfKind(GK_GROUP);
    if (c.extension1) {
        c.extension2 = walk.Next();
        c.endArc = walk.Next();
        c.startArc = walk.Next();
        c.startArrow = walk.Next();
        c.endArrow = walk.Next();
        c.text = walk.Next();
    }
    const bool complete = KindOf(c.extension2) == GK_GROUP && KindOf(c.endArc) == GK_ARC &&
                          KindOf(c.startArc) == GK_ARC && KindOf(c.startArrow) == GK_GROUP &&
                          KindOf(c.endArrow) == GK_GROUP && KindOf(c.text) == GK_TEXT;
    if (complete) {
        walk.DisposeNext(2);
        PrepareExtensionLine(c.extension1);
        PrepareExtensionLine(c.extension2);
    } else {
        erg::DisposeGeneratedChildren(dimension);
        c = AngularChildren{};
        c.extension1 = DimNewLine(dimension, 2);
        c.extension2 = DimNewLine(dimension, 2);
        c.endArc = DimNewChild(dimension, GK_ARC);
        c.startArc = DimNewChild(dimension, GK_ARC);
        c.startArrow = DimNewChild(dimension, GK_GROUP);
        c.endArrow = DimNewChild(dimension, GK_GROUP);
        c.text = DimNewChild(dimension, GK_TEXT);
        for (Graphic* g : {c.extension1, c.extension2, c.endArc, c.startArc, c.startArrow, c.endArrow, c.text}) {
            if (!g) {
                return false;
            }
        }
        SetFlags(GraphicVertexAt(c.extension1, 0), 0, VF_LINK);
    }
    DimNewTolerances(dimension, show, plus, minus, c.upper, c.lower);
    return true;
}

void SetVisible(Graphic* g, bool visible) {
    GraphicFields* fields = GraphicGetFields(g);
    fields->flags = visible ? fields->flags | GF_VISIBLE : fields->flags & ~GF_VISIBLE;
}

// One piece of the dimension arc; a piece without extent is not drawn (it would close into a circle).
void SetArcPiece(Graphic* arc, const Point& apex, double radius, double start, double end) {
    if (!(end - start > kTiny)) {
        SetVisible(arc, false);
        return;
    }
    ArcSetXYRSE(arc, apex.x, apex.y, 0.0, radius, start, end);
}

double Atan2Of(const Point& d) {
    return d.x == 0.0 && d.y == 0.0 ? 0.0 : std::atan2(d.y, d.x);
}

Point Unit(const Point& d) {
    const double length = LengthXY(d);
    return length > kTiny ? d / length : d;
}

} // namespace

void AngularDimensionRegen(Graphic* dimension) {
    if (!dimension) {
        return;
    }
    const uint32_t count = GraphicVertexCount(dimension, 0, 0xFFFF);
    Vertex* v[8] = {};
    for (uint32_t i = 0; i < 8 && i < count; ++i) {
        v[i] = GraphicVertexAt(dimension, static_cast<int32_t>(i));
    }
    if (count < 6 || ((count == 6 || count == 7) && !(v[0]->flags & VF_LINK))) {
        GraphicSetDirty(dimension, 0);
        return;
    }
    const bool twoLines = count == 8;

    Vertex* origin1;
    Vertex* origin2;
    Vertex* arcPoint;
    Vertex* textPoint;
    Vertex* placedPoint;
    Point d1, d2;
    if (twoLines) {
        SetFlags(v[0], 0x8C0, 0x31);
        SetFlags(v[0], 0x800, 0xF1);
        for (int i = 1; i <= 4; ++i) {
            SetFlags(v[i], 0xC0, 0x831);
        }
        SetFlags(v[5], 0x880, 0x71);
        SetFlags(v[6], 0x890, 0x61);
        SetFlags(v[7], 0x800, 0xF1);
        double t = DBL_MAX;
        double u = 0.0;
        KDDBResult(1);
        SegmentsIntersection(v[1], v[3], v[2], v[4], &t, &u);
        if (KDDBResult(1) != 0 || t == DBL_MAX) {
            GraphicSetDirty(dimension, 0);
            return;
        }
        Put(v[0], At(v[1]) + (At(v[3]) - At(v[1])) * t);
        d1 = At(v[3]) - At(v[1]);
        d2 = At(v[4]) - At(v[2]);
        origin1 = v[3];
        origin2 = v[4];
        arcPoint = v[5];
        textPoint = v[6];
        placedPoint = v[7];
    } else {
        SetFlags(v[0], 0x8C0, 0x31);
        SetFlags(v[1], 0xC0, 0x831);
        SetFlags(v[2], 0xC0, 0x831);
        SetFlags(v[3], 0x880, 0x71);
        SetFlags(v[4], 0x890, 0x61);
        SetFlags(v[5], 0x800, 0xF1);
        d1 = At(v[1]) - At(v[0]);
        d2 = At(v[2]) - At(v[0]);
        origin1 = v[1];
        origin2 = v[2];
        arcPoint = v[3];
        textPoint = v[4];
        placedPoint = v[5];
    }
    const Point apex = At(v[0]);

    const uint32_t tolerance = DimInt(dimension, kDimTol, 0);
    const double plus = DimR8(dimension, kDimTp, 0.0);
    const double minus = DimR8(dimension, kDimTm, 0.0);
    const double toleranceFactor = DimR8(dimension, kDimTfac, 1.0);
    AngularChildren c;
    if (!FindOrMakeChildren(dimension, c, tolerance, plus, minus)) {
        GraphicSetDirty(dimension, 0);
        return;
    }
    SetVisible(c.endArc, true);
    SetVisible(c.startArc, true);
    DimMarkExtentsDirty(dimension,
                        {c.extension1, c.extension2, c.endArc, c.startArc, c.startArrow, c.endArrow, c.text, c.upper,
                         c.lower});

    double a1 = Atan2Of(d1);
    double a2 = Atan2Of(d2);
    const Point toArc = At(arcPoint) - apex;
    double a3 = Atan2Of(toArc);
    const double radius = LengthXY(toArc);
    const Point u1 = Unit(d1);
    const Point u2 = Unit(d2);
    const Point p1{apex.x + radius * u1.x, apex.y + radius * u1.y, 0.0};
    const Point p2{apex.x + radius * u2.x, apex.y + radius * u2.y, 0.0};

    const double scale = DimOverallScale(dimension);
    const double exo = DimR8(dimension, kDimExo, 0.0625) * scale;
    const double exe = DimR8(dimension, kDimExe, 0.18) * scale;
    const uint32_t extensionColour = DimInt(dimension, kDimClre, 0);
    const uint32_t lineColour = DimInt(dimension, kDimClrd, 0);
    const double gap = DimR8(dimension, kDimGap, 0.09) * scale;
    uint32_t suppress1 = DimInt(dimension, kDimSd1, 0);
    uint32_t suppress2 = DimInt(dimension, kDimSd2, 0);
    const uint32_t textColour = DimInt(dimension, kDimClrt, 0);
    const double asz = DimR8(dimension, kDimAsz, 0.18) * scale;
    const double tick = DimR8(dimension, kDimDle, 0.0) * scale;
    const uint32_t style1 = DimInt(dimension, kDimBlk1, kArrowFilled30);
    const uint32_t style2 = DimInt(dimension, kDimBlk2, style1);
    const double txt = DimR8(dimension, kDimTxt, 0.18) * scale;
    const uint32_t forceInside = DimInt(dimension, kDimTix, 0);
    const uint32_t suppressOutside = DimInt(dimension, kDimSoxd, 0);
    const uint32_t forceLine = DimInt(dimension, kDimTofl, 0);

    DimSetExtensionLine(c.extension1, At(origin1), p1, exo, exe);
    GraphicSetPenColor(c.extension1, extensionColour);
    SetPenDown(GraphicVertexAt(c.extension1, 1), DimInt(dimension, kDimSe1, 0) == 0);
    DimSetExtensionLine(c.extension2, At(origin2), p2, exo, exe);
    GraphicSetPenColor(c.extension2, extensionColour);
    SetPenDown(GraphicVertexAt(c.extension2, 1), DimInt(dimension, kDimSe2, 0) == 0);
    GraphicSetPenColor(c.endArc, lineColour);
    GraphicSetPenColor(c.startArc, lineColour);

    // The sector from the second ray counterclockwise to the first holds the arc point.
    if (a1 < a2) {
        a1 += kTwoPi;
    }
    if (a3 <= a2) {
        a3 += kTwoPi;
    }
    if (a3 > a1) {
        const double former = a1;
        a1 = a2;
        a2 = former;
        if (former > kPi) {
            a2 -= kTwoPi;
            a3 -= kTwoPi;
        }
        if (a1 < a2) {
            a1 += kTwoPi;
        }
    }
    const double start = a2;
    const double end = a1;
    auto pointAt = [&](double angle) {
        return Point{apex.x + radius * std::cos(angle), apex.y + radius * std::sin(angle), 0.0};
    };
    const Point ps = pointAt(start);
    const Point pe = pointAt(end);

    const double shown = DimShownValue(dimension, end - start, ValueKind::Angular);
    const std::string valueText = DimValueText(dimension, shown, ValueKind::Angular);

    const Point middle = pointAt((start + end) / 2.0);
    const Point textAt = DimTextPlace(textPoint, placedPoint, middle);

    GraphicSetPenColor(c.text, textColour);
    const Vertex textVertex = AsVertex(textAt);
    TextSetVWHAEx(c.text, &textVertex, 0.0, txt, 0.0, valueText.c_str());
    SetTextAnchor(c.text, textAt);
    TextExternalJustify(c.text, 5);
    DimTextBlock block;
    block.Attach(dimension, c.text, c.upper, c.lower);
    block.MakeTolerances(plus, minus, tolerance, toleranceFactor, txt);
    block.SetAngle(0.0);
    block.SetMargins(gap, 0.0);
    block.Place(&textAt, 5);

    auto angles = [&](uint32_t style, double& alpha, double& beta) {
        if (style == kArrowTick) {
            alpha = -DimChordAngle(radius, tick);
            beta = 0.0001;
        } else {
            alpha = beta = DimChordAngle(radius, DimArrowAllowance(asz, style));
        }
    };
    double alphaStart, betaStart, alphaEnd, betaEnd;
    angles(style1, alphaStart, betaStart);
    angles(style2, alphaEnd, betaEnd);

    const Vertex qs = AsVertex(pointAt(start + alphaStart));
    const Vertex qe = AsVertex(pointAt(end - alphaEnd));
    Vertex corner[4];
    for (int i = 0; i < 4; ++i) {
        corner[i] = AsVertex(block.BoxCorner(i));
    }
    auto inBox = [&](const Vertex& q) {
        return VertexInTriangle(&q, &corner[0], &corner[1], &corner[2]) ||
               VertexInTriangle(&q, &corner[0], &corner[2], &corner[3]) ||
               VertexInTriangle(&q, &corner[0], &corner[3], &corner[1]) ||
               VertexInTriangle(&q, &corner[1], &corner[2], &corner[3]);
    };
    double s1 = 0.0, s2 = 0.0;
    const int crossings = block.ClipArc(apex, radius, start + alphaStart, end - alphaEnd, s1, s2);
    const bool qsInside = inBox(qs);
    const bool qeInside = inBox(qe);
    bool inside = true;
    if (qsInside || qeInside) {
        inside = crossings != 0;
        suppress2 = suppress2 || qsInside;
        suppress1 = suppress1 || qeInside;
    } else if (crossings != 0) {
        inside = crossings >= 2;
    } else {
        s1 = s2 = (start + end) / 2.0;
    }

    auto hide = [&](Graphic* arc, Graphic* arrow, const Point& tip, double at) {
        SetVisible(arc, false);
        DimBuildArrowhead(arrow, pointAt(at), tip, 0.0, kArrowNone, 0.0, 0);
    };
    if (inside) {
        if (suppress1) {
            hide(c.endArc, c.endArrow, pe, end);
        } else {
            SetArcPiece(c.endArc, apex, radius, s2, end - alphaEnd);
            DimBuildArrowhead(c.endArrow, pointAt(end - betaEnd), pe, asz, style2, tick, 0);
        }
        if (suppress2) {
            hide(c.startArc, c.startArrow, ps, start);
        } else {
            SetArcPiece(c.startArc, apex, radius, start + alphaStart, s1);
            DimBuildArrowhead(c.startArrow, pointAt(start + betaStart), ps, asz, style1, tick, 0);
        }
    } else if (forceInside && suppressOutside && !forceLine) {
        hide(c.endArc, c.endArrow, pe, end);
        hide(c.startArc, c.startArrow, ps, start);
    } else {
        const double tail = DimChordAngle(radius, 2.0 * asz);
        if (suppress1) {
            hide(c.endArc, c.endArrow, pe, end);
        } else {
            SetArcPiece(c.endArc, apex, radius, end + alphaEnd, end + tail);
            DimBuildArrowhead(c.endArrow, pointAt(end + betaEnd), pe, asz, style2, tick, 0);
        }
        if (suppress2) {
            hide(c.startArc, c.startArrow, ps, start);
        } else {
            SetArcPiece(c.startArc, apex, radius, start - tail, start - alphaStart);
            DimBuildArrowhead(c.startArrow, pointAt(start - betaStart), ps, asz, style1, tick, 0);
        }
    }
    DimColourArrowhead(c.startArrow, lineColour);
    DimColourArrowhead(c.endArrow, lineColour);

    const Point anchor = At(GraphicVertexAt(c.text, 0));
    const Vertex anchorVertex = AsVertex(anchor);
    TextSetVWHAEx(c.text, &anchorVertex, 0.0, txt, 0.0, valueText.c_str());
    SetTextAnchor(c.text, anchor);
    TextExternalJustify(c.text, 5);
    block.SetAngle(0.0);
    block.Place(nullptr, 5);

    block.HideIfOverlapping(c.startArrow);
    block.HideIfOverlapping(c.endArrow);
    block.SplitAtBox(c.extension1);
    block.SplitAtBox(c.extension2);

    DimSetChildVertexFlagsOfAll(c.text);
    GraphicSetDirty(dimension, 0);
}

} // namespace kddim
