// Text outlines: the glyphs of a text read as native outlines and laid out as filled polylines.
#include "kddb/TextOutline.h"

#include "Records.h"
#include "TextInternal.h"
#include "ViewportInternal.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Kddb.h"
#include "kddb/Matrix.h"
#include "kddb/PenSetup.h"
#include "kddb/Style.h"
#include "kddb/Text.h"
#include "kddb/TextEngine.h"
#include "kddb/Viewport.h"

#include "platform/DeviceContext.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double kLeast = 1e-7;
constexpr int32_t kLineSize = 256;
constexpr int32_t kLargestOutlineFont = 2048;
constexpr double kOutlineFontRatio = 32768.0;
constexpr uint16_t kStartFlags = VF_DEFAULT & ~VF_PEN_DOWN; // a contour starts with the pen up
constexpr uint16_t kLineFlags = VF_DEFAULT;
constexpr uint16_t kBrushSolid = 1;

// Record layout of a native glyph outline.
constexpr size_t kPolygonHeaderSize = 16;
constexpr uint32_t kPolygonType = 24;
constexpr size_t kCurveHeaderSize = 4;
constexpr size_t kPointSize = 8;
constexpr uint16_t kCurveLine = 1;
constexpr uint16_t kCurveQSpline = 2;

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// A 16.16 coordinate of the native outline: a 16-bit fraction, then a signed 16-bit integer part.
double GlyphPointToDouble(const uint8_t* p) {
    auto fraction = ReadU16(p);
    auto integer = static_cast<int16_t>(ReadU16(p + 2));
    return integer + fraction / 65536.0;
}

struct GlyphPoint {
    double x = 0.0, y = 0.0;
};

GlyphPoint ReadPoint(const uint8_t* p) {
    return {GlyphPointToDouble(p), GlyphPointToDouble(p + 4)};
}

// How glyph space of one line lands in drawing units: a point relative to a character origin, x
// along the base line and y up from it, is scaled to the line's width and height.
struct LineMapping {
    double xs = 1.0, ys = 1.0;
    double cosA = 1.0, sinA = 0.0;
    double descent = 0.0;

    Vertex At(double originX, double originY, double gx, double gy, uint16_t flags) const {
        Vertex v{};
        v.x = originX + gx * xs * cosA - (gy + descent) * ys * sinA;
        v.y = originY + gx * xs * sinA + (gy + descent) * ys * cosA;
        v.flags = flags;
        return v;
    }
    // The character origin a distance along the base line (glyph units) from the line's origin.
    void Along(double originX, double originY, double distance, double& x, double& y) const {
        x = originX + distance * xs * cosA;
        y = originY + distance * xs * sinA;
    }
};

// A polyline being filled with the contours of one character.
class OutlinePolyline {
public:
    OutlinePolyline() : graphic_(GraphicNewEx(GK_GROUP, nullptr, 0)) {}
    ~OutlinePolyline() { GraphicDispose(&graphic_); }
    OutlinePolyline(const OutlinePolyline&) = delete;
    OutlinePolyline& operator=(const OutlinePolyline&) = delete;

    bool Valid() const { return graphic_ != nullptr && ok_; }
    void Add(const Vertex& v) {
        if (graphic_ && ok_ && !GraphicVertexAdd(graphic_, &v)) {
            ok_ = false;
        }
    }
    bool Empty() const { return !graphic_ || GraphicVertexCount(graphic_, 0, 0xFFFF) == 0; }
    // Marked closed and filled solid in its own pen colour, then handed to the group.
    bool MoveTo(Graphic* group) {
        if (!Valid()) {
            return false;
        }
        graphic_->closed = 1;
        GraphicSetBrushStyle(graphic_, kBrushSolid);
        GraphicSetBrushColor(graphic_, GraphicGetPenColor(graphic_));
        if (!GraphicAdd(group, graphic_)) {
            return false;
        }
        graphic_ = nullptr;
        return true;
    }

private:
    Graphic* graphic_;
    bool ok_ = true;
};

// Opens a contour: its start point with the pen up.
void OutlineStartContour(OutlinePolyline& polyline, const LineMapping& mapping, double ox, double oy,
                         GlyphPoint start) {
    polyline.Add(mapping.At(ox, oy, start.x, start.y, kStartFlags));
}

// The strike-out bar of a line: from the origin of the first struck character to the end of the last.
struct StrikeoutBar {
    bool open = false;
    double firstX = 0.0, firstY = 0.0;
    double lastX = 0.0, lastY = 0.0;
    double lastWidth = 0.0;
};

void OutlineExtendStrikeout(StrikeoutBar& bar, double originX, double originY, double width) {
    if (!bar.open) {
        bar.open = true;
        bar.firstX = originX;
        bar.firstY = originY;
    }
    bar.lastX = originX;
    bar.lastY = originY;
    bar.lastWidth = width;
}

// The contours of a native outline buffer added to the polyline; false for a buffer whose lengths
// do not fit or that holds a record other than lines and quadratic splines.
bool AddContours(OutlinePolyline& polyline, const LineMapping& mapping, double ox, double oy,
                 const uint8_t* data, size_t size) {
    size_t pos = 0;
    int contour = 0;
    Vertex first{};
    while (pos < size) {
        if (size - pos < kPolygonHeaderSize) {
            return false;
        }
        uint32_t bytes = ReadU32(data + pos);
        if (bytes < kPolygonHeaderSize || bytes > size - pos || ReadU32(data + pos + 4) != kPolygonType) {
            return false;
        }
        size_t end = pos + bytes;
        GlyphPoint start = ReadPoint(data + pos + 8);
        OutlineStartContour(polyline, mapping, ox, oy, start);
        if (contour == 0) {
            first = mapping.At(ox, oy, start.x, start.y, kStartFlags);
        }
        GlyphPoint current = start;
        size_t q = pos + kPolygonHeaderSize;
        while (q < end) {
            if (end - q < kCurveHeaderSize) {
                return false;
            }
            uint16_t type = ReadU16(data + q);
            size_t count = ReadU16(data + q + 2);
            q += kCurveHeaderSize;
            if (count > (end - q) / kPointSize || (type != kCurveLine && type != kCurveQSpline)) {
                return false;
            }
            const uint8_t* points = data + q;
            q += count * kPointSize;
            if (type == kCurveLine) {
                for (size_t j = 0; j < count; ++j) {
                    current = ReadPoint(points + j * kPointSize);
                    polyline.Add(mapping.At(ox, oy, current.x, current.y, kLineFlags));
                }
                continue;
            }
            // Quadratic sections: control point j, ending halfway to the next control point, the last
            // section at the record's last point; four segments each.
            for (size_t j = 0; j + 1 < count; ++j) {
                GlyphPoint c = ReadPoint(points + j * kPointSize);
                GlyphPoint e = ReadPoint(points + (j + 1) * kPointSize);
                if (count - j > 2) {
                    e = {(c.x + e.x) / 2.0, (c.y + e.y) / 2.0};
                }
                GlyphPoint p0 = current;
                for (double t : {0.25, 0.5, 0.75, 1.0}) {
                    double x = p0.x + 2.0 * t * (c.x - p0.x) + t * t * (p0.x - 2.0 * c.x + e.x);
                    double y = p0.y + 2.0 * t * (c.y - p0.y) + t * t * (p0.y - 2.0 * c.y + e.y);
                    polyline.Add(mapping.At(ox, oy, x, y, kLineFlags));
                }
                current = e;
            }
        }
        polyline.Add(mapping.At(ox, oy, start.x, start.y, kLineFlags));
        if (contour > 0) {
            polyline.Add(first); // back to the first contour's start, pen up
        }
        ++contour;
        pos = end;
    }
    return true;
}

// A rectangle of glyph space from x0 to x1 (each at its own origin), its top at y and `size` deep:
// first corner with the pen up, closed by that corner with the pen down.
void AddBand(OutlinePolyline& polyline, const LineMapping& mapping, double x0, double y0, double x1,
             double y1, double width, double top, double size) {
    polyline.Add(mapping.At(x0, y0, 0.0, top, kStartFlags));
    polyline.Add(mapping.At(x0, y0, 0.0, top - size, kLineFlags));
    polyline.Add(mapping.At(x1, y1, width, top - size, kLineFlags));
    polyline.Add(mapping.At(x1, y1, width, top, kLineFlags));
    polyline.Add(mapping.At(x0, y0, 0.0, top, kLineFlags));
}

int32_t Extent(platform::DeviceContext* dc, const char* characters, int32_t count) {
    platform::TextSize size;
    kddb::TextEngineMeasure(dc, characters, count, &size, true);
    return size.cx;
}

// One line of outlines added to the group; 1, or 0 when the line has no width or a glyph cannot be
// read (the characters done so far stay in the group). `context` holds the outline font, `metrics`
// its metrics (all zero for a font without outline metrics).
int32_t TextOutlineLine(platform::DeviceContext* context, Graphic* group,
                        const platform::TextMetrics& metrics, double originX, double originY,
                        double lineWidth, double lineHeight, double angle, const char* line, int32_t length) {
    if (lineWidth == 0.0) {
        return 0;
    }
    char copy[kLineSize] = {};
    int32_t copied = 0;
    while (line && line[copied] && line[copied] != '\r' && line[copied] != '\n' && copied < kLineSize - 1) {
        copy[copied] = line[copied];
        ++copied;
    }
    // A given length never reaches past the line's own characters.
    int32_t count = length < 0 || length > copied ? copied : length;
    platform::TextSize whole;
    kddb::TextEngineMeasure(context, copy, count, &whole, true);
    LineMapping mapping;
    mapping.xs = lineWidth / whole.cx;
    mapping.ys = lineHeight / whole.cy;
    mapping.cosA = std::cos(angle);
    mapping.sinA = std::sin(angle);
    mapping.descent = metrics.descent;
    // Bars are placed by their top edge above the base line and their thickness.
    double strikeTop = metrics.strikeoutPosition;
    double underTop = metrics.underscorePosition;
    StrikeoutBar bar;
    for (int32_t k = 0; k < count; ++k) {
        auto c = static_cast<unsigned char>(copy[k]);
        double along = k == 0 ? 0.0 : Extent(context, copy, k + 1) - Extent(context, copy + k, 1);
        double width = Extent(context, copy + k, 1);
        double ox = 0.0, oy = 0.0;
        mapping.Along(originX, originY, along, ox, oy);
        if (metrics.struckOut) {
            OutlineExtendStrikeout(bar, ox, oy, width);
        }
        OutlinePolyline polyline;
        if (!polyline.Valid()) {
            return 0;
        }
        if (!(c >= 1 && c <= 127 && std::isspace(c))) {
            platform::GlyphOutline outline;
            if (!context->GetGlyphOutline(c, platform::OutlineUnits::LogicalHeight, nullptr, &outline)) {
                return 0;
            }
            std::vector<uint8_t> native = platform::EncodeGlyphOutline(outline);
            if (!native.empty()) {
                auto* buffer = static_cast<uint8_t*>(KDDBNew(static_cast<uint32_t>(native.size())));
                if (!buffer) {
                    return 0;
                }
                std::memcpy(buffer, native.data(), native.size());
                bool read = AddContours(polyline, mapping, ox, oy, buffer, native.size());
                KDDBDispose(buffer);
                if (!read) {
                    return 0;
                }
            }
        }
        if (metrics.underlined) {
            AddBand(polyline, mapping, ox, oy, ox, oy, width, underTop, metrics.underscoreSize);
        }
        // A character without contours and without underline leaves nothing to draw.
        if (!polyline.Empty() && !polyline.MoveTo(group)) {
            return 0;
        }
    }
    if (bar.open) {
        OutlinePolyline polyline;
        AddBand(polyline, mapping, bar.firstX, bar.firstY, bar.lastX, bar.lastY, bar.lastWidth, strikeTop,
                metrics.strikeoutSize);
        if (!polyline.MoveTo(group)) {
            return 0;
        }
    }
    return 1;
}

// The outline font size: the line height over the width in 32768ths, at most 2048 units, and below
// that the largest power of two that fits.
int32_t OutlineFontSize(double lineHeight, double width) {
    double v = lineHeight / width * kOutlineFontRatio;
    if (std::isnan(v) || v <= 1.0) {
        return 1;
    }
    if (v >= kLargestOutlineFont) {
        return kLargestOutlineFont;
    }
    auto size = static_cast<int32_t>(v);
    int32_t power = 1;
    while (power * 2 <= size) {
        power *= 2;
    }
    return power;
}

void AddBoxOutline(Graphic* group, double x0, double y0, double width, double height, double angle) {
    Graphic* box = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (!box) {
        return;
    }
    double c = std::cos(angle), s = std::sin(angle);
    const double corners[5][2] = {{x0, y0},
                                  {x0 + width * c, y0 + width * s},
                                  {x0 + height * s + width * c, y0 - height * c + width * s},
                                  {x0 + height * s, y0 - height * c},
                                  {x0, y0}};
    for (int i = 0; i < 5; ++i) {
        Vertex v{};
        v.x = corners[i][0];
        v.y = corners[i][1];
        v.flags = i == 0 ? kStartFlags : kLineFlags;
        if (!GraphicVertexAdd(box, &v)) {
            GraphicDispose(&box);
            return;
        }
    }
    if (!GraphicAdd(group, box)) {
        GraphicDispose(&box);
    }
}

// Stretches the group along the base line about the top-left corner by the factor.
void StretchAlongBaseLine(Graphic* group, double x0, double y0, double angle, double factor) {
    Vertex centre{};
    centre.x = x0;
    centre.y = y0;
    Vertex factors{};
    factors.x = factor;
    factors.y = 1.0;
    factors.z = 1.0;
    Matrix* turn = MatrixRotateZ(nullptr, -angle, &centre);
    Matrix* scaled = MatrixScale(turn, &factors, &centre);
    Matrix* back = MatrixRotateZ(scaled, angle, &centre);
    if (back) {
        GraphicTransform(group, back, 0, 0);
    }
    MatrixDispose(&turn);
    MatrixDispose(&scaled);
    MatrixDispose(&back);
}

} // namespace

using namespace kddb;

KDDB_API Graphic* TextOutLine(Graphic* text, Viewport* viewport) {
    if (!text || text->kind != GK_TEXT || !viewport) {
        return nullptr;
    }
    ViewportAttachDC(viewport);
    platform::DeviceContext* dc = viewport->dc;
    ViewportSetupDC(viewport, text, DRAW_MODE_NORMAL);
    int32_t ready = TextEngineSetup(viewport->originX, viewport->originY, viewport->scaleX, viewport->scaleY);
    TextEngineSetGreekingSize(viewport->greekingSize);
    double height = TextGetH(text, nullptr);
    double x0 = TextGetTopLeftX(text, nullptr);
    double y0 = TextGetTopLeftY(text, nullptr);
    double width = TextGetW(text, nullptr);
    double angle = TextGetA(text, nullptr);
    if (!ready || !dc) {
        ViewportDetachDC(viewport);
        return nullptr;
    }
    char face[256] = {};
    GraphicGetTextFont(text, face, sizeof face);
    uint16_t style = GraphicGetTextStyle(text);
    uint16_t code = GraphicGetTextFormat(text);
    char string[kLineSize] = {};
    GraphicGetInfoString(text, string, sizeof string);

    int32_t lines = TextCountLines(string);
    lines = lines < 1 ? 1 : lines;
    double lineHeight = height / lines;
    int32_t fontSize = OutlineFontSize(lineHeight, width);
    double scaleX = TextEngineScaleX();
    double scaleY = TextEngineScaleY();
    TextEngineSetCharWidth(0.0);
    platform::FontPtr font = TextEngineCreateFont(fontSize / scaleY, 0.0, face, style);
    platform::FontPtr previous = dc->SelectObject(font);
    // The glyphs are read on a context of their own, in the font's own units.
    platform::InformationContext context(dc->Metrics());
    context.SelectObject(font);

    Graphic* group = GraphicNewEx(GK_GROUP, text, 0);
    platform::TextMetrics metrics;
    if (!context.GetTextMetrics(&metrics) || metrics.emSquare == 0) {
        metrics = platform::TextMetrics{}; // no outline metrics: no underline, strike-out or descent
    }
    double widest = 0.0;
    for (int32_t i = 1; group && i <= lines; ++i) {
        char line[kLineSize];
        int32_t length = TextGetLine(string, line, sizeof line, i);
        if (length == 0) {
            continue;
        }
        if (style & 0x40) {
            TextUpperCase(line);
        }
        platform::TextSize size;
        TextEngineMeasure(dc, line, length, &size, true);
        // The line drawn L high, in drawing units, whichever way the device's axes point.
        double lineWidth = size.cx / std::fabs(scaleX) * (lineHeight * std::fabs(scaleY) / fontSize);
        widest = std::max(widest, lineWidth);
        double down = i * lineHeight;
        Vertex origin{};
        origin.x = x0 + down * std::sin(angle);
        origin.y = y0 - down * std::cos(angle);
        if ((code & 3) != 0) {
            double offset = width - lineWidth;
            if (code & 1) {
                offset /= 2.0;
            }
            origin.x += offset * std::cos(angle);
            origin.y += offset * std::sin(angle);
        }
        ViewportEVtoWV(viewport, &origin, &origin);
        ViewportWVtoEV(viewport, &origin, &origin);
        TextOutlineLine(&context, group, metrics, origin.x, origin.y, lineWidth, lineHeight, angle, line,
                        length);
    }
    if (group && std::fabs(widest) > kLeast && DoubleVsDouble(&width, &widest) != 0) {
        StretchAlongBaseLine(group, x0, y0, angle, width / widest);
    }
    if (group && (style & 0x1000)) {
        AddBoxOutline(group, x0, y0, width, height, angle);
    }
    if (previous) {
        dc->SelectObject(previous);
    }
    ViewportDetachDC(viewport);
    return group;
}
