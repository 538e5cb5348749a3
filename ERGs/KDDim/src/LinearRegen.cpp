// The regen of linear dimensions (horizontal, vertical, parallel, rotated, baseline and
// continuous): two extension lines, the dimension line in two halves, two arrowheads, the value
// text and the tolerance texts. Vertex 0 to 1 gives the direction of the dimension line, vertices 1
// and 2 are the extension-line origins, vertex 3 places the dimension line, vertex 4 (optional)
// is the text position a user may drag and vertex 5 the automatic one of the last regeneration.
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

// The order is that in which the children are created and found again. The loops over kExtension1
// to kHalf2 also rely on the four lines coming first and the two extension lines leading them.
enum Child { kExtension1, kExtension2, kHalf1, kHalf2, kArrowA, kArrowB, kValueText, kChildCount };

// The tolerance texts stand apart from the array because they are optional and made anew at each
// regeneration.
struct LinearChildren {
    std::array<Graphic*, kChildCount> child{};
    Graphic* upper = nullptr;
    Graphic* lower = nullptr;
};

// The children of an earlier regeneration (with their old tolerance texts disposed), or new ones.
bool FindOrMakeChildren(Graphic* dimension, LinearChildren& children, uint32_t show, double plus, double minus) {
    erg::GeneratedChildren walk(dimension);
    Graphic* first = walk.NextOfKind(GK_GROUP);
    bool complete = first != nullptr;
    if (first) {
        children.child[0] = first;
        for (int i = 1; i < kChildCount && complete; ++i) {
            children.child[i] = walk.Next();
            // A missing child gets kind 0, which ends the walk as incomplete and leads to a full
            // rebuild.
            const uint8_t kind = children.child[i] ? GraphicGetFields(children.child[i])->kind : 0;
            complete = kind == (i == kValueText ? GK_TEXT : GK_GROUP);
        }
    }
    if (complete) {
        // The old tolerance texts go in any case, since the number needed depends on the present
        // values and on whether they are shown.
        walk.DisposeNext(2);
        const Vertex model = AsVertex({});
        for (int i = kExtension1; i <= kHalf2; ++i) {
            Graphic* line = children.child[i];
            const uint32_t count = i <= kExtension2 ? 2 : 4;
            // The last regeneration may have inserted vertices where a line crossed the text.
            // Trimming and growing bring back two per extension line and four per half, the counts
            // that SetHalf and the code below index.
            DimTrimVertices(line, count);
            erg::GrowVertices(line, count, model);
            int index = 0;
            Vertex* cursor = nullptr;
            for (Vertex* v = GraphicVertexFirst(line, &cursor, 0, 0xFFFF); v;
                 v = GraphicVertexNext(line, &cursor, 0, 0xFFFF), ++index) {
                DimSetChildVertexFlags(v);
                // An extension line starts with a move. The halves get every pen bit set here, and
                // SetHalf later decides each one.
                SetPenDown(v, i > kExtension2 || index > 0);
            }
        }
    } else {
        // Nothing (or only part) of an earlier regeneration: build everything anew.
        erg::DisposeGeneratedChildren(dimension);
        // Clears pointers to children that have just been disposed.
        children = LinearChildren{};
        children.child[kExtension1] = DimNewLine(dimension, 2);
        children.child[kExtension2] = DimNewLine(dimension, 2);
        children.child[kHalf1] = DimNewLine(dimension, 4);
        children.child[kHalf2] = DimNewLine(dimension, 4);
        children.child[kArrowA] = DimNewChild(dimension, GK_GROUP);
        children.child[kArrowB] = DimNewChild(dimension, GK_GROUP);
        children.child[kValueText] = DimNewChild(dimension, GK_TEXT);
        for (Graphic* g : children.child) {
            if (!g) {
                return false;
            }
        }
    }
    DimNewTolerances(dimension, show, plus, minus, children.upper, children.lower);
    return true;
}

// Sets the four vertices of a half of the dimension line; a false pen bit makes a move.
void SetHalf(Graphic* half, const std::array<Point, 4>& points, const std::array<bool, 4>& penDown) {
    for (int i = 0; i < 4; ++i) {
        Vertex* v = GraphicVertexAt(half, i);
        Put(v, points[i]);
        SetPenDown(v, penDown[i]);
    }
}

// Draws the first three vertices into the last, which leaves a half without length but keeps its
// four vertices.
void CollapseHalf(Graphic* half) {
    const Point last = At(GraphicVertexAt(half, 3));
    for (int i = 0; i < 3; ++i) {
        Put(GraphicVertexAt(half, i), last);
    }
}

} // namespace

// Derives the geometry from the origins, lays out the text in the middle to see whether it fits,
// then builds arrowheads and line halves for the case found, moves the text if needed, and cuts
// the lines at the text box last. Vertices 3 to 5 of the dimension may be rewritten on the way.
void LinearDimensionRegen(Graphic* dimension) {
    if (!dimension) {
        return;
    }
    if (GraphicVertexCount(dimension, 0, 0xFFFF) < 4) {
        GraphicSetDirty(dimension, 0);
        return;
    }
    Vertex* v[6] = {};
    // Vertices 4 and 5 are optional, so their pointers are tested before each use.
    for (int i = 0; i < 6; ++i) {
        v[i] = GraphicVertexAt(dimension, i);
    }
    SetFlags(v[0], 0x0800, 0x00F1);
    SetFlags(v[1], 0x00C0, 0x0831);
    SetFlags(v[2], 0x00C0, 0x0831);
    SetFlags(v[3], 0x0880, 0x0071);
    if (v[4]) {
        SetFlags(v[4], 0x0890, 0x0061);
        SetFlags(v[4], 0x0080, 0);
    }
    if (v[5]) {
        SetFlags(v[5], 0x0800, 0x00F1);
    }

    const uint32_t tolerance = DimInt(dimension, kDimTol, 0);
    const double plus = DimR8(dimension, kDimTp, 0.0);
    const double minus = DimR8(dimension, kDimTm, 0.0);
    const double toleranceFactor = DimR8(dimension, kDimTfac, 1.0);

    LinearChildren children;
    if (!FindOrMakeChildren(dimension, children, tolerance, plus, minus)) {
        GraphicSetDirty(dimension, 0);
        return;
    }
    Graphic* extension1 = children.child[kExtension1];
    Graphic* extension2 = children.child[kExtension2];
    Graphic* half1 = children.child[kHalf1];
    Graphic* half2 = children.child[kHalf2];
    Graphic* arrowA = children.child[kArrowA];
    Graphic* arrowB = children.child[kArrowB];
    Graphic* text = children.child[kValueText];
    DimMarkExtentsDirty(dimension, {extension1, extension2, half1, half2, arrowA, arrowB, text, children.upper,
                                    children.lower});

    // Directions: n across the dimension line (along the extension lines), u along it from the
    // second extension line towards the first.
    const Point d = At(v[1]) - At(v[0]);
    const double directionLength = Length(d);
    // A quarter turn of the direction: (10, 0) gives n = (0, 1). When vertices 0 and 1 coincide,
    // the x axis serves instead.
    Point n = directionLength <= kTiny ? Point{1.0, 0.0, 0.0} : Point{-d.y, d.x, d.z} / directionLength;
    const Point w = At(v[1]) - At(v[2]);
    // Splits the line between the origins into a part along n and the measured rest. Origins (10,
    // 3) and (0, 0) with n = (0, 1) give projection (0, 3), along (10, 0) and a measured length of
    // 10.
    Point projection = n * Dot(w, n);
    for (double* c : {&projection.x, &projection.y, &projection.z}) {
        // Removes rounding noise that would otherwise tilt a level or upright dimension slightly.
        if (std::fabs(*c) <= kTiny) {
            *c = 0.0;
        }
    }
    const Point along = w - projection;
    const double measured = Length(along);
    const Point u = measured <= kTiny ? Point{-n.y, n.x, 0.0} : along / measured;
    // Slides vertex 3 onto the second extension line, keeping its distance from the origins. With
    // the origins above, (4, 8) becomes (0, 8), so p2 is (0, 8) and p1 is (10, 8).
    Put(v[3], At(v[2]) + n * Dot(At(v[3]) - At(v[2]), n));
    const Point p2 = At(v[3]);
    const Point p1 = p2 + along;

    const double scale = DimOverallScale(dimension);
    const double exe = DimR8(dimension, kDimExe, 0.18) * scale;
    const double exo = DimR8(dimension, kDimExo, 0.0625) * scale;
    const uint32_t extensionColour = DimInt(dimension, kDimClre, 0);

    DimSetExtensionLine(extension1, At(v[1]), p1, exo, exe);
    DimSetExtensionLine(extension2, At(v[2]), p2, exo, exe);
    GraphicSetPenColor(extension1, extensionColour);
    GraphicSetPenColor(extension2, extensionColour);
    // A suppressed extension line becomes a move; the child stays, as the next regeneration
    // expects it in its place.
    SetPenDown(GraphicVertexAt(extension1, 1), DimInt(dimension, kDimSe1, 0) == 0);
    SetPenDown(GraphicVertexAt(extension2, 1), DimInt(dimension, kDimSe2, 0) == 0);

    // From here on n points from the origins towards the dimension line, which decides the side
    // for text placed outside.
    if (DotXY(p2 - At(v[2]), n) < 0.0) {
        n = -n;
    }

    // The aligned text reads from left to right, or upwards.
    double alignedAngle = 0.0;
    if (measured > kTiny) {
        alignedAngle = std::atan2(-along.y, -along.x);
        // The angle is turned by half unless along already points left or straight down. For along
        // = (0, 10) the arctangent is -90 degrees and becomes 90; for (0, -10) it is 90 at once.
        if (!(along.x < -kTiny || (std::fabs(along.x) <= kTiny && along.y < -kTiny))) {
            alignedAngle += kPi;
        }
    } else {
        // With no measured length the text runs at right angles to the offset of the dimension
        // line, or to n if that is zero too.
        const Point offset = At(v[3]) - At(v[2]);
        alignedAngle = Length(offset) > kTiny ? std::atan2(-offset.x, offset.y) + kPi
                                              : std::atan2(-n.x, n.y) + kPi;
    }

    const uint32_t lineColour = DimInt(dimension, kDimClrd, 0);
    const double gap = DimR8(dimension, kDimGap, 0.09) * scale;
    const uint32_t textPosition = DimInt(dimension, kDimTad, 0);
    const uint32_t suppress1 = DimInt(dimension, kDimSd1, 0);
    const uint32_t suppress2 = DimInt(dimension, kDimSd2, 0);
    const uint32_t textColour = DimInt(dimension, kDimClrt, 0);
    const double asz = DimR8(dimension, kDimAsz, 0.18) * scale;
    const double txt = DimR8(dimension, kDimTxt, 0.18) * scale;
    const double verticalPosition = DimR8(dimension, kDimTvp, 0.0);
    const uint32_t suppressOutside = DimInt(dimension, kDimSoxd, 0);
    const uint32_t horizontalInside = DimInt(dimension, kDimTih, 0);
    const uint32_t forceInside = DimInt(dimension, kDimTix, 0);
    const uint32_t forceLine = DimInt(dimension, kDimTofl, 0);
    const uint32_t horizontalOutside = DimInt(dimension, kDimToh, 0);
    const double dle = DimR8(dimension, kDimDle, 0.0) * scale;
    const uint32_t style1 = DimInt(dimension, kDimBlk1, kArrowFilled30);
    const uint32_t style2 = DimInt(dimension, kDimBlk2, style1);
    GraphicSetPenColor(half1, lineColour);
    GraphicSetPenColor(half2, lineColour);

    double a1 = DimArrowAllowance(asz, style1);
    double a2 = DimArrowAllowance(asz, style2);

    const double shown = DimShownValue(dimension, measured, ValueKind::Linear);
    const std::string valueText = DimValueText(dimension, shown, ValueKind::Linear);

    const Point middle = p2 + along / 2.0;
    const Vertex middleVertex = AsVertex(middle);
    GraphicSetPenColor(text, textColour);
    const double firstAngle = horizontalInside ? 0.0 : alignedAngle;
    TextSetVWHAEx(text, &middleVertex, 0.0, txt, firstAngle, valueText.c_str());

    DimTextBlock block;
    // The value text has to be written before this call, which takes its reference point from that
    // text's anchor.
    block.Attach(dimension, text, children.upper, children.lower);
    block.MakeTolerances(plus, minus, tolerance, toleranceFactor, txt);
    block.SetAngle(firstAngle);
    block.SetMargins(gap, 0.0);
    // Code 5 joins 1, centred along the text, with 4, centred in height. Width and height are read
    // for the fitting test below.
    block.Place(&middle, 5);
    double width = block.Width();
    double height = block.Height();

    // The stretch left between the arrowheads. With p1 = (10, 8), p2 = (0, 8) and allowances of 1
    // it runs from (9, 8) to (1, 8).
    const Point pa = p1 - u * a1;
    const Point pb = p2 + u * a2;

    // Whether arrowheads and text fit between the extension lines.
    bool arrowsInside = false;
    bool textInside = false;
    bool lineInside = false;
    double t0 = 0.5;
    double t1 = 0.5;
    bool fits = false;
    if (a1 + a2 < shown && block.ClipSegment(pa, pb, t0, t1)) {
        const double zero = 0.0;
        // On that stretch a text box from x = 3 to 7 gives t0 = 0.25 and t1 = 0.75 and fits. One
        // from 0 to 10 gives -0.125 and 1.125, so t0 is negative and the text does not fit.
        const double room = 1.0 - std::fabs(t1 - t0);
        fits = DoubleVsDouble(&t0, &zero) >= 0 && DoubleVsDouble(&t1, &zero) >= 0 &&
               DoubleVsDouble(&room, &zero) >= 0;
    }
    if (fits) {
        arrowsInside = textInside = lineInside = true;
    } else {
        // Equal parameters make both halves end at the middle, so a forced line is drawn without a
        // gap unless the text box cuts it.
        t0 = t1 = 0.5;
    }
    // Forcing affects the text and the line separately; the arrowheads still go outside when the
    // fit failed.
    textInside = textInside || forceInside;
    lineInside = lineInside || forceLine;

    Point j1, j2;
    Graphic* arrowAtP1 = nullptr;
    Graphic* arrowAtP2 = nullptr;
    uint32_t styleA = style1;
    uint32_t styleB = style2;
    if (arrowsInside) {
        j2 = DimBuildArrowhead(arrowB, p1, p2, asz, style2, dle, 0);
        j1 = DimBuildArrowhead(arrowA, p2, p1, asz, style1, dle, 0);
        arrowAtP1 = arrowA;
        arrowAtP2 = arrowB;
    } else {
        // Outside, the two arrow children change ends: arrowA sits at p2 with the second style.
        // The pointers and styles set below record this, so that suppression and clipping reach
        // the right arrowhead.
        j2 = DimBuildArrowhead(arrowA, p2 - u, p2, asz, style2, dle, 0);
        j1 = DimBuildArrowhead(arrowB, p1 + u, p1, asz, style1, dle, 0);
        arrowAtP1 = arrowB;
        arrowAtP2 = arrowA;
        styleA = style2;
        styleB = style1;
    }
    DimColourArrowhead(arrowA, lineColour);
    DimColourArrowhead(arrowB, lineColour);
    const double zero = 0.0;
    const int r = DoubleVsDouble(&u.x, &zero) > 0 ? 1 : 0;

    const bool horizontal = textInside ? horizontalInside != 0 : horizontalOutside != 0;
    const double textAngle = horizontal ? 0.0 : alignedAngle;
    // Outside text goes beyond p2. If u points right, p2 is the left end, so a horizontal leader
    // must run in negative x.
    const double k = textInside ? 1.0 : (r == 1 ? -1.0 : 1.0);

    // A style without an allowance still needs a length for the stubs outside. The points pa and
    // pb were taken before this change and keep the original allowance.
    if (a1 == 0.0) {
        a1 = asz;
    }
    if (a2 == 0.0) {
        a2 = asz;
    }
    if (style1 == kArrowTick) {
        a1 += dle;
    }
    if (style2 == kArrowTick) {
        a2 += dle;
    }

    // In the example above, 0.25 and 0.75 give (7, 8) and (3, 8), the two edges of the text.
    const Point entry = pa + (pb - pa) * t0;
    const Point exit = pa + (pb - pa) * t1;
    const Point leader = horizontal ? Point{k * a2, 0.0, 0.0} : -u * a2;
    if (lineInside && textInside && arrowsInside) {
        // Each half has four vertices in every case; here three coincide at the arrowhead and one
        // segment runs to the text.
        SetHalf(half1, {j1, j1, j1, entry}, {true, true, true, true});
        SetHalf(half2, {j2, j2, j2, exit}, {true, true, true, true});
    } else if (lineInside && textInside) {
        // Draws a stub outside the arrowhead, moves across to the extension line and draws inwards
        // to the text.
        SetHalf(half1, {j1 + u * a1, j1, p1, entry}, {true, true, false, true});
        SetHalf(half2, {j2 - u * a2, j2, p2, exit}, {true, true, false, true});
    } else if (lineInside) {
        const Point outer = j2 - u * a2;
        // The first half draws the whole line between the extension lines, while the second
        // carries the stub and the leader to the text. Clearing lineInside makes the text step
        // below extend that leader instead of joining the halves.
        SetHalf(half1, {j1 + u * a1, j1, p1, p2}, {true, true, false, true});
        SetHalf(half2, {outer + leader, outer, j2, p2}, {true, true, true, false});
        lineInside = false;
    } else {
        const Point outer = j2 - u * a2;
        SetHalf(half2, {outer + (textInside ? Point{} : leader), outer, j2, j2}, {true, true, true, true});
        SetHalf(half1, {j1 + u * a1, j1, j1, j1}, {true, true, false, true});
        if (!forceLine && forceInside && suppressOutside) {
            // With the text forced inside and outside lines suppressed, both halves lose their
            // length and both arrowheads shrink to the point pb.
            CollapseHalf(half1);
            CollapseHalf(half2);
            DimSetAllVertices(arrowA, 1, pb);
            DimSetAllVertices(arrowB, 1, pb);
        }
    }
    // Follows the building of the halves, because SetHalf sets the pen bits that are cleared here.
    if (suppress1) {
        DimHidePolyline(half1);
        DimSetAllVertices(arrowAtP1, 1, pb);
    }
    if (suppress2) {
        DimHidePolyline(half2);
        DimSetAllVertices(arrowAtP2, 1, pb);
    }

    Point reference = middle;
    if (!textInside) {
        const Point start = At(GraphicVertexAt(half2, 0));
        // The block is anchored at its centre, so it moves half its width plus the gap beyond the
        // leader's end: 2.1 for a width of 4 and a gap of 0.1.
        reference = horizontal ? start + Point{k * (width / 2.0 + gap), 0.0, 0.0} : start - u * (width / 2.0 + gap);
        block.SetAngle(textAngle);
        block.Place(&reference, 5);
        width = block.Width();
        height = block.Height();
    }

    const bool sloped = DoubleVsDouble(&p1.y, &p2.y) != 0;
    // Horizontal text inside a sloping dimension line stays in the line and is not lifted.
    if ((textPosition != 0 || std::fabs(verticalPosition) > kTiny) && !(sloped && textInside && horizontal)) {
        Point normal = n;
        if (horizontal && !textInside) {
            // Horizontal text outside is lifted straight up or down, on the side n points to, not
            // along a slanted n.
            normal = Point{0.0, normal.y < 0.0 ? -1.0 : 1.0, 0.0};
        }
        double offset = 0.0;
        if (textPosition == 1) {
            // Measured from the centre of the block: height 2 and gap 0.5 give 1.5, leaving the
            // gap between line and text. Position 1 then turns the normal upwards, or to the left
            // for an upright line, while position 2 keeps the side of n.
            offset = height / 2.0 + gap;
            if (normal.y < -kTiny) {
                normal = -normal;
            } else if (std::fabs(normal.y) <= kTiny && normal.x > 0.0) {
                normal.x = -normal.x;
            }
        } else if (textPosition == 2) {
            offset = height / 2.0 + gap;
        } else if (textPosition == 0) {
            offset = height * verticalPosition;
            // Compares the normal with the text's own upward direction, so a positive value lifts
            // the text as read. At angle 0 with the normal (0, -1) the product is -1, and the
            // reversed offset points up.
            if (std::cos(textAngle) * normal.y - std::sin(textAngle) * normal.x < 0.0) {
                offset = -offset;
            }
        }
        reference = block.Reference() + Point{offset * normal.x, offset * normal.y, 0.0};
        block.SetAngle(textAngle);
        block.Place(&reference, 5);
        if (lineInside) {
            // The text has left the line, so the opening between entry and exit is closed by
            // letting both halves end at one common point.
            const Point run = Midpoint(At(GraphicVertexAt(half1, 2)), At(GraphicVertexAt(half2, 2)));
            Put(GraphicVertexAt(half1, 3), run);
            Put(GraphicVertexAt(half2, 3), run);
        } else {
            Vertex* start = GraphicVertexAt(half2, 0);
            // Lengthens the start of the second half by the gap and the text width, so the line
            // runs along the whole lifted text.
            const Point moved = horizontal ? At(start) + Point{k * (gap + width), 0.0, 0.0}
                                           : At(start) - u * (gap + width);
            Put(start, moved);
        }
    }

    if (v[4] && v[5]) {
        const Point automatic = block.Reference();
        // Equal vertices mean the text was not dragged, so both follow the automatic position.
        // Otherwise vertex 4 keeps its place and the block moves there, while vertex 5 records the
        // automatic position for the next comparison.
        if (VertexEqual(v[4], v[5])) {
            Put(v[5], automatic);
            Put(v[4], automatic);
        } else {
            Put(v[5], automatic);
            const Point placed = At(v[4]);
            block.Place(&placed, 5);
        }
    }

    // Cutting waits until the text has its final place, dragged or automatic, since it inserts
    // vertices and the steps above address the halves by fixed index.
    block.SplitAtBox(half1);
    block.SplitAtBox(half2);
    block.SplitAtBox(extension1);
    block.SplitAtBox(extension2);
    DimClipArrowhead(block, arrowA, styleA);
    DimClipArrowhead(block, arrowB, styleB);
    DimSetChildVertexFlagsOfAll(text);
    DimProps().SetInt(dimension, kArrowInside, arrowsInside ? 1 : 0);
    GraphicSetDirty(dimension, 0);
}

} // namespace kddim
