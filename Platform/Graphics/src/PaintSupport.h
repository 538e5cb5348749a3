// Helpers shared by the contexts that draw: colours, brush patterns and pen dash patterns.
#pragma once

#include "platform/DeviceContext.h"

#include <QBrush>
#include <QColor>
#include <QImage>

#include <vector>

namespace platform {

inline QRgb ToQRgb(ColorRef c) {
    return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}
inline QColor ToQColor(ColorRef c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}
inline ColorRef FromQRgb(QRgb p) {
    return Rgb(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)));
}

// Steps along a line as LineDda does, calling `plot` with each pixel and its index along the line; with a
// limit only the pixels whose major-axis coordinate lies inside it are visited. Answers the number of
// pixels of the whole line.
int64_t StepLine(int x1, int y1, int x2, int y2, const QRect* limit,
                 const std::function<void(int x, int y, int64_t step)>& plot);

// The on/off runs, in pixels, of the dash styles of thin pens; empty for solid and null pens.
const std::vector<int>& DashRuns(PenStyle style);

// The colours a brush paints with in a context: resolved colours for the hatch or pattern, the
// background of hatches, and the text and background colours for monochrome patterns.
struct BrushColors {
    ColorRef color = 0;   // solid and hatch colour, resolved
    ColorRef bkColor = 0; // resolved
    ColorRef textColor = 0;
    bool opaque = true; // the hatch background is painted
};

// A Qt brush for the brush, aligned to device pixel (0, 0) when the painter's brush origin is there.
QBrush MakeQBrush(const Brush& brush, const BrushColors& colors);
// The cell that a hatch or pattern brush repeats, from the brush origin (a hatch's pixels between its
// lines are transparent when its background is not painted); null for other brushes.
QImage BrushCell(const Brush& brush, const BrushColors& colors);

// Samples a brush at device pixels, as blits and fills see it.
class PatternSampler {
public:
    PatternSampler(const Brush* brush, const BrushColors& colors, Point origin);
    bool IsNull() const { return null_; }
    // The colour at device pixel (x, y) as 0x00RRGGBB (QRgb layout); false for a transparent pixel.
    bool Sample(int x, int y, uint32_t* rgb) const;

private:
    bool null_ = true;
    BrushStyle style_ = BrushStyle::Null;
    HatchStyle hatch_ = HatchStyle::Horizontal;
    uint32_t color_ = 0;
    uint32_t bk_ = 0;
    bool opaque_ = true;
    QImage pattern_;
    Point origin_;
};

} // namespace platform
