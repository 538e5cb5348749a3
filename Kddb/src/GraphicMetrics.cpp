// The metrics report of a graphic or of a selection, built append by append in an engine block.
#include "kddb/GraphicMetrics.h"

#include "Frame.h"
#include "Records.h"
#include "kddb/Arc.h"
#include "kddb/Block.h"
#include "kddb/DrawingScale.h"
#include "kddb/Geometry.h"
#include "kddb/Graphic.h"
#include "kddb/Insert.h"
#include "kddb/Kddb.h"
#include "kddb/OleGraphic.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/UnitText.h"
#include "kddb/Vertex.h"

#include "platform/Resources.h"

#include <cmath>
#include <utility>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

namespace {

// Builds a text report on one graphic, or on the children of a graphic that pass a filter: a type
// name and, when detail is asked for, measures such as centre, length, area and angle.
// GraphicGetMetrics sets up a Report, ReportGraphic chooses the items by kind and passes arcs to
// ReportArc and groups to ReportGeneral, and the Report writes each item as tagged, bar-separated
// or bare text. The finished text leaves through Take and then belongs to the caller;
// GraphicGetMetricsText copies it into a buffer and frees it. Captions are string resources,
// looked up by the ids listed here.
enum Caption : unsigned {
    kCircle = 28672,
    kCenter = 28673,
    kEllipse = 28674,
    kRadius = 28675,
    kStart = 28677,
    kEnd = 28678,
    kRotation = 28679,
    kCircumference = 28680,
    kArea = 28681,
    kWedgeArea = 28682,
    kGroup = 28683,
    kName = 28684,
    kArcLength = 28685,
    kMembers = 28686,
    kEllipticalArc = 28687,
    kArc = 28688,
    kText = 28689,
    kContent = 28690,
    kData = 28691,
    kSize = 28692,
    kExtendedData = 28694,
    kBlockInsertion = 28695,
    kPolyline = 28696,
    kVertices = 28697,
    kExternalObject = 28698,
    kPoint = 28699,
    kLine = 28700,
    kAngle = 28701,
    kPerimeter = 28705,
    kLength = 28706,
    kAttribute = 28708,
    kNoSelection = 28709,
    kSelectedCount = 28710,
    kGraphicType = 28711,
    kMajorRadius = 28713,
    kMinorRadius = 28714,
    kVertex = 28715,
    kExternalType = 28716,
    kUnknown = 28717,
};

// Each id above has its row here, and a new id needs one too, or LoadCaption finds no registered
// text for it. The fields of the count caption are filled by FillCounts, which looks for exactly
// the spelling %ld.
const platform::StringResource kCaptions[] = {
    {kCircle, "Circle"},
    {kCenter, "Center"},
    {kEllipse, "Ellipse"},
    {kRadius, "Radius"},
    {kStart, "Start"},
    {kEnd, "End"},
    {kRotation, "Rotation"},
    {kCircumference, "Circumference"},
    {kArea, "Area"},
    {kWedgeArea, "Wedge area"},
    {kGroup, "Group of graphics"},
    {kName, "Name"},
    {kArcLength, "Arc length"},
    {kMembers, "Members"},
    {kEllipticalArc, "Elliptical arc"},
    {kArc, "Arc"},
    {kText, "Text"},
    {kContent, "Content"},
    {kData, "Data"},
    {kSize, "Size"},
    {kExtendedData, "Extended data"},
    {kBlockInsertion, "Block insertion"},
    {kPolyline, "Polyline"},
    {kVertices, "Vertices"},
    {kExternalObject, "External Object"},
    {kPoint, "Point"},
    {kLine, "Line"},
    {kAngle, "Angle"},
    {kPerimeter, "Perimeter"},
    {kLength, "Length"},
    {kAttribute, "Attribute"},
    {kNoSelection, "No selection..."},
    {kSelectedCount, "%ld of %ld selected:"},
    {kGraphicType, "Graphic Type"},
    {kMajorRadius, "Major Radius"},
    {kMinorRadius, "Minor Radius"},
    {kVertex, "Vertex"},
    {kExternalType, "External Type"},
    {kUnknown, "Unknown"},
};

// The constructor registers the captions during static initialisation. The object must stay below
// kCaptions, because objects in one source file are initialised in the order of their definition.
struct RegisterCaptions {
    RegisterCaptions() {
        platform::RegisterStringResources(kddb::kEngineModule, kCaptions,
                                          sizeof kCaptions / sizeof kCaptions[0]);
    }
} g_registerCaptions;

// Heights and rotations of at most this size count as zero and are left out of the report.
constexpr double kTiny = 1e-7;
constexpr std::size_t kPointSize = 128;
// Characters that must still be free in a point's buffer before a third coordinate is added. With
// 95 of 128 used, 33 are left and z is written; with 96 used it is dropped.
constexpr std::size_t kZRoom = 33;
constexpr int32_t kValueSize = 128;

// The kinds of item and their tag pairs.
enum class Item { Header, Caption, Name, Attribute, Integer, Number, Point };

// The closing text carries the line end, so in a tagged report each item ends its own line.
struct TagPair {
    const char* open;
    const char* close;
};

TagPair TagsOf(Item item) {
    switch (item) {
    case Item::Header:
        return {"<hdr>", "</hdr>\r\n"};
    case Item::Caption:
        return {"<fld>", "</fld>\r\n"};
    case Item::Name:
        return {"<txt>", "</txt>\r\n"};
    case Item::Attribute:
        return {"<par>", "</par>\r\n"};
    case Item::Integer:
        return {"<i>", "</i>\r\n"};
    case Item::Number:
        return {"<n>", "</n>\r\n"};
    case Item::Point:
        // Point leaves the switch and takes the return below, which also gives the function a
        // result on every path.
        break;
    }
    return {"<v3>", "</v3>\r\n"};
}

std::string LoadCaption(unsigned id) {
    return platform::LoadStringText(kddb::kEngineModule, id);
}

// "%ld" fields of a caption filled in order; other text stays as it is.
std::string FillCounts(std::string text, long first, long second) {
    const long values[] = {first, second};
    std::size_t from = 0;
    for (long value : values) {
        std::size_t at = text.find("%ld", from);
        if (at == std::string::npos) {
            break;
        }
        std::string number = std::to_string(value);
        text.replace(at, 3, number);
        // The search resumes behind the inserted number. Counts 3 and 12 turn "%ld of %ld
        // selected:" into "3 of 12 selected:".
        from = at + number.size();
    }
    return text;
}

// The half axes, handed to EllipseSpeed through the integrator's untyped context pointer.
struct Integrand {
    double a;
    double b;
};

// The speed of the point (a cos t, b sin t), whose integral over t is the arc length. For a = 3
// and b = 2 it is 2 at t = 0 and 3 at a quarter turn.
double EllipseSpeed(void* context, const double* t) {
    const Integrand* e = static_cast<const Integrand*>(context);
    double x = e->a * std::sin(*t);
    double y = e->b * std::cos(*t);
    return std::sqrt(x * x + y * y);
}

// Both limits are parameter angles in radians. The integrand lives on the stack, which is enough
// because it is needed only during the call.
double EllipseLength(double a, double b, double from, double to) {
    Integrand e{a, b};
    return Integral6(EllipseSpeed, &e, &from, &to);
}

double Distance3(const Vertex* p, const Vertex* q) {
    double dx = q->x - p->x;
    double dy = q->y - p->y;
    double dz = q->z - p->z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The report under construction. Every append makes a new block with the whole text; the first
// failed append ends the report and keeps what was built.
class Report {
public:
    // Tagged output wins when both format flags are set, and either of the two detail flags turns
    // detail on.
    Report(Drawing* drawing, uint16_t flags)
        : drawing_(drawing), tagged_((flags & METRICS_TAGGED) != 0),
          separated_(!tagged_ && (flags & METRICS_SEPARATED) != 0),
          detail_((flags & (METRICS_DETAIL | METRICS_DETAIL_ALT)) != 0) {}

    bool Detail() const { return detail_; }

    // The text built; the caller owns it. Null when nothing or only an empty text was built.
    char* Take() {
        char* text = text_;
        // The pointer is cleared so that the destructor does not free the text handed to the
        // caller.
        text_ = nullptr;
        if (text && !*text) {
            KDDBDispose(text);
            return nullptr;
        }
        return text;
    }
    ~Report() { KDDBDispose(text_); }

    void Header(const std::string& text) {
        // Put adds the closing bar, so a separated header stands between two bars.
        if (separated_) {
            Append("|");
        }
        Put(Item::Header, text);
    }
    void OpenBlock() {
        if (tagged_) {
            Append("<gr3>\r\n");
        } else if (separated_) {
            Append("|");
        }
    }
    void CloseBlock() {
        // Separated output needs nothing here, because its last item has already ended with a bar.
        if (tagged_) {
            Append("</gr3>\r\n");
        }
    }
    void Name(unsigned id) { Put(Item::Name, LoadCaption(id)); }
    void NameText(const char* text) { Put(Item::Name, text); }
    void Caption(unsigned id) { Put(Item::Caption, LoadCaption(id)); }

    // A value follows its caption as an item of its own: in separated form, Members with value 3
    // reads "Members|3|".
    void Integer(unsigned caption, long value) {
        Caption(caption);
        char text[32];
        std::snprintf(text, sizeof text, "%ld", value);
        Put(Item::Integer, text);
    }
    void Number(unsigned caption, double value) {
        Caption(caption);
        char text[kDoubleTextSize + 1] = "";
        DoubleToString(0, value, 6, text, nullptr, 0, 1);
        Put(Item::Number, text);
    }
    // Formats through the drawing, as Angle and Point do, while Number uses a fixed conversion
    // that does not depend on the drawing.
    void Distance(unsigned caption, double value) {
        Caption(caption);
        char text[kValueSize] = "";
        DrawingStdNumericToText(drawing_, value, text, sizeof text, 0);
        Put(Item::Number, text);
    }
    void Angle(unsigned caption, double value) {
        Caption(caption);
        char text[kValueSize] = "";
        DrawingStdAngleToText(drawing_, value, text, sizeof text, 0);
        Put(Item::Number, text);
    }
    void Point(unsigned caption, const Vertex* point, bool withZ) {
        Caption(caption);
        char text[kPointSize] = "";
        // Without a point the caption is still followed by an item, an empty one, so captions and
        // values stay paired.
        if (point) {
            std::size_t used = AppendDistance(text, 0, point->x);
            used = AppendText(text, used, ", ");
            used = AppendDistance(text, used, point->y);
            // The height appears when the caller asks for it or when it is not close to zero, and
            // only if enough of the buffer is left.
            if ((withZ || std::fabs(point->z) > kTiny) && kPointSize - used >= kZRoom) {
                used = AppendText(text, used, ", ");
                AppendDistance(text, used, point->z);
            }
        }
        Put(Item::Point, text);
    }
    // The info text of the graphic under the caption.
    void Attribute(unsigned caption, const Graphic* graphic) {
        Caption(caption);
        Put(Item::Attribute, InfoText(graphic));
    }
    // A group or block name; an empty one shows as "".
    void NameField(unsigned caption, const std::string& name) {
        Caption(caption);
        Put(Item::Name, name.empty() ? std::string("\"\"") : name);
    }

    static std::string InfoText(const Graphic* graphic) {
        char text[256] = "";
        GraphicGetInfoString(graphic, text, sizeof text);
        return text;
    }

private:
    void Put(Item item, const std::string& text) {
        if (tagged_) {
            TagPair tags = TagsOf(item);
            Append(tags.open);
            Append(text.c_str());
            Append(tags.close);
        } else {
            Append(text.c_str());
            if (separated_) {
                Append("|");
            }
        }
    }
    void Append(const char* text) {
        // After one failure later pieces are dropped as well, so the text has no gap in its
        // middle.
        if (failed_) {
            return;
        }
        uint32_t capacity = 0;
        char* owned = text_;
        char* grown = KDDBStrCat(text_, text, 0, &capacity, &owned);
        if (!grown) {
            failed_ = true;
            return;
        }
        text_ = grown;
    }
    // Returns the new fill position, which the next append takes as its start. The room passed on
    // shrinks by what is already used.
    static std::size_t AppendText(char* buffer, std::size_t used, const char* text) {
        return used + static_cast<std::size_t>(
                          kddb::CopyCut(text, buffer + used, static_cast<int32_t>(kPointSize - used)));
    }
    std::size_t AppendDistance(char* buffer, std::size_t used, double value) {
        DrawingStdNumericToText(drawing_, value, buffer + used, static_cast<int32_t>(kPointSize - used), 0);
        return used + std::strlen(buffer + used);
    }

    Drawing* drawing_;
    // Must be declared before separated_, whose initialiser reads it; members are initialised in
    // the order of declaration.
    bool tagged_;
    bool separated_;
    bool detail_;
    bool failed_ = false;
    char* text_ = nullptr;
};

void ReportArc(Report& report, Graphic* arc) {
    bool circular = ArcIsCircular(arc) != 0;
    bool complete = ArcIsComplete(arc) != 0;
    // Two questions give four names: complete arcs are circles or ellipses, the others are arcs or
    // elliptical arcs.
    unsigned name = complete ? (circular ? kCircle : kEllipse) : (circular ? kArc : kEllipticalArc);
    report.Name(name);
    if (!report.Detail()) {
        return;
    }
    double a = ArcGetMajor(arc);
    double b = ArcGetMinor(arc);
    report.Point(kCenter, ArcGetCenter(arc), false);
    if (circular) {
        report.Number(kRadius, a);
    } else {
        report.Number(kMajorRadius, a);
        report.Number(kMinorRadius, b);
    }
    if (complete) {
        if (circular) {
            report.Number(kCircumference, 2 * std::numbers::pi * a);
            report.Number(kArea, std::numbers::pi * a * a);
        } else {
            // The four quarters of an ellipse are equally long, so one quarter is integrated and
            // multiplied by 4. With a = b = 1 a quarter is pi / 2 and the whole is 2 pi.
            report.Number(kCircumference, 4 * EllipseLength(a, b, 0, std::numbers::pi / 2));
            report.Number(kArea, std::numbers::pi * a * b);
        }
    } else {
        double start = ArcGetStart(arc);
        double end = ArcGetEnd(arc);
        if (ArcIsFlipped(arc)) {
            std::swap(start, end); // a mirrored arc runs the other way round
        }
        // An arc that passes the zero angle has its start moved back one turn, so the sweep is not
        // negative. Start 5.5 and end 1.0 become -0.78 and 1.0, a sweep of about 1.78. The shifted
        // start is also the one reported.
        if (end < start) {
            start -= 2 * std::numbers::pi;
        }
        double sweep = end - start;
        report.Angle(kStart, start);
        report.Angle(kEnd, end);
        if (circular) {
            // The sweep is in radians: radius 2 over a quarter turn gives an arc length of pi and
            // a wedge area of pi.
            report.Number(kArcLength, a * sweep);
            report.Number(kWedgeArea, a * a * sweep / 2);
        } else {
            report.Number(kCircumference, EllipseLength(a, b, start, end));
        }
    }
    double rotation = ArcGetRotation(arc);
    if (std::fabs(rotation) > kTiny) {
        report.Angle(kRotation, rotation);
    }
    report.Attribute(kAttribute, arc);
}

void ReportGeneral(Report& report, Graphic* graphic) {
    // The method is tested before the children, since a custom entity may have generated children
    // and would otherwise be reported as a group.
    if (graphic->regenMethod != 0) {
        report.Name(kExternalObject);
        if (report.Detail()) {
            char name[kValueSize] = "";
            RegenMethodName(GraphicGetApp(graphic), graphic->regenMethod, name, sizeof name);
            report.Caption(kExternalType);
            report.NameText(name);
        }
    } else if (graphic->liveChildCount > 0) {
        report.Name(kGroup);
        if (report.Detail()) {
            report.NameField(kName, Report::InfoText(graphic));
            report.Integer(kMembers, static_cast<long>(graphic->liveChildCount));
        }
    } else {
        // The filter takes vertices with any flags, so the count matches the full ring that
        // GraphicGetAreaPerim walks.
        uint32_t count = GraphicVertexCount(graphic, 0, 0xFFFF);
        Vertex* first = GraphicVertexAt(graphic, 0);
        // Guards the index: with no vertices, count - 1 would wrap round.
        Vertex* last = count > 0 ? GraphicVertexAt(graphic, static_cast<int32_t>(count - 1)) : nullptr;
        if (count == 1) {
            report.Name(kPoint);
            if (report.Detail()) {
                report.Point(kVertex, first, false);
            }
        } else if (count == 2) {
            report.Name(kLine);
            if (report.Detail()) {
                // Both ends show their height if either has one, so the two points are written
                // alike.
                bool withZ = std::fabs(first->z) > kTiny || std::fabs(last->z) > kTiny;
                report.Point(kVertex, first, withZ);
                report.Point(kVertex, last, withZ);
                report.Distance(kLength, Distance3(first, last));
                // The direction from first to last vertex, seen in the xy plane: from (0, 0) to
                // (1, 1) it is pi / 4. Height plays no part, although it does count in the length
                // above.
                report.Angle(kAngle, std::atan2(last->y - first->y, last->x - first->x));
            }
        } else {
            report.Name(kPolyline);
            if (report.Detail()) {
                report.Integer(kVertices, static_cast<long>(count));
                if (count >= 3) {
                    double area = 0;
                    double perimeter = 0;
                    GraphicGetAreaPerim(graphic, &area, &perimeter);
                    // Closed here means that the last vertex repeats the first. Such a ring gets
                    // area and perimeter; an open one gets its length and its two ends.
                    if (VertexEqual(first, last)) {
                        report.Number(kArea, area);
                        report.Distance(kPerimeter, perimeter);
                    } else {
                        report.Distance(kLength, perimeter);
                        report.Point(kVertex, first, false);
                        report.Point(kVertex, last, false);
                    }
                }
            }
        }
    }
    if (report.Detail()) {
        report.Attribute(kAttribute, graphic);
    }
}

// The type name of an embedded object, as the object host answers it; empty without a host.
std::string OleTypeName(Graphic* graphic) {
    char name[256] = {};
    int32_t length = OleGraphicGetType(graphic, 2, name, sizeof name);
    // The length is capped at 255, so an answer longer than the buffer cannot make the string read
    // past it.
    return length > 0 ? std::string(name, std::min<size_t>(static_cast<size_t>(length), sizeof name - 1))
                      : std::string();
}

// Without detail only the type name is written, with no block around it and no caption before it.
void ReportGraphic(Report& report, Graphic* graphic) {
    if (report.Detail()) {
        report.OpenBlock();
        report.Caption(kGraphicType);
    }
    switch (graphic->kind) {
    case GK_ARC:
        ReportArc(report, graphic);
        break;
    case GK_TEXT:
        report.Name(kText);
        if (report.Detail()) {
            report.Attribute(kContent, graphic);
        }
        break;
    case GK_GROUP:
        ReportGeneral(report, graphic);
        break;
    case GK_DATA:
        report.Name(kData);
        if (report.Detail()) {
            report.Integer(kSize, static_cast<long>(graphic->dataSize));
        }
        break;
    case GK_OLE:
        report.NameText(OleTypeName(graphic).c_str());
        if (report.Detail()) {
            report.Attribute(kAttribute, graphic);
        }
        break;
    case GK_EED:
        report.Name(kExtendedData);
        break;
    case GK_INSERT: {
        Table* blocks = BlocksFromDrawing(GraphicGetDrawing(graphic));
        if (!blocks) {
            // Leaves only the switch, so a block opened above is still closed below.
            break;
        }
        report.Name(kBlockInsertion);
        if (report.Detail()) {
            char name[kValueSize] = "";
            TableEntryID id = InsertGetBlockID(graphic);
            // Without a block id the name stays empty, and NameField shows it as a pair of quotes.
            if (id != 0) {
                TableEntryGetName(blocks, id, name, sizeof name);
            }
            report.NameField(kName, name);
            report.Attribute(kAttribute, graphic);
        }
        break;
    }
    default:
        report.Name(kUnknown);
        break;
    }
    if (report.Detail()) {
        report.CloseBlock();
    }
}

} // namespace

KDDB_API char* GraphicGetMetrics(Graphic* graphic, uint32_t filter, uint16_t flags) {
    // The drawing supplies the formats for distances and angles, so a null graphic or one without
    // a drawing gives no report.
    Drawing* drawing = graphic ? GraphicGetDrawing(graphic) : nullptr;
    if (!drawing) {
        return nullptr;
    }
    Report report(drawing, flags);
    if (!(flags & METRICS_SELECTION)) {
        ReportGraphic(report, graphic);
        return report.Take();
    }
    // The count caption compares the passing children with all live ones. Without live children
    // the count is skipped and the report says that nothing is selected.
    uint32_t live = graphic->liveChildCount;
    uint32_t passing = live > 0 ? GraphicCount(graphic, 0, filter) : 0;
    if (passing == 0) {
        report.Header(LoadCaption(kNoSelection));
    } else if (passing == 1 || (flags & METRICS_FIRST_CHILD)) {
        Graphic* cursor = nullptr;
        Graphic* child = GraphicFirst(graphic, &cursor, 0, filter);
        if (child) {
            ReportGraphic(report, child);
        }
    } else {
        report.Header(
            FillCounts(LoadCaption(kSelectedCount), static_cast<long>(passing), static_cast<long>(live)));
    }
    return report.Take();
}

KDDB_API int32_t GraphicGetMetricsText(Graphic* graphic, uint32_t filter, uint16_t flags, char* buffer,
                                       int32_t length) {
    char* text = GraphicGetMetrics(graphic, filter, flags);
    // The result is the length of the whole text without its terminator, even when the buffer
    // takes less. A caller can pass a null buffer to learn the size, then call again with one more
    // byte than that.
    int32_t full = text ? static_cast<int32_t>(std::strlen(text)) : 0;
    if (buffer && length > 0) {
        kddb::CopyCut(text ? text : "", buffer, length);
    }
    KDDBDispose(text);
    return full;
}

// Adds up segment lengths in space and cross products in the xy plane. Fewer than two vertices
// give 0 for both values and a result of 0. Either output pointer may be null.
KDDB_API int32_t GraphicGetAreaPerim(Graphic* graphic, double* area, double* perimeter) {
    double sum = 0;
    double length = 0;
    uint32_t count = graphic ? GraphicVertexCount(graphic, 0, 0xFFFF) : 0;
    int32_t result = 0;
    if (count >= 2) {
        Vertex* first = GraphicVertexAt(graphic, 0);
        Vertex* p = first;
        for (uint32_t i = 1; i < count; ++i) {
            Vertex* q = p->next;
            length += Distance3(p, q);
            // Twice the signed area, piece by piece. The square (0,0), (2,0), (2,2), (0,2), (0,0)
            // adds 0, 4, 4 and 0, so the area is 8 / 2 = 4 and the perimeter is 8.
            sum += p->x * q->y - q->x * p->y;
            p = q;
        }
        // After the loop p is the last vertex. An open run has no area, and the absolute value
        // makes the direction of the ring irrelevant.
        sum = VertexEqual(first, p) ? std::fabs(sum) / 2 : 0;
        result = 1;
    } else {
        sum = 0;
    }
    if (area) {
        *area = sum;
    }
    if (perimeter) {
        *perimeter = length;
    }
    return result;
}
