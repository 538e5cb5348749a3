// The graphic export: the entity walk of the export context, which decides for each graphic what
// record stands for it, and the filling of each record from the engine.
#include "ExportContext.h"

#include "Records.h"
#include "kddb/Arc.h"
#include "kddb/Block.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Insert.h"
#include "kddb/Matrix.h"
#include "kddb/Style.h"
#include "kddb/Text.h"
#include "kddb/Vertex.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dxf {

namespace {

// Coordinates, lengths and pen widths no larger than this count as zero throughout the export. It
// is an absolute bound, so it does not grow with the size of the drawing.
constexpr double kTiny = 1e-7;
constexpr double kOneTolerance = 2e-7;
// Both horizontal components of an extrusion must lie below this for it to count as nearly
// vertical. It is the limit of the DXF arbitrary-axis rule, so a reader derives the same x axis
// from the extrusion only while this value stays exactly 1/64.
constexpr double kArbitraryAxis = 1.0 / 64.0;
constexpr double kTwoPi = 6.283185307179586;
// Any bit of the top byte marks a colour that is not a plain RGB value. Small negative numbers
// such as -3 have all of these bits set once cast to unsigned, so one mask catches them all.
constexpr uint32_t kSpecialColour = 0xFF000000u;

// Also turns a negative zero into a plain 0.0, since its magnitude passes the test.
double Zeroed(double value) {
    return std::fabs(value) <= kTiny ? 0.0 : value;
}
Point3 Zeroed(const Point3& p) {
    return {Zeroed(p.x), Zeroed(p.y), Zeroed(p.z)};
}
Point3 Of(const Vertex* v) {
    return v ? Point3{v->x, v->y, v->z} : Point3{};
}
Point3 Sub(const Point3& a, const Point3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Point3 Add(const Point3& a, const Point3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Point3 Times(const Point3& a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(const Point3& a, const Point3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Point3 Cross(const Point3& a, const Point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const Point3& a) {
    return std::sqrt(Dot(a, a));
}
// A zero vector comes back unchanged instead of being divided by its length, so callers may get a
// result that is not of length 1.
Point3 Unit(const Point3& a) {
    const double l = Length(a);
    return l > 0.0 ? Times(a, 1.0 / l) : a;
}
// Exact comparison without tolerance: two vertices that differ in the last bit are different
// places. A null on either side gives false, even when both are null.
bool Same(const Vertex* a, const Vertex* b) {
    return a && b && a->x == b->x && a->y == b->y && a->z == b->z;
}
// The x axis of the object coordinate system of an extrusion (the arbitrary-axis rule).
Point3 ArbitraryX(const Point3& n) {
    // For n = (0,0,1) the cross product with world Y gives (1,0,0), so an upright extrusion keeps
    // the world axes. For n = (1,0,0) the other branch gives (0,1,0). World Z cannot serve near
    // the vertical because its cross product with n shrinks to nothing there.
    if (std::fabs(n.x) < kArbitraryAxis && std::fabs(n.y) < kArbitraryAxis) {
        return Unit(Cross({0, 1, 0}, n));
    }
    return Unit(Cross({0, 0, 1}, n));
}
// A point expressed in the orthonormal frame (ax, ay, n).
Point3 InFrame(const Point3& p, const Point3& ax, const Point3& ay, const Point3& n) {
    return {Dot(p, ax), Dot(p, ay), Dot(p, n)};
}
// The sign tells the handedness of the three axes: a negative value means a mirrored frame, which
// the insertion and viewport code express as a negative z length.
double Determinant(const Point3& x, const Point3& y, const Point3& z) {
    return Dot(x, Cross(y, z));
}

} // namespace

// Builds the filter for walking container_. The selection limits only the outermost walk over the
// graphic of slot 0; nested contexts and block contents are walked in full, or the blocks that
// selected insertions refer to would lose entities.
uint32_t ExportContext::WalkFilter() const {
    uint32_t filter = GF_NORMAL;
    if (container_ && container_->regenMethod != 0) {
        filter |= GF_GENERATED;
    }
    if ((writeMode_ & kWriteSelected) && !nested_ && blockChoice_ == 0 && container_ == slots_[0].graphic) {
        filter |= GF_SELECTED;
    }
    return filter;
}

// The context owns at most one copy. current_, run_ and vertexAt_ may all point into it, so they
// must not be used after this call until they are set again.
void ExportContext::DropCopy() {
    if (copy_) {
        GraphicDispose(&copy_);
        copy_ = nullptr;
    }
}

// The graphic a record is described from: in a nested context a copy in the context's placement.
Graphic* ExportContext::Source(Graphic* graphic) {
    DropCopy();
    // Without a transform the engine's own graphic is returned, so whoever uses the result must
    // treat it as read only. With one, the result belongs to the context and lasts until the next
    // call.
    if (!transform_) {
        return graphic;
    }
    copy_ = GraphicCopyEx(graphic, transform_, 0, GRAPHIC_COPY_VERTICES);
    if (!copy_) {
        // The memory status is what makes every later NextEntity call return kTypeNone at once.
        status_ |= kStatusMemory;
    }
    return copy_;
}

// Expects the graphic to be current_, because NextRun reads the vertex count and the closed flag
// from there while the cursor set here walks the vertices.
bool ExportContext::StartRuns(Graphic* graphic) {
    splitting_ = true;
    runCursor_ = graphic->firstVertex;
    runLeft_ = graphic->vertexCount;
    return NextRun();
}

// The next run of connected vertices: a vertex and the pen-down vertices after it. A lone vertex
// is written only when it is the whole graphic.
bool ExportContext::NextRun() {
    Graphic* source = current_;
    while (splitting_ && runLeft_ > 0) {
        Vertex* first = runCursor_;
        uint32_t count = 1;
        Vertex* at = first->next;
        // The count bounds the walk, not a null pointer. With five vertices whose flags are up,
        // down, down, up, down, the first run takes 3 and leaves 2, and the second takes both and
        // stops because count has reached runLeft_. The flag of a run's first vertex is never
        // looked at.
        while (count < runLeft_ && (at->flags & VF_PEN_DOWN)) {
            ++count;
            at = at->next;
        }
        // The cursor moves on before the lone-vertex test, so that a skipped vertex is consumed
        // and the loop makes progress.
        runLeft_ -= count;
        runCursor_ = at;
        if (count == 1 && source->vertexCount != 1) {
            continue;
        }
        run_.first = first;
        run_.count = count;
        run_.zeroLength = count == 1;
        Vertex* last = first;
        for (uint32_t i = 1; i < count; ++i) {
            last = last->next;
        }
        run_.last = last;
        // A run is closed only if its graphic is, and only if it covers the whole graphic or ends
        // exactly where it began. In a closed graphic made of several rings each ring therefore
        // closes on itself, while an open graphic whose ends happen to meet stays open.
        run_.closed = source->closed && (count == source->vertexCount || Same(first, last));
        return true;
    }
    splitting_ = false;
    return false;
}

int16_t ExportContext::ClassifyRun() {
    Graphic* g = current_;
    const bool thin = std::fabs(GraphicGetPenWidth(g)) <= kTiny;
    // A two-vertex run with a real pen width stays a polyline, because the polyline record carries
    // the width and the line record gets none.
    if (run_.zeroLength || (run_.count == 2 && thin)) {
        return kTypeLine;
    }
    // Four or five vertices with the last repeating the first are a triangle or a quadrilateral,
    // the shapes a SOLID can hold. The brush must show no colour of its own, since the record
    // carries only the pen colour.
    if (run_.closed && (run_.count == 4 || run_.count == 5) && Same(run_.first, run_.last) && thin &&
        GraphicGetBrushStyle(g) == 1) {
        const uint32_t brush = GraphicGetBrushColor(g);
        if (brush == static_cast<uint32_t>(-5) || brush == GraphicGetPenColor(g)) {
            return kTypeSolid;
        }
    }
    return kTypePolyline;
}

int16_t ExportContext::NextEntity() {
    if (status_ & kStatusMemory) {
        return kTypeNone;
    }
    // One graphic can give several records, so unfinished work is taken up before the walk moves
    // on: remaining text lines, the second viewport record, remaining runs. The Describe methods
    // advance the text and viewport state, so each result must be described before the next call,
    // or the same answer comes again.
    if (textPending_) {
        return type_ = kTypeText;
    }
    if (viewportStep_ == kViewportSecond) {
        return type_ = kTypeViewport;
    }
    if (splitting_) {
        if (NextRun()) {
            return type_ = ClassifyRun();
        }
        // The boundary runs of a hatch are used up. Its insertion record follows once, and since
        // NextRun has cleared splitting_, the call after that goes on with the walk.
        if (class_.letter == 'H') {
            class_.type = kTypeInsert;
            return type_ = kTypeInsert;
        }
    }
    if (!container_) {
        return kTypeNone;
    }
    const uint32_t filter = WalkFilter();
    for (;;) {
        // The cursor lives in the context, so the walk resumes where the previous call left it.
        // containerStarted_ separates the first fetch from the later ones.
        Graphic* g = containerStarted_ ? GraphicNext(container_, &containerCursor_, 0, filter)
                                       : GraphicFirst(container_, &containerCursor_, 0, filter);
        containerStarted_ = true;
        if (!g) {
            DropCopy();
            current_ = original_ = nullptr;
            return type_ = kTypeNone;
        }
        class_ = Class{};
        switch (g->kind) {
        case GK_ARC:
            class_ = Classify(g);
            // An arc that Classify finds nothing special in, or would split into a polyline, is
            // written as a true arc. The fresh Class removes any letter the classification set.
            if (class_.type == kTypeNone || class_.type == kTypePolyline) {
                class_ = Class{};
                class_.type = kTypeArc;
            }
            break;
        case GK_TEXT:
            class_.type = kTypeText;
            break;
        case GK_INSERT:
            class_.type = InsertIsView(g) ? kTypeViewport : kTypeInsert;
            break;
        case GK_GROUP:
            class_ = Classify(g);
            break;
        default:
            continue;
        }
        // original_ keeps the engine's graphic for names, block lookup and matrices, while
        // current_ may be a placed copy that supplies the coordinates.
        original_ = g;
        current_ = Source(g);
        if (!current_) {
            return kTypeNone;
        }
        if (class_.type == kTypeViewport) {
            // A kept image or the overall viewport comes first, then the insertion's own record.
            Graphic* data = nullptr;
            Graphic* cursor = nullptr;
            for (Graphic* child = GraphicFirst(g, &cursor, 0, GF_NORMAL); child; child = GraphicNext(g, &cursor, 0, GF_NORMAL)) {
                if (child->kind == GK_DATA) {
                    data = child;
                    break;
                }
            }
            if (data) {
                // A data child of exactly the image size is replayed as a first record. A data
                // child of any other size, or without content, gives no first record, and only the
                // insertion's own viewport is written. The size test here is what lets
                // DescribeViewport copy a fixed number of bytes.
                viewportStep_ = data->dataSize == kViewportImageSize && data->data ? kViewportKept : kViewportSecond;
            } else {
                // The overall viewport is written only if no viewport has been described before,
                // so later insertions go straight to their own record.
                viewportStep_ = viewportWritten_ ? kViewportSecond : kViewportOverall;
            }
            return type_ = kTypeViewport;
        }
        if (class_.type == kTypeText) {
            text_[0] = '\0';
            GraphicGetInfoString(current_, text_, sizeof text_);
            textAt_ = 0;
            textLine_ = 0;
            // Set without looking at the string, so an empty text still gives one record.
            // DescribeText then decides whether more lines follow.
            textPending_ = true;
            return type_ = kTypeText;
        }
        if (g->kind == GK_GROUP && (class_.type == kTypeNone || class_.type == kTypePolyline)) {
            // A plain graphic, or the boundary of a hatch pattern before its insertion.
            if (StartRuns(current_)) {
                return type_ = ClassifyRun();
            }
            if (class_.letter == 'H') {
                class_.type = kTypeInsert;
                return type_ = kTypeInsert;
            }
            continue;
        }
        return type_ = class_.type;
    }
}

ExportContext::DescribeResult ExportContext::Describe(EntityRecord& record) {
    record.type = type_;
    // The extended data of the previous record are dropped here, so they must have been read with
    // NextExtendedDataItem before the next Describe. eedPending_ tells afterwards whether this
    // record has any.
    eed_.Dispose();
    eedPending_ = false;
    switch (type_) {
    case kTypePoint:
        return DescribePoint(record);
    case kTypeLine:
        return DescribeLine(record);
    case kTypeArc:
        return DescribeArc(record);
    case kTypeSolid:
        return DescribeSolid(record);
    case kTypeText:
        return DescribeText(record);
    case kTypePolyline:
        return DescribePolyline(record);
    case kTypeDimension:
        return DescribeDimension(record);
    case kTypeInsert:
        return DescribeInsert(record);
    case kTypeViewport:
        return DescribeViewport(record);
    default:
        return kRefused;
    }
}

// What every record but a dimension's carries: paper-space flag, layer, colour, line type and a
// brush section.
void ExportContext::Tail(EntityRecord& record, Graphic* graphic, bool colourAndType, bool brush) {
    // Only entities directly in the outermost container can be in paper space, and only if the
    // drawing has viewports and that container is not the model space. Block contents get no flag.
    if (!nested_ && hasViewports_ && blockChoice_ == 0 && container_ == top_ && top_ != modelSpace_) {
        record.paperSpace = 1;
    }
    const uint16_t layer = GraphicGetLayer(graphic);
    if (layer != 0) {
        record.layer.Set(LayerName(layer));
    }
    if (colourAndType) {
        const uint32_t colour = GraphicGetPenColor(graphic);
        // This test has to come before the mask below, which would also match these two values.
        // They are written as colour 0, which is BYBLOCK in DXF. Other special values leave the
        // field as it was.
        if (colour == static_cast<uint32_t>(-4) || colour == static_cast<uint32_t>(-2)) {
            record.colour = 0;
        } else if (colour != static_cast<uint32_t>(-3) && !(colour & kSpecialColour)) {
            record.colour = static_cast<int16_t>(ColourNumber(colour));
        }
    }
    if (colourAndType && record.type != kTypePoint && record.type != kTypeText) {
        const uint16_t style = GraphicGetPenStyle(graphic);
        if (style == 0 || style == 0xFFFD) {
            record.lineType.Set("BYBLOCK");
        } else if (style != 0xFFFE) {
            record.lineType.Set(StyleName(style));
        }
    }
    if (brush) {
        const uint16_t style = GraphicGetBrushStyle(graphic);
        if (style != 0 && style != 0xFFFF) {
            // DXF extended data must open with an application name. If the caller has already
            // started a section, the brush is appended to it; otherwise a section is opened here
            // with its name first. Callers with a section of their own must therefore start it
            // before calling Tail.
            if (!eedPending_) {
                eed_.StartSection(0, graphic);
                const char* application = "KDAD";
                eed_.AddItem(1001, application);
                eedPending_ = true;
            }
            eed_.AppendBrushSection(graphic);
        }
    }
}

ExportContext::DescribeResult ExportContext::DescribePoint(EntityRecord& record) {
    PointData& data = record.As<PointData>();
    data.location = Of(current_->firstVertex);
    eedPending_ = eed_.StartSection('P', current_);
    Tail(record, current_, true, false);
    return kWritten;
}

ExportContext::DescribeResult ExportContext::DescribeLine(EntityRecord& record) {
    LineData& data = record.As<LineData>();
    data.start = Of(run_.first);
    // A zero-length run has a single vertex, so its neighbour is not part of it and the start
    // point is used twice.
    data.end = run_.zeroLength ? data.start : Of(run_.first->next);
    Tail(record, current_, true, false);
    return kWritten;
}

ExportContext::DescribeResult ExportContext::DescribeSolid(EntityRecord& record) {
    FourCornerData& data = record.As<FourCornerData>();
    const Vertex* v = run_.first;
    // A DXF SOLID lists its corners crosswise, the last two swapped against the outline. The
    // square (0,0), (1,0), (1,1), (0,1) is stored as (0,0), (1,0), (0,1), (1,1). For a triangle
    // the fourth vertex repeats the first, so the stored third corner falls on the first.
    const int order[4] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i, v = v->next) {
        data.corners[static_cast<std::size_t>(order[i])] = Of(v);
    }
    const uint32_t brush = GraphicGetBrushColor(current_);
    const bool ownBrush = brush != static_cast<uint32_t>(-5) && brush != GraphicGetPenColor(current_);
    Tail(record, current_, true, ownBrush);
    return kWritten;
}

ExportContext::DescribeResult ExportContext::DescribeArc(EntityRecord& record) {
    ArcData& data = record.As<ArcData>();
    Graphic* arc = current_;
    double s = ArcGetStart(arc);
    double e = ArcGetEnd(arc);
    double t = ArcGetRotation(arc);
    // DXF arcs run counterclockwise, so a flipped arc exchanges its ends. With s = 1 and e = 2 it
    // becomes s = 2, e = 1, and the next step raises e to about 7.283 to keep the sweep positive.
    if (ArcIsFlipped(arc)) {
        std::swap(s, e);
    }
    if (e < s) {
        e += kTwoPi;
    }
    const Point3 centre = Of(arc->firstVertex);
    double major = ArcGetMajor(arc);
    double minor = ArcGetMinor(arc);
    if (ArcIsCircular(arc)) {
        data.centre = Zeroed(centre);
        data.radius = (major + minor) / 2;
        data.start = Zeroed(s + t);
        data.end = Zeroed(e + t);
        record.extrusion = {0, 0, 1};
    } else {
        // From here on the major axis must be the longer one. Turning the axis back by a quarter
        // and the angles forward by a quarter leaves each sum of angle and rotation, and so each
        // end point, where it was.
        if (minor > major) {
            std::swap(minor, major);
            t -= M_PI / 2;
            s += M_PI / 2;
            e += M_PI / 2;
        }
        // An ellipse is written as a circle of the major radius in a tilted plane, so that seen
        // from above it is shortened across the major axis. The extrusion n has unit length, is
        // perpendicular to the major axis and has the axis ratio as its z. Major 2, minor 1, t = 0
        // gives r = 0.5, k = 0.866 and n = (0, 0.866, 0.5).
        const double r = major > 0.0 ? minor / major : 1.0;
        const double k = std::sqrt(std::max(0.0, 1 - r * r));
        const Point3 n{-k * std::sin(t), k * std::cos(t), r};
        const Point3 ax = ArbitraryX(n);
        const Point3 ay = Cross(n, ax);
        // Arc angles are measured from ax, not from the major axis, so the angle between the two
        // is added. Away from the vertical ax is horizontal, as is the major axis, and the
        // difference of their plan angles is enough.
        double shift = t - std::atan2(ax.y, ax.x);
        // Near the vertical ax comes from world Y and may have a z component, so its plan angle is
        // not its angle in the tilted plane. The way goes through the horizontal direction
        // (-n.y/m, n.x/m): c is the signed angle from it to ax, taken off along with that
        // direction's plan angle.
        if (std::fabs(n.x) < kArbitraryAxis && std::fabs(n.y) < kArbitraryAxis) {
            const double m = std::sqrt(n.x * n.x + n.y * n.y);
            if (m == 0.0) {
                shift = t;
            } else {
                // The clamp keeps rounding from pushing the cosine past 1, where acos would give
                // NaN.
                double c = std::acos(std::clamp(ax.x * (-n.y / m), -1.0, 1.0));
                if (ax.x * n.x / m > 0) {
                    c = -c;
                }
                shift = t - std::atan2(n.x / m, -n.y / m) - c;
            }
        }
        data.radius = Zeroed(major);
        data.start = Zeroed(s + shift);
        data.end = Zeroed(e + shift);
        // With an extrusion, DXF expects the centre in the object coordinate system and not in
        // world coordinates. The unrounded n is used for this, and only the stored values are
        // rounded.
        data.centre = Zeroed(InFrame(centre, ax, ay, n));
        record.extrusion = Zeroed(n);
    }
    Tail(record, arc, true, true);
    return kWritten;
}

ExportContext::DescribeResult ExportContext::DescribeText(EntityRecord& record) {
    TextData& data = record.As<TextData>();
    Graphic* text = current_;
    // This line of the text.
    const char* start = text_ + textAt_;
    std::size_t length = std::strcspn(start, "\r\n");
    std::size_t next = textAt_ + length;
    // A run of CR and LF characters counts as one break. For "AB", CR, LF, "CD" the length is 2
    // and next becomes 4, where the following call starts. Text that ends in a line end gives no
    // extra record, because nothing is left after it.
    while (text_[next] == '\r' || text_[next] == '\n') {
        ++next;
    }
    const int n = textLine_;
    textAt_ = next;
    ++textLine_;
    textPending_ = text_[textAt_] != '\0';

    char line[256];
    std::memcpy(line, start, length);
    line[length] = '\0';
    if (containerLetter_ == 'D' && firstDimensionText_) {
        // The first text of a dimension's block carries the DXF control codes.
        firstDimensionText_ = false;
        if (!(text->data && text->dataSize > 0)) {
            std::string coded(line);
            // In the byte encoding used here 0xD8 is the diameter sign and 0xB0 the degree sign,
            // so the bytes D8 32 35 become "%%c25". Only a leading diameter sign or a trailing
            // degree sign is replaced, and not both in one text.
            if (!coded.empty() && static_cast<unsigned char>(coded[0]) == 0xD8) {
                coded.replace(0, 1, "%%c");
            } else if (!coded.empty() && static_cast<unsigned char>(coded.back()) == 0xB0) {
                coded.replace(coded.size() - 1, 1, "%%d");
            }
            std::snprintf(line, sizeof line, "%s", coded.c_str());
        }
    }
    data.text.Set(line);

    const double xScale = TextGetXScale(text);
    // A scale of zero is treated like a scale of one: the text keeps its natural width and is
    // placed by its format flags. Any other scale makes it a fitted text between two points.
    const bool unscaled = std::fabs(xScale) <= kTiny || std::fabs(xScale - 1) <= kOneTolerance;
    Point3 alignment = Of(GraphicVertexAt(text, unscaled ? 0 : 3));
    Point3 insertion = Of(GraphicVertexAt(text, 2));
    const double H = GraphicGetTextHeight(text);
    const double a = TextGetA(text, nullptr);
    const double h = TextGetH(text, nullptr);
    const Point3 up{-std::sin(a), std::cos(a), 0};
    const Point3 down = Times(up, -1);
    if (unscaled) {
        const uint16_t format = GraphicGetTextFormat(text);
        data.horizontal = static_cast<int16_t>((format & 0x1) ? 1 : (format & 0x2) ? 2 : 0);
        if (format & 0x4) {
            data.vertical = 2;
            alignment = Add(alignment, Add(Times(up, h / 2), Times(down, (n + 0.5) * H)));
            alignment = Add(alignment, Times(up, H / 6));
        } else if (!(format & 0x8)) {
            data.vertical = 3;
            alignment = Add(alignment, Times(down, n * H));
        } else {
            data.vertical = 1;
            alignment = Add(alignment, Add(Times(up, h), Times(down, (n + 1) * H)));
        }
    } else {
        // Horizontal mode 5 is DXF's fitted text, which stretches between the insertion and
        // alignment points. Both get the same move, which keeps their distance and direction and
        // so the width and angle of the text.
        data.horizontal = 5;
        data.vertical = 0;
        const Point3 move = Add(Add(Times(up, h), Times(down, (n + 1) * H)), Times(up, H / 4));
        alignment = Add(alignment, move);
        insertion = Add(insertion, move);
    }
    // The character height is three quarters of the line height H, so H = 6 gives 4.5.
    data.height = 0.75 * H;
    data.rotation = a;
    if (data.horizontal == 0 && data.vertical == 0) {
        insertion = alignment;
    }
    data.alignment = Zeroed(alignment);
    data.insertion = Zeroed(insertion);
    Tail(record, text, true, false);
    return kWritten;
}

ExportContext::DescribeResult ExportContext::DescribePolyline(EntityRecord& record) {
    PolylineData& data = record.As<PolylineData>();
    data.verticesFollow = run_.count > 0 ? 1 : 0;
    polyline3d_ = false;
    const Vertex* v = run_.first;
    for (uint32_t i = 0; i < run_.count; ++i, v = v->next) {
        // The test is for height above the plane z = 0 and not for flatness, so a level run at z =
        // 5 is also written as a 3D polyline.
        if (std::fabs(v->z) > kTiny) {
            polyline3d_ = true;
            break;
        }
    }
    data.flags = static_cast<int16_t>((run_.closed ? 1 : 0) | (polyline3d_ ? 8 : 0));
    data.startWidth = data.endWidth = GraphicGetPenWidth(current_);
    // Prepares the calls of DescribeVertex that follow this record. They read vertices of
    // current_, so they must be finished before NextEntity moves on and drops the copy.
    vertexAt_ = run_.first;
    verticesLeft_ = run_.count;
    // A closed ring repeats its first vertex at its end: the closed flag stands for it.
    if (run_.closed && run_.count > 1 && Same(run_.first, run_.last)) {
        // A square stored as five vertices is written with four; repeating the first would add an
        // edge of zero length.
        --verticesLeft_;
    }
    Tail(record, current_, true, true);
    return kWritten;
}

bool ExportContext::DescribeVertex(EntityRecord& record) {
    // False ends the vertex sequence and leaves the record untouched. The count decides the end,
    // since the next pointer of the last vertex may lead on to another run.
    if (verticesLeft_ == 0 || !vertexAt_) {
        return false;
    }
    VertexData& data = record.As<VertexData>();
    data.location = Of(vertexAt_);
    data.flags = static_cast<int16_t>(polyline3d_ ? 0x20 : 0);
    vertexAt_ = vertexAt_->next;
    --verticesLeft_;
    return true;
}

ExportContext::DescribeResult ExportContext::DescribeDimension(EntityRecord& record) {
    DimensionData& data = record.As<DimensionData>();
    Graphic* g = current_;
    std::vector<Point3>& p = points_;
    p.clear();
    Vertex* cursor = nullptr;
    for (Vertex* v = GraphicVertexFirst(g, &cursor, 0, 0xFFFF); v; v = GraphicVertexNext(g, &cursor, 0, 0xFFFF)) {
        p.push_back(Of(v));
    }
    // Points are addressed by their number in the graphic. A missing one reads as the origin,
    // while moved answers false for it, so a short graphic is never marked as having displaced
    // text.
    auto P = [&p](std::size_t i) { return i < p.size() ? p[i] : Point3{}; };
    auto moved = [&p](std::size_t a, std::size_t b) {
        return a < p.size() && b < p.size() && (p[a].x != p[b].x || p[a].y != p[b].y || p[a].z != p[b].z);
    };
    int type = class_.dimensionType;
    if (g->data && g->dataSize > 0) {
        data.text.Set("<>");
    }
    data.block.Set(AnonymousName(original_, 'D'));
    switch (type) {
    case 0: {
        data.definitionPoints[0] = P(1);
        data.definitionPoints[1] = P(2);
        data.definition = P(3);
        data.textMiddle = P(4);
        const double dx = P(3).x - P(2).x, dy = P(3).y - P(2).y;
        // The dimension line is perpendicular to the line from point 2 to point 3, hence the
        // exchanged arguments. Points (10,0) and (15,0) give a quarter turn, a vertical dimension
        // line. Coinciding points give no direction and the angle 0.
        data.rotation = (dx == 0.0 && dy == 0.0) ? 0.0 : std::atan2(dx, -dy);
        if (moved(5, 4)) {
            // Bit 0x80 is DXF's mark for text placed by the user instead of at its default
            // position.
            type |= 0x80;
        }
        break;
    }
    case 3: {
        data.definitionPoints[2] = P(1);
        // Point 1 mirrored through point 0 gives the opposite end of the diameter: (8,5) through
        // (5,5) gives (2,5).
        data.definition = {2 * P(0).x - P(1).x, 2 * P(0).y - P(1).y, P(0).z};
        const double l = std::hypot(P(2).x - P(1).x, P(2).y - P(1).y);
        data.leaderLength = l <= kTiny ? 0.0 : l;
        data.textMiddle = P(4);
        if (moved(3, 4)) {
            type |= 0x80;
        }
        break;
    }
    case 4: {
        data.definition = P(0);
        data.definitionPoints[2] = P(1);
        double l = std::hypot(P(2).x - P(1).x, P(2).y - P(1).y);
        // The sign tells on which side the leader runs. With points 0 and 1 at (0,0) and (5,0),
        // point 2 at (3,0) gives the product -6 and the length -2, while (7,0) gives 14 and +2.
        if (Dot(Sub(P(2), P(0)), Sub(P(2), P(1))) < -kTiny) {
            l = -l;
        }
        data.leaderLength = l;
        data.textMiddle = P(4);
        if (moved(3, 4)) {
            type |= 0x80;
        }
        break;
    }
    case 5: {
        // In a graphic of eight points the ones numbered 1 and 2 are passed over and the rest
        // shift by two, so the text position is point 6 instead of 4. Point 0 has the same meaning
        // in both layouts.
        const std::size_t u = p.size() == 8 ? 2 : 0;
        data.definitionPoints[2] = P(0);
        data.definitionPoints[1] = P(u + 1);
        data.definitionPoints[0] = P(u + 2);
        data.definition = P(u + 3);
        data.textMiddle = P(u + 4);
        if (moved(u + 5, u + 4)) {
            type |= 0x80;
        }
        break;
    }
    case 6:
        data.definition = P(0);
        data.definitionPoints[0] = P(1);
        data.definitionPoints[1] = P(2);
        break;
    default:
        break;
    }
    data.type = static_cast<int16_t>(type);
    // Only the paper-space flag and the layer are taken over here; colour, line type and brush are
    // left out.
    Tail(record, g, false, false);
    return kWritten;
}

Graphic* ExportContext::InsertionBase() const {
    if (!original_) {
        return nullptr;
    }
    // A graphic with a letter stands for an anonymous block of its own, so it is itself the
    // content of that block. A true insertion leads to the graphic of its block instead, or to
    // null if the block has no slot or is the model space.
    if (class_.letter != ' ') {
        return original_;
    }
    const int slot = SlotOfBlock(InsertGetBlockID(original_));
    if (slot < 0 || slots_[static_cast<std::size_t>(slot)].id == modelSpaceId_) {
        return nullptr;
    }
    return slots_[static_cast<std::size_t>(slot)].graphic;
}

Matrix* ExportContext::InsertionMatrix() const {
    // The contents of an anonymous block are already at their place, so no matrix applies to them.
    if (!original_ || class_.letter != ' ') {
        return nullptr;
    }
    return InsertGetMatrix(original_, InsertionBase());
}

ExportContext::DescribeResult ExportContext::DescribeInsert(EntityRecord& record) {
    InsertData& data = record.As<InsertData>();
    Graphic* g = current_;
    if (class_.letter != ' ') {
        data.block.Set(AnonymousName(original_, class_.letter));
        if (class_.letter == 'H') {
            eedPending_ = eed_.StartEmptyBrushSection('H');
        } else {
            eedPending_ = eed_.StartSection(class_.letter, g);
        }
        // The section was started before this call, so a brush joins it instead of opening a
        // second one. A hatch already has its empty brush section and gets no further one.
        Tail(record, g, true, class_.letter != 'H');
        return kWritten;
    }
    const int slot = SlotOfBlock(InsertGetBlockID(original_));
    if (slot < 0 || slots_[static_cast<std::size_t>(slot)].id == modelSpaceId_ ||
        (!slots_[static_cast<std::size_t>(slot)].write && !Unblock())) {
        // An insertion of a block that is not there: left out, the export goes on.
        return kLeftOut;
    }
    data.block.Set(NumberedName(slot));
    const Vertex* v0 = g->firstVertex;
    Point3 o = Of(v0);
    Point3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    // The first four vertices are the origin and the ends of the x, y and z axes. With fewer the
    // insertion keeps unit axes at its first vertex.
    if (v0 && g->vertexCount >= 4) {
        x = Sub(Of(v0->next), o);
        y = Sub(Of(v0->next->next), o);
        z = Sub(Of(v0->next->next->next), o);
    }
    const double sx = Length(x), sy = Length(y);
    double sz = Length(z);
    // Only the z scale can become negative. Axes (1,0,0), (0,1,0) and (0,0,-2) have the
    // determinant -2, so sz is -2 and dividing by it turns n back to (0,0,1). The frame built from
    // n is then right-handed, and the mirroring lives in the scale alone.
    if (Determinant(x, y, z) < 0) {
        sz = -sz;
    }
    data.scale = {Zeroed(sx), Zeroed(sy), Zeroed(sz)};
    Point3 n = sz != 0.0 ? Times(z, 1.0 / sz) : Point3{0, 0, 1};
    const Point3 ax = ArbitraryX(n);
    const Point3 ay = Cross(n, ax);
    const Point3 ux = sx > 0.0 ? Times(x, 1.0 / sx) : Point3{1, 0, 0};
    double rotation = std::acos(std::clamp(Dot(ux, ax), -1.0, 1.0));
    // acos gives no sign. The cross product points along -ay, so an x axis leaning that way has
    // turned clockwise: ux = (0,-1,0) with an upright n gives minus a quarter turn.
    if (Dot(ux, Cross(ax, n)) > 0) {
        rotation = -rotation;
    }
    data.rotation = Zeroed(rotation);
    data.insertion = Zeroed(InFrame(o, ax, ay, n));
    // Rounded only after the insertion point has been computed with the exact n. The snap to 1
    // makes a nearly upright extrusion exactly upright.
    n = Zeroed(n);
    if (std::fabs(n.z - 1) <= kOneTolerance) {
        n.z = 1;
    }
    record.extrusion = n;
    Tail(record, g, true, false);
    return kWritten;
}

void ExportContext::OverallViewport(ViewportData& data) const {
    using V = ViewportData;
    // The viewport covers the whole drawing at scale one, since view height and paper height are
    // equal. Extents from (0,0) to (420,297) give the centre (210,148.5).
    Point3 low, high;
    DrawingExtents(low, high);
    const double cx = (low.x + high.x) / 2, cy = (low.y + high.y) / 2, cz = (low.z + high.z) / 2;
    data.SetReal(V::kCentre, cx);
    data.SetReal(V::kCentre + 8, cy);
    data.SetReal(V::kCentre + 16, cz);
    data.SetReal(V::kWidth, high.x - low.x);
    data.SetReal(V::kHeight, high.y - low.y);
    data.SetReal(V::kViewCentreX, cx);
    data.SetReal(V::kViewCentreY, cy);
    data.SetReal(V::kViewHeight, high.y - low.y);
    data.SetInt(V::kStatus, 1);
}

// The view target, direction and twist of a view insertion without a view graphic, from its frame.
void ExportContext::ViewportFrame(ViewportData& data, Graphic* insertion) const {
    using V = ViewportData;
    const Vertex* v0 = insertion->firstVertex;
    // Without a full frame, or with an axis of zero length further down, the view values in the
    // record stay as they were.
    if (!v0 || insertion->vertexCount < 4) {
        return;
    }
    const Point3 o = Of(v0);
    const Point3 x = Sub(Of(v0->next), o), y = Sub(Of(v0->next->next), o), z = Sub(Of(v0->next->next->next), o);
    const double lx = Length(x), ly = Length(y);
    double lz = Length(z);
    if (Determinant(x, y, z) < 0) {
        lz = -lz;
    }
    if (lx == 0.0 || ly == 0.0 || lz == 0.0) {
        return;
    }
    Point3 ux = Times(x, 1 / lx);
    const Point3 uy = Times(y, 1 / ly), uz = Times(z, 1 / lz);
    // The frame is turned step by step onto the world axes, and the same turns carry the view
    // direction d and the target t along. Both start on the z axis, so the first turn about z
    // cannot change them and is applied to ux alone.
    Point3 d{0, 0, 1};
    Point3 t{0, 0, o.z / lz};
    auto turnZ = [](Point3& p, double k, double s) { p = {p.x * k - p.y * s, p.x * s + p.y * k, p.z}; };
    auto turnX = [](Point3& p, double k, double s) { p = {p.x, p.y * k - p.z * s, p.y * s + p.z * k}; };
    auto turnY = [](Point3& p, double k, double s) { p = {p.x * k - p.z * s, p.y, p.x * s + p.z * k}; };
    const bool tilted = std::fabs(uz.x) >= kArbitraryAxis || std::fabs(uz.y) >= kArbitraryAxis;
    // A tilted frame is aligned by its z axis, any other by its y axis. The first turn brings that
    // axis into the plane x = 0, the second lays it on world Z or Y, and the last one brings the
    // turned x axis onto world X.
    const Point3& a = tilted ? uz : uy;
    const double r = std::hypot(a.x, a.y);
    if (r != 0.0) {
        data.SetReal(V::kViewTwist, -std::atan2(a.x, a.y));
        turnZ(ux, a.y / r, a.x / r);
    }
    const double r2 = std::sqrt(r * r + a.z * a.z);
    if (r2 != 0.0) {
        const double k = tilted ? a.z / r2 : r / r2;
        const double s = tilted ? r / r2 : -a.z / r2;
        turnX(ux, k, s);
        turnX(d, k, s);
        turnX(t, k, s);
    }
    if (tilted) {
        const double r3 = std::hypot(ux.x, ux.y);
        if (r3 != 0.0) {
            turnZ(d, ux.x / r3, -ux.y / r3);
            turnZ(t, ux.x / r3, -ux.y / r3);
        }
    } else {
        const double r3 = std::hypot(ux.x, ux.z);
        if (r3 != 0.0) {
            turnY(d, ux.x / r3, -ux.z / r3);
            turnY(t, ux.x / r3, -ux.z / r3);
        }
    }
    const Point3 dz = Zeroed(d), tz = Zeroed(t);
    data.SetReal(V::kViewDirection, dz.x);
    data.SetReal(V::kViewDirection + 8, dz.y);
    data.SetReal(V::kViewDirection + 16, dz.z);
    data.SetReal(V::kViewTarget, tz.x);
    data.SetReal(V::kViewTarget + 8, tz.y);
    data.SetReal(V::kViewTarget + 16, tz.z);
}

// The viewport data other programs keep with a VIEWPORT, from the record's values.
void ExportContext::ViewportExtendedData(const ViewportData& data, Graphic* graphic) {
    using V = ViewportData;
    if (!eed_.StartSection(0, graphic)) {
        return;
    }
    eedPending_ = true;
    const char open = '{', close = '}';
    auto integer = [this, &data](std::size_t offset) {
        const int32_t value = data.Int(offset);
        eed_.AddItem(1070, &value);
    };
    auto real = [this, &data](std::size_t offset) {
        const double value = data.Real(offset);
        eed_.AddItem(1040, &value);
    };
    auto point = [this, &data](std::size_t offset) {
        Vertex v{};
        v.x = data.Real(offset);
        v.y = data.Real(offset + 8);
        v.z = data.Real(offset + 16);
        eed_.AddItem(1010, &v);
    };
    // Readers take these values by position, so neither the order nor the number of items may
    // change. The record must be filled before this method runs, because the items are read back
    // from it.
    eed_.AddItem(1001, "ACAD");
    eed_.AddItem(1000, "MVIEW");
    eed_.AddItem(1002, &open);
    integer(V::kDataVersion);
    point(V::kViewTarget);
    point(V::kViewDirection);
    for (std::size_t offset : {V::kViewTwist, V::kViewHeight, V::kViewCentreX, V::kViewCentreY, V::kLensLength,
                               V::kFrontClip, V::kBackClip}) {
        real(offset);
    }
    for (std::size_t offset : {V::kViewMode, V::kCircleZoom, V::kFastZoom, V::kUcsIcon, V::kSnapOn, V::kGridOn,
                               V::kSnapStyle, V::kSnapIsopair}) {
        integer(offset);
    }
    for (std::size_t offset : {V::kSnapRotation, V::kSnapBaseX, V::kSnapBaseY, V::kSnapSpacingX, V::kSnapSpacingY,
                               V::kGridSpacingX, V::kGridSpacingY}) {
        real(offset);
    }
    integer(V::kHiddenInPlot);
    // An empty pair of braces stands for the list of frozen layers, and the last brace closes the
    // one opened after the name.
    eed_.AddItem(1002, &open);
    eed_.AddItem(1002, &close);
    eed_.AddItem(1002, &close);
}

ExportContext::DescribeResult ExportContext::DescribeViewport(EntityRecord& record) {
    using V = ViewportData;
    ViewportData& data = record.As<ViewportData>();
    Graphic* insertion = current_;
    const ViewportStep step = viewportStep_;
    viewportWritten_ = true;
    if (step == kViewportKept || step == kViewportOverall) {
        // Makes the next NextEntity call return the same insertion again, for its own record.
        viewportStep_ = kViewportSecond;
        firstStepWritten_ = true;
        if (step == kViewportKept) {
            Graphic* cursor = nullptr;
            for (Graphic* child = GraphicFirst(insertion, &cursor, 0, GF_NORMAL); child;
                 child = GraphicNext(insertion, &cursor, 0, GF_NORMAL)) {
                if (child->kind == GK_DATA) {
                    std::memcpy(data.image.data(), child->data, kViewportImageSize);
                    break;
                }
            }
            // Numbering goes on from the kept viewport, so the records that follow take the next
            // identifiers and status numbers.
            viewportId_ = data.Int(V::kId);
            viewportStatus_ = data.Int(V::kStatus);
        } else {
            OverallViewport(data);
            data.SetInt(V::kId, 1);
            viewportId_ = 1;
            viewportStatus_ = 1;
            ViewportExtendedData(data, insertion);
        }
        return kWritten;
    }
    viewportStep_ = kViewportNone;
    const bool visible = (insertion->flags & GF_VISIBLE) != 0;
    if (Graphic* view = InsertGetViewGraphic(original_)) {
        const Vertex* p0 = GraphicVertexAt(view, 0);
        const Vertex* p1 = GraphicVertexAt(view, 1);
        const Vertex* p3 = GraphicVertexAt(view, 3);
        if (p0 && p1 && p3) {
            // Vertex 0 is a corner, vertex 3 gives the width and vertex 1 the height. If one is
            // missing the geometry stays unset, but the record still gets its number.
            const double width = p3->x - p0->x, height = p1->y - p0->y;
            data.SetReal(V::kCentre, p0->x + width / 2);
            data.SetReal(V::kCentre + 8, p0->y + height / 2);
            data.SetReal(V::kCentre + 16, p0->z);
            data.SetReal(V::kWidth, width);
            data.SetReal(V::kHeight, height);
            // Only a linked and visible view uses up a status number. After an overall viewport
            // with status 1, the first such view gets 2, while an unlinked one gets -1 and a
            // hidden one 0, without advancing the counter.
            const int16_t status = !(p0->flags & VF_LINK) ? -1 : visible ? ++viewportStatus_ : 0;
            data.SetInt(V::kStatus, status);
        }
        data.SetInt(V::kId, ++viewportId_);
        Tail(record, view, true, false);
        return kWritten;
    }
    if (visible) {
        ++viewportStatus_; // then the overall viewport's values stand for it
    }
    OverallViewport(data);
    // The frame overrides the view values only once a kept or overall viewport has gone out. It
    // must come after OverallViewport and before the extended data, which repeat the final values.
    if (firstStepWritten_) {
        ViewportFrame(data, insertion);
    }
    data.SetInt(V::kId, ++viewportId_);
    ViewportExtendedData(data, insertion);
    Tail(record, insertion, true, false);
    return kWritten;
}

bool ExportContext::NextExtendedDataItem(uint16_t* code, uint32_t* size) {
    // Reads through current_, so the items must be fetched before NextEntity moves to another
    // graphic. The end of the items also clears eedPending_.
    if (eed_.NextItem(current_, code, size, true)) {
        return true;
    }
    eedPending_ = false;
    return false;
}

} // namespace dxf
