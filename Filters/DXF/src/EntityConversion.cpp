// The conversion of one record: the prologue, the dispatch by type, the conversions of points,
// lines, circles, arcs, ellipses, traces, solids, faces, rays and construction lines, block
// headers and insertions, and the epilogue that gives the new graphic its extended data, layer,
// colours and line style.
#include "ImportContext.h"

#include "OcsMatrix.h"
#include "TextRules.h"

#include "BlockWalk.h"
#include "Records.h"
#include "kddb/App.h"
#include "kddb/Arc.h"
#include "kddb/Block.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Insert.h"
#include "kddb/Kddb.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/Matrix.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Vertex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <unordered_set>
#include <vector>

namespace dxf {

namespace {

// Lengths are compared with this after unit scaling, so it is a limit in drawing units of the
// target, not of the file. ConvertArc also uses it as a relative tolerance for angles.
constexpr double kTiny = 1e-7;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Cleared together on the vertex that closes a thick circle, which repeats the first vertex. The
// pen bit is not in the mask, so the closing segment is still drawn.
constexpr uint16_t kNewVertexBits = VF_OUTLINE | VF_SNAP | VF_LINK | VF_SELECTOR;
constexpr const char* kConstruction = "$CONSTRUCTION";
// The special colours are small negative numbers stored in an unsigned field. Epilogue maps colour
// 0 of the file to kByBlock and 256 to kByLayer; the third value makes a fill follow the pen
// colour.
constexpr uint32_t kByLayer = static_cast<uint32_t>(-3);
constexpr uint32_t kByBlock = static_cast<uint32_t>(-4);
constexpr uint32_t kPenColourOfBrush = static_cast<uint32_t>(-5);
// VT_R8 and VT_UI2 of the property calls.
constexpr uint16_t kTypeReal = 5;
constexpr uint16_t kTypeShort = 18;

// The elevation is added before the scaling, so it must come in file units. With z 2, elevation 3
// and scale 10 the result has z 50. Directions must not go through here with an elevation.
Point3 Scaled(const Point3& point, double scale, double elevation = 0.0) {
    return {point.x * scale, point.y * scale, (point.z + elevation) * scale};
}

// Two characters are compared, so the prefix must be exactly two characters long; a longer one
// would never match. The comparison is case-sensitive.
bool HasPrefix(const std::string& name, const char* prefix) {
    return name.size() >= 2 && name.compare(0, 2, prefix) == 0;
}

// Block names are kept in fields of this many characters.
constexpr std::size_t kBlockNameMax = 31;

// Block headers and insertions both cut the name here, so a longer name still finds its
// definition. Two names that agree in their first 31 characters become the same block.
std::string BlockName(const OptText& name) {
    return name.str().substr(0, kBlockNameMax);
}

// The point symbol of $PDMODE.
uint16_t PointTypeOf(int mode) {
    // Modes without a symbol of their own fall back to 0. For example 35 gives 4, 66 and 98 both
    // give 2, and 0 or 33 plus 64 (97) give 0 and 2.
    switch (mode) {
    case 2:
        return 3;
    case 3:
        return 1;
    default:
        break;
    }
    if (mode >= 32 && mode <= 36) {
        return 4;
    }
    if ((mode >= 64 && mode <= 68) || (mode >= 96 && mode <= 100)) {
        return 2;
    }
    return 0;
}

// The polar angle of the point of an ellipse at the parameter.
double PolarOf(double major, double minor, double parameter) {
    // Parameter and polar angle agree on the axes but not between them. With major 2, minor 1 and
    // parameter pi/4 the point is (1.414, 0.707), whose polar angle is about 0.464 and not 0.785.
    return std::atan2(minor * std::sin(parameter), major * std::cos(parameter));
}

} // namespace

// The prologue, the dispatch and the epilogue.

int ImportContext::Convert(EntityRecord& record, uint16_t presentGroups) {
    // Returns 1 when the record was converted or deliberately left out, and 0 when it failed or
    // was skipped. A status that stays set stops the conversion of later records here.
    if (status_ != 0 || !scratch_) {
        return 0;
    }
    // The scratch vertex is shared by the conversions, and its flags go along with each vertex
    // added from it. Setting the pen bit here keeps a state left by an earlier record from lifting
    // the pen in this one.
    scratch_->flags |= VF_PEN_DOWN;
    FlushPendingPoint();
    DetectCustomEntity();
    // While a block is being read, both parents are the block's group (see ConvertBlock), so the
    // paper-space mark of an entity makes no difference there.
    currentParent_ = record.paperSpace == 1 ? paperParent_ : modelParent_;
    // The thickness is scaled in the record itself, so conversions use it as it is, while the
    // elevation is still in file units and is scaled by Scaled. Converting the same record twice
    // would scale the thickness twice.
    record.thickness *= unitScale_;

    Asks asks;
    bool converted = false;
    if (record.invalidValue) {
        status_ = kStatusLeftOut; // a value of the record is no finite number
    } else {
        converted = Dispatch(record, asks);
    }
    if (converted) {
        Epilogue(record, presentGroups, asks);
        return 1;
    }
    // A conversion that fails leaves its unfinished graphic in current_, and it is disposed here.
    // That holds as long as a conversion does not return false after it has added its graphic to a
    // parent. The multiline bookkeeping is told first, while the graphic still exists.
    if (current_ && current_ != modelSpace_) {
        ForgetMlinesIn(current_);
        GraphicDispose(&current_);
    }
    current_ = nullptr;
    restore_ = RestoreState{};
    DisposeExtendedData();
    // Leaving a record out is not an error of the import: the status is reset to 0, the type is
    // reported, and the next record is converted as usual. Other status bits stay and end the
    // conversion. The test is for equality, so conversions assign this value rather than adding it
    // to other bits.
    if (status_ == kStatusLeftOut) {
        status_ = 0;
        LeaveOut(record);
        return 1;
    }
    return 0;
}

void ImportContext::LeaveOut(const EntityRecord& record) {
    if (report_) {
        report_->Add(record.typeName);
    }
}

// False with a status of 0 means that the record is skipped without a report, as ConvertBlock does
// for names it does not take. True with no current graphic is a success that leaves nothing for
// the epilogue to dress.
bool ImportContext::Dispatch(EntityRecord& record, Asks& asks) {
    switch (record.type) {
    case kTypePoint:
        return ConvertPoint(record, asks);
    case kTypeLine:
        return ConvertLine(record, asks);
    case kTypeCircle:
        return ConvertCircle(record, asks);
    case kTypeArc:
        return ConvertArc(record, asks);
    case kTypeTrace:
    case kTypeSolid:
        return ConvertFourCorners(record, asks);
    case kType3dFace:
        return Convert3dFace(record, asks);
    case kTypeEllipse:
        return ConvertEllipse(record, asks);
    case kTypeRay:
    case kTypeXline:
        return ConvertRay(record);
    case kTypeBlock:
        return ConvertBlock(record);
    case kTypeInsert:
        // An insertion that stands for a custom entity takes another way. The restore state must
        // therefore be settled before the dispatch, which is why Convert calls DetectCustomEntity
        // first.
        return restore_.active ? ConvertRestoredInsert(record, asks) : ConvertInsert(record, asks);
    case kTypeViewport:
        return ConvertViewport(record, asks);
    case kTypeVertex:
        return ConvertVertex(record, asks);
    case kTypePolyline:
        return ConvertPolyline(record, asks);
    case kTypeMline:
        return ConvertMline(record);
    case kTypeText:
        return ConvertText(record, asks);
    case kTypeMtext:
        return ConvertMtext(record, asks);
    case kTypeDimension:
        return ConvertDimension(record, asks);
    default:
        // Kinds that make nothing: skipped entities, shapes, attributes and 3-D lines.
        LeaveOut(record);
        // Returning true sends the record through the epilogue, which frees any extended data read
        // with it and resets the restore state.
        return true;
    }
}

void ImportContext::Epilogue(const EntityRecord& record, uint16_t presentGroups, const Asks& asks) {
    // Extended data becomes a child of the new graphic. Once GraphicAdd has taken it, both
    // pointers are cleared so that DisposeExtendedData does not free what the graphic now owns; if
    // there is no graphic or the adding fails, it is freed here.
    if (extendedData_) {
        FlushPendingPoint();
        if (restore_.active) {
            if (current_) {
                RestoreCustomEntity();
            }
        } else if (current_ && GraphicAdd(current_, extendedData_)) {
            extendedData_ = nullptr;
            items_ = nullptr;
        }
        DisposeExtendedData();
    }
    restore_ = RestoreState{};
    // Block headers and omitted kinds arrive with no graphic, and a data graphic has no look to
    // set. Dropping the pointer does not dispose the graphic: its parent, or a member such as
    // overallViewport_, still holds it.
    if (!current_ || current_->kind == GK_DATA) {
        current_ = asks.keepCurrent ? current_ : nullptr;
        return;
    }
    // A layer set by the conversion itself wins. Construction lines rely on this, as
    // MakeConstructionGraphic has already put them on their own layer.
    if (GraphicGetLayer(current_) == 0) {
        GraphicSetLayer(current_, LayerOf(record.layer.str()));
    }
    if (asks.penColour || asks.fill) {
        if (asks.fill) {
            GraphicSetBrushColor(current_, kPenColourOfBrush);
        }
        if (asks.penColour) {
            // A record without a colour group is drawn by layer. With the group present, 0 means
            // by block, 256 by layer, and another number, such as 7, goes through ConvertedColour.
            uint32_t colour = kByLayer;
            if (presentGroups & kPresentColour) {
                colour = record.colour == 0 ? kByBlock : record.colour == 256 ? kByLayer : ConvertedColour(record.colour);
            }
            GraphicSetPenColor(current_, colour);
        }
    }
    if (asks.penStyle) {
        GraphicSetPenStyle(current_, LineStyleOf(record.lineType.str(), (presentGroups & kPresentLineType) != 0));
    }
    if (asks.fill) {
        GraphicSetBrushStyle(current_, 1);
    }
    if (!asks.keepCurrent) {
        current_ = nullptr;
    }
}

// Shared steps. A conversion makes its graphic whole and then adds it to its parent, which takes the
// graphic's box at once.

Graphic* ImportContext::NewCurrent(uint8_t kind, Graphic* parent) {
    // With a parent the graphic is added while still empty; with none, the caller shapes it first
    // and adds it afterwards. Either way it becomes current_, which is how Convert finds it again
    // to dispose it after a failure.
    Graphic* graphic = GraphicNewEx(kind, nullptr, 1);
    if (!graphic) {
        status_ |= kStatusMemory;
        return nullptr;
    }
    if (parent) {
        GraphicAdd(parent, graphic);
    }
    current_ = graphic;
    return graphic;
}

// The vertex takes the flags that scratch_ holds at this moment, so a caller lifts the pen or
// clears snap bits on scratch_ before the call and must put them back afterwards.
void ImportContext::AddVertex(Graphic* graphic, double x, double y, double z) {
    scratch_->x = x;
    scratch_->y = y;
    scratch_->z = z;
    GraphicVertexAdd(graphic, scratch_);
}

// Turns a graphic from the entity's own plane into world coordinates. It has to run before
// AddThickness, whose offsets are already in world coordinates and would otherwise be turned a
// second time.
bool ImportContext::OcsTransform(Graphic* graphic, const Point3& extrusion) {
    if (IsWorldExtrusion(extrusion)) {
        return true;
    }
    MatrixChain chain;
    AppendOcs(chain, extrusion);
    if (!chain.Get()) {
        status_ |= kStatusMemory;
        return false;
    }
    GraphicTransform(graphic, chain.Get(), 0, 1);
    return true;
}

void ImportContext::AddThickness(Graphic* graphic, const Point3& extrusion, double thickness) {
    double length = std::sqrt(extrusion.x * extrusion.x + extrusion.y * extrusion.y + extrusion.z * extrusion.z);
    // Written as a negation so that a length that is not a number is refused along with zero. The
    // division below needs a positive length.
    if (!(length > 0.0)) {
        return;
    }
    const double dx = extrusion.x / length * thickness;
    const double dy = extrusion.y / length * thickness;
    const double dz = extrusion.z / length * thickness;
    // The outline is copied before anything is added, because the walls are appended to the same
    // graphic. Walking its vertices while appending would run into the new ones.
    std::vector<Point3> outline;
    Vertex* cursor = nullptr;
    for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF); v;
         v = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF)) {
        outline.push_back({v->x, v->y, v->z});
    }
    if (outline.size() < 2) {
        return;
    }
    Vertex* first = GraphicVertexAt(graphic, 0);
    Vertex* last = GraphicVertexAt(graphic, static_cast<int32_t>(outline.size() - 1));
    // In a closed outline the last wall ends with the edge at the starting corner, so that edge
    // need not be drawn at the start. An open outline has no such wall and gets its first edge
    // inside the loop.
    const bool closed = VertexEqual(first, last) != 0;
    scratch_->flags &= static_cast<uint16_t>(~VF_PEN_DOWN);
    // Each segment adds a far edge and the edge back down to its end point, with the pen lifted
    // before the next one. A line from (0,0,0) to (10,0,0) with thickness 5 along z gets (0,0,0)
    // with the pen up, then (0,0,5), (10,0,5) and (10,0,0) drawn.
    for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
        const Point3& v = outline[i];
        const Point3& next = outline[i + 1];
        if (i == 0 && !closed) {
            AddVertex(graphic, v.x, v.y, v.z);
            scratch_->flags |= VF_PEN_DOWN;
        }
        AddVertex(graphic, v.x + dx, v.y + dy, v.z + dz);
        scratch_->flags |= VF_PEN_DOWN;
        AddVertex(graphic, next.x + dx, next.y + dy, next.z + dz);
        AddVertex(graphic, next.x, next.y, next.z);
        scratch_->flags &= static_cast<uint16_t>(~VF_PEN_DOWN);
    }
    scratch_->flags |= VF_PEN_DOWN;
}

// Adds just the points between the two ends; the caller adds the ends themselves. A bulge of 0 or
// one that is not finite adds nothing, which leaves a straight segment.
void ImportContext::AddBulgeArc(Graphic* graphic, const Vertex& from, double bulge, const Vertex& to) {
    if (bulge == 0.0 || !std::isfinite(bulge)) {
        return;
    }
    // The bulge is the tangent of a quarter of the arc's angle, and k places the centre on the
    // perpendicular through the middle of the chord. From (-1,0) to (1,0) with bulge 1, k is 0,
    // the centre is (0,0) and the radius 1: a half circle.
    const double k = 0.25 / bulge - 0.25 * bulge;
    const double cx = from.x + (to.x - from.x) / 2 - (to.y - from.y) * k;
    const double cy = from.y + (to.y - from.y) / 2 + (to.x - from.x) * k;
    const double r = std::hypot(from.x - cx, from.y - cy);
    auto angle = [](double y, double x) { return (y == 0.0 && x == 0.0) ? 0.0 : std::atan2(y, x); };
    const double a0 = angle(from.y - cy, from.x - cx);
    double a1 = angle(to.y - cy, to.x - cx);
    // A positive bulge runs counter-clockwise, so the end angle must not lie below the start. In
    // the half circle above a0 is pi and a1 is 0, which becomes 2 pi and gives a sweep of pi. A
    // negative bulge is handled the other way round.
    if (bulge > 0) {
        if (a1 < a0) {
            a1 += kTwoPi;
        }
    } else if (a1 > a0) {
        a1 -= kTwoPi;
    }
    const double sweep = a1 - a0;
    // The factor is 18/pi, one segment for every started 10 degrees: a sweep of 45 degrees gives
    // floor(4.5) + 1 = 5 segments of 9 degrees and 4 inner points. The test below also fails for a
    // value that is not a number, which must not reach the cast to int.
    const double segments = std::floor(std::fabs(sweep) * 5.729577951308232) + 1;
    if (!(segments < 1e6)) {
        return;
    }
    const int n = static_cast<int>(segments);
    const double step = sweep / n;
    const uint16_t saved = scratch_->flags;
    scratch_->flags |= VF_PEN_DOWN;
    for (int i = 1; i < n; ++i) {
        AddVertex(graphic, cx + r * std::cos(a0 + i * step), cy + r * std::sin(a0 + i * step), from.z);
    }
    scratch_->flags = saved;
}

// Points, lines, circles, arcs, ellipses.

bool ImportContext::ConvertPoint(const EntityRecord& record, Asks& asks) {
    const PointData& data = record.As<PointData>();
    Point3 at = Scaled(data.location, unitScale_, record.elevation);
    Graphic* point = NewCurrent(GK_GROUP, currentParent_);
    if (!point) {
        return false;
    }
    AddVertex(point, at.x, at.y, at.z);
    TableEntryID method = RegenMethodFromName(app_, "KDW30POINT");
    point->regenMethod = method;
    GraphicSetDirty(point, 1);
    GraphicSetExtentsDirty(point, 1);
    double size = 0.0;
    int mode = 0;
    if (header_) {
        double p = header_->Real(kHdrPdsize);
        // A size of zero or more is a length and is scaled. A negative one is a percentage of the
        // shorter side of the view: -5 with a view height of 200 and an aspect ratio of 1.5 gives
        // 5 * min(200, 300) * 0.01 = 10. Without an active viewport a quarter of the number is
        // used.
        if (p >= 0) {
            size = p * unitScale_;
        } else if (activeViewport_) {
            double h = activeViewport_->viewHeight;
            size = -p * std::min(h, h * activeViewport_->aspectRatio) * 0.01;
        } else {
            size = -p * 0.25;
        }
        mode = header_->Int(kHdrPdmode);
    }
    // The property numbers count from the method's base: base + 1 is the symbol and base + 2 the
    // size. Without the method the point remains a group with its single vertex.
    if (method != 0) {
        int32_t base = RegenMethodGetBaseID(app_, method);
        uint16_t type = PointTypeOf(mode);
        RegenMethodSetProperty(app_, method, point, static_cast<uint32_t>(base + 2), kTypeReal, &size);
        RegenMethodSetProperty(app_, method, point, static_cast<uint32_t>(base + 1), kTypeShort, &type);
    }
    asks.penColour = true;
    return true;
}

// The end points are taken as world coordinates, so there is no OcsTransform here; the extrusion
// gives just the direction of the thickness. The walls are added before the line joins its parent,
// so that the parent's box includes them.
bool ImportContext::ConvertLine(const EntityRecord& record, Asks& asks) {
    const LineData& data = record.As<LineData>();
    Point3 start = Scaled(data.start, unitScale_, record.elevation);
    Point3 end = Scaled(data.end, unitScale_, record.elevation);
    Graphic* line = NewCurrent(GK_GROUP, nullptr);
    if (!line) {
        return false;
    }
    AddVertex(line, start.x, start.y, start.z);
    AddVertex(line, end.x, end.y, end.z);
    if (std::fabs(record.thickness) > kTiny) {
        AddThickness(line, record.extrusion, record.thickness);
    }
    GraphicAdd(currentParent_, line);
    asks.penColour = true;
    asks.penStyle = true;
    return true;
}

bool ImportContext::ConvertCircle(const EntityRecord& record, Asks& asks) {
    const CircleData& data = record.As<CircleData>();
    Point3 centre = Scaled(data.centre, unitScale_, record.elevation);
    double radius = data.radius * unitScale_;
    // A flat circle becomes a true arc graphic. One with thickness needs vertices for AddThickness
    // to raise walls on, so it is built as a polygon from two half circles of bulge 1, left to
    // right and back again.
    if (std::fabs(record.thickness) <= kTiny) {
        if (radius <= kTiny) {
            status_ = kStatusLeftOut;
            return false;
        }
        Graphic* arc = NewCurrent(GK_ARC, nullptr);
        if (!arc) {
            return false;
        }
        if (!ArcSetXYR(arc, centre.x, centre.y, centre.z, radius)) {
            status_ |= kStatusMemory;
            return false;
        }
        if (!OcsTransform(arc, record.extrusion)) {
            return false;
        }
        GraphicAdd(currentParent_, arc);
    } else {
        if (radius <= kTiny) {
            status_ = kStatusLeftOut;
            return false;
        }
        Graphic* outline = NewCurrent(GK_GROUP, nullptr);
        if (!outline) {
            return false;
        }
        Vertex left{};
        left.x = centre.x - radius;
        left.y = centre.y;
        left.z = centre.z;
        Vertex right = left;
        right.x = centre.x + radius;
        AddVertex(outline, left.x, left.y, left.z);
        AddBulgeArc(outline, left, 1.0, right);
        AddVertex(outline, right.x, right.y, right.z);
        AddBulgeArc(outline, right, 1.0, left);
        const uint16_t saved = scratch_->flags;
        scratch_->flags &= static_cast<uint16_t>(~kNewVertexBits);
        // Repeating the left point at the end makes first and last vertex coincide, which is how
        // AddThickness recognises a closed outline.
        AddVertex(outline, left.x, left.y, left.z);
        scratch_->flags = saved;
        outline->closed = 1;
        if (!OcsTransform(outline, record.extrusion)) {
            return false;
        }
        AddThickness(outline, record.extrusion, record.thickness);
        GraphicAdd(currentParent_, outline);
    }
    asks.penColour = true;
    asks.penStyle = true;
    return true;
}

bool ImportContext::ConvertArc(const EntityRecord& record, Asks& asks) {
    const ArcData& data = record.As<ArcData>();
    Point3 centre = Scaled(data.centre, unitScale_, record.elevation);
    double radius = data.radius * unitScale_;
    // Equal angles give an arc of no length, which is left out; the tolerance grows with the end
    // angle, for example 7e-7 at an end of 6. ConvertEllipse differs here and takes equal ends as
    // a whole ellipse.
    if (radius <= kTiny || std::fabs(data.start - data.end) <= std::fabs(data.end) * kTiny + kTiny) {
        status_ = kStatusLeftOut;
        return false;
    }
    Graphic* arc = NewCurrent(GK_ARC, nullptr);
    if (!arc) {
        return false;
    }
    return PlaceArc(arc, ArcSetXYRSE(arc, centre.x, centre.y, centre.z, radius, data.start, data.end) != 0,
                    record.extrusion, asks);
}

// The last steps shared by arcs and ellipses. A refused shape leaves out this one record and lets
// the import go on, while a failed transformation is a memory error that stops it.
bool ImportContext::PlaceArc(Graphic* arc, bool shaped, const Point3& extrusion, Asks& asks) {
    if (!shaped) {
        status_ = kStatusLeftOut; // a shape the engine refuses
        return false;
    }
    if (!OcsTransform(arc, extrusion)) {
        return false;
    }
    GraphicAdd(currentParent_, arc);
    asks.penColour = true;
    asks.penStyle = true;
    return true;
}

bool ImportContext::ConvertEllipse(const EntityRecord& record, Asks& asks) {
    const EllipseData& data = record.As<EllipseData>();
    Point3 centre = Scaled(data.centre, unitScale_, record.elevation);
    Point3 major = Scaled(data.majorAxis, unitScale_, record.elevation);
    // Centre and major axis come in world coordinates, but the arc is shaped flat in the entity's
    // plane. They are turned back by the inverse matrix here, and PlaceArc turns the finished arc
    // forward again.
    if (!IsWorldExtrusion(record.extrusion)) {
        MatrixChain chain;
        AppendInverseOcs(chain, record.extrusion);
        if (!chain.Get()) {
            status_ |= kStatusMemory;
            return false;
        }
        Vertex* c = VertexNewEx(centre.x, centre.y, centre.z);
        Vertex* m = VertexNewEx(major.x, major.y, major.z);
        if (!c || !m) {
            VertexDispose(&c);
            VertexDispose(&m);
            status_ |= kStatusMemory;
            return false;
        }
        VertexTransform(c, chain.Get());
        VertexTransform(m, chain.Get());
        centre = {c->x, c->y, c->z};
        major = {m->x, m->y, m->z};
        VertexDispose(&c);
        VertexDispose(&m);
    }
    double r1 = std::sqrt(major.x * major.x + major.y * major.y + major.z * major.z);
    double r2 = r1 * data.ratio;
    double rotation = (major.x == 0.0 && major.y == 0.0) ? 0.0 : std::atan2(major.y, major.x);
    if (r1 <= kTiny || r2 <= kTiny) {
        status_ = kStatusLeftOut;
        return false;
    }
    Graphic* arc = NewCurrent(GK_ARC, nullptr);
    if (!arc) {
        return false;
    }
    // The file gives the ends as parameters of the ellipse; the engine takes their polar angles.
    double sweep = data.end - data.start;
    // Ends that coincide or lie a full turn apart mean the whole ellipse. The same angle is then
    // passed twice, because computing the polar angles of 0 and 2 pi separately could differ by
    // rounding and leave a sliver of an arc.
    bool whole = std::fabs(sweep) <= kTiny || std::fabs(std::fabs(sweep) - kTwoPi) <= 1e-9;
    double start = PolarOf(r1, r2, data.start);
    double end = whole ? start : PolarOf(r1, r2, data.end);
    return PlaceArc(arc, ArcSetXYRRSERot(arc, centre.x, centre.y, centre.z, r1, r2, start, end, rotation) != 0,
                    record.extrusion, asks);
}

// Traces, solids, faces.

bool ImportContext::ConvertFourCorners(const EntityRecord& record, Asks& asks) {
    const FourCornerData& data = record.As<FourCornerData>();
    Graphic* outline = NewCurrent(GK_GROUP, nullptr);
    if (!outline) {
        return false;
    }
    // The third and fourth corners are swapped because the file gives them in zigzag order.
    // Corners (0,0), (1,0), (0,1), (1,1) are walked as (0,0), (1,0), (1,1), (0,1) and back, a
    // square; in file order the outline would cross itself.
    for (std::size_t corner : {0, 1, 3, 2, 0}) {
        Point3 p = Scaled(data.corners[corner], unitScale_, record.elevation);
        AddVertex(outline, p.x, p.y, p.z);
    }
    outline->closed = 1;
    if (!OcsTransform(outline, record.extrusion)) {
        return false;
    }
    if (std::fabs(record.thickness) > kTiny) {
        AddThickness(outline, record.extrusion, record.thickness);
        GraphicSetBrushWinding(outline, 1);
    }
    GraphicAdd(currentParent_, outline);
    asks.penColour = true;
    asks.penStyle = true;
    // Filled when the header says so with $FILLMODE 1, and also when there is no header at all.
    asks.fill = !header_ || header_->Int(kHdrFillmode) == 1;
    return true;
}

bool ImportContext::Convert3dFace(const EntityRecord& record, Asks& asks) {
    const Face3dData& data = record.As<Face3dData>();
    Graphic* face = NewCurrent(GK_GROUP, nullptr);
    if (!face) {
        return false;
    }
    const std::size_t order[] = {0, 1, 2, 3, 0};
    for (std::size_t i = 0; i < 5; ++i) {
        if (i > 0) {
            // Bit i - 1 belongs to the edge that arrives at vertex i, so the pen is set before
            // that vertex is added. A value of 4 has bit 2 set and hides the edge from the third
            // to the fourth corner. The pen is put down again after the loop.
            bool invisible = (data.invisibleEdges & (1 << (i - 1))) != 0;
            if (invisible) {
                scratch_->flags &= static_cast<uint16_t>(~VF_PEN_DOWN);
            } else {
                scratch_->flags |= VF_PEN_DOWN;
            }
        }
        Point3 p = Scaled(data.corners[order[i]], unitScale_, record.elevation);
        AddVertex(face, p.x, p.y, p.z);
    }
    scratch_->flags |= VF_PEN_DOWN;
    face->closed = 1;
    GraphicAdd(currentParent_, face);
    asks.penColour = true;
    asks.penStyle = true;
    return true;
}

// Rays and construction lines.

bool ImportContext::MakeConstructionGraphic(Graphic* graphic) {
    GraphicSetUnlimited(graphic, 1);
    uint32_t count = GraphicVertexCount(graphic, 0, 0xFFFF);
    // An unlimited line is defined by two points, so missing ones are filled in at the origin
    // before the first two are marked for snapping.
    for (uint32_t i = count; i < 2; ++i) {
        AddVertex(graphic, 0.0, 0.0, 0.0);
    }
    for (int32_t i = 0; i < 2; ++i) {
        if (Vertex* v = GraphicVertexAt(graphic, i)) {
            v->flags |= VF_SNAP;
        }
    }
    GraphicSetPenColor(graphic, kByLayer);
    GraphicSetPenStyle(graphic, LINESTYLE_BYLAYER);
    // Layer and line style are created on first need and found by name afterwards. An existing
    // style is reused even when the layer has to be made anew. haveLastLayer_ is reset only when a
    // layer was added.
    TableEntryID layer = LayerGetID(drawing_, kConstruction);
    if (!layer) {
        TableEntryID style = LineStyleGetID(lineStyles_, kConstruction);
        if (!style) {
            const double dashes[4] = {0.2, -0.05, 0.0, -0.05};
            style = LineStyleNew(lineStyles_, kConstruction, 0, 0, 4, dashes);
        }
        layer = LayerNew(drawing_, kConstruction, 1, 0, 0, 0, style, 0);
        if (!layer) {
            status_ |= kStatusMemory;
            return false;
        }
        haveLastLayer_ = false;
    }
    GraphicSetLayer(graphic, layer);
    GraphicSetScaleSystem(graphic, 2);
    GraphicSetPenWidth(graphic, 0.0);
    GraphicSetPenScale(graphic, 1.0);
    GraphicSetBrushStyle(graphic, 0);
    return true;
}

bool ImportContext::ConvertRay(const EntityRecord& record) {
    const RayData& data = record.As<RayData>();
    Point3 base = Scaled(data.base, unitScale_, record.elevation);
    Graphic* line = NewCurrent(GK_GROUP, nullptr);
    if (!line) {
        return false;
    }
    AddVertex(line, base.x, base.y, base.z);
    // The direction is neither scaled nor raised, since the second point merely fixes where the
    // line runs. Rays and construction lines end up as the same unlimited line.
    AddVertex(line, base.x + data.direction.x, base.y + data.direction.y, base.z + data.direction.z);
    if (!MakeConstructionGraphic(line)) {
        return false;
    }
    // The line goes to targetRoot_ and not to currentParent_, even when the record stands in a
    // block. No Asks are passed either, so the epilogue leaves the by-layer look as set above.
    GraphicAdd(targetRoot_, line);
    return true;
}

// Block headers and insertions.

bool ImportContext::ConvertBlock(EntityRecord& record) {
    BlockHeaderData& data = record.As<BlockHeaderData>();
    data.base.z += record.elevation;
    const std::string name = BlockName(data.name);
    if (name.empty() || EqualNoCase(name, "$MODEL_SPACE") || EqualNoCase(name, "*MODEL_SPACE") ||
        EqualNoCase(name, "*PAPER_SPACE")) {
        return false; // not converted: its entities are skipped
    }
    Point3 base = Scaled(data.base, unitScale_);
    Vertex* baseVertex = nullptr;
    if (base.x != 0.0 || base.y != 0.0 || base.z != 0.0) {
        baseVertex = VertexNewEx(base.x, base.y, base.z);
        if (!baseVertex) {
            status_ |= kStatusMemory;
            return false;
        }
    }
    auto fail = [&]() {
        VertexDispose(&baseVertex);
        status_ |= kStatusMemory;
        return false;
    };
    // Gives a throwaway group to a block whose definition is not wanted, so that its entities can
    // be converted as usual without reaching the drawing's blocks. An earlier throwaway group is
    // disposed first, after its multilines are forgotten.
    auto newDiscard = [&]() -> Graphic* {
        if (discard_) {
            ForgetMlinesIn(discard_);
            GraphicDispose(&discard_);
        }
        discard_ = GraphicNewEx(GK_GROUP, nullptr, 1);
        if (discard_) {
            GraphicAttach(discard_, drawing_);
        }
        return discard_;
    };
    Graphic* parent = nullptr;
    // Stays 0 for temporary and throwaway blocks, which switches off the test in
    // InsertsCurrentBlock; only a block entered in blocks_ sets it below.
    currentBlock_ = 0;
    const bool temporary = HasPrefix(name, "*L") || HasPrefix(name, "*C") || HasPrefix(name, "*A") ||
                           HasPrefix(name, "*H") || HasPrefix(name, "*G");
    if (temporary) {
        // The first definition of a temporary name is stored. A second one of a "*G" name
        // continues in the stored group, which is taken out of its table entry; for other
        // prefixes, or once the entry is empty, the entities go to the throwaway group.
        TableEntryID id = BlocksFindBlock(temporaryBlocks_, name.c_str());
        if (!id) {
            parent = GraphicNewEx(GK_GROUP, nullptr, 1);
            id = parent ? BlocksAddBlock(temporaryBlocks_, name.c_str(), parent) : 0;
            if (!id) {
                GraphicDispose(&parent);
                return fail();
            }
            if (baseVertex) {
                BlockSetBasePoint(temporaryBlocks_, id, baseVertex);
            }
        } else if (HasPrefix(name, "*G") && BlockGetGraphic(temporaryBlocks_, id)) {
            parent = BlockGetGraphic(temporaryBlocks_, id);
            BlockSetGraphic(temporaryBlocks_, id, nullptr);
        } else if (!(parent = newDiscard())) {
            return fail();
        }
    } else {
        TableEntryID existing = BlocksFindBlock(blocks_, name.c_str());
        // An entry without a graphic is a placeholder left by an earlier insertion, and it is
        // filled whatever the option says. Returning false with status 0 makes Convert return 0
        // without stopping the import.
        if (existing && BlockGetGraphic(blocks_, existing) && !(options_ & kImportOverwriteBlocks)) {
            VertexDispose(&baseVertex);
            return false; // the drawing keeps its own block
        }
        if (HasPrefix(name, "*D")) {
            if (!(parent = newDiscard())) {
                return fail();
            }
        } else {
            parent = GraphicNewEx(GK_GROUP, nullptr, 1);
            if (existing) {
                ForgetMlinesIn(BlockGetGraphic(blocks_, existing)); // the old definition goes
            }
            TableEntryID id = parent ? BlocksAddBlock(blocks_, name.c_str(), parent) : 0;
            if (!id) {
                GraphicDispose(&parent);
                return fail();
            }
            if (baseVertex) {
                BlockSetBasePoint(blocks_, id, baseVertex);
            }
            currentBlock_ = id;
        }
    }
    // From here on entities land in the block's group whichever space they name. With current_
    // empty the epilogue gives the group no layer or colour.
    paperParent_ = parent;
    modelParent_ = parent;
    current_ = nullptr;
    VertexDispose(&baseVertex);
    return true;
}

// True when the block inserts the block being read, itself or through other blocks.
bool ImportContext::InsertsCurrentBlock(TableEntryID block) const {
    if (currentBlock_ == 0) {
        return false;
    }
    // The set of seen blocks ends the search even if stored blocks refer to each other in a
    // circle. While A is being read, an insertion of B is refused if B, directly or through C,
    // inserts A.
    std::unordered_set<TableEntryID> seen;
    std::vector<TableEntryID> pending{block};
    while (!pending.empty()) {
        TableEntryID id = pending.back();
        pending.pop_back();
        if (id == currentBlock_) {
            return true;
        }
        if (!seen.insert(id).second) {
            continue;
        }
        Graphic* graphic = BlockGetGraphic(blocks_, id);
        if (!graphic) {
            continue;
        }
        // Every insertion in the block's tree, groups included.
        std::vector<Graphic*> walk{graphic};
        while (!walk.empty()) {
            Graphic* g = walk.back();
            walk.pop_back();
            Graphic* cursor = nullptr;
            for (Graphic* child = GraphicFirst(g, &cursor, 0, GF_NORMAL); child;
                 child = GraphicNext(g, &cursor, 0, GF_NORMAL)) {
                if (child->kind == GK_INSERT) {
                    const auto* insert = static_cast<const kddb::InsertDataLayout*>(child->data);
                    // Block numbers are comparable only within one table, so insertions from other
                    // tables are not followed.
                    if (insert && insert->blocks == blocks_) {
                        pending.push_back(insert->blockId);
                    }
                } else if (child->firstChild) {
                    walk.push_back(child);
                }
            }
        }
    }
    return false;
}

bool ImportContext::ConvertInsert(const EntityRecord& record, Asks& asks) {
    const InsertData& data = record.As<InsertData>();
    Point3 at = Scaled(data.insertion, unitScale_, record.elevation);
    const std::string name = BlockName(data.block);
    if (name.empty() || EqualNoCase(name, "$MODEL_SPACE")) {
        status_ = kStatusLeftOut;
        return false;
    }
    TableEntryID id = BlocksFindBlock(blocks_, name.c_str());
    if (id && InsertsCurrentBlock(id)) {
        status_ = kStatusLeftOut; // a block may not show itself
        return false;
    }
    MatrixChain chain;
    // The order matters: scale, turn, move, then the entity's plane. With scale 2, a quarter turn
    // and an offset of (10,0), the block's point (1,0) goes to (2,0), (0,2) and finally (10,2).
    chain.Scale(data.scale.x, data.scale.y, data.scale.z);
    if (std::fabs(data.rotation) > 1e-5) {
        chain.RotateZ(data.rotation);
    }
    chain.Offset(at.x, at.y, at.z);
    AppendOcs(chain, record.extrusion);
    // Checked before the placeholder is made, so that a failure here leaves no empty entry in the
    // block table.
    if (!chain.Get()) {
        status_ |= kStatusMemory;
        return false;
    }
    if (!id) {
        // A placeholder that the block's definition, or the end of the import, fills.
        id = BlocksAddBlock(blocks_, name.c_str(), nullptr);
        if (!id) {
            status_ |= kStatusMemory;
            return false;
        }
    }
    Graphic* insertion = NewCurrent(GK_INSERT, nullptr);
    if (!insertion) {
        return false;
    }
    if (!InsertSetData(insertion, blocks_, id, chain.Get())) {
        status_ |= kStatusMemory;
        return false;
    }
    GraphicAdd(currentParent_, insertion);
    asks.penColour = true;
    asks.penStyle = true;
    return true;
}

} // namespace dxf

namespace dxf {

// Viewports: a paper-space viewport shows model space through an insertion of the model-space
// block inside its frame; the paper-space overall viewport (id 1) keeps its record and sets the
// visible area.
bool ImportContext::ConvertViewport(EntityRecord& record, Asks& asks) {
    ViewportData& data = record.As<ViewportData>();
    using V = ViewportData;
    const std::size_t lengths[] = {V::kCentre,      V::kCentre + 8,     V::kCentre + 16, V::kWidth,
                                   V::kHeight,      V::kViewCentreX,    V::kViewCentreY, V::kViewHeight,
                                   V::kViewTarget,  V::kViewTarget + 8, V::kViewTarget + 16};
    // The lengths are scaled inside the record's image, so the copy kept for the overall viewport
    // holds scaled values too. View direction and twist are not lengths and stay as they are. The
    // steps of 8 bytes reach y and z.
    for (std::size_t offset : lengths) {
        data.SetReal(offset, data.Real(offset) * unitScale_);
    }
    auto point = [&data](std::size_t offset) {
        return Point3{data.Real(offset), data.Real(offset + 8), data.Real(offset + 16)};
    };
    const Point3 centre = point(ViewportData::kCentre);
    const double width = data.Real(ViewportData::kWidth);
    const double height = data.Real(ViewportData::kHeight);
    const Point2 viewCentre{data.Real(ViewportData::kViewCentreX), data.Real(ViewportData::kViewCentreY)};
    const double viewHeight = data.Real(ViewportData::kViewHeight);
    const int16_t status = data.Int(ViewportData::kStatus);

    if (data.Int(ViewportData::kId) == 1) {
        if (overallViewportSeen_) {
            return true; // only the first overall viewport counts
        }
        overallViewportSeen_ = true;
        Graphic* overall = NewCurrent(GK_DATA, nullptr);
        if (!overall) {
            return false;
        }
        void* copy = KDDBNew(static_cast<uint32_t>(kViewportImageSize));
        if (!copy) {
            status_ |= kStatusMemory;
            return false;
        }
        // The graphic frees its data with KDDBDispose, so the copy has to come from KDDBNew. Until
        // a later viewport takes the graphic as a child, overallViewport_ is what keeps hold of
        // it.
        std::memcpy(copy, data.image.data(), kViewportImageSize);
        if (overall->data) {
            KDDBDispose(overall->data);
        }
        overall->data = copy;
        overall->dataSize = static_cast<uint32_t>(kViewportImageSize);
        overallViewport_ = overall;
        // The record gives just the height of the view; its width follows from the shape of the
        // frame. Width 12, height 9 and view height 6 give a half width of 4, so the limits are
        // the view centre ±4 by ±3. A frame of no height gives 0.
        const double halfWidth = std::fabs(height) > kTiny ? width / height * viewHeight / 2 : 0.0;
        SetViewLimits(viewCentre.x - halfWidth, viewCentre.x + halfWidth, viewCentre.y - viewHeight / 2,
                      viewCentre.y + viewHeight / 2);
        return true;
    }

    viewportsPresent_ = true;
    MatrixChain chain;
    AppendViewTransform(chain, point(ViewportData::kViewTarget), point(ViewportData::kViewDirection),
                        data.Real(ViewportData::kViewTwist), viewCentre, height, viewHeight, centre);
    if (!chain.Get()) {
        status_ |= kStatusMatrix;
        return false;
    }
    // The matrix passes from the chain to the node, and the insertion stays null until everything
    // below has succeeded. The node therefore remains in the list without an insertion after a
    // failure or for a viewport in model space.
    viewports_.push_back({nullptr, chain.Release()});
    ViewportNode& node = viewports_.back();

    Graphic* frame = GraphicNewEx(GK_GROUP, nullptr, 1);
    Graphic* insertion = frame ? GraphicNewEx(GK_INSERT, nullptr, 1) : nullptr;
    if (!insertion) {
        GraphicDispose(&frame);
        status_ |= kStatusMemory;
        return false;
    }
    const uint16_t saved = scratch_->flags;
    if (status < 0) {
        scratch_->flags &= static_cast<uint16_t>(~VF_LINK);
    }
    const double left = centre.x - width / 2, right = centre.x + width / 2;
    const double bottom = centre.y - height / 2, top = centre.y + height / 2;
    AddVertex(frame, left, bottom, centre.z);
    AddVertex(frame, left, top, centre.z);
    AddVertex(frame, right, top, centre.z);
    AddVertex(frame, right, bottom, centre.z);
    AddVertex(frame, left, bottom, centre.z);
    scratch_->flags = saved;
    frame->closed = 1;
    // Neither graphic is current_ yet, so Convert would not dispose them; each early exit from
    // here on has to do it itself.
    if (!InsertSetData(insertion, blocks_, modelSpaceId_, node.matrix)) {
        GraphicDispose(&frame);
        GraphicDispose(&insertion);
        status_ |= kStatusMemory;
        return false;
    }
    InsertSetFlags(insertion, INSERT_VIEW);
    if (status == 0) {
        prGraphicSetFlags(insertion, prGraphicGetFlags(insertion) & ~static_cast<uint32_t>(GF_VISIBLE));
    }
    if (currentParent_ == modelSpace_) {
        // A viewport inside model space would show model space in itself.
        GraphicDispose(&frame);
        GraphicDispose(&insertion);
        return true;
    }
    GraphicAdd(insertion, frame);
    // The frame, not the insertion, becomes current, so layer, pen colour, line style and extended
    // data go to the visible border. The insertion gets no parent here and is kept in the node.
    current_ = frame;
    // The record of the overall viewport moves to the first viewport converted after it. Clearing
    // the pointer keeps it from being added to a second parent.
    if (overallViewport_) {
        GraphicAdd(insertion, overallViewport_);
        overallViewport_ = nullptr;
    }
    node.insertion = insertion;
    asks.penColour = true;
    asks.penStyle = true;
    return true;
}

} // namespace dxf
