// A device context that draws nothing and keeps a log of the drawing calls made on it, in logical
// coordinates, for tests of the code that drives devices.
#pragma once

#include <string>
#include <vector>

#include "platform/DeviceContext.h"

namespace platform {

struct RecordedCall {
    std::string name;      // "MoveTo", "LineTo", "Polyline", "PolylineTo", "Polygon", "PolyPolygon",
                           // "Arc", "Rectangle", "Ellipse", "Chord", "Pie", "SetPixel", "FillRect",
                           // "InvertRect", "PatBlt", "TextOut", "ExtTextOut", "StretchDIBits"
    std::vector<int> args; // the integer arguments in order; point lists as x0, y0, x1, y1, ...
                           // (PolyPolygon: the counts first, then the points)
    std::string text;      // the characters of the text calls
    ColorRef penColor = 0; // the selected pen's colour and the raster operation at the call
    RasterOp2 rop = RasterOp2::CopyPen;
};

class RecordingContext : public DeviceContext {
public:
    explicit RecordingContext(const DeviceMetrics& metrics = DeviceMetrics{});

    const std::vector<RecordedCall>& Calls() const { return calls_; }
    void Clear() { calls_.clear(); }
    // How many calls of that name were made.
    size_t Count(const std::string& name) const;

    Point MoveTo(int x, int y) override;
    bool LineTo(int x, int y) override;
    bool Polyline(const Point* points, size_t count) override;
    bool PolylineTo(const Point* points, size_t count) override;
    bool Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) override;
    bool Polygon(const Point* points, size_t count) override;
    bool PolyPolygon(const Point* points, const int* counts, size_t polygonCount) override;
    bool Rectangle(int left, int top, int right, int bottom) override;
    bool Ellipse(int left, int top, int right, int bottom) override;
    bool Chord(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) override;
    bool Pie(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) override;
    ColorRef SetPixel(int x, int y, ColorRef color) override;
    bool FillRect(const Rect& rect, const Brush* brush) override;
    bool InvertRect(const Rect& rect) override;
    bool PatBlt(int x, int y, int width, int height, RasterOp3 rop) override;
    bool TextOut(int x, int y, const char* text, size_t count) override;
    bool ExtTextOut(int x, int y, uint32_t options, const Rect* rect, const char* text, size_t count,
                    const int* dx) override;
    int StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                      const uint8_t* packedDib, size_t size, RasterOp3 rop) override;

private:
    RecordedCall& Log(const char* name, std::vector<int> args);
    std::vector<RecordedCall> calls_;
};

} // namespace platform
