// The raster context: drawing into 32-bit pixels with exact raster operations.
#include "PaintSupport.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace platform {

namespace {

DeviceMetrics MetricsOf(const QImage& image, int pixelsPerInch) {
    DeviceMetrics m;
    m.technology = DeviceTechnology::RasterDisplay;
    m.widthPixels = image.width();
    m.heightPixels = image.height();
    m.pixelsPerInchX = pixelsPerInch > 0 ? pixelsPerInch : 96;
    m.pixelsPerInchY = m.pixelsPerInchX;
    m.bitsPerPixel = 32;
    return m;
}

// Visibility test for device pixels, quick for a rectangular clip.
class Visibility {
public:
    explicit Visibility(const QRegion& region) : region_(region), simple_(region.rectCount() == 1) {
        box_ = region.boundingRect();
    }
    bool Contains(int x, int y) const {
        if (!box_.contains(x, y)) {
            return false;
        }
        return simple_ || region_.contains(QPoint(x, y));
    }
    const QRect& Box() const { return box_; }

private:
    const QRegion& region_;
    bool simple_;
    QRect box_;
};

uint32_t Quantise(uint32_t rgb) {
    int luminance = (int(qRed(rgb)) * 30 + int(qGreen(rgb)) * 59 + int(qBlue(rgb)) * 11) / 100;
    return luminance >= 128 ? 0xFFFFFF : 0;
}

} // namespace

RasterContext::RasterContext(QImage& image, int pixelsPerInch)
    : DeviceContext(MetricsOf(image, pixelsPerInch)) {
    if (!image.isNull() && image.format() != QImage::Format_RGB32) {
        image.convertTo(QImage::Format_RGB32);
    }
    surface_ = &image;
}

RasterContext::RasterContext() : DeviceContext(DeviceMetrics{}) {
    memoryContext_ = true;
    auto initial = std::make_shared<Bitmap>(1, 1, true);
    state_.bitmap = initial;
    AttachBitmap(initial);
    metrics_.bitsPerPixel = 32; // what the context is compatible with: the true colour display
}

RasterContext::~RasterContext() = default;

bool RasterContext::AttachBitmap(const BitmapPtr& bitmap) {
    if (!bitmap || bitmap->Image().isNull()) {
        return false;
    }
    surface_ = &bitmap->Image();
    monochrome_ = bitmap->IsMonochrome();
    metrics_.widthPixels = surface_->width();
    metrics_.heightPixels = surface_->height();
    return true;
}

ColorRef RasterContext::SetPixel(int x, int y, ColorRef color) {
    Point d = LogicalToDevice(Point{x, y});
    if (surface_ == nullptr || !VisibleRegion().contains(QPoint(d.x, d.y))) {
        return kInvalidColor;
    }
    uint32_t rgb = ToQRgb(ResolveColor(color)) & 0xFFFFFF;
    if (monochrome_) {
        rgb = Quantise(rgb);
    }
    reinterpret_cast<QRgb*>(surface_->scanLine(d.y))[d.x] = 0xFF000000u | rgb;
    return FromQRgb(rgb);
}

ColorRef RasterContext::GetPixel(int x, int y) const {
    Point d = LogicalToDevice(Point{x, y});
    if (surface_ == nullptr || !VisibleRegion().contains(QPoint(d.x, d.y))) {
        return kInvalidColor;
    }
    return FromQRgb(reinterpret_cast<const QRgb*>(surface_->constScanLine(d.y))[d.x]);
}

void RasterContext::PlotThinLines(const Figure& figure, const QRegion& visible, QImage* layer,
                                  QPoint layerOrigin) {
    const Pen& pen = *state_.pen;
    const std::vector<int>& runs = DashRuns(pen.Style());
    int64_t period = 0;
    for (int r : runs) {
        period += r;
    }
    uint32_t color = ToQRgb(ResolveColor(pen.Color())) & 0xFFFFFF;
    uint32_t bk = ToQRgb(ResolveColor(state_.bkColor)) & 0xFFFFFF;
    bool opaque = state_.bkMode == BackgroundMode::Opaque;
    RasterOp2 rop = state_.rop2;
    Visibility visibility(visible);
    QRect limit = visibility.Box();
    int64_t base = figure.continuesStyle ? stylePosition_ : 0;

    auto plotSegment = [&](Point a, Point b) {
        int64_t n = StepLine(a.x, a.y, b.x, b.y, &limit, [&](int x, int y, int64_t step) {
            bool on = true;
            if (period > 0) {
                int64_t k = (base + step) % period;
                size_t run = 0;
                while (k >= runs[run]) {
                    k -= runs[run];
                    ++run;
                }
                on = run % 2 == 0;
            }
            if ((!on && !opaque) || !visibility.Contains(x, y)) {
                return;
            }
            uint32_t c = on ? color : bk;
            if (layer != nullptr) {
                int lx = x - layerOrigin.x();
                int ly = y - layerOrigin.y();
                if (lx >= 0 && ly >= 0 && lx < layer->width() && ly < layer->height()) {
                    reinterpret_cast<QRgb*>(layer->scanLine(ly))[lx] = 0xFF000000u | c;
                }
                return;
            }
            QRgb* p = reinterpret_cast<QRgb*>(surface_->scanLine(y)) + x;
            uint32_t result = ApplyRasterOp2(rop, c, *p & 0xFFFFFF);
            *p = 0xFF000000u | (monochrome_ ? Quantise(result) : result);
        });
        base += n;
        if (period > 0) {
            base %= period;
        }
    };
    for (size_t i = 0; i < figure.lines.size(); ++i) {
        const std::vector<Point>& line = figure.lines[i];
        for (size_t j = 0; j + 1 < line.size(); ++j) {
            plotSegment(line[j], line[j + 1]);
        }
        if (figure.closed[i] && line.size() >= 2) {
            plotSegment(line.back(), line.front());
        }
    }
    if (figure.continuesStyle) {
        stylePosition_ = int(base);
    }
}

bool RasterContext::DrawFigure(const Figure& figure) {
    if (surface_ == nullptr || surface_->isNull()) {
        return false;
    }
    RasterOp2 rop = state_.rop2;
    QRegion visible = VisibleRegion();
    if (visible.isEmpty() || rop == RasterOp2::Nop) {
        return true;
    }
    const Pen* pen = state_.pen.get();
    const Brush* brush = state_.brush.get();
    bool hasPen = pen != nullptr && pen->Style() != PenStyle::Null;
    bool hasFill = figure.fill != nullptr && brush != nullptr && brush->Style() != BrushStyle::Null;
    int penWidth = DevicePenWidth();
    bool thin = penWidth <= 1;
    bool thinLines = hasPen && thin && !figure.lines.empty();
    bool paintedLines = hasPen && !thin && !figure.lines.empty();
    bool paintedCurve = hasPen && figure.curve != nullptr;

    if (!hasFill && !paintedLines && !paintedCurve) {
        if (thinLines) {
            PlotThinLines(figure, visible, nullptr, QPoint());
        }
        return true;
    }

    // What QPainter draws: the fill, wide lines and curves.
    auto paint = [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setClipRegion(visible);
        painter.setBrushOrigin(state_.brushOrigin.x, state_.brushOrigin.y);
        if (hasFill) {
            BrushColors colors{ResolveColor(brush->Color()), ResolveColor(state_.bkColor),
                               ResolveColor(state_.textColor), state_.bkMode == BackgroundMode::Opaque};
            painter.fillPath(*figure.fill, MakeQBrush(*brush, colors));
        }
        if (!paintedLines && !paintedCurve) {
            return;
        }
        QPen qpen(ToQColor(ResolveColor(pen->Color())));
        if (thin) {
            qpen.setWidth(0);
            const std::vector<int>& runs = DashRuns(pen->Style());
            if (!runs.empty()) {
                QList<qreal> pattern;
                for (int r : runs) {
                    pattern.append(r);
                }
                qpen.setDashPattern(pattern);
                painter.setBackgroundMode(state_.bkMode == BackgroundMode::Opaque ? Qt::OpaqueMode
                                                                                  : Qt::TransparentMode);
                painter.setBackground(ToQColor(ResolveColor(state_.bkColor)));
            }
        } else {
            // Wide pens are solid, with round ends and joins.
            qpen.setWidth(penWidth);
            qpen.setCapStyle(Qt::RoundCap);
            qpen.setJoinStyle(Qt::RoundJoin);
        }
        if (paintedLines) {
            QPainterPath path;
            for (size_t i = 0; i < figure.lines.size(); ++i) {
                const std::vector<Point>& line = figure.lines[i];
                path.moveTo(line[0].x + 0.5, line[0].y + 0.5);
                for (size_t j = 1; j < line.size(); ++j) {
                    path.lineTo(line[j].x + 0.5, line[j].y + 0.5);
                }
                if (figure.closed[i]) {
                    path.closeSubpath();
                }
            }
            painter.strokePath(path, qpen);
        }
        if (paintedCurve) {
            painter.strokePath(*figure.curve, qpen);
        }
    };

    if (rop == RasterOp2::CopyPen && !monochrome_) {
        {
            QPainter painter(surface_);
            paint(painter);
        }
        if (thinLines) {
            PlotThinLines(figure, visible, nullptr, QPoint());
        }
        return true;
    }

    // Any other operation: draw the figure into a layer, then apply the operation once per covered pixel.
    QRectF extent;
    if (figure.fill != nullptr) {
        extent |= figure.fill->boundingRect();
    }
    if (figure.curve != nullptr) {
        extent |= figure.curve->boundingRect();
    }
    for (const auto& line : figure.lines) {
        for (const Point& p : line) {
            extent |= QRectF(p.x, p.y, 1, 1);
        }
    }
    int margin = penWidth + 2;
    QRect bounds = extent.toAlignedRect().adjusted(-margin, -margin, margin, margin) & visible.boundingRect();
    if (bounds.isEmpty()) {
        return true;
    }
    QImage layer(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(0);
    {
        QPainter painter(&layer);
        painter.translate(-bounds.topLeft());
        paint(painter);
    }
    if (thinLines) {
        PlotThinLines(figure, visible, &layer, bounds.topLeft());
    }
    for (int y = 0; y < layer.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(surface_->scanLine(y + bounds.top())) + bounds.left();
        for (int x = 0; x < layer.width(); ++x) {
            if (qAlpha(src[x]) == 0) {
                continue;
            }
            uint32_t result = ApplyRasterOp2(rop, src[x] & 0xFFFFFF, dst[x] & 0xFFFFFF);
            dst[x] = 0xFF000000u | (monochrome_ ? Quantise(result) : result);
        }
    }
    return true;
}

bool RasterContext::DeviceBlit(const Blit& blit) {
    if (surface_ == nullptr || surface_->isNull()) {
        return false;
    }
    bool usesSource = RasterOp3UsesSource(blit.rop);
    bool usesPattern = RasterOp3UsesPattern(blit.rop);
    BrushColors colors{blit.brush ? ResolveColor(blit.brush->Color()) : 0, ResolveColor(state_.bkColor),
                       ResolveColor(state_.textColor),
                       !blit.honourBkMode || state_.bkMode == BackgroundMode::Opaque};
    PatternSampler pattern(blit.brush, colors, state_.brushOrigin);
    if (usesPattern && pattern.IsNull()) {
        return true; // a null brush paints nothing
    }
    if (usesSource && (blit.source == nullptr || blit.src.IsEmpty())) {
        return false;
    }
    // Copy the part of the source inside its surface first: it may be this very surface.
    QImage source;
    QRect sourceArea;
    if (usesSource) {
        sourceArea =
            QRect(blit.src.left, blit.src.top, blit.src.Width(), blit.src.Height()) & blit.source->rect();
        if (sourceArea.isEmpty()) {
            return true;
        }
        source = blit.source->copy(sourceArea);
        if (source.format() != QImage::Format_RGB32) {
            source.convertTo(QImage::Format_RGB32);
        }
    }
    uint32_t textRgb = ToQRgb(colors.textColor) & 0xFFFFFF;
    uint32_t bkRgb = ToQRgb(colors.bkColor) & 0xFFFFFF;
    uint32_t sourceBkRgb = ToQRgb(blit.sourceBkColor) & 0xFFFFFF;

    QRegion visible =
        VisibleRegion() & QRect(blit.dest.left, blit.dest.top, blit.dest.Width(), blit.dest.Height());
    int64_t dw = blit.dest.Width();
    int64_t dh = blit.dest.Height();
    int64_t sw = blit.src.Width();
    int64_t sh = blit.src.Height();
    for (const QRect& r : visible) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(surface_->scanLine(y));
            const QRgb* sourceRow = nullptr;
            if (usesSource) {
                // The source pixel whose span holds the centre of the destination pixel.
                int64_t v = ((int64_t(y) - blit.dest.top) * 2 + 1) * sh / (2 * dh);
                int64_t sy = blit.src.top + (blit.mirrorY ? sh - 1 - v : v);
                if (sy < sourceArea.top() || sy > sourceArea.bottom()) {
                    continue;
                }
                sourceRow = reinterpret_cast<const QRgb*>(source.constScanLine(int(sy - sourceArea.top())));
            }
            for (int x = r.left(); x <= r.right(); ++x) {
                uint32_t s = 0;
                if (usesSource) {
                    int64_t u = ((int64_t(x) - blit.dest.left) * 2 + 1) * sw / (2 * dw);
                    int64_t sx = blit.src.left + (blit.mirrorX ? sw - 1 - u : u);
                    if (sx < sourceArea.left() || sx > sourceArea.right()) {
                        continue;
                    }
                    s = sourceRow[sx - sourceArea.left()] & 0xFFFFFF;
                    if (blit.sourceMonochrome && !monochrome_) {
                        s = s == 0 ? textRgb : bkRgb;
                    } else if (monochrome_ && !blit.sourceMonochrome) {
                        s = s == sourceBkRgb ? 0xFFFFFF : 0;
                    }
                }
                uint32_t p = 0;
                if (usesPattern && !pattern.Sample(x, y, &p)) {
                    continue; // a transparent hatch background
                }
                uint32_t result = ApplyRasterOp3(blit.rop, p, s, row[x] & 0xFFFFFF);
                row[x] = 0xFF000000u | (monochrome_ ? Quantise(result) : result);
            }
        }
    }
    return true;
}

} // namespace platform
