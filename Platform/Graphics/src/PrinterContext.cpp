// The printer context: drawing through QPainter on a paged device.
#include "PaintSupport.h"

#include <QPainter>
#include <QPen>

namespace platform {

namespace {

// Size and resolution are read from the device, but the technology and the 24-bit depth are fixed,
// whatever depth the device itself reports.
DeviceMetrics MetricsOf(const QPaintDevice& device) {
    DeviceMetrics m;
    m.technology = DeviceTechnology::RasterPrinter;
    m.widthPixels = device.width();
    m.heightPixels = device.height();
    m.pixelsPerInchX = device.logicalDpiX();
    m.pixelsPerInchY = device.logicalDpiY();
    m.bitsPerPixel = 24;
    m.widthMm = device.widthMM();
    m.heightMm = device.heightMM();
    return m;
}

} // namespace

// The metrics are taken once, here, before any document starts. The device is held by reference
// and must outlive this context. An empty newPage is accepted and limits each document to one
// page.
PrinterContext::PrinterContext(QPaintDevice& device, std::function<bool()> newPage)
    : PagedContext(MetricsOf(device)), device_(device), newPage_(std::move(newPage)) {}

PrinterContext::~PrinterContext() {
    // Covers a document that was started but never ended: the painter is closed while the device
    // is still there.
    if (painter_ && painter_->isActive()) {
        painter_->end();
    }
}

bool PrinterContext::StartDoc() {
    if (painter_) {
        return false;
    }
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(&device_)) {
        return false;
    }
    // Stored only after begin() succeeds, so a non-null painter_ means an open document. The other
    // methods rely on that as their test.
    painter_ = std::move(painter);
    pageCount_ = 0;
    inPage_ = false;
    return true;
}

bool PrinterContext::StartPage() {
    if (!painter_ || inPage_) {
        return false;
    }
    // The device opens with its first page; every later one is asked for.
    if (pageCount_ > 0 && (!newPage_ || !newPage_())) {
        return false;
    }
    // Counted only once the new page was granted, so a refused page leaves the state as it was and
    // StartPage can be called again.
    ++pageCount_;
    inPage_ = true;
    return true;
}

bool PrinterContext::EndPage() {
    if (!painter_ || !inPage_) {
        return false;
    }
    inPage_ = false;
    return true;
}

bool PrinterContext::EndDoc() {
    if (!painter_) {
        return false;
    }
    // A page still open is closed along with the document.
    inPage_ = false;
    bool ok = painter_->end();
    // Dropped even when end() reports failure, so that StartDoc can open another document.
    painter_.reset();
    return ok;
}

// Fills first and strokes second, so the outline lies over the edge of the fill. A null brush or
// pen skips its half and the call still succeeds.
bool PrinterContext::DrawFigure(const Figure& figure) {
    if (!painter_ || !inPage_) {
        return false;
    }
    if (state_.rop2 == RasterOp2::Nop) {
        return true;
    }
    QPainter& painter = *painter_;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (state_.clip) {
        painter.setClipRegion(VisibleRegion());
    }
    painter.setBrushOrigin(state_.brushOrigin.x, state_.brushOrigin.y);
    const Brush* brush = state_.brush.get();
    if (figure.fill != nullptr && brush != nullptr && brush->Style() != BrushStyle::Null) {
        BrushColors colors{ResolveColor(brush->Color()), ResolveColor(state_.bkColor),
                           ResolveColor(state_.textColor), state_.bkMode == BackgroundMode::Opaque};
        painter.fillPath(*figure.fill, MakeQBrush(*brush, colors));
    }
    const Pen* pen = state_.pen.get();
    if (pen != nullptr && pen->Style() != PenStyle::Null) {
        int width = DevicePenWidth();
        QPen qpen(ToQColor(ResolveColor(pen->Color())));
        // Width 0 is Qt's cosmetic pen, one device pixel wide under any transform. Widths of 1 or
        // less use it; a width of 3 stays 3.
        qpen.setWidth(width <= 1 ? 0 : width);
        qpen.setCapStyle(Qt::RoundCap);
        qpen.setJoinStyle(Qt::RoundJoin);
        const std::vector<int>& runs = DashRuns(pen->Style());
        // Only thin pens are dashed; a wider pen is drawn solid whatever its style.
        if (width <= 1 && !runs.empty()) {
            QList<qreal> pattern;
            for (int r : runs) {
                pattern.append(r);
            }
            qpen.setDashPattern(pattern);
        }
        QPainterPath path;
        for (size_t i = 0; i < figure.lines.size(); ++i) {
            const std::vector<Point>& line = figure.lines[i];
            if (line.empty()) {
                continue;
            }
            // Half a pixel moves the line onto pixel centres: (3, 4) becomes (3.5, 4.5). The curve
            // below is added without this shift.
            path.moveTo(line[0].x + 0.5, line[0].y + 0.5);
            for (size_t j = 1; j < line.size(); ++j) {
                path.lineTo(line[j].x + 0.5, line[j].y + 0.5);
            }
            if (figure.closed[i]) {
                path.closeSubpath();
            }
        }
        if (figure.curve != nullptr) {
            path.addPath(*figure.curve);
        }
        painter.strokePath(path, qpen);
    }
    painter.restore();
    return true;
}

bool PrinterContext::PolylineRuns(const Point* points, const uint32_t* counts, size_t runCount) {
    if (points == nullptr || counts == nullptr) {
        return false;
    }
    Figure figure;
    // The comma order matters: points moves past run i before i changes. With counts 3, 1, 2 the
    // runs start at points 0, 3 and 4, and the single-point run is skipped but still stepped over.
    for (size_t i = 0; i < runCount; points += counts[i], ++i) {
        if (counts[i] >= 2) {
            // The run is copied first, so the conversion works on the figure's points and not on
            // the caller's.
            figure.lines.emplace_back(points, points + counts[i]);
            LogicalToDevice(figure.lines.back().data(), counts[i]);
            // Must stay in step with lines, because DrawFigure reads closed[i] for every non-empty
            // line.
            figure.closed.push_back(false);
        }
    }
    return figure.lines.empty() || DrawFigure(figure);
}

// Returns false when the operation cannot be printed. True with a null image means there is
// nothing to draw, which DeviceBlit treats as success.
bool DeviceContext::PrintableBlit(const Blit& blit, PrintedBlit* printed) const {
    *printed = PrintedBlit{};
    // A printer cannot read back what it printed: only operations that ignore the destination.
    uint32_t t = (blit.rop >> 16) & 0xFF;
    // Bit 0 of the index into the operation's truth table is the destination, so neighbouring bits
    // must match if it is ignored. 0xCC (copy source) gives 0x44 on both sides and passes; 0x88
    // (source AND destination) gives 0x44 against 0x00 and is refused.
    bool usesDest = ((t >> 1) & 0x55) != (t & 0x55);
    if (usesDest) {
        return false;
    }
    bool usesSource = RasterOp3UsesSource(blit.rop);
    BrushColors colors{blit.brush ? ResolveColor(blit.brush->Color()) : 0, ResolveColor(state_.bkColor),
                       ResolveColor(state_.textColor), true};
    PatternSampler pattern(blit.brush, colors, state_.brushOrigin);
    // Compute the result at source resolution, or one cell of the pattern without a source.
    QSize cell(1, 1);
    if (blit.brush != nullptr && blit.brush->Style() == BrushStyle::Hatched) {
        cell = QSize(8, 8);
    } else if (blit.brush != nullptr && blit.brush->Style() == BrushStyle::Pattern &&
               blit.brush->PatternBitmap()) {
        cell = QSize(std::min(blit.brush->PatternBitmap()->Width(), 1024),
                     std::min(blit.brush->PatternBitmap()->Height(), 1024));
    }
    QRect area = usesSource ? QRect(blit.src.left, blit.src.top, blit.src.Width(), blit.src.Height())
                            : QRect(QPoint(0, 0), cell);
    if (usesSource) {
        if (blit.source == nullptr) {
            return false;
        }
        area &= blit.source->rect();
        if (area.isEmpty()) {
            return true;
        }
    }
    QImage result(area.size(), QImage::Format_RGB32);
    uint32_t textRgb = ToQRgb(colors.textColor) & 0xFFFFFF;
    uint32_t bkRgb = ToQRgb(colors.bkColor) & 0xFFFFFF;
    for (int y = 0; y < area.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            uint32_t s = 0;
            if (usesSource) {
                s = blit.source->pixel(area.left() + x, area.top() + y) & 0xFFFFFF;
                if (blit.sourceMonochrome) {
                    s = s == 0 ? textRgb : bkRgb;
                }
            }
            uint32_t p = 0;
            if (usesSource) {
                pattern.Sample(blit.dest.left + x, blit.dest.top + y, &p);
            } else {
                // Adding the origin given to the sampler makes the cell begin at the pattern's own
                // start; DeviceBlit applies the origin when it tiles.
                pattern.Sample(x + state_.brushOrigin.x, y + state_.brushOrigin.y, &p);
            }
            // The destination is passed as 0, since operations that depend on it were refused
            // above.
            out[x] = 0xFF000000u | ApplyRasterOp3(blit.rop, p, s, 0);
        }
    }
    if (!usesSource && RasterOp3UsesPattern(blit.rop) && pattern.IsNull()) {
        return true;
    }
    printed->target = QRectF(blit.dest.left, blit.dest.top, blit.dest.Width(), blit.dest.Height());
    if (usesSource) {
        // The part of the destination that the clipped source area covers.
        double fx = double(blit.dest.Width()) / blit.src.Width();
        double fy = double(blit.dest.Height()) / blit.src.Height();
        // Mirroring swaps which clipped side counts. With a source 10 wide, clipped to its first 6
        // columns and drawn 20 wide, the target starts at 0 unmirrored, but at 4 * 2 = 8 mirrored.
        int offX = blit.mirrorX ? blit.src.left + blit.src.Width() - (area.left() + area.width())
                                : area.left() - blit.src.left;
        int offY = blit.mirrorY ? blit.src.top + blit.src.Height() - (area.top() + area.height())
                                : area.top() - blit.src.top;
        printed->target = QRectF(blit.dest.left + offX * fx, blit.dest.top + offY * fy, area.width() * fx,
                                 area.height() * fy);
        printed->image = result.mirrored(blit.mirrorX, blit.mirrorY);
    } else {
        printed->image = std::move(result);
        printed->tiled = true;
    }
    return true;
}

bool PrinterContext::DeviceBlit(const Blit& blit) {
    if (!painter_ || !inPage_) {
        return false;
    }
    PrintedBlit printed;
    if (!PrintableBlit(blit, &printed)) {
        return false;
    }
    if (printed.image.isNull()) {
        return true;
    }
    QPainter& painter = *painter_;
    painter.save();
    if (state_.clip) {
        painter.setClipRegion(VisibleRegion());
    }
    if (printed.tiled) {
        painter.setBrushOrigin(state_.brushOrigin.x, state_.brushOrigin.y);
        // The image brush repeats the cell at its own size across the target, while drawImage
        // below stretches the image to fit.
        painter.fillRect(printed.target, QBrush(printed.image));
    } else {
        painter.drawImage(printed.target, printed.image);
    }
    painter.restore();
    return true;
}

} // namespace platform
