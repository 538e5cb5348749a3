// The regen of radius and diameter dimensions: the value text with its tolerance texts, one
// ten-point polyline for the dimension line, the leader and the text landing, two arrowheads and a
// centre mark. Vertex 0 is the centre, 1 the point on the circle, 2 the leader end, 3 the text
// point and 4 the text point as the last regen placed it.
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

// Lays out the generated children of a radius or diameter dimension from its five vertices and its
// style variables. RadialDimensionRegen reads the settings, has FindOrMakeChildren reuse or
// rebuild the children, and measures the text block, because the text point depends on its size.
// It then settles the leader, writes the adjusted points back into the dimension's own vertices,
// and places the text. The line, arrowheads and centre mark follow, and are cut at the text box
// last, since that box is known once the block is placed.
constexpr uint32_t kLayerColour = 0xFFFFFFFDu; // -3
// Cleared on the first vertex of a polyline; the pen bit is among them, so no stroke is drawn into
// the start.
constexpr uint16_t kStartClear = 0x80 | 0x10 | 0x20 | VF_PEN_DOWN;

// The first five children must exist before the layout goes on; upper and lower may stay null and
// are checked before use.
struct RadialChildren {
    Graphic* text = nullptr;
    Graphic* line = nullptr;
    // The arrowhead at the opposite end of a diameter line; a radius shows nothing here.
    Graphic* far = nullptr;
    Graphic* near = nullptr;
    Graphic* mark = nullptr;
    Graphic* upper = nullptr;
    Graphic* lower = nullptr;
};

int Compare(double a, double b) {
    return DoubleVsDouble(&a, &b);
}

// All vertices start as copies of one model at the centre, so a part that is not laid out later
// has no extent. Null comes back both when the child cannot be made and when its vertices cannot
// be added.
Graphic* NewAtCentre(Graphic* dimension, uint32_t count, const Point& centre) {
    Graphic* g = DimNewChild(dimension, GK_GROUP);
    Vertex model = AsVertex(centre);
    SetFlags(&model, 0, kStartClear);
    if (g && !erg::GrowVertices(g, count, model)) {
        return nullptr;
    }
    return g;
}

// Reuse rests on a fixed order of the generated children: text, line, far, near, mark, then the
// tolerance texts. If one of the first five is missing or one of the groups has another kind, the
// whole set is disposed of and made again in that same order, so that the next regen can walk it.
// False means a child could not be made.
bool FindOrMakeChildren(Graphic* dimension, RadialChildren& c, const Point& centre, double height,
                        const std::string& valueText, uint32_t show, double plus, double minus) {
    erg::GeneratedChildren walk(dimension);
    c.text = walk.NextOfKind(GK_TEXT);
    bool complete = c.text != nullptr;
    if (complete) {
        c.line = walk.Next();
        c.far = walk.Next();
        c.near = walk.Next();
        c.mark = walk.Next();
        for (Graphic* g : {c.line, c.far, c.near, c.mark}) {
            complete = complete && g && GraphicGetFields(g)->kind == GK_GROUP;
        }
    }
    const Vertex at = AsVertex(centre);
    if (complete) {
        Vertex* anchor = GraphicVertexAt(c.text, 0);
        // A reused text is re-set at its own position; the block moves it to its final point
        // later.
        const Vertex own = AsVertex(At(anchor));
        TextSetVWHAEx(c.text, &own, 0.0, height, 0.0, valueText.c_str());
        TextExternalJustify(c.text, 5);
        // Cutting at the text box may have added vertices in the last regen, so the groups go back
        // to the counts that new children get.
        DimTrimVertices(c.line, 10);
        DimTrimVertices(c.far, 5);
        DimTrimVertices(c.near, 5);
        DimTrimVertices(c.mark, 4);
        Vertex* cursor = nullptr;
        // A hidden mark later has just its pen and link flags cleared, so its vertices must be
        // brought to the current centre here or they would stay at an old one.
        for (Vertex* v = GraphicVertexFirst(c.mark, &cursor, 0, 0xFFFF); v;
             v = GraphicVertexNext(c.mark, &cursor, 0, 0xFFFF)) {
            VertexSetFrom(v, &at, 0.0, 0.0, 0.0);
        }
        // Drops the old tolerance texts, which follow the mark; new ones are made below for both
        // paths.
        walk.DisposeNext(2);
    } else {
        erg::DisposeGeneratedChildren(dimension);
        // The pointers found by the walk refer to disposed children from here on and must not be
        // kept.
        c = RadialChildren{};
        c.text = DimNewChild(dimension, GK_TEXT);
        if (!c.text) {
            return false;
        }
        TextSetVWHAEx(c.text, &at, 0.0, height, 0.0, valueText.c_str());
        SetTextAnchor(c.text, centre);
        TextExternalJustify(c.text, 5);
        c.line = NewAtCentre(dimension, 10, centre);
        c.far = NewAtCentre(dimension, 5, centre);
        c.near = NewAtCentre(dimension, 5, centre);
        c.mark = NewAtCentre(dimension, 4, centre);
        if (!c.line || !c.far || !c.near || !c.mark) {
            return false;
        }
    }
    // Made last so that they stand behind the mark, where the reuse path expects to drop them.
    DimNewTolerances(dimension, show, plus, minus, c.upper, c.lower);
    return true;
}

} // namespace

// The flag doubles the value, changes its prefix and adds the opposite arrowhead. With fewer than
// five vertices the children stay as they are and the dirty state is cleared.
void RadialDimensionRegen(Graphic* dimension, bool diameter) {
    if (!dimension) {
        return;
    }
    if (GraphicVertexCount(dimension, 0, 0xFFFF) < 5) {
        GraphicSetDirty(dimension, 0);
        return;
    }
    const double scale = DimOverallScale(dimension);
    const uint32_t lineColour = DimInt(dimension, kDimClrd, kLayerColour);
    const uint32_t textColour = DimInt(dimension, kDimClrt, kLayerColour);
    double gap = DimR8(dimension, kDimGap, 0.09) * scale;
    // Not scaled like the lengths around it, because it is a factor of the text height, which is
    // scaled already.
    double shift = DimR8(dimension, kDimTvp, 0.0);
    const uint32_t above = DimInt(dimension, kDimTad, 0);
    const double asz = DimR8(dimension, kDimAsz, 0.18) * scale;
    const double txt = DimR8(dimension, kDimTxt, 0.18) * scale;
    const bool horizontal = DimInt(dimension, kDimTih, 0) != 0;
    const bool forceInside = DimInt(dimension, kDimTix, 0) != 0;
    bool forceLine = DimInt(dimension, kDimTofl, 0) != 0;
    const uint32_t style1 = DimInt(dimension, kDimBlk1, kArrowFilled30);
    const uint32_t style2 = DimInt(dimension, kDimBlk2, kArrowFilled30);
    const double tick = DimR8(dimension, kDimDle, 0.0) * scale;
    const uint32_t tolerance = DimInt(dimension, kDimTol, 0);
    const double plus = DimR8(dimension, kDimTp, 0.0);
    const double minus = DimR8(dimension, kDimTm, 0.0);
    const double toleranceFactor = DimR8(dimension, kDimTfac, 1.0);

    Vertex* v[5];
    for (int i = 0; i < 5; ++i) {
        v[i] = GraphicVertexAt(dimension, i);
    }
    // The second argument holds the bits to set, the third the bits to clear.
    SetFlags(v[0], 0x50, 0x8A1);
    SetFlags(v[1], 0xD0, 0x821);
    SetFlags(v[2], 0xB0, 0x841);
    SetFlags(v[3], 0x800, 0xF1);
    SetFlags(v[4], 0xB0, 0x841);

    const Point centre = At(v[0]);
    Point circle = At(v[1]);
    double radius = LengthXY(circle - centre);
    // Keeps the division below defined. With both points equal, u0 becomes a zero vector and the
    // value is taken from 1e-5.
    if (radius == 0.0) {
        radius = 1e-5;
    }
    const Point u0 = Point{circle.x - centre.x, circle.y - centre.y, 0.0} / radius;

    const double shown = DimShownValue(dimension, diameter ? 2.0 * radius : radius, ValueKind::Linear);
    const std::string valueText = DimValueText(dimension, shown, ValueKind::Linear, diameter ? "\xD8" : "R");

    RadialChildren c;
    if (!FindOrMakeChildren(dimension, c, centre, txt, valueText, tolerance, plus, minus)) {
        GraphicSetDirty(dimension, 0);
        return;
    }
    GraphicSetPenColor(c.text, textColour);
    GraphicSetPenColor(c.line, lineColour);
    DimColourArrowhead(c.far, lineColour);
    DimColourArrowhead(c.near, lineColour);
    GraphicSetPenColor(c.mark, lineColour);
    for (Graphic* g : {c.upper, c.lower}) {
        if (g) {
            GraphicSetPenColor(g, textColour);
        }
    }
    DimMarkExtentsDirty(dimension, {c.text, c.line, c.far, c.near, c.mark, c.upper, c.lower});

    DimTextBlock block;
    block.Attach(dimension, c.text, c.upper, c.lower);
    block.MakeTolerances(plus, minus, tolerance, toleranceFactor, txt);
    // The block is laid flat to be measured, so width runs along the text whatever angle it gets
    // later.
    block.SetAngle(0.0);
    block.Place(nullptr, 5);
    double width = block.Width();
    block.SetMargins(gap, 0.0);

    // A line between centre and circle needs room for its arrowhead: radius 0.15 with an arrowhead
    // of 0.18 drops the forced line, while forced inside text keeps it.
    if (!forceInside && forceLine && Compare(radius, asz) <= 0) {
        forceLine = false;
    }
    const bool lineInside = forceInside || forceLine;

    Point p = At(v[2]);
    double distance = LengthXY(p - centre);
    if (distance == 0.0) {
        distance = 1e-5;
    }

    bool arrowInside = false;
    if (!diameter && !forceInside) {
        // The stored state gives the choice a memory. With the centre at 0 and the circle point at
        // (2,0), a leader end at (1,0) turns it on and one at (3,0) turns it off, while one at
        // (-3,0), beyond the centre, keeps what was stored. The result is saved for the next
        // regen.
        arrowInside = DimInt(dimension, kArrowInside, 0) != 0;
        if (arrowInside && radius <= distance && DotXY(p - centre, u0) > 0.0) {
            arrowInside = false;
        } else if (radius > distance) {
            arrowInside = true;
        }
        DimProps().SetInt(dimension, kArrowInside, arrowInside ? 1 : 0);
    }

    Point u, opposite, base;
    double legLength = 0.0;
    double side = 1.0;
    if (arrowInside) {
        // From a tenth of the radius on, the leader end sets the direction, and the circle point
        // swings onto its line through the centre, on the side where it was. With radius 2, circle
        // point (2,0) and leader end (0,1), it moves to (0,2); with leader end (-1,0) it stays.
        if (distance >= radius / 10.0) {
            u = Point{p.x - centre.x, p.y - centre.y, 0.0} / distance;
            const bool sameSide = DotXY(p - centre, circle - centre) >= 0.0;
            const Point onCircle = centre + u * radius;
            const Point across = centre - u * radius;
            circle = Point{sameSide ? onCircle.x : across.x, sameSide ? onCircle.y : across.y, circle.z};
            opposite = sameSide ? across : onCircle;
        } else {
            // So near the centre the direction would jump about, so the leader end is projected
            // onto the old radius instead: (0.1,0.1) becomes (0.1,0) for a circle point at (2,0).
            const double along = DotXY(p - centre, u0);
            p = Point{centre.x + along * u0.x, centre.y + along * u0.y, p.z};
            opposite = centre - u0 * radius;
        }
        side = Compare(circle.x, centre.x) >= 0 ? -1.0 : 1.0;
        // In this branch base is the circle point and u runs inward from it; in the other, base is
        // the centre and u runs outward. All later formulas in base and u depend on that pairing.
        base = circle;
        legLength = LengthXY(p - base);
        if (legLength == 0.0) {
            legLength = 1e-5;
        }
        u = Point{p.x - base.x, p.y - base.y, 0.0} / legLength;
        // The leader keeps at least two arrowhead lengths, 0.36 for a size of 0.18.
        if (Compare(2.0 * asz, legLength) > 0) {
            legLength = 2.0 * asz;
            p = Point{base.x + legLength * u.x, base.y + legLength * u.y, p.z};
        }
    } else {
        u = Point{p.x - centre.x, p.y - centre.y, 0.0} / distance;
        circle = Point{centre.x + radius * u.x, centre.y + radius * u.y, circle.z};
        opposite = centre - u * radius;
        // Outside the circle the same minimum counts from the circle: radius 2 and size 0.18 put
        // the leader end at 2.36 or farther.
        if (Compare(radius + 2.0 * asz, distance) > 0) {
            distance = radius + 2.0 * asz;
            p = Point{centre.x + distance * u.x, centre.y + distance * u.y, p.z};
        }
        base = centre;
        legLength = distance;
        side = Compare(circle.x, centre.x) <= 0 ? -1.0 : 1.0;
    }
    // The adjusted points go back into the dimension, so the next regen starts from them.
    PutXY(v[1], circle);
    PutXY(v[2], p);

    double height = block.Height();
    if (!forceInside && side < 0.0) {
        // Negative extents let the same sums place text to the left. Width 1, gap 0.09 and size
        // 0.18 give an offset of 0.77 to the right and -0.77 to the left. The product of shift and
        // height keeps its sign, since both are flipped.
        width = -width;
        gap = -gap;
        height = -height;
        shift = -shift;
    }

    // The text point follows the geometry unless the user moved the text.
    const bool moved = !VertexEqual(v[3], v[4]);
    // Vertices 3 and 4 are written together below, so a difference between them marks a moved
    // text. Neither is touched then, and the text is placed at vertex 4.
    if (!moved) {
        // Text above the line has its middle half a height plus the gap over it: height 0.18 and
        // gap 0.09 lift it by 0.18.
        const double lift = above == 0 ? shift * height : std::fabs(gap) + std::fabs(height) / 2.0;
        Point text;
        if (!forceInside && horizontal) {
            text = above == 0 ? p + Point{width / 2.0 + gap + side * asz, shift * height, 0.0}
                              : p + Point{width / 2.0 + gap, std::fabs(gap) + std::fabs(height) / 2.0, 0.0};
        } else if (!forceInside) {
            double reach = std::fabs(width) / 2.0 + legLength + gap;
            if (reach == 0.0) {
                reach = 1e-5;
            }
            Point q = base + u * reach;
            if (std::fabs(lift) > kTiny) {
                const Point r = q - base;
                const bool right = (arrowInside && circle.x >= centre.x) || (!arrowInside && circle.x < centre.x);
                // Picks the perpendicular that points upward: r along (1,0) and r along (-1,0)
                // both give (0,1).
                const Point normal = right ? Point{r.y, -r.x, 0.0} / reach : Point{-r.y, r.x, 0.0} / reach;
                q = q + normal * lift;
            }
            text = q;
        } else {
            // Text forced inside sits on the centre of a diameter, or halfway along a radius.
            text = diameter ? centre : centre + u * (radius / 2.0);
            if (!horizontal && std::fabs(lift) > kTiny) {
                const Point normal = circle.x < centre.x ? Point{u.y, -u.x, 0.0} : Point{-u.y, u.x, 0.0};
                text = text + normal * lift;
            }
        }
        PutXY(v[3], text);
        PutXY(v[4], text);
    }

    double angle = 0.0;
    if (!horizontal) {
        angle = u.x == 0.0 && u.y == 0.0 ? 0.0 : std::atan2(u.y, u.x);
        if (Compare(u.x, 0.0) < 0) {
            // Half a turn more keeps text on a leftward line upright: direction (-1,0) gives pi
            // and ends at a full turn.
            angle += kPi;
        }
    }
    const Point placed = At(v[4]);
    const Vertex placedVertex = AsVertex(placed);
    TextSetVWHAEx(c.text, &placedVertex, 0.0, txt, angle, valueText.c_str());
    block.SetAngle(angle);
    // Moves the value and its tolerance texts as one block and fixes the box that all later
    // clipping uses.
    block.Place(&placed, 5);

    if (GraphicVertexCount(c.line, 0, 0xFFFF) >= 10) {
        std::array<Vertex*, 10> l{};
        for (int i = 0; i < 10; ++i) {
            l[i] = GraphicVertexAt(c.line, i);
        }
        const bool tick1 = IsTickOrNone(style1);
        const bool tick2 = IsTickOrNone(style2);
        // Vertices 0 to 2 serve the far end of a diameter; for a radius they all collapse on the
        // centre. A vertex's pen flag governs the piece that ends at it.
        const Point l2 = diameter ? opposite : centre;
        const Point l3 = diameter ? centre - u * (radius - asz) : centre;
        PutXY(l[0], diameter ? centre - u * (radius + tick) : centre);
        SetFlags(l[0], 0, kStartClear);
        PutXY(l[1], l2);
        SetPenDown(l[1], diameter && lineInside && tick1 && tick != 0.0);
        PutXY(l[2], l3);
        SetPenDown(l[2], diameter && lineInside && tick1);
        PutXY(l[3], centre);
        SetPenDown(l[3], diameter ? lineInside : lineInside && !arrowInside);
        PutXY(l[4], centre);

        // Where the dimension line ends at the circle, and whether its last piece is drawn.
        Point end6;
        bool draw7 = false;
        if (!lineInside) {
            if (arrowInside || !tick2) {
                if (arrowInside && tick2) {
                    // Base is the circle point and u points inward here, so the line overshoots
                    // the circle by the tick length.
                    end6 = base - u * tick;
                    draw7 = true;
                } else {
                    end6 = opposite;
                }
            } else {
                end6 = base + u * (radius - tick);
                draw7 = true;
            }
        } else if (!diameter && !forceInside && arrowInside) {
            if (tick2) {
                end6 = base - u * tick;
                draw7 = true;
            } else {
                end6 = opposite;
            }
        } else {
            // Stops one arrowhead length before the circle, at 1.82 for radius 2 and size 0.18. A
            // tick or no arrowhead does not fill that stretch, so the last piece is drawn then.
            end6 = base + u * (radius - asz);
            draw7 = tick2;
        }
        PutXY(l[5], end6);
        PutXY(l[6], circle);
        SetPenDown(l[6], draw7);

        // The gap the text leaves in the line.
        if (!forceInside) {
            const bool drawn = forceLine && (diameter || !arrowInside);
            SetPenDown(l[4], drawn);
            SetPenDown(l[5], drawn);
        } else if (!horizontal && (above != 0 || Compare(std::fabs(shift * height), std::fabs(height) / 2.0) > 0)) {
            // The text is raised clear of the line, so the line runs through unbroken.
            SetPenDown(l[4], true);
            SetPenDown(l[5], true);
        } else if (moved) {
            SetPenDown(l[4], false);
            SetPenDown(l[5], true);
        } else {
            double t0 = 0.0, t1 = 0.0;
            // The results are fractions of the way from l2 to the circle. On a line from (-2,0) to
            // (2,0), a box from -0.5 to 0.5 gives 0.375 and 0.625, and the pen is lifted between
            // those points.
            if (block.ClipSegment(l2, circle, t0, t1)) {
                PutXY(l[3], l2 + (circle - l2) * t0);
                PutXY(l[4], l2 + (circle - l2) * t1);
                SetPenDown(l[4], false);
            }
            SetPenDown(l[5], true);
        }

        PutXY(l[7], arrowInside ? base + u * asz : base + u * (radius + asz));
        // The piece beside the circle on the leader's side is left out where an arrowhead takes
        // its place; ticks and a forced line that runs out of the circle need it.
        SetPenDown(l[7], !forceInside ? (forceLine && (diameter || !arrowInside || tick2)) || (!forceLine && tick2)
                                      : tick2 && tick != 0.0);
        PutXY(l[8], p);
        SetPenDown(l[8], !forceInside);
        Point landing;
        // Horizontal text beside the leader gets a landing one arrowhead long; text above it gets
        // one under its whole width. Aligned text has a landing only when it stands above.
        if (horizontal) {
            landing = above == 0 ? p + Point{side * asz, 0.0, 0.0} : p + Point{width + gap, 0.0, 0.0};
        } else {
            landing = above == 0 ? p : base + u * (std::fabs(width) + std::fabs(gap) + legLength);
        }
        PutXY(l[9], landing);
        SetPenDown(l[9], !forceInside && (horizontal || above != 0));

        const Point p3 = At(l[2]), p6 = At(l[5]), p7 = At(l[6]), p8 = At(l[7]);
        if (!lineInside) {
            if (diameter) {
                DimBuildArrowhead(c.far, p3, At(l[1]), 0.0, kArrowNone, 0.0, 0);
            }
            if (style2 == kArrowTick) {
                // A tick takes its direction from the centre; other styles have their tail on the
                // leader's side of the circle.
                DimBuildArrowhead(c.near, centre, p7, asz, kArrowTick, tick, 0);
            } else {
                DimBuildArrowhead(c.near, p8, p7, asz, style2, tick, 0);
            }
        } else {
            if (diameter) {
                DimBuildArrowhead(c.far, p3, At(l[1]), asz, style1, tick, 0);
            } else {
                DimBuildArrowhead(c.far, p3, At(l[1]), 0.0, kArrowNone, 0.0, 0);
            }
            DimBuildArrowhead(c.near, arrowInside ? p8 : p6, p7, asz, style2, tick, 0);
        }

        // The centre mark: two crossing bars, shown while the line does not pass the centre.
        std::array<Vertex*, 4> m{};
        for (int i = 0; i < 4; ++i) {
            m[i] = GraphicVertexAt(c.mark, i);
        }
        if (!lineInside && !arrowInside) {
            const double half = asz / 2.0;
            const Point bars[4] = {{centre.x - half, centre.y, centre.z},
                                   {centre.x + half, centre.y, centre.z},
                                   {centre.x, centre.y - half, centre.z},
                                   {centre.x, centre.y + half, centre.z}};
            for (int i = 0; i < 4; ++i) {
                Put(m[i], bars[i]);
                // Vertex 2 starts the second bar, so its pen is up and the bars are not joined.
                SetFlags(m[i], i == 2 ? VF_LINK : VF_PEN_DOWN | VF_LINK, i == 2 ? VF_PEN_DOWN : 0);
            }
        } else {
            for (Vertex* mv : m) {
                SetFlags(mv, 0, VF_PEN_DOWN | VF_LINK);
            }
        }

        // Cutting can insert vertices, so it comes after the work that addresses line and mark
        // vertices by index.
        block.SplitAtBox(c.line);
        DimClipArrowhead(block, c.far, style1);
        DimClipArrowhead(block, c.near, style2);
        block.SplitAtBox(c.mark);
    }
    GraphicSetDirty(dimension, 0);
}

} // namespace kddim
