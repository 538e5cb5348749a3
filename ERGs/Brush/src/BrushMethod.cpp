/*
 * Fills closed polylines and complete arcs with the lines of a vector brush style, kept in one
 * generated child of the graphic. BrushRegen rejects graphics and styles that cannot be hatched,
 * then takes the old hatch out of the tree or makes a new group. FamiliesOf turns the style's
 * patterns into scaled and turned line families, and a sweep writes their lines through a
 * HatchWriter. If the writer is exhausted, a solid fill takes the hatch's place. The result is
 * added to the graphic only at the end, and until then BrushRegen owns it.
 */
#include "BrushMethod.h"

#include "erg/GeneratedChildren.h"

#include "kddb/App.h"
#include "kddb/Arc.h"
#include "kddb/BrushStyle.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Style.h"
#include "kddb/Vertex.h"

#include <cmath>
#include <span>

namespace kdbrush {

namespace {

using erg::Point;

// Limit for the brush angle in radians, and for line spacing and dash period after scaling.
constexpr double kTiny = 1e-7;

// Brush style flags of a vector pattern, and the styles that are no pattern at all.
constexpr uint16_t kVectorPattern = 0x1 | 0x2;
// Also set on the hatch group itself, so that only its lines show.
constexpr uint16_t kNoBrush = 0;
constexpr uint16_t kSolidBrush = 1;
// As a brush colour this stands for the graphic's own pen colour.
constexpr uint32_t kColorByPen = 0xFFFFFFFBu; // -5

// The method has no properties: every id and name goes to the host.
erg::EntityProperties& NoProperties() {
    // The layout is declared first because the properties are built with it; as statics they are
    // also destroyed in the reverse order.
    static const erg::RecordLayout layout({}, {});
    static erg::EntityProperties properties({}, layout, {});
    return properties;
}

// A graphic outside any drawing uses the application's table. The result may be null, which
// BrushRegen treats like a style without a pattern.
Table* BrushStylesOf(Graphic* graphic) {
    if (Drawing* drawing = GraphicGetDrawing(graphic)) {
        return DrawingGetTable(drawing, "_BrushStyles_");
    }
    App* app = AppGetCurrentApp();
    return app ? AppGetTable(app, "_BrushStyles_") : nullptr;
}

// Ends this method's hold on the graphic. The hatch pointer is passed by value, so the caller's
// copy is not reset and must not be used afterwards.
void GiveMethodBack(Graphic* graphic, Graphic* hatch) {
    GraphicGetFields(graphic)->regenMethod = 0;
    if (hatch) {
        GraphicDispose(&hatch);
    }
}

// The over-detail fallback: the warning once per run of the program, and a solid fill of the
// boundary instead of the hatch.
Graphic* SolidFallback(Graphic* graphic, Graphic* hatch) {
    static bool warned = false;
    if (!warned) {
        warned = true;
        RUNASSERT(0, 2, GraphicGetDrawing(graphic));
    }
    // The lines written before the writer gave up are dropped, so that the outline starts from an
    // empty group.
    erg::TrimVertices(hatch, 0);
    // An arc's vertices do not trace its outline, so the arc itself is copied. If the copy fails,
    // the emptied hatch goes back and BrushRegen disposes of it for having too few vertices.
    if (GraphicGetFields(graphic)->kind == GK_ARC) {
        Graphic* copy = GraphicCopyEx(graphic, nullptr, 0, GRAPHIC_COPY_VERTICES);
        if (!copy) {
            return hatch;
        }
        GraphicDispose(&hatch);
        GraphicSetBrushStyle(copy, kSolidBrush);
        // The copy must not run the hatch method itself; the generated flag lets the next
        // regeneration find it as the old hatch.
        GraphicGetFields(copy)->regenMethod = 0;
        GraphicGetFields(copy)->flags |= GF_GENERATED;
        return copy;
    }
    GraphicGetFields(hatch)->closed = 1;
    GraphicSetBrushStyle(hatch, kSolidBrush);
    for (Vertex* v : erg::VerticesOf(graphic)) {
        const Vertex move = erg::AsVertex(erg::At(v), 0);
        GraphicVertexAdd(hatch, &move);
    }
    return hatch;
}

} // namespace

// Both statics are built on the first call, the module first because the method is constructed
// with it.
erg::EntityMethod& BrushMethod() {
    static erg::PluginModule module;
    static erg::EntityMethod method(module, NoProperties(), "KDW25Brush",
                                    {.ownIdsNeedOwnMethod = true, .pageSetsMethod = false});
    return method;
}

int32_t BrushInit(GraphicVtbl* host) {
    BrushMethod().Init(host);
    return 1;
}

// Gives one family per pattern, or two with cross: u runs along the lines, n across them, and p0
// and q0 are the base point measured along u and n. An empty result means there is nothing to
// draw.
std::vector<Family> FamiliesOf(Table* brushStyles, TableEntryID style, double scale, double angle, bool cross,
                               bool evenDashes) {
    std::vector<Family> families;
    BrushPattern* cursor = nullptr;
    for (BrushPattern* pattern = BrushStyleGetFirstPattern(brushStyles, style, &cursor); pattern;
         pattern = BrushStyleGetNextPattern(brushStyles, style, &cursor)) {
        for (int pass = 0; pass < (cross ? 2 : 1); ++pass) {
            // Read again for each pass, because the turning and scaling below change these values
            // and the cross sweep needs the originals.
            double a = 0, x0 = 0, y0 = 0, dx = 0, dy = 0;
            uint16_t count = 0;
            double dashes[8] = {};
            BrushPatternGetData(pattern, &a, &x0, &y0, &dx, &dy, &count, dashes);
            count = count > 8 ? 8 : count;
            if (evenDashes) {
                // Drops the last dash of an odd count: 3 becomes 2, and 1 becomes 0, which draws
                // the lines whole.
                count &= static_cast<uint16_t>(~1u);
            }
            if (std::fabs(angle) > kTiny) {
                const double c = std::cos(angle), s = std::sin(angle);
                // The new x waits in a temporary because y0 still needs the old x0. dx and dy are
                // not turned, as they are measured in the line's own direction.
                const double x = x0 * c - y0 * s;
                y0 = x0 * s + y0 * c;
                x0 = x;
                a += angle;
            }
            Family family;
            family.u = {std::cos(a), std::sin(a), 0};
            if (pass == 1) {
                // The cross sweep: base point and direction turned by exactly 90 degrees.
                const double x = -y0;
                y0 = x0;
                x0 = x;
                // Swapping the components avoids the rounding of a second cosine and sine: (1, 0)
                // becomes exactly (0, 1).
                family.u = {-family.u.y, family.u.x, 0};
            }
            family.n = {-family.u.y, family.u.x, 0};
            x0 *= scale;
            y0 *= scale;
            family.dx = dx * scale;
            family.dy = dy * scale;
            // Both signs change together, which gives the same lines counted the other way: dx 1
            // and dy -0.25 become -1 and 0.25.
            if (family.dy < 0) {
                family.dy = -family.dy;
                family.dx = -family.dx;
            }
            // Lines that do not advance (a spacing or a brush scale of 0) would never end.
            if (!(family.dy > kTiny)) {
                // Written as a negated comparison, the test also skips a spacing that is not a
                // number.
                continue;
            }
            const Point base{x0, y0, 0};
            family.p0 = erg::DotXY(base, family.u);
            family.q0 = erg::DotXY(base, family.n);
            for (uint16_t i = 0; i < count; ++i) {
                // Dashes keep their sign while the period adds their lengths: 0.5 and -0.25 at
                // scale 2 give 1 and -0.5 with a period of 1.5.
                family.dashes.push_back(dashes[i] * scale);
                family.period += std::fabs(dashes[i] * scale);
            }
            // Dashes of no length in all draw the lines whole.
            if (!(family.period > kTiny)) {
                family.dashes.clear();
                family.period = 0;
            }
            families.push_back(std::move(family));
        }
    }
    return families;
}

void BrushRegen(Graphic* graphic) {
    if (!graphic) {
        return;
    }
    // The first generated child is taken as the hatch of the last run and is reused where
    // possible.
    Graphic* hatch = erg::GeneratedChildren(graphic).Next();
    const uint16_t style = GraphicGetBrushStyle(graphic);
    if (style == kNoBrush || style == kSolidBrush) {
        GiveMethodBack(graphic, hatch);
        return;
    }
    GraphicFields* fields = GraphicGetFields(graphic);
    const bool polyline = fields->kind == GK_GROUP && fields->closed;
    const bool arc = fields->kind == GK_ARC && ArcIsComplete(graphic);
    if (!polyline && !arc) {
        GraphicSetDirty(graphic, 0);
        GiveMethodBack(graphic, hatch);
        return;
    }
    Table* styles = BrushStylesOf(graphic);
    // Both flag bits must be set; a style with just one of them is not a vector pattern.
    if (!styles || (BrushStyleGetFlags(styles, style) & kVectorPattern) != kVectorPattern) {
        GiveMethodBack(graphic, hatch);
        return;
    }

    // The solid fallback of an arc leaves an arc here, which cannot hold hatch lines. The test
    // below counts on the pointer being null after the disposal.
    if (hatch && GraphicGetFields(hatch)->kind != GK_GROUP) {
        GraphicDispose(&hatch);
    }
    if (hatch) {
        GraphicDelete(graphic, hatch);
        erg::TrimVertices(hatch, 0);
        // An earlier solid fallback may have given this group a solid brush, which would cover the
        // new lines.
        GraphicSetBrushStyle(hatch, kNoBrush);
    } else {
        hatch = GraphicNewEx(GK_GROUP, nullptr, 0);
        if (!hatch) {
            return;
        }
    }
    GraphicGetFields(hatch)->flags |= GF_GENERATED;
    GraphicSetExtentsDirty(hatch, 1);
    GraphicSetPenStyle(hatch, erg::ContinuousLineStyle(GraphicGetDrawing(graphic)));
    const uint32_t brushColor = GraphicGetBrushColor(graphic);
    GraphicSetPenColor(hatch, brushColor == kColorByPen ? GraphicGetPenColor(graphic) : brushColor);
    GraphicSetDirty(graphic, 0);

    // The hatch is out of the tree while it is filled: it must not be lost when memory runs out.
    HatchWriter writer(hatch);
    try {
        const std::vector<Family> families =
            FamiliesOf(styles, style, GraphicGetBrushScale(graphic), GraphicGetBrushAngle(graphic),
                       GraphicGetHatchCross(graphic) == 1, polyline);
        if (polyline) {
            std::vector<Point> boundary;
            for (Vertex* v : erg::VerticesOf(graphic)) {
                boundary.push_back(erg::At(v));
            }
            SweepPolyline(boundary, families, GraphicGetBrushWinding(graphic) == 1, writer);
        } else {
            SweepArc(graphic, families, writer);
        }
    } catch (...) {
        GraphicDispose(&hatch);
        throw;
    }
    // The fallback may return a different graphic and dispose of the old one, so the pointer is
    // replaced.
    if (writer.Exhausted()) {
        hatch = SolidFallback(graphic, hatch);
    }

    // One line needs two vertices; an emptier hatch is never added. It is disposed of below, as is
    // one that GraphicAdd refuses, since nothing else owns it.
    if (GraphicVertexCount(hatch, 0, 0xFFFF) >= 2 && GraphicAdd(graphic, hatch)) {
        GraphicSetExtentsDirty(graphic, 1);
    } else {
        GraphicDispose(&hatch);
    }
    GraphicSetDirty(graphic, 0);
}

} // namespace kdbrush
