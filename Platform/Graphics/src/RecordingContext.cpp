/*
 * Keeps a list of drawing calls in memory, so that a caller can later check what was drawn, in
 * which order and with which arguments. An override first appends a record through Log and then
 * passes the same arguments to the DeviceContext method of the same name, whose result it returns;
 * SetPixel alone stops after the record. Since the record is made first, it holds the pen colour
 * and raster operation in force when the call arrived, and a call that the base class then rejects
 * is still counted.
 */
#include "platform/RecordingContext.h"

#include <algorithm>

namespace platform {

namespace {

// Flattens the points to x, y pairs: (1,2), (3,4) becomes 1, 2, 3, 4. With a count of zero the
// pointer is never read, so it may be null then.
std::vector<int> PointArgs(const Point* points, size_t count) {
    std::vector<int> args;
    args.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        args.push_back(points[i].x);
        args.push_back(points[i].y);
    }
    return args;
}

} // namespace

RecordingContext::RecordingContext(const DeviceMetrics& metrics) : DeviceContext(metrics) {}

// Matches the whole name, case included, against the literal that each override gives to Log; an
// unknown name counts zero.
size_t RecordingContext::Count(const std::string& name) const {
    return static_cast<size_t>(
        std::count_if(calls_.begin(), calls_.end(), [&](const RecordedCall& c) { return c.name == name; }));
}

// Returns the stored record so that the text calls can add their string to it. They use the
// reference within the same statement, before another record is appended.
RecordedCall& RecordingContext::Log(const char* name, std::vector<int> args) {
    RecordedCall call;
    call.name = name;
    call.args = std::move(args);
    // Without a pen the colour is recorded as 0, the same value as a black pen gives.
    call.penColor = CurrentPen() ? CurrentPen()->Color() : 0;
    call.rop = GetRop2();
    calls_.push_back(std::move(call));
    return calls_.back();
}

Point RecordingContext::MoveTo(int x, int y) {
    Log("MoveTo", {x, y});
    // The qualified call goes straight to the base version; an unqualified one would come back
    // here and recurse.
    return DeviceContext::MoveTo(x, y);
}

bool RecordingContext::LineTo(int x, int y) {
    Log("LineTo", {x, y});
    return DeviceContext::LineTo(x, y);
}

bool RecordingContext::Polyline(const Point* points, size_t count) {
    Log("Polyline", PointArgs(points, count));
    return DeviceContext::Polyline(points, count);
}

bool RecordingContext::PolylineTo(const Point* points, size_t count) {
    Log("PolylineTo", PointArgs(points, count));
    return DeviceContext::PolylineTo(points, count);
}

bool RecordingContext::Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                           int yEnd) {
    // The box takes args 0 to 3, the start point 4 and 5, the end point 6 and 7. Chord and Pie use
    // the same layout.
    Log("Arc", {left, top, right, bottom, xStart, yStart, xEnd, yEnd});
    return DeviceContext::Arc(left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

bool RecordingContext::Polygon(const Point* points, size_t count) {
    Log("Polygon", PointArgs(points, count));
    return DeviceContext::Polygon(points, count);
}

bool RecordingContext::PolyPolygon(const Point* points, const int* counts, size_t polygonCount) {
    // The counts come first and the coordinates after them: counts {3, 4} give 2 + 14 = 16
    // numbers.
    std::vector<int> args(counts, counts + polygonCount);
    size_t total = 0;
    for (size_t i = 0; i < polygonCount; ++i) {
        // A negative count would turn into a huge size_t, so it adds no points, though its raw
        // value stays in the args.
        total += counts[i] > 0 ? static_cast<size_t>(counts[i]) : 0;
    }
    std::vector<int> pointArgs = PointArgs(points, total);
    args.insert(args.end(), pointArgs.begin(), pointArgs.end());
    Log("PolyPolygon", std::move(args));
    return DeviceContext::PolyPolygon(points, counts, polygonCount);
}

bool RecordingContext::Rectangle(int left, int top, int right, int bottom) {
    Log("Rectangle", {left, top, right, bottom});
    return DeviceContext::Rectangle(left, top, right, bottom);
}

bool RecordingContext::Ellipse(int left, int top, int right, int bottom) {
    Log("Ellipse", {left, top, right, bottom});
    return DeviceContext::Ellipse(left, top, right, bottom);
}

bool RecordingContext::Chord(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                             int yEnd) {
    Log("Chord", {left, top, right, bottom, xStart, yStart, xEnd, yEnd});
    return DeviceContext::Chord(left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

bool RecordingContext::Pie(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                           int yEnd) {
    Log("Pie", {left, top, right, bottom, xStart, yStart, xEnd, yEnd});
    return DeviceContext::Pie(left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

ColorRef RecordingContext::SetPixel(int x, int y, ColorRef color) {
    Log("SetPixel", {x, y, static_cast<int>(color)});
    // Reports the requested colour as the one set, without asking the base class.
    return color;
}

bool RecordingContext::FillRect(const Rect& rect, const Brush* brush) {
    Log("FillRect", {rect.left, rect.top, rect.right, rect.bottom});
    return DeviceContext::FillRect(rect, brush);
}

bool RecordingContext::InvertRect(const Rect& rect) {
    Log("InvertRect", {rect.left, rect.top, rect.right, rect.bottom});
    return DeviceContext::InvertRect(rect);
}

bool RecordingContext::PatBlt(int x, int y, int width, int height, RasterOp3 rop) {
    // The ternary operation is the fifth argument; the record's own rop field holds the binary one
    // from GetRop2.
    Log("PatBlt", {x, y, width, height, static_cast<int>(rop)});
    return DeviceContext::PatBlt(x, y, width, height, rop);
}

bool RecordingContext::TextOut(int x, int y, const char* text, size_t count) {
    // The explicit length keeps embedded zero bytes and needs no terminator. Null text is stored
    // as an empty string.
    Log("TextOut", {x, y}).text.assign(text ? text : "", text ? count : 0);
    return DeviceContext::TextOut(x, y, text, count);
}

bool RecordingContext::ExtTextOut(int x, int y, uint32_t options, const Rect* rect, const char* text,
                                  size_t count, const int* dx) {
    // Three numbers without a rectangle, seven with one, so the length tells the two cases apart.
    // The dx spacing is not recorded.
    std::vector<int> args{x, y, static_cast<int>(options)};
    if (rect) {
        args.insert(args.end(), {rect->left, rect->top, rect->right, rect->bottom});
    }
    Log("ExtTextOut", std::move(args)).text.assign(text ? text : "", text ? count : 0);
    return DeviceContext::ExtTextOut(x, y, options, rect, text, count, dx);
}

int RecordingContext::StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth,
                                    int srcHeight, const uint8_t* packedDib, size_t size, RasterOp3 rop) {
    // Only the two rectangles are logged, not the bitmap data or the raster operation.
    Log("StretchDIBits", {x, y, width, height, xSrc, ySrc, srcWidth, srcHeight});
    return DeviceContext::StretchDIBits(x, y, width, height, xSrc, ySrc, srcWidth, srcHeight, packedDib, size,
                                        rop);
}

} // namespace platform
