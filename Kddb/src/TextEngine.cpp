// The text engine: the mapping from drawing units to logical units, the fonts made for it, the line
// routines, measuring, and drawing text fitted to a box (or reporting where its caret goes).
#include "kddb/TextEngine.h"

#include "TextInternal.h"
#include "ViewportInternal.h"
#include "kddb/App.h"
#include "kddb/Kddb.h"
#include "kddb/Style.h"
#include "kddb/Text.h"

#include "platform/DeviceContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Measures and draws text of several lines through one mapping state shared by the whole process.
// TextEngineSetup stores the origin and scale, which the font maker and the measuring and drawing
// routines then read, so it has to run before them. TextDraw loads that state from a viewport and
// passes the text's box to TextEngineDrawInBox, which splits the string into lines, searches for
// the character width that fits the widest line to the box, and then either draws the lines or
// reports the caret. Widths asked for without a device are measured on a context that lives until
// the last TextEngineDone.
constexpr double kLeast = 1e-7;
constexpr int32_t kLineSize = 256; // lines are used up to 255 characters
// Radians to tenths of a degree, the unit of a font's escapement: a quarter turn of 1.5708 becomes
// 900.
constexpr double kTenthsOfDegree = 57.29577951308232 * 10.0;
// The small excess matters because the escapement is truncated: this angle gives 1, where one a
// hair below a tenth of a degree would give 0.
constexpr double kLeastAngle = 0.0017453777347091826; // a tenth of a degree, a little more
constexpr double kLargestHeight = 3200.0;             // logical units; taller text is not drawn
constexpr double kGreekingFloor = 4.0;                // logical units
constexpr int32_t kCopyPen = 13;
constexpr int kFittingPasses = 4;
constexpr int32_t kStackCapitals = 32;

// Font request values of the system's font mapper.
constexpr uint8_t kDefaultCharset = 1;
constexpr uint8_t kTrueTypePrecision = 4;
constexpr uint8_t kClipTrueTypeAlways = 0x20;
constexpr uint8_t kProofQuality = 2;

// The mapping is logical = (drawing - origin) * scale for each axis. The state outlives the calls,
// so whatever the last caller set up stays in force until the next setup.
struct EngineState {
    double originX = 0.0;
    double originY = 0.0;
    double scaleX = 0.0;
    double scaleY = 0.0;
    // True when both scales are far enough from zero to divide by; the routines that turn logical
    // widths back into drawing units check it first.
    bool ready = false;
    double charWidth = 0.0; // drawing units; 0: the font's natural width
    // Average character width, in logical units, of the font that the last text was drawn with.
    int32_t aveWidth = 0;
    bool xorMode = false;
    // Drawing units. Lines no higher than this are shown as an outline; the greeking tests raise
    // it to their floor and store it back.
    double greekingSize = 0.0;
    int32_t initCount = 0;
    // The context strings are measured on when no device is given: metrics only, 96 dpi. Made on
    // first use and kept until the last App is gone (never destroyed after the font library).
    platform::InformationContext* info = nullptr;
};

EngineState& Engine() {
    // A function-local static is built on the first call, so it is ready even for a caller that
    // runs during static initialization.
    static EngineState state;
    return state;
}

platform::DeviceContext* MeasuringContext() {
    EngineState& e = Engine();
    if (!e.info) {
        platform::DeviceMetrics metrics;
        metrics.pixelsPerInchX = 96;
        metrics.pixelsPerInchY = 96;
        metrics.widthPixels = 1024;
        metrics.heightPixels = 768;
        e.info = new platform::InformationContext(metrics);
    }
    return e.info;
}

// Truncates towards zero; values beyond the 32-bit range become its ends, NaN becomes 0.
int32_t Trunc(double v) {
    // NaN has to be caught first: both range tests are false for it, and converting it to an
    // integer is undefined behaviour.
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= 2147483647.0) {
        return INT32_MAX;
    }
    // The lower end is -2147483647 rather than INT32_MIN, so a result can be negated without
    // overflow.
    if (v <= -2147483647.0) {
        return -INT32_MAX;
    }
    return static_cast<int32_t>(v);
}

bool IsBreak(char c) {
    return c == '\r' || c == '\n';
}

// The largest line width in drawing units, lines taken one after the other from the start.
double WidestLine(platform::DeviceContext* dc, const char* string, int32_t lines, uint16_t style) {
    const EngineState& e = Engine();
    double widest = 0.0;
    const char* cursor = string;
    for (int32_t i = 0; i < lines; ++i) {
        char line[kLineSize];
        // One cursor walks the string, so each line is read once instead of being searched for
        // again from the start.
        int32_t length = kddb::TextNextLine(&cursor, line, sizeof line);
        // Capitals are usually wider, so the line is converted before measuring, just as it is
        // before drawing.
        if (style & 0x40) {
            kddb::TextUpperCase(line);
        }
        platform::TextSize size;
        kddb::TextEngineMeasure(dc, line, length, &size, true);
        widest = std::max(widest, size.cx / e.scaleX);
    }
    return widest;
}

// The four-sided outline from (x0, y0) through the three other corners and back.
void DrawBoxOutline(platform::DeviceContext* dc, const int32_t (&points)[8]) {
    dc->MoveTo(points[0], points[1]);
    for (int i = 1; i <= 4; ++i) {
        // The fourth step wraps to index 0 and so returns to the first corner.
        int k = (i % 4) * 2;
        dc->LineTo(points[k], points[k + 1]);
    }
}

struct Point2 {
    double x = 0.0, y = 0.0;
};

Point2 FromFixed(const platform::PointFx& p) {
    return {platform::FixedToDouble(p.x), platform::FixedToDouble(p.y)};
}

// A contour of a native glyph outline as points on the curve, quadratic curves flattened in four
// segments each, back to its start.
std::vector<Point2> FlattenContour(const platform::GlyphContour& contour) {
    std::vector<Point2> points{FromFixed(contour.start)};
    for (const platform::GlyphCurve& curve : contour.curves) {
        if (curve.type == platform::GlyphCurveType::Line) {
            for (const platform::PointFx& p : curve.points) {
                points.push_back(FromFixed(p));
            }
            continue;
        }
        size_t m = curve.points.size();
        // The points of a curve are control points followed by one end point. Two neighbouring
        // control points imply a point on the curve halfway between them. With points c0, c1, e
        // the first segment runs to the middle of c0 and c1, and the second from there to e,
        // steered by c1.
        for (size_t j = 0; j + 1 < m; ++j) {
            Point2 p0 = points.back();
            Point2 control = FromFixed(curve.points[j]);
            Point2 end = FromFixed(curve.points[j + 1]);
            if (m - j > 2) {
                end = {(control.x + end.x) / 2.0, (control.y + end.y) / 2.0};
            }
            // The start is already in the list, so t begins at 0.25; at t = 1 the formula reduces
            // to the end point, which the next segment takes as its start.
            for (double t : {0.25, 0.5, 0.75, 1.0}) {
                points.push_back(
                    {p0.x + 2.0 * t * (control.x - p0.x) + t * t * (p0.x - 2.0 * control.x + end.x),
                     p0.y + 2.0 * t * (control.y - p0.y) + t * t * (p0.y - 2.0 * control.y + end.y)});
            }
        }
    }
    points.push_back(points.front());
    return points;
}

// Draws the glyph outlines of a line of text with the current pen, as a path of the text would be
// stroked: every contour, underline and strike-out bar a closed polyline, so the pen's raster
// operation applies to the outlines. (x, y) is the top-left corner of the line's cell.
void StrokeLine(platform::DeviceContext* dc, int32_t x, int32_t y, const char* line, int32_t length) {
    const platform::FontPtr& font = dc->CurrentFont();
    platform::TextMetrics metrics;
    if (!font || !dc->GetTextMetrics(&metrics)) {
        return;
    }
    double angle = font->Description().escapement / 10.0 * M_PI / 180.0;
    // Directions along the base line and downwards across it, in logical units.
    platform::Point window = dc->GetWindowExt();
    platform::Point viewport = dc->GetViewportExt();
    // The sign of the extent ratio tells whether an axis is mirrored. The division is done in
    // double because integer division would turn a ratio such as -1 / 2 into 0 and lose the sign.
    double signX = (double(viewport.x) / window.x) < 0 ? -1.0 : 1.0;
    double signY = (double(viewport.y) / window.y) < 0 ? -1.0 : 1.0;
    Point2 along{std::cos(angle) * signX, -std::sin(angle) * signY};
    Point2 down{std::sin(angle) * signX, std::cos(angle) * signY};
    // Glyph outlines are relative to the base line, so the origin moves from the cell's top by the
    // ascent, along the rotated downward direction.
    Point2 origin{x + metrics.ascent * down.x, y + metrics.ascent * down.y};
    // Maps u along the base line and d below it to a device context point, rounding only after
    // both parts are summed so that rotated contours stay in shape.
    auto place = [&](double u, double d) {
        return platform::Point{static_cast<int>(std::lround(origin.x + u * along.x + d * down.x)),
                               static_cast<int>(std::lround(origin.y + u * along.y + d * down.y))};
    };
    double pen = 0.0;
    for (int32_t k = 0; k < length; ++k) {
        platform::GlyphMetrics glyph;
        platform::GlyphOutline outline;
        // The cast keeps characters above 127 from turning into negative codes where char is
        // signed.
        if (!dc->GetGlyphOutline(static_cast<uint8_t>(line[k]), platform::OutlineUnits::LogicalHeight, &glyph,
                                 &outline)) {
            continue;
        }
        for (const platform::GlyphContour& contour : outline.contours) {
            std::vector<platform::Point> points;
            for (const Point2& p : FlattenContour(contour)) {
                // Outline heights grow upwards while place() counts downwards, hence the minus
                // sign.
                points.push_back(place(pen + p.x, -p.y));
            }
            dc->Polyline(points.data(), points.size());
        }
        pen += glyph.cellIncX;
    }
    auto bar = [&](int position, int size) {
        // Font positions are measured upwards from the base line. An underline at -2 of size 1
        // covers 2 to 3 below it; a strike-out at 5 of size 1 covers 5 to 4 above it.
        double top = -position;
        platform::Point points[5] = {place(0, top), place(pen, top), place(pen, top + size),
                                     place(0, top + size), place(0, top)};
        dc->Polyline(points, 5);
    };
    if (length > 0 && metrics.underlined) {
        bar(metrics.underscorePosition, metrics.underscoreSize);
    }
    if (length > 0 && metrics.struckOut) {
        bar(metrics.strikeoutPosition, metrics.strikeoutSize);
    }
}

// cur / widest * w + 0.5, truncated into the 32-bit range.
int64_t Refit(int64_t current, double widest, double width) {
    return Trunc(static_cast<double>(current) / widest * width + 0.5);
}

} // namespace

namespace kddb {

// A break directly after a counted one belongs to it, whichever characters they are: "a\r\nb" and
// "a\n\nb" both have 2 lines, "a\n\n\nb" has 3. A trailing break opens an empty last line, "" has
// one line and null has none. TextNextLine and TextGetLine pair breaks the same way; if one of the
// three differs, lines are lost or repeated.
int32_t TextCountLines(const char* string) {
    if (!string) {
        return 0;
    }
    int32_t count = 1;
    bool previousCounted = false;
    for (const char* c = string; *c; ++c) {
        bool counted = IsBreak(*c) && !previousCounted;
        count += counted ? 1 : 0;
        previousCounted = counted;
    }
    return count;
}

// Copies the line at the cursor and moves the cursor to the start of the next. The result is the
// number of characters copied, which is less than the line's length when it was cut. At the end of
// the text it gives empty lines and the cursor stays put.
int32_t TextNextLine(const char** cursor, char* buffer, int32_t size) {
    // One place is kept for the terminator. Without a usable buffer the line is only passed over.
    int32_t limit = buffer && size > 0 ? size - 1 : 0;
    int32_t copied = 0;
    const char* p = cursor && *cursor ? *cursor : "";
    // A line longer than the buffer is cut; its rest is passed over with it.
    for (; *p && !IsBreak(*p); ++p) {
        if (copied < limit) {
            buffer[copied++] = *p;
        }
    }
    if (*p) {
        ++p;
        if (IsBreak(*p)) {
            ++p;
        }
    }
    if (buffer && size > 0) {
        buffer[copied] = '\0';
    }
    if (cursor && *cursor) {
        *cursor = p;
    }
    return copied;
}

// Lines are numbered from 1, and an n below 1 gives the first line. Each call searches from the
// start of the string.
int32_t TextGetLine(const char* string, char* buffer, int32_t size, int32_t n) {
    const char* p = string ? string : "";
    int32_t toSkip = n - 1;
    bool previousCounted = false;
    while (toSkip > 0 && *p) {
        bool counted = IsBreak(*p) && !previousCounted;
        previousCounted = counted;
        ++p;
        if (counted && --toSkip == 0 && IsBreak(*p)) {
            ++p;
        }
    }
    if (toSkip > 0) {
        p = ""; // there is no such line
    }
    return TextNextLine(&p, buffer, size);
}

// Works in place by fixed Windows-1252 code values, independent of the locale. One byte stays one
// byte, so a length taken before the call remains valid.
void TextUpperCase(char* string) {
    for (char* c = string; c && *c; ++c) {
        auto u = static_cast<unsigned char>(*c);
        // 0xF7 is the division sign among the accented letters and has no capital; the other
        // letters of both ranges lie 0x20 above theirs.
        if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) {
            u = static_cast<unsigned char>(u - 0x20);
        } else if (u == 0x9A || u == 0x9C || u == 0x9E) {
            u = static_cast<unsigned char>(u - 0x10);
        } else if (u == 0xFF) {
            u = 0x9F;
        }
        *c = static_cast<char>(u);
    }
}

// Takes the height in drawing units and the angle in radians, and reads the scales and charWidth
// from the shared state, so both must be set before the call.
platform::FontPtr TextEngineCreateFont(double height, double angle, const char* face, uint16_t style) {
    const EngineState& e = Engine();
    platform::LogFont logFont;
    // A positive height asks the font mapper for the height of the whole character cell, not of
    // the characters alone, so a line fills its share of the box.
    logFont.height = Trunc(std::fabs(e.scaleY * height));
    // Zero leaves the width to the font mapper, which then picks the natural proportions of the
    // face.
    logFont.width = Trunc(std::fabs(e.scaleX * e.charWidth));
    logFont.escapement = Trunc(angle * kTenthsOfDegree);
    logFont.orientation = 0;
    logFont.weight = (style & 0x2) ? 700 : 400;
    logFont.italic = (style & 0x1) != 0;
    logFont.underline = (style & 0x100) != 0;
    logFont.strikeOut = (style & 0x4) != 0;
    logFont.charSet = kDefaultCharset;
    logFont.outPrecision = kTrueTypePrecision;
    logFont.clipPrecision = kClipTrueTypeAlways;
    logFont.quality = kProofQuality;
    logFont.pitchAndFamily = 0;
    logFont.faceName = face ? face : "";
    return platform::CreateFontIndirect(logFont);
}

bool TextEngineMeasure(platform::DeviceContext* dc, const char* characters, int32_t count,
                       platform::TextSize* size, bool fallback) {
    platform::TextSize measured;
    size_t length = characters && count > 0 ? static_cast<size_t>(count) : 0;
    bool ok = dc && dc->GetTextExtentPoint(characters, length, &measured);
    // Only an extent positive in both directions counts as measured. Otherwise a caller that asked
    // for the fallback gets an estimate, and any other gets the raw size with the device's own
    // result.
    if (ok && measured.cx > 0 && measured.cy > 0) {
        *size = measured;
        return true;
    }
    if (!fallback) {
        *size = measured;
        return ok;
    }
    // As many capital As as there are characters.
    char local[kStackCapitals];
    char* capitals =
        length <= sizeof local ? local : static_cast<char*>(KDDBNew(static_cast<uint32_t>(length)));
    measured = {};
    ok = false;
    // If memory runs out, the size becomes 1 x 1. The same happens to an empty line, so the
    // fallback never yields a zero extent.
    if (capitals) {
        std::memset(capitals, 'A', length);
        ok = dc && dc->GetTextExtentPoint(capitals, length, &measured);
        if (capitals != local) {
            KDDBDispose(capitals);
        }
    }
    *size = ok && measured.cx > 0 && measured.cy > 0 ? measured : platform::TextSize{1, 1};
    return true;
}

double TextEngineScaleX() {
    return Engine().scaleX;
}

double TextEngineScaleY() {
    return Engine().scaleY;
}

void TextEngineSetCharWidth(double width) {
    Engine().charWidth = width;
}

// TextDraw and TextIsGreek replace this with the viewport's value, so it counts for direct calls
// of TextEngineDrawInBox.
void TextEngineSetGreekingSize(double size) {
    Engine().greekingSize = size;
}

} // namespace kddb

using namespace kddb;

KDDB_API int32_t TextEngineInit(void) {
    EngineState& e = Engine();
    ++e.initCount;
    e.xorMode = false;
    return 1;
}

// Returns how many initializations are still open; surplus calls leave the count at 0. Clearing
// the pointer lets a later measurement make a new context.
KDDB_API int32_t TextEngineDone(void) {
    EngineState& e = Engine();
    if (e.initCount > 0) {
        --e.initCount;
    }
    if (e.initCount == 0) {
        delete e.info;
        e.info = nullptr;
    }
    return e.initCount;
}

// The values are stored even when a scale is too close to zero; the result 0 and the ready flag
// tell that they cannot be used.
KDDB_API int32_t TextEngineSetup(double originX, double originY, double scaleX, double scaleY) {
    EngineState& e = Engine();
    e.originX = originX;
    e.originY = originY;
    e.scaleX = scaleX;
    e.scaleY = scaleY;
    e.ready = std::fabs(scaleX) > kLeast && std::fabs(scaleY) > kLeast;
    return e.ready ? 1 : 0;
}

// Spacing goes between lines only: 3 lines of 10 with a spacing of 2 give 30 + 4 = 34.
KDDB_API double TextEngineHeightOf(double lineHeight, double lineSpacing, const char* string) {
    if (!Engine().ready || !string) {
        return 0.0;
    }
    int32_t lines = TextCountLines(string);
    if (lines <= 1) {
        return lines * lineHeight;
    }
    return lines * lineHeight + (lines - 1) * lineSpacing;
}

KDDB_API double TextEngineWidthOf(double height, double angle, double, double, double, const char* face,
                                  uint16_t style, const char* string, uint16_t) {
    EngineState& e = Engine();
    if (!string || !*string || !e.ready) {
        return 0.0;
    }
    // Drops a width left by an earlier fitting, so the text is measured in its natural
    // proportions.
    e.charWidth = 0.0;
    platform::FontPtr font = TextEngineCreateFont(height, angle, face, style);
    int32_t lines = TextCountLines(string);
    platform::DeviceContext* dc = MeasuringContext();
    // In text mode one logical unit is one pixel, so the extents come back unscaled and the
    // division by scaleX below is the only conversion. The old mode is put back because the
    // context is shared between calls.
    platform::MapMode mapMode = dc->SetMapMode(platform::MapMode::Text);
    platform::FontPtr previous = dc->SelectObject(font);
    int32_t widest = 0;
    for (int32_t i = 1; i <= lines; ++i) {
        char line[kLineSize];
        int32_t length = TextGetLine(string, line, sizeof line, i);
        if (style & 0x40) {
            TextUpperCase(line);
        }
        platform::TextSize size;
        TextEngineMeasure(dc, line, length, &size, true);
        widest = std::max(widest, size.cx);
    }
    dc->SetMapMode(mapMode);
    if (previous) {
        dc->SelectObject(previous);
    }
    return widest / e.scaleX;
}

KDDB_API int32_t TextEngineGetAveWidth(void) {
    return Engine().aveWidth;
}

KDDB_API void TextEngineDrawInBox(platform::DeviceContext* dc, double x, double y, double w, double h,
                                  double a, double, double, double, const char* face, uint16_t style,
                                  const char* string, uint16_t code, TextCaret* caret) {
    EngineState& e = Engine();
    // Without a height there is nothing to draw, and the caret shrinks to the box's corner. This
    // comes before the ready test, so the caret is set even then; the exits further down leave it
    // untouched.
    if (h == 0.0) {
        if (caret) {
            caret->startX = caret->endX = Trunc((x - e.originX) * e.scaleX);
            caret->startY = caret->endY = Trunc((y - e.originY) * e.scaleY);
        }
        return;
    }
    if (std::fabs(e.scaleY * h) > kLargestHeight) {
        if (caret) {
            caret->startX = caret->startY = caret->endX = caret->endY = 0;
        }
        return;
    }
    bool empty = !string || !*string;
    if (!e.ready || !dc) {
        return;
    }
    if (e.xorMode && std::fabs(a) < kLeastAngle) {
        a = kLeastAngle;
    }
    double c = std::cos(a);
    double s = std::sin(a);
    double sx = e.scaleX;
    double sy = e.scaleY;
    if (style & 0x1000) {
        double x0 = (x - e.originX) * sx + 0.5;
        double y0 = (y - e.originY) * sy + 0.5;
        // The box's width and height vectors, turned by the angle. With scales 2 and -2, no
        // rotation and a 10 by 5 box at the origin, wx is 20 and hx is -10, so the corners are
        // (0,0), (20,0), (20,10) and (0,10).
        double wx = sx * c * w, wy = sx * s * w, hx = sy * c * h, hy = sy * s * h;
        DrawBoxOutline(dc, {Trunc(x0), Trunc(y0), Trunc(x0 + wx), Trunc(y0 - wy), Trunc(x0 - hy + wx),
                            Trunc(y0 - hx - wy), Trunc(x0 - hy), Trunc(y0 - hx)});
    }
    // An empty text counts as one line, so its caret gets the full height of the box.
    int32_t lines = empty ? 1 : TextCountLines(string);
    double lineHeight = h / lines;
    if (std::fabs(lineHeight * sx) < 1.0) {
        return;
    }
    if (AppGetTextGreeking(AppGetCurrentApp())) {
        // The floor is 4 logical units brought into drawing units: at a scale of 2, lines up to 2
        // units high are replaced by the outline of the box.
        double greeking = std::max(e.greekingSize, kGreekingFloor / sx);
        e.greekingSize = greeking;
        if (lineHeight <= greeking) {
            int32_t bx = Trunc((x - e.originX) * sx), by = Trunc((y - e.originY) * sy);
            int32_t wx = Trunc(sx * c * w), wy = Trunc(sx * s * w), hx = Trunc(sy * c * h),
                    hy = Trunc(sy * s * h);
            DrawBoxOutline(dc, {bx, by, bx + wx, by - wy, bx + wx - hy, by - hx - wy, bx - hy, by - hx});
            return;
        }
    }

    // Width fitting: the average character width is searched until the widest line fills the box.
    const char* text = empty ? "" : string;
    // The search starts from the natural width, whose average character width is then read from
    // the metrics.
    e.charWidth = 0.0;
    platform::FontPtr font = TextEngineCreateFont(lineHeight, a, face, style);
    platform::FontPtr previous = dc->SelectObject(font);
    platform::TextMetrics metrics;
    dc->GetTextMetrics(&metrics);
    // lo is the largest width measured to fit, 0 before there is one; hi is the largest not yet
    // ruled out. They are 64-bit because hi - lo + 1 would overflow 32 bits at the start.
    int64_t lo = 0;
    int64_t hi = INT32_MAX;
    int64_t current = metrics.aveCharWidth;
    auto remake = [&](int64_t width) {
        // The added half survives the scaling back in TextEngineCreateFont: 20 becomes 20.5 and
        // truncates to 20, where a bare 20 could come back as 19.999 and give 19.
        e.charWidth = (static_cast<double>(width) + 0.5) / sx;
        font = TextEngineCreateFont(lineHeight, a, face, style);
        dc->SelectObject(font);
    };
    // Scales the width in proportion and narrows the bounds. For a box 100 wide, a natural width
    // of 10 that measures 50 leads to 20; if that measures 104, hi becomes 19 and 20 / 104 * 100 +
    // 0.5 gives 19; if that measures 98.8, lo meets hi and 19 stays.
    for (int pass = 0; pass < kFittingPasses; ++pass) {
        e.charWidth = (static_cast<double>(current) + 0.5) / sx;
        double widest = WidestLine(dc, text, lines, style);
        int64_t next = 0;
        if (widest > w) {
            hi = std::min(hi, current - 1);
            if (hi <= lo) {
                hi = lo;
                break;
            }
            next = Refit(current, widest, w);
            if (next <= lo) {
                // The proportional guess fell to a width already known to fit, so the range
                // between the bounds is halved instead.
                next = lo + (hi - lo + 1) / 2;
            }
            // The overshoot is under half a unit of width and no whole step would improve it, so
            // it is accepted: 20 measuring 101 for 100 gives 20.3, again 20.
            if (next == current) {
                lo = hi = current;
                break;
            }
        } else {
            // Within one percent of the box is close enough, and a line without width cannot be
            // scaled.
            if (widest >= 0.99 * w || widest <= 0.0) {
                lo = hi = current;
                break;
            }
            lo = std::max(lo, current);
            if (hi == lo) {
                break;
            }
            next = Refit(current, widest, w);
            if (next <= lo) {
                // Rounding gave no progress although the text is still too narrow; hi is above lo
                // here, so one step up stays in range.
                next = lo + 1;
            } else if (next > hi) {
                next = lo + (hi - lo + 1) / 2;
            }
        }
        current = next;
        remake(current);
    }
    // The search ended on a width that was too large, and its font is still selected, so the font
    // for the remaining bound takes its place.
    if (hi < current) {
        remake(hi == lo ? hi : (lo > 0 ? lo : hi / 2));
    }

    // The lines, each aligned in the box, from the top down.
    dc->GetTextMetrics(&metrics);
    e.aveWidth = metrics.aveCharWidth;
    // The positions below are the top-left corners of the line cells, so the device must align
    // text that way; the caller's setting is restored at the end.
    uint32_t alignment = dc->SetTextAlign(platform::kTextAlignLeft | platform::kTextAlignTop);
    const char* cursor = text;
    for (int32_t i = 1; i <= lines; ++i) {
        char line[kLineSize];
        int32_t length = TextNextLine(&cursor, line, sizeof line);
        if (style & 0x40) {
            TextUpperCase(line);
        }
        double lineWidth = 0.0;
        double offset = 0.0;
        // Bit 1 centres, bit 2 alone aligns right, neither aligns left. A line of 60 in a box of
        // 100 is moved by 20 or by 40.
        if ((code & 3) != 0 && !empty) {
            platform::TextSize size;
            TextEngineMeasure(dc, line, length, &size, true);
            lineWidth = size.cx / sx;
            offset = w - lineWidth;
            if (code & 1) {
                offset /= 2.0;
            }
        }
        double down = (i - 1) * lineHeight;
        // offset runs along the base line and down runs across it, both turned by the angle.
        // Drawing units grow upwards, so later lines get a smaller y; the added 0.5 rounds
        // positive positions to the nearest unit.
        int32_t lx = Trunc((x + offset * c + down * s - e.originX) * sx + 0.5);
        int32_t ly = Trunc((y + offset * s - down * c - e.originY) * sy + 0.5);
        if (!caret) {
            if (style & 0x8) {
                continue; // hidden
            }
            // Text output ignores the pen's raster operation, so under any other mode the outlines
            // are stroked with the pen instead.
            if (static_cast<int32_t>(dc->GetRop2()) != kCopyPen) {
                StrokeLine(dc, lx, ly, line, length);
            } else {
                dc->TextOut(lx, ly, line, static_cast<size_t>(length));
            }
        } else if (i == lines) {
            // A left-aligned line has not been measured yet, because its position did not need the
            // width.
            if (lineWidth == 0.0 && !empty) {
                platform::TextSize size;
                TextEngineMeasure(dc, line, length, &size, true);
                lineWidth = size.cx / sx;
            }
            // The caret stands an eighth of the line height behind the text: height 16 and width
            // 80 at a scale of 2 give (2 + 80) * 2 = 164.
            double k = (lineHeight / 8.0 + lineWidth) * sx;
            caret->endX = lx + Trunc(k * c);
            caret->endY = ly - Trunc(k * s);
            // The end point is level with the top of the line; the start lies one line height
            // away, at a right angle to the base line.
            caret->startX = caret->endX - Trunc(sy * lineHeight * s);
            caret->startY = caret->endY - Trunc(sy * lineHeight * c);
        }
    }
    dc->SetTextAlign(alignment);
    if (previous) {
        dc->SelectObject(previous);
    }
}

KDDB_API void TextDraw(Graphic* text, const Matrix* matrix, Viewport* viewport, TextCaret* caret) {
    if (!text || !viewport) {
        return;
    }
    EngineState& e = Engine();
    TextEngineSetup(viewport->originX, viewport->originY, viewport->scaleX, viewport->scaleY);
    char face[256] = {};
    GraphicGetTextFont(text, face, sizeof face);
    e.greekingSize = viewport->greekingSize;
    e.xorMode = viewport->rop != kCopyPen;
    // The height first: without a matrix it puts the box right, which the other measures then read.
    double h = TextGetH(text, matrix);
    double a = TextGetA(text, matrix);
    platform::DeviceContext* dc = viewport->dc;
    if (std::fabs(a) < kLeastAngle && dc && (dc->GetDeviceCaps(platform::DeviceCap::Technology) & 2)) {
        a = kLeastAngle; // raster printers
    }
    // C++ leaves the order in which arguments are evaluated open, so the height has to be read
    // into its variable before this call.
    TextEngineDrawInBox(dc, TextGetTopLeftX(text, matrix), TextGetTopLeftY(text, matrix),
                        TextGetW(text, matrix), h, a, 0.0, 0.0, 0.0, face, GraphicGetTextStyle(text),
                        prGraphicGetInfoBuffer(text), GraphicGetTextFormat(text), caret);
}

// Applies the same limit as TextEngineDrawInBox, so a caller can learn beforehand whether the text
// would be shown as an outline. It also leaves the viewport's mapping in the shared state.
KDDB_API int32_t TextIsGreek(Graphic* text, const Matrix* matrix, Viewport* viewport) {
    if (!text || !viewport) {
        return 1;
    }
    EngineState& e = Engine();
    TextEngineSetup(viewport->originX, viewport->originY, viewport->scaleX, viewport->scaleY);
    e.greekingSize = viewport->greekingSize;
    const char* string = prGraphicGetInfoBuffer(text);
    // TextCountLines gives 0 for null, which would make the division below one by zero.
    int32_t lines = string && *string ? TextCountLines(string) : 1;
    double lineHeight = TextGetH(text, matrix) / lines;
    if (!AppGetTextGreeking(AppGetCurrentApp())) {
        return 0;
    }
    if (!e.ready) {
        return 1; // no mapping: nothing can be read
    }
    double greeking = std::max(e.greekingSize, kGreekingFloor / e.scaleX);
    e.greekingSize = greeking;
    return lineHeight <= greeking ? 1 : 0;
}
