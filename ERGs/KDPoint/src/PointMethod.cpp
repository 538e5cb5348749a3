/*
 * Turns a point entity into one child symbol and keeps the two properties that shape it, the size
 * and the type. Both live in a record laid out by PointLayout; PointProperties reports a damaged
 * type on reads and writes and limits the size on writes. PointRegen drops the old symbol, reads
 * both properties, creates a child of the fitting kind and lets BuildSymbol draw it around the
 * entity's first vertex. PointMethod ties the properties, the dialog page and the method key
 * together in objects that are built once and shared.
 */
#include "PointMethod.h"

#include "PointPage.h"

#include "erg/GeneratedChildren.h"
#include "erg/PointMath.h"
#include "erg/SheetPages.h"

#include "kddb/Arc.h"
#include "kddb/Graphic.h"
#include "kddb/Style.h"
#include "kddb/Vertex.h"

#include <iterator>

namespace kdpoint {

namespace {

using erg::VT_R8;
using erg::VT_UI2;

// The property table in lookup order: the size comes first.
constexpr erg::PropertyRow kRows[] = {
    {kPointSize, VT_R8, "$POINTSIZE", 1.0},
    {kPointType, VT_UI2, "$POINTTYPE", 0},
};
constexpr uint32_t kRecordOrder[] = {kPointSize, kPointType};
constexpr erg::DefaultVariable kVariables[] = {
    {kPointSize, 20649, false},
    {kPointType, 20648, false},
};

// Built on the first call and then shared, so the layout is ready whenever PointProps is first
// used, whatever the order of static initialisation.
const erg::RecordLayout& PointLayout() {
    static const erg::RecordLayout layout(kRows, kRecordOrder);
    return layout;
}

// The five-pointed star of size 1 (outer radius 0.5, top point straight up), closing on its first
// point.
constexpr erg::Point kStar[] = {
    {-0.475528, 0.154508},  {-0.112256, 0.154508}, {0, 0.5},
    {0.112256, 0.154508},   {0.475528, 0.154508},  {0.181636, -0.059016},
    {0.293892, -0.404508},  {0, -0.190984},        {-0.293892, -0.404508},
    {-0.181636, -0.059016}, {-0.475528, 0.154508},
};

// Vertex flags of the entity's point and of the symbol.
constexpr uint16_t kPointVertexSet = 0x80 | 0x40 | 0x20 | 0x10;
constexpr uint16_t kSymbolSet = 0x10;
constexpr uint16_t kSymbolClear = 0x80 | 0x40 | 0x20;

constexpr uint32_t kPenColorNone = 0xFFFFFFFEu; // -2
constexpr uint16_t kBrushSolid = 1;

void AddSymbolVertex(Graphic* symbol, const erg::Point& at, bool penDown) {
    const Vertex v = erg::AsVertex(at, static_cast<uint16_t>(kSymbolSet | (penDown ? VF_PEN_DOWN : 0)));
    GraphicVertexAdd(symbol, &v);
}

// A polyline through the points: a move to the first, draws to the others.
void AddPath(Graphic* symbol, const erg::Point& origin, double scale, const erg::Point* points,
             std::size_t count) {
    // The points are relative to the origin: a star of size 2 has its tip at (0, 0.5) * 2, one
    // unit above it.
    for (std::size_t i = 0; i < count; ++i) {
        AddSymbolVertex(symbol, origin + points[i] * scale, i != 0);
    }
}

void FillSolid(Graphic* symbol) {
    GraphicGetFields(symbol)->closed = 1;
    GraphicSetBrushStyle(symbol, kBrushSolid);
}

// The size is the full width, so d is the half width or radius: size 2 gives a circle of radius 1.
// The circle case needs a symbol of kind GK_ARC, which PointRegen has to choose beforehand.
void BuildSymbol(Graphic* symbol, const erg::Point& p, double size, uint16_t type) {
    const double d = size / 2;
    switch (type) {
    case kSymbolDot:
    case 0xFFFF: // indeterminate: shown as a dot
        AddSymbolVertex(symbol, p, false);
        AddSymbolVertex(symbol, p, true);
        break;
    case kSymbolStar:
        AddPath(symbol, p, size, kStar, std::size(kStar));
        FillSolid(symbol);
        break;
    case kSymbolSquare: {
        const erg::Point corners[] = {{-d, -d}, {d, -d}, {d, d}, {-d, d}, {-d, -d}};
        AddPath(symbol, p, 1.0, corners, std::size(corners));
        FillSolid(symbol);
        break;
    }
    case kSymbolCross:
        AddSymbolVertex(symbol, p + erg::Point{-d, 0}, false);
        AddSymbolVertex(symbol, p + erg::Point{d, 0}, true);
        AddSymbolVertex(symbol, p + erg::Point{0, -d}, false);
        AddSymbolVertex(symbol, p + erg::Point{0, d}, true);
        break;
    case kSymbolCircle:
        ArcSetXYR(symbol, p.x, p.y, p.z, d);
        GraphicSetBrushStyle(symbol, kBrushSolid);
        break;
    default: // no symbol of that type
        break;
    }
}

} // namespace

PointProperties::PointProperties() : erg::EntityProperties(kRows, PointLayout(), kVariables) {}

PointProperties& PointProps() {
    static PointProperties properties;
    return properties;
}

// Each static is used by the next, so pages must come before module and module before method.
erg::EntityMethod& PointMethod() {
    static erg::SheetPages<CPointPage> pages("KDPNT32");
    static erg::PluginModule module{.pages = &pages};
    static erg::EntityMethod method(module, PointProps(), "KDW30POINT",
                                    {.ownIdsNeedOwnMethod = false, .pageSetsMethod = false});
    return method;
}

erg::PropertyValue PointProperties::ReadValue(Graphic* point, uint8_t* record,
                                              const erg::RecordLayout::Entry& entry) {
    if (entry.localId == kPointType) {
        ReportDamagedType(point, record, entry);
    }
    return Layout().Read(record, entry);
}

// The size is held between kLeastPointSize and kMostPointSize, but an indeterminate value is
// stored as it is; without that check it could be turned into a limit and look like a real size.
// The type is not restricted to the known symbols, so BuildSymbol has to cope with others.
void PointProperties::WriteValue(Graphic* point, uint8_t* record, const erg::RecordLayout::Entry& entry,
                                 erg::PropertyValue value) {
    if (entry.localId == kPointType) {
        ReportDamagedType(point, record, entry);
    } else if (!erg::IsIndeterminate(value.r8)) {
        if (value.r8 < kLeastPointSize) {
            value.r8 = kLeastPointSize;
        } else if (value.r8 > kMostPointSize) {
            value.r8 = kMostPointSize;
        }
    }
    Layout().Write(record, entry, value);
}

void PointRegen(Graphic* point) {
    if (!point) {
        return;
    }
    // The old symbol goes first, or each regeneration would add another one.
    erg::GeneratedChildren(point).DisposeNext(1);

    GraphicFields* fields = GraphicGetFields(point);
    fields->flags |= GF_SPECIAL_KIND;
    fields->closed = 0;
    Vertex* at = GraphicVertexAt(point, 0);
    if (at) {
        erg::SetFlags(at, kPointVertexSet, VF_PEN_DOWN);
    }
    GraphicSetExtentsDirty(point, 1);

    const double size = PointProps().GetR8(point, kPointSize, 1.0);
    // The type as stored: its indeterminate value 0xFFFF shows a dot.
    uint16_t type = kSymbolDot;
    if (!PointProps().Get(point, kPointType, VT_UI2, &type)) {
        type = kSymbolDot;
    }

    Graphic* symbol = erg::NewGeneratedChild(point, type == kSymbolCircle ? GK_ARC : GK_GROUP, false);
    if (symbol) {
        GraphicSetLayer(symbol, 0);
        GraphicSetPenColor(symbol, kPenColorNone);
        GraphicSetPenStyle(symbol, 0);
        GraphicSetExtentsDirty(symbol, 1);
        // Without a vertex there is no place to draw at: the child is still created but stays
        // empty.
        if (at) {
            BuildSymbol(symbol, erg::At(at), size, type);
        }
        // Covers the vertices of an arc as well, which did not pass through AddSymbolVertex.
        for (Vertex* v : erg::VerticesOf(symbol)) {
            erg::SetFlags(v, kSymbolSet, kSymbolClear);
        }
    }
    GraphicSetDirty(point, 0);
}

} // namespace kdpoint
