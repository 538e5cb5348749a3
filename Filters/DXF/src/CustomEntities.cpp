// Dimensions and custom entities on import: a DIMENSION becomes a live dimension entity of the
// dimension methods, built from its definition points and its dimension style; an entity whose
// extended data carries a custom-entity section of this system's export is restored as the custom
// entity it came from (double lines, curves, point symbols, leaders, brush fills, groups).
#include "ImportContext.h"

#include "TextRules.h"

#include "Records.h"
#include "kddb/Block.h"
#include "kddb/BrushStyle.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Intersect.h"
#include "kddb/Kddb.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Vertex.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace dxf {

namespace {

// Serves two tests: a vector no longer than this has no usable direction, and a text style's fixed
// height must exceed it to count as set.
constexpr double kTiny = 1e-7;
constexpr uint16_t kTypeReal = 5;   // VT_R8
constexpr uint16_t kTypeShort = 18; // VT_UI2
constexpr uint16_t kTypeLong = 19;  // VT_UI4
constexpr uint16_t kDimensionVertexBits = VF_OUTLINE | VF_SNAP | VF_LINK | VF_SELECTOR;

// The custom-entity sections: the name item that opens each, its restore kind and method.
struct SectionKind {
    // The name is matched whole and without regard to case. A null method means the section
    // decorates the graphic the conversion made, so no regeneration method is looked up and its id
    // stays 0.
    const char* name;
    ImportContext::RestoreKind kind;
    const char* method;
};
constexpr SectionKind kSections[] = {
    {"KDW25DBLLINE", ImportContext::kRestoreDoubleLine, "KDW25DBLLINE"},
    {"KDW25BRUSH", ImportContext::kRestoreBrush, nullptr},
    {"KDW30CURVE", ImportContext::kRestoreCurve, "KDW30CURVE"},
    {"KDW30POINT", ImportContext::kRestorePoint, "KDW30POINT"},
    {"KDW25DIMLEAD", ImportContext::kRestoreLeader, "KDW25DIMLEAD"},
    {"ACAD_KDW25GROUP", ImportContext::kRestoreGroup, nullptr},
};

Point3 Add(const Point3& a, const Point3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Point3 Sub(const Point3& a, const Point3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Point3 Times(const Point3& a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
double Length(const Point3& a) {
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}
// The vertex is zeroed first, so its members other than the coordinates hold zero rather than
// leftover stack values.
Vertex AsVertex(const Point3& p) {
    Vertex v{};
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    return v;
}

// Counts bytes, not characters, and returns shorter text unchanged. Names read from the file pass
// through here before they reach the tables.
std::string Cut(const std::string& text, std::size_t max) {
    return text.substr(0, std::min(text.size(), max));
}

// The dimension variables of a DIMSTYLE record or of the header.
struct DimensionStyle {
    // Both StyleOf overloads fill this struct by position, 13 reals and then 13 integers. Moving,
    // adding or removing a member here means changing both initialiser lists in the same way,
    // because a swapped pair of the same type still compiles.
    double scale, arrow, extensionOffset, baselineIncrement, extensionExtend, lineExtend, plusTolerance,
        minusTolerance, textHeight, tick, textVertical, toleranceFactor, gap;
    int tolerance, textInsideHorizontal, textOutsideHorizontal, suppress1, suppress2, textAbove, zeroSuppress,
        textOutsideLine, textInside, suppressOutside, colourLines, colourExtensions, colourText;
};

// The indexes skip the variables that have no counterpart in the struct: d[5], d[10], d[12] and
// d[13] among the reals, and i[1], i[8], i[9] and i[11] among the integers. So d[6] fills
// lineExtend, although that is the sixth member.
DimensionStyle StyleOf(const DimstyleRecord& r) {
    // The reals run DIMSCALE, DIMASZ, DIMEXO, DIMDLI, DIMEXE, DIMRND, DIMDLE, DIMTP, DIMTM (40 to 48),
    // DIMTXT, DIMCEN, DIMTSZ, DIMALTF, DIMLFAC, DIMTVP, DIMTFAC, DIMGAP (140 to 147); the integers
    // DIMTOL, DIMLIM, DIMTIH, DIMTOH, DIMSE1, DIMSE2, DIMTAD, DIMZIN (71 to 78), DIMALT, DIMALTD,
    // DIMTOFL, DIMSAH, DIMTIX, DIMSOXD, DIMCLRD, DIMCLRE, DIMCLRT (170 to 178).
    const auto& d = r.reals;
    const auto& i = r.integers;
    return {d[0], d[1], d[2], d[3], d[4], d[6], d[7], d[8], d[9], d[11], d[14], d[15], d[16],
            i[0], i[2], i[3], i[4], i[5], i[6], i[7], i[10], i[12], i[13], i[14], i[15], i[16]};
}

// Gives the same members in the same order from the header variables, for a dimension that names
// no style of its own.
DimensionStyle StyleOf(const HeaderRecord& h) {
    return {h.Real(kHdrDimscale), h.Real(kHdrDimasz), h.Real(kHdrDimexo), h.Real(kHdrDimdli),
            h.Real(kHdrDimexe),   h.Real(kHdrDimdle), h.Real(kHdrDimtp),  h.Real(kHdrDimtm),
            h.Real(kHdrDimtxt),   h.Real(kHdrDimtsz), h.Real(kHdrDimtvp), h.Real(kHdrDimtfac),
            h.Real(kHdrDimgap),   h.Int(kHdrDimtol),  h.Int(kHdrDimtih),  h.Int(kHdrDimtoh),
            h.Int(kHdrDimse1),    h.Int(kHdrDimse2),  h.Int(kHdrDimtad),  h.Int(kHdrDimzin),
            h.Int(kHdrDimtofl),   h.Int(kHdrDimtix),  h.Int(kHdrDimsoxd), h.Int(kHdrDimclrd),
            h.Int(kHdrDimclre),   h.Int(kHdrDimclrt)};
}

} // namespace

// Dimensions.

bool ImportContext::ConvertDimension(const EntityRecord& record, Asks& asks) {
    // Works in three steps: scale the definition points and choose a method with its point list,
    // find the dimension style, then build a group whose vertices are those points and whose
    // properties come from the style. The kind and the style are settled before a graphic is
    // created, so an unsupported kind or an unknown style leaves nothing to undo.
    const DimensionData& data = record.As<DimensionData>();
    const double s = unitScale_;
    const Point3 p10 = Times(data.definition, s);
    const Point3 p11 = Times(data.textMiddle, s);
    const Point3 p13 = Times(data.definitionPoints[0], s);
    const Point3 p14 = Times(data.definitionPoints[1], s);
    const Point3 p15 = Times(data.definitionPoints[2], s);
    const Point3 p16 = Times(data.arcPoint, s);
    const double leader = data.leaderLength * s;

    // The type without the flags that do not change the kind: user-placed text (0x80), a block
    // referenced by this dimension only (0x20) and the x-ordinate flag (0x40, kept on an ordinate).
    int type = static_cast<uint16_t>(data.type);
    bool userText = false;
    // Masking with 0xF drops the 0x20 and 0x40 flags as well. For example 0xA1 becomes 1, and 0xE6
    // becomes 6, which shares its case with 70.
    if (type & 0x80) {
        userText = true;
        type &= 0xF;
    }
    type &= ~0x20;
    // 70 is 0x46, an ordinate dimension (6) with the x flag. Without this test it would lose the
    // flag and become 6; a 0x41, in contrast, is reduced to 1.
    if (type != 70) {
        type &= ~0x40;
    }
    const Point3 t = userText ? Times(p11, 0.5) : p11;
    Point3 e = p10;
    const Point3 ray = Sub(p15, p10);
    // Lengthens the line from P10 to P15 by the leader. With P10 at (0,0), P15 at (3,4) and a
    // leader of 5, the ray is 5 long and e becomes (6,8). When the two points coincide there is no
    // direction to follow, the division is avoided and e stays at P10.
    if (Length(ray) > kTiny) {
        e = Add(p15, Times(ray, leader / Length(ray)));
    }
    const char* method = nullptr;
    std::vector<Point3> points;
    switch (type) {
    case 0:
    case 1:
        method = "KDW25DIMLIN";
        // The first point is P13 plus the offset from P14 to P10 turned a quarter turn
        // counterclockwise, so P13 and it give the direction of the dimension line. With P13
        // (0,0), P14 (10,0) and P10 (10,5) the offset (0,5) turns into (-5,0), which is the first
        // point.
        points = {Add(p13, {p14.y - p10.y, p10.x - p14.x, p10.z - p14.z}), p13, p14, p10, p11, t};
        break;
    case 2: {
        method = "KDW25DIMANG";
        // Where the two lines meet, taken as unbounded lines; parallel lines meet at P15.
        const Vertex a = AsVertex(p15), b = AsVertex(p10), c = AsVertex(p14), d = AsVertex(p13);
        // Starting from NaN makes the isfinite test below fail if the call leaves the value unset,
        // and P15 is then used. Otherwise the value is a fraction of the way from P15 to P10: 0.5
        // between (0,0) and (10,0) gives (5,0), and values outside 0 to 1 lie beyond the segment.
        double along = std::numeric_limits<double>::quiet_NaN();
        double other = along;
        SegmentsIntersection(&a, &b, &c, &d, &along, &other);
        const Point3 x = std::isfinite(along) ? Add(p15, Times(Sub(p10, p15), along)) : p15;
        points = {x, p14, p15, p16, p11, t};
        break;
    }
    case 5:
        method = "KDW25DIMANG";
        // The three-point angle carries its own vertex in P15, so no intersection is needed. The
        // point order otherwise matches the two-line case: vertex, a point on each side, the arc
        // point, then the text points.
        points = {p15, p14, p13, p10, p11, t};
        break;
    case 3:
        method = "KDW25DIMDIA";
        // P10 and P15 are opposite ends of the diameter, so their midpoint is the centre: (0,0)
        // and (8,0) give (4,0). The radius case below has the centre in P10 already.
        points = {Times(Add(p10, p15), 0.5), p15, e, p11, t};
        break;
    case 4:
        method = "KDW25DIMRAD";
        points = {p10, p15, e, p11, t};
        break;
    case 6:
    case 70:
        method = "KDW25DIMDAT";
        // An ordinate dimension is built from three points, without the two text points the other
        // kinds end with.
        points = {p10, p13, p14};
        break;
    default:
        status_ = kStatusLeftOut; // a kind of dimension this system does not have
        return false;
    }

    const DimstyleRecord* named = nullptr;
    // A dimension without a style name falls back to the header variables later on. One that names
    // a style missing from the tables, or that comes when there are no tables, is refused with the
    // missing status rather than drawn with the header's values.
    if (!data.style.IsNull() && !data.style.str().empty()) {
        if (tables_) {
            for (const auto& candidate : tables_->dimstyles) {
                if (EqualNoCase(candidate->name.str(), data.style.str())) {
                    named = candidate.get();
                    break;
                }
            }
        }
        if (!named) {
            status_ |= kStatusMissing;
            return false;
        }
    }

    Graphic* dimension = NewCurrent(GK_GROUP, nullptr);
    if (!dimension) {
        return false;
    }
    // The scratch vertex supplies the flags of the vertices being added, so they are set before
    // each one and put back after the loop. The first point of a linear dimension is a computed
    // direction point and gets neither the link nor the selector bit.
    const uint16_t saved = scratch_->flags;
    for (std::size_t i = 0; i < points.size(); ++i) {
        bool first = i == 0 && (type == 0 || type == 1);
        scratch_->flags = first ? static_cast<uint16_t>(VF_OUTLINE | VF_SNAP) : kDimensionVertexBits;
        AddVertex(dimension, points[i].x, points[i].y, points[i].z);
    }
    scratch_->flags = saved;
    GraphicAdd(currentParent_, dimension);
    // An id of 0 means the method was not found. The group then keeps its points and its text, but
    // no property is set on it.
    const TableEntryID id = RegenMethodFromName(app_, method);
    dimension->regenMethod = static_cast<uint16_t>(id);

    if (id && (named || header_)) {
        const DimensionStyle style = named ? StyleOf(*named) : StyleOf(*header_);
        const auto base = static_cast<uint32_t>(RegenMethodGetBaseID(app_, id));
        // Property numbers are relative to the method's base id. The value is passed by address,
        // so the variable's width must match the type code: a double for a real, 16 bits for a
        // short, 32 bits for a colour.
        auto real = [&](uint32_t number, double value) {
            RegenMethodSetProperty(app_, id, dimension, base + number, kTypeReal, &value);
        };
        auto shortValue = [&](uint32_t number, int value) {
            auto v = static_cast<uint16_t>(value);
            RegenMethodSetProperty(app_, id, dimension, base + number, kTypeShort, &v);
        };
        auto colour = [&](uint32_t number, int value) {
            uint32_t v = ConvertedColour(value);
            RegenMethodSetProperty(app_, id, dimension, base + number, kTypeLong, &v);
        };
        // A non-zero tick size replaces arrowheads with ticks. Property 29 tells which is drawn
        // and property 2 holds the size of that one: with arrow 2.5, tick 0 and a unit scale of 10
        // they become 0 and 25, and with tick 1 they become 1 and 10.
        const bool ticks = style.tick != 0.0;
        shortValue(29, ticks ? 1 : 0);
        real(2, (ticks ? style.tick : style.arrow) * s);
        colour(6, style.colourLines);
        colour(7, style.colourExtensions);
        colour(8, style.colourText);
        // Distances on the drawing take the unit scale, while the overall scale (13), the
        // tolerance text factor (21) and the vertical text position (30) are ratios and go in as
        // they are.
        real(9, style.lineExtend * s);
        real(10, style.extensionExtend * s);
        real(11, style.extensionOffset * s);
        real(12, style.gap * s);
        real(13, style.scale);
        shortValue(16, style.suppress1);
        shortValue(17, style.suppress2);
        shortValue(18, style.suppressOutside);
        shortValue(20, style.textAbove);
        real(21, style.toleranceFactor);
        shortValue(22, style.textInsideHorizontal);
        shortValue(23, style.textInside);
        real(24, style.minusTolerance);
        real(25, style.plusTolerance);
        shortValue(26, style.textOutsideLine);
        shortValue(27, style.textOutsideHorizontal);
        shortValue(28, style.tolerance);
        real(30, style.textVertical);
        // The text height: the fixed height of the drawing's text style when it has one.
        double height = style.textHeight;
        // The style looked up is the header's current text style, even when the dimension has a
        // named dimension style. A style that is not found, or whose fixed height is zero, leaves
        // the dimension style's own height in force.
        if (header_ && !EqualNoCase(header_->Text(kHdrTextstyle).str(), "STANDARD")) {
            const StyleRecord* textStyle = FindTextStyle(header_->Text(kHdrTextstyle).str());
            if (textStyle && textStyle->fixedHeight > kTiny) {
                height = textStyle->fixedHeight;
            }
        }
        real(31, height * s);
        shortValue(32, style.zeroSuppress);
        real(34, style.baselineIncrement * s);
    }
    // In DXF "<>" stands for the measured value, so it is not stored as text. Other text is copied
    // with its terminator into a block the graphic then holds: "R5" takes 3 bytes.
    if (!data.text.IsNull() && data.text.str() != "<>") {
        const std::string& text = data.text.str();
        auto size = static_cast<uint32_t>(text.size() + 1);
        if (void* block = KDDBNew(size)) {
            std::memcpy(block, text.c_str(), size);
            dimension->data = block;
            dimension->dataSize = size;
        } else {
            status_ |= kStatusMemory;
            return false;
        }
    }
    GraphicSetDirty(dimension, 1);
    GraphicSetExtentsDirty(dimension, 1);
    asks.penColour = true;
    asks.penStyle = true;
    return true;
}

// Custom-entity sections.

void ImportContext::CollectItems() {
    // Drains the extended-data items into a list so that the section readers can look at an item
    // before they consume it. An item of a code not handled below, such as the 1002 brace, is
    // still stored, because the readers check for its place in the sequence.
    eedItems_.clear();
    uint16_t code = 0;
    uint32_t size = 0;
    while (NextExtendedDataItem(&code, &size)) {
        EedItem item;
        item.code = code;
        if (code == 1000 || code == 1001 || code == 1003) {
            // The buffer is one byte longer than the item and zero filled, so the text is
            // terminated even if the value fills it; strlen then trims it at the first zero byte.
            std::string text(size + 1, '\0');
            ExtendedDataItemValue(code, text.data(), size + 1);
            text.resize(std::strlen(text.c_str()));
            item.text = std::move(text);
        } else if (code >= 1040 && code <= 1042) {
            // Reals are fetched as 4-byte floats and widened, so restored sizes and angles carry
            // single precision.
            float value = 0.0f;
            ExtendedDataItemValue(code, &value, sizeof value);
            item.real = value;
        } else if (code == 1070 || code == 1071) {
            int32_t value = 0;
            ExtendedDataItemValue(code, &value, sizeof value);
            item.integer = value;
        } else if ((code >= 1010 && code <= 1013)) {
            ExtendedDataItemValue(code, item.point, sizeof item.point);
        }
        eedItems_.push_back(std::move(item));
    }
}

void ImportContext::DetectCustomEntity() {
    // Resetting first keeps the kind, method and cursor of the previous entity from applying to
    // this one.
    restore_ = RestoreState{};
    if (!items_) {
        return;
    }
    CollectItems();
    // A section starts with an application name (1001) followed by a string (1000) that names its
    // kind. The application name itself is not compared.
    if (eedItems_.size() < 2 || eedItems_[0].code != 1001 || eedItems_[1].code != 1000) {
        return;
    }
    const std::string name = Cut(eedItems_[1].text, 128);
    for (const SectionKind& section : kSections) {
        if (EqualNoCase(name, section.name)) {
            restore_.active = true;
            restore_.kind = section.kind;
            restore_.method = section.method ? RegenMethodFromName(app_, section.method) : 0;
            // The cursor skips the two items just examined and rests on the opening 1002 brace,
            // where each branch of ReadSection expects it.
            restore_.next = 2;
            return;
        }
    }
}

// Consumes the next item only if it has the expected code. On a mismatch or at the end the cursor
// stays put, so a caller may treat an item as optional. The pointer refers into eedItems_ and is
// valid until that list changes, and chained calls that pass a null along need just one check at
// the end.
const ImportContext::EedItem* ImportContext::Take(uint16_t code) {
    if (restore_.next >= eedItems_.size() || eedItems_[restore_.next].code != code) {
        return nullptr;
    }
    return &eedItems_[restore_.next++];
}

bool ImportContext::SetMethodProperty(Graphic* graphic, uint32_t number, uint16_t vt, const EedItem& item,
                                      bool scaled) {
    // With no method there is no base id to count from, so the value is dropped and the call still
    // succeeds, which lets the reader go on through the section.
    if (!restore_.method) {
        return true;
    }
    const auto id = static_cast<uint32_t>(RegenMethodGetBaseID(app_, restore_.method)) + number;
    // A scaled real takes the unit scale: 2.5 at a scale of 10 is stored as 25. Whatever is not a
    // real is narrowed to 16 bits.
    if (vt == kTypeReal) {
        double value = item.real * (scaled ? unitScale_ : 1.0);
        RegenMethodSetProperty(app_, restore_.method, graphic, id, vt, &value);
    } else {
        auto value = static_cast<uint16_t>(item.integer);
        RegenMethodSetProperty(app_, restore_.method, graphic, id, vt, &value);
    }
    return true;
}

// Reads the part the sections share: info string, closed flag, pen colour, pen scale, pen width,
// line style, layer, vertex count, then a flags item and a point for each vertex. The info string
// and closed flag are applied as they are read, so a failure can leave the graphic half filled; it
// is disposed of further up.
bool ImportContext::ReadGraphicBlock(Graphic* graphic) {
    const EedItem* info = Take(1000);
    if (!info) {
        return false;
    }
    GraphicSetInfoString(graphic, Cut(info->text, 255).c_str());
    const EedItem* closed = Take(1070);
    if (!closed) {
        return false;
    }
    graphic->closed = closed->integer != 0 ? 1 : 0;
    const EedItem* pen = Take(1071);
    const EedItem* penScale = pen ? Take(1040) : nullptr;
    const EedItem* penWidth = penScale ? Take(1040) : nullptr;
    const EedItem* lineStyle = penWidth ? Take(1000) : nullptr;
    const EedItem* layer = lineStyle ? Take(1000) : nullptr;
    const EedItem* count = layer ? Take(1071) : nullptr;
    if (!count) {
        return false;
    }
    GraphicSetPenColor(graphic, static_cast<uint32_t>(pen->integer));
    GraphicSetPenScale(graphic, penScale->real * unitScale_);
    GraphicSetPenWidth(graphic, penWidth->real * unitScale_);
    GraphicSetPenStyle(graphic, LineStyleGetID(lineStyles_, Cut(lineStyle->text, 31).c_str()));
    GraphicSetLayer(graphic, LayerGetID(drawing_, Cut(layer->text, 63).c_str()));
    const uint16_t saved = scratch_->flags;
    // The count comes from the file, but each pass needs items from the list, so an oversized
    // count cannot loop past them, and a zero or negative one adds nothing. Running out still
    // returns true here, yet the section fails afterwards because its next marker or closing brace
    // is missing. An item of the wrong code fails at once.
    for (int32_t i = 0; i < count->integer; ++i) {
        if (restore_.next >= eedItems_.size()) {
            break; // the items ran out: the rest of the count is used up
        }
        const EedItem* flags = Take(1071);
        if (!flags) {
            scratch_->flags = saved;
            return false;
        }
        prVertexSetFlags(scratch_, static_cast<uint16_t>(flags->integer));
        if (restore_.next >= eedItems_.size()) {
            break;
        }
        const EedItem* point = Take(1010);
        if (!point) {
            scratch_->flags = saved;
            return false;
        }
        AddVertex(graphic, point->point[0] * unitScale_, point->point[1] * unitScale_, point->point[2] * unitScale_);
    }
    scratch_->flags = saved;
    return true;
}

// Expects the cursor on the opening brace, after the section name. The style must exist in the
// drawing's brush table, since its flags decide which items follow.
bool ImportContext::ReadBrushSection(Graphic* graphic) {
    const EedItem* name = Take(1002) ? Take(1000) : nullptr;
    if (!name) {
        return false;
    }
    Table* brushes = DrawingGetTable(drawing_, "_BrushStyles_");
    const TableEntryID style = brushes ? BrushStyleGetID(brushes, Cut(name->text, 31).c_str()) : 0;
    if (style == 0) {
        return false;
    }
    GraphicSetBrushStyle(graphic, static_cast<uint16_t>(style));
    int32_t colour = -3, winding = 0, cross = 1;
    double scale = 1.0, angle = 0.0;
    const uint16_t flags = BrushStyleGetFlags(brushes, style);
    auto integer = [this](uint16_t code, int32_t& out) {
        const EedItem* item = Take(code);
        if (item) {
            out = item->integer;
        }
        return item != nullptr;
    };
    auto real = [this](double& out) {
        const EedItem* item = Take(1040);
        if (item) {
            out = item->real;
        }
        return item != nullptr;
    };
    bool read = true;
    // The layout depends on the style: colour and winding for style 1 or for flag 0x2 alone;
    // colour, winding, cross, scale and angle when 0x1 is set too; just the winding without 0x2.
    // Values that are not in the section keep the defaults above.
    if (style == 1 || ((flags & 0x2) && !(flags & 0x1))) {
        read = integer(1071, colour) && integer(1070, winding);
    } else if ((flags & 0x2) && (flags & 0x1)) {
        read = integer(1071, colour) && integer(1070, winding) && integer(1070, cross) && real(scale) && real(angle);
    } else {
        read = integer(1070, winding);
    }
    // Everything but the brush style waits for the closing brace. After a mismatch the graphic
    // therefore has the new style but none of the other brush values from the section.
    if (!read || !Take(1002)) {
        return false;
    }
    GraphicSetBrushColor(graphic, static_cast<uint32_t>(colour));
    GraphicSetBrushWinding(graphic, static_cast<uint32_t>(winding));
    GraphicSetHatchCross(graphic, static_cast<uint32_t>(cross));
    GraphicSetBrushScale(graphic, scale * unitScale_);
    // The file holds the angle in degrees and the graphic takes radians, so 90 becomes about
    // 1.5708.
    GraphicSetBrushAngle(graphic, angle * kDegreesToRadians);
    return true;
}

// After a double line or a curve: nothing more, or a brush section whose own mismatch is ignored.
bool ImportContext::ReadOptionalBrush(Graphic* graphic) {
    if (restore_.next >= eedItems_.size()) {
        return true;
    }
    const EedItem& item = eedItems_[restore_.next];
    // Leftover items that do not open a brush section mean the outer section was misread, so this
    // fails even though the brush is optional.
    if (item.code != 1000 || !EqualNoCase(Cut(item.text, 128), "KDW25BRUSH")) {
        return false;
    }
    // Steps over the section name, which leaves the cursor on the brace just as detection does for
    // a brush section that stands alone.
    ++restore_.next;
    ReadBrushSection(graphic);
    return true;
}

// Each branch follows the order of the items strictly and stops at the first that does not fit.
// Properties may have been set by then, which does no harm because a false result makes
// RestoreCustomEntity discard the graphic.
bool ImportContext::ReadSection(Graphic* graphic) {
    switch (restore_.kind) {
    case kRestoreDoubleLine: {
        const EedItem* width = Take(1002) ? Take(1040) : nullptr;
        const EedItem* alignment = width ? Take(1070) : nullptr;
        const EedItem* startCap = alignment ? Take(1070) : nullptr;
        const EedItem* endCap = startCap ? Take(1070) : nullptr;
        if (!endCap) {
            return false;
        }
        SetMethodProperty(graphic, 1, kTypeReal, *width, true);
        SetMethodProperty(graphic, 2, kTypeShort, *alignment, false);
        SetMethodProperty(graphic, 3, kTypeShort, *startCap, false);
        SetMethodProperty(graphic, 4, kTypeShort, *endCap, false);
        if (!ReadGraphicBlock(graphic)) {
            return false;
        }
        // After the main outline come child outlines, each announced by a marker of 2, until a
        // marker of 3 ends the list. Each pass consumes at least one item, so the loop ends when
        // the items do.
        for (;;) {
            const EedItem* marker = Take(1070);
            if (!marker) {
                return false;
            }
            if (marker->integer == 3) {
                break;
            }
            if (marker->integer != 2) {
                return false;
            }
            Graphic* child = GraphicNewEx(GK_GROUP, nullptr, 1);
            if (!child) {
                status_ |= kStatusMemory;
                return false;
            }
            // The child does not belong to the parent until GraphicAdd, so a failed read has to
            // dispose of it here.
            if (!ReadGraphicBlock(child)) {
                GraphicDispose(&child);
                return false;
            }
            GraphicAdd(graphic, child);
        }
        return Take(1002) && ReadOptionalBrush(graphic);
    }
    case kRestoreBrush:
        return ReadBrushSection(graphic);
    case kRestoreCurve: {
        const EedItem* segments = Take(1002) ? Take(1070) : nullptr;
        const EedItem* frame = segments ? Take(1070) : nullptr;
        const EedItem* kind = frame ? Take(1070) : nullptr;
        if (!kind) {
            return false;
        }
        SetMethodProperty(graphic, 1, kTypeShort, *segments, false);
        SetMethodProperty(graphic, 2, kTypeShort, *frame, false);
        SetMethodProperty(graphic, 3, kTypeShort, *kind, false);
        return ReadGraphicBlock(graphic) && Take(1002) && ReadOptionalBrush(graphic);
    }
    case kRestorePoint: {
        const EedItem* type = Take(1002) ? Take(1070) : nullptr;
        const EedItem* size = type ? Take(1040) : nullptr;
        if (!size) {
            return false;
        }
        SetMethodProperty(graphic, 1, kTypeShort, *type, false);
        SetMethodProperty(graphic, 2, kTypeReal, *size, true);
        return ReadGraphicBlock(graphic) && Take(1002);
    }
    case kRestoreLeader: {
        const EedItem* size = Take(1002) ? Take(1070) : nullptr;
        if (!size) {
            return false;
        }
        // The stored size merely tells whether a text item follows; the block's length is computed
        // from the text itself, after the cut to 255 bytes.
        if (size->integer != 0) {
            const EedItem* text = Take(1000);
            if (!text) {
                return false;
            }
            const std::string value = Cut(text->text, 255);
            if (value != "<>") {
                auto bytes = static_cast<uint32_t>(value.size() + 1);
                void* block = KDDBNew(bytes);
                if (!block) {
                    status_ |= kStatusMemory;
                    return false;
                }
                std::memcpy(block, value.c_str(), bytes);
                // The graphic may already hold a data block, which would leak if it were just
                // overwritten. It is released after the new allocation has succeeded, so running
                // out of memory leaves the old text in place.
                if (graphic->data) {
                    KDDBDispose(graphic->data);
                }
                graphic->data = block;
                graphic->dataSize = bytes;
            }
        }
        return ReadGraphicBlock(graphic) && Take(1002);
    }
    case kRestoreGroup: {
        if (!Take(1002)) {
            return false;
        }
        // The info string is optional: if the next item is the closing brace, nothing is consumed
        // and the group keeps the string it had.
        if (const EedItem* info = Take(1000)) {
            GraphicSetInfoString(graphic, Cut(info->text, 255).c_str());
        }
        return Take(1002) != nullptr;
    }
    case kRestoreNone:
        break;
    }
    return false;
}

// Runs the restore on the graphic the conversion made; false when the section does not read, and
// the graphic is then left out.
bool ImportContext::RestoreCustomEntity() {
    Graphic* graphic = current_;
    // Brush and group sections add to an existing graphic, so its own method is left alone. The
    // other kinds turn the graphic into an entity of the section's method.
    if (restore_.kind != kRestoreBrush && restore_.kind != kRestoreGroup) {
        graphic->regenMethod = static_cast<uint16_t>(restore_.method);
    }
    if (!ReadSection(graphic)) {
        GraphicDispose(&current_);
        current_ = nullptr;
        return false;
    }
    // Regeneration comes last because it needs the properties and vertices that ReadSection has
    // just put in place.
    if (restore_.method) {
        RegenMethodRegen(app_, restore_.method, graphic);
    }
    return true;
}

// An insertion that carries a custom entity: the group graphic to restore into, or nothing for the
// insertion of a hatch pattern's anonymous block.
bool ImportContext::ConvertRestoredInsert(const EntityRecord& record, Asks& asks) {
    const std::string name = record.As<InsertData>().block.str().substr(0, 31);
    // A block name such as "*G12" marks a group; the comparison is case-sensitive. The name was
    // cut to 31 bytes first, and the same cut form is used for the block tables below.
    const bool group = name.size() >= 2 && name.compare(0, 2, "*G") == 0;
    if (!group && !restore_.method && restore_.kind != kRestoreBrush) {
        // The entity's method is not installed: its drawn form is kept as an insertion of its
        // anonymous block, with the section as the insertion's extended data.
        restore_ = RestoreState{};
        const TableEntryID id = BlocksFindBlock(temporaryBlocks_, name.c_str());
        if (Graphic* block = id ? BlockGetGraphic(temporaryBlocks_, id) : nullptr) {
            // Taking the graphic out of the temporary entry before deleting that entry keeps it
            // alive for the move to the drawing's blocks. Between the two calls this function is
            // its sole holder, hence the disposal when the add fails.
            BlockSetGraphic(temporaryBlocks_, id, nullptr);
            BlockDelete(temporaryBlocks_, id);
            if (!BlocksAddBlock(blocks_, name.c_str(), block)) {
                GraphicDispose(&block);
                status_ |= kStatusMemory;
                return false;
            }
        }
        return ConvertInsert(record, asks);
    }
    // A brush section is excluded here, so no group is created for it and nothing is added to the
    // parent at the end.
    if (restore_.method || group) {
        if (!NewCurrent(GK_GROUP, nullptr)) {
            return false;
        }
    }
    if (!group) {
        // The anonymous block holds only the entity's drawn form, which the restore makes anew.
        TableEntryID id = BlocksFindBlock(temporaryBlocks_, name.c_str());
        // If the block was already read, its entry is disposed of; if not, the name is entered
        // without a graphic. An empty name is skipped.
        if (id) {
            BlockDispose(temporaryBlocks_, id);
        } else if (!name.empty() && !BlocksAddBlock(temporaryBlocks_, name.c_str(), nullptr)) {
            status_ |= kStatusMemory;
            return false;
        }
        if (!restore_.method) {
            return true; // an empty brush section: the hatch pattern is its boundary
        }
    } else if (!RestoreGroupInsertion(name)) {
        status_ = kStatusLeftOut;
        return false;
    }
    GraphicAdd(currentParent_, current_);
    asks.penColour = true;
    asks.penStyle = true;
    return true;
}

// Handles both orders in which the insertion and its block can arrive. The caller must have made
// current_ a new group, and it adds that group to its parent after this succeeds.
bool ImportContext::RestoreGroupInsertion(const std::string& name) {
    Graphic* group = current_;
    prGraphicSetFlags(group, prGraphicGetFlags(group) | GF_SPECIAL_KIND);
    const TableEntryID id = BlocksFindBlock(temporaryBlocks_, name.c_str());
    if (!id) {
        // The block's definition comes later and fills the group directly.
        return BlocksAddBlock(temporaryBlocks_, name.c_str(), group) != 0;
    }
    // An entry without a graphic has no contents to give to the group, so the insertion is
    // refused.
    if (!BlockGetGraphic(temporaryBlocks_, id)) {
        return false;
    }
    // The group is attached to the drawing just while the block's contents move into it, and is
    // detached again because the caller has yet to place it under its parent.
    GraphicAttach(group, drawing_);
    MoveBlockContents(temporaryBlocks_, id, nullptr, true, group);
    Detach(group);
    return true;
}

} // namespace dxf
