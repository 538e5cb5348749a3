// Text on device contexts: layout of a string by the text alignment and the font's escapement, the
// measuring calls, and the drawing of text runs on raster and printer contexts.
#include "PaintSupport.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Compares by value, so selecting a different font object with an equal description does not force
// the font to be realized again.
bool SameLogFont(const LogFont& a, const LogFont& b) {
    return a.height == b.height && a.width == b.width && a.escapement == b.escapement &&
           a.orientation == b.orientation && a.weight == b.weight && a.italic == b.italic &&
           a.underline == b.underline && a.strikeOut == b.strikeOut && a.charSet == b.charSet &&
           a.pitchAndFamily == b.pitchAndFamily && a.faceName == b.faceName;
}

// Rounds to nearest with halves away from zero: 5 device units at scale 2 give 3. A scale of zero
// returns the units unscaled and so avoids the division.
int ToLogical(double deviceUnits, double scale) {
    return scale > 0 ? int(std::lround(deviceUnits / scale)) : int(std::lround(deviceUnits));
}

uint32_t QuantiseMono(uint32_t rgb) {
    // The weights add up to 100, so the result stays within 0 to 255. Pure green gives 150 and
    // becomes white, pure red gives 76 and becomes black.
    int luminance = (int(qRed(rgb)) * 30 + int(qGreen(rgb)) * 59 + int(qBlue(rgb)) * 11) / 100;
    return luminance >= 128 ? 0xFFFFFF : 0;
}

// The rectangle x0..x1 along the base line and y0..y1 across it (y downwards), placed by `t`.
QPolygonF Band(const QTransform& t, double x0, double x1, double y0, double y1) {
    return t.map(QPolygonF(QRectF(QPointF(x0, y0), QPointF(x1, y1))));
}

} // namespace

// Returns the selected font at the current mapping scale, creating it again only when the scale or
// the description has changed. It also refreshes realizedScaleX_ and realizedScaleY_, which the
// methods below read, so they must call it first.
RealizedFontPtr DeviceContext::SelectedRealizedFont() const {
    if (!state_.font) {
        return nullptr;
    }
    // Device pixels per logical unit: a viewport of 200 over a window of 100 gives 2. The sign is
    // dropped, so a mirrored axis does not give a negative font scale.
    double sx = std::fabs(double(state_.viewportExt.x) / state_.windowExt.x);
    double sy = std::fabs(double(state_.viewportExt.y) / state_.windowExt.y);
    const LogFont& lf = state_.font->Description();
    if (!realizedFont_ || realizedScaleX_ != sx || realizedScaleY_ != sy ||
        !SameLogFont(realizedFont_->Description(), lf)) {
        realizedFont_ = RealizedFont::Create(lf, sx, sy);
        realizedScaleX_ = sx;
        realizedScaleY_ = sy;
    }
    return realizedFont_;
}

bool DeviceContext::TextOut(int x, int y, const char* text, size_t count) {
    return DrawText(x, y, 0, nullptr, text, count, nullptr);
}

bool DeviceContext::ExtTextOut(int x, int y, uint32_t options, const Rect* rect, const char* text,
                               size_t count, const int* dx) {
    return DrawText(x, y, options, rect, text, count, dx);
}

bool DeviceContext::DrawText(int x, int y, uint32_t options, const Rect* rect, const char* text, size_t count,
                             const int* dx) {
    // Null text is accepted with a count of zero, which lets ExtTextOut fill a rectangle without
    // drawing any characters.
    if (text == nullptr && count > 0) {
        return false;
    }
    RealizedFontPtr font = SelectedRealizedFont();
    if (!font) {
        return false;
    }
    const TextMetrics& tm = font->Metrics();
    double scaleX = realizedScaleX_;
    uint32_t align = state_.textAlign;
    bool updateCp = (align & kTextAlignUpdateCp) != 0;
    // When the current position is in use, the x and y arguments are ignored.
    Point reference = LogicalToDevice(updateCp ? state_.currentPosition : Point{x, y});

    // Pen positions along the base line, in device pixels.
    std::vector<double> positions(count + 1, 0.0);
    int64_t logicalSum = 0;
    for (size_t i = 0; i < count; ++i) {
        if (dx != nullptr) {
            logicalSum += dx[i];
            // Rounds the running sum, not each step, so errors do not pile up. Steps 3, 3, 3 at
            // scale 1.5 end at 13.5, rounded to 14; rounding each step would end at 15.
            positions[i + 1] = std::round(double(logicalSum) * scaleX);
        } else {
            // The cast keeps bytes from 0x80 up in the range 128 to 255 where char is signed.
            positions[i + 1] = positions[i] + font->Advance(static_cast<uint8_t>(text[i]));
        }
    }
    double extent = positions[count];

    // Escapement is in tenths of a degree: 900 is 90 degrees, so u is (0, -1) and the text runs up
    // the device.
    double angle = font->Description().escapement / 10.0 * M_PI / 180.0;
    double c = std::cos(angle);
    double s = std::sin(angle);
    // Base line direction u = (c, -s) and the downward direction d = (s, c) on the device.
    double offsetU = 0;
    switch (align & kTextAlignHorizontalMask) {
    case kTextAlignRight:
        offsetU = -extent;
        break;
    case kTextAlignCenter:
        // Rounded so that centring moves the text by whole pixels along the base line.
        offsetU = -std::round(extent / 2);
        break;
    default:
        break;
    }
    // Distance from the reference point down to the base line. By default the reference is the top
    // of the text, so the base line lies one ascent below it; for bottom alignment it lies one
    // descent above.
    double offsetD = 0;
    switch (align & kTextAlignVerticalMask) {
    case kTextAlignBaseline:
        break;
    case kTextAlignBottom:
        offsetD = -tm.descent;
        break;
    default:
        offsetD = tm.ascent;
        break;
    }
    // Moves the reference by offsetU along u and offsetD along d. For unrotated, right and top
    // aligned text at (100, 50) with extent 40 and ascent 12, the origin is (60, 62).
    QPointF origin(reference.x + offsetU * c + offsetD * s, reference.y - offsetU * s + offsetD * c);
    QTransform line(c, -s, s, c, origin.x(), origin.y());

    QPainterPath glyphs;
    // Under the default odd-even rule an underline crossing a descender would leave a hole.
    glyphs.setFillRule(Qt::WindingFill);
    for (size_t i = 0; i < count; ++i) {
        QPainterPath glyph = font->GlyphPath(static_cast<uint8_t>(text[i]));
        // A blank such as a space adds no outline, but its advance is already in positions.
        if (glyph.isEmpty()) {
            continue;
        }
        // Qt applies the left factor first: the glyph is shifted along the unrotated base line and
        // then turned and placed.
        QTransform at = QTransform::fromTranslate(positions[i], 0) * line;
        glyphs.addPath(at.map(glyph));
    }
    if (count > 0 && tm.underlined) {
        double top = -tm.underscorePosition;
        glyphs.addPolygon(Band(line, 0, extent, top, top + tm.underscoreSize));
        glyphs.closeSubpath();
    }
    if (count > 0 && tm.struckOut) {
        double top = -tm.strikeoutPosition;
        glyphs.addPolygon(Band(line, 0, extent, top, top + tm.strikeoutSize));
        glyphs.closeSubpath();
    }

    QPainterPath background;
    Rect deviceRect;
    if (rect != nullptr) {
        deviceRect = ToDeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    }
    // This fill depends neither on the background mode nor on the count.
    if (rect != nullptr && (options & kEtoOpaque) != 0 && !deviceRect.IsEmpty()) {
        background.addRect(QRectF(deviceRect.left, deviceRect.top, deviceRect.Width(), deviceRect.Height()));
    }
    if (state_.bkMode == BackgroundMode::Opaque && count > 0) {
        background.addPolygon(Band(line, 0, extent, -tm.ascent, tm.descent));
        background.closeSubpath();
    }
    background.setFillRule(Qt::WindingFill);
    QRegion clip;
    TextRun run;
    // An empty rectangle gives an empty clip, which hides the whole run.
    if (rect != nullptr && (options & kEtoClipped) != 0) {
        clip = QRegion(deviceRect.left, deviceRect.top, deviceRect.Width(), deviceRect.Height());
        run.clip = &clip;
    }
    // The run points at local paths and the local clip, so DrawTextRun must not keep these
    // pointers after it returns.
    run.glyphs = glyphs.isEmpty() ? nullptr : &glyphs;
    run.background = background.isEmpty() ? nullptr : &background;
    run.textColor = ResolveColor(state_.textColor);
    run.bkColor = ResolveColor(state_.bkColor);
    // A run with nothing to paint counts as success without reaching the context's DrawTextRun.
    bool ok = (run.glyphs == nullptr && run.background == nullptr) || DrawTextRun(run);

    if (updateCp) {
        double move = 0;
        // Left aligned text moves the position forward by the extent, right aligned text moves it
        // back, and centred text leaves it alone. The step follows the base line: from device
        // point (10, 20) with extent 30 at 90 degrees it ends at (10, -10). This happens even when
        // drawing has failed.
        if ((align & kTextAlignHorizontalMask) == kTextAlignLeft) {
            move = extent;
        } else if ((align & kTextAlignHorizontalMask) == kTextAlignRight) {
            move = -extent;
        }
        Point end{int(std::lround(reference.x + move * c)), int(std::lround(reference.y - move * s))};
        // Skipping a zero move spares the position a round trip through device pixels, which could
        // change it by rounding.
        if (move != 0) {
            state_.currentPosition = DeviceToLogical(end);
        }
    }
    return ok;
}

bool DeviceContext::GetTextExtentPoint(const char* text, size_t count, TextSize* size) const {
    RealizedFontPtr font = SelectedRealizedFont();
    if (!font || size == nullptr || (text == nullptr && count > 0)) {
        return false;
    }
    size->cx = ToLogical(font->Width(text, count), realizedScaleX_);
    size->cy = ToLogical(font->Metrics().height, realizedScaleY_);
    return true;
}

bool DeviceContext::GetTextMetrics(TextMetrics* metrics) const {
    RealizedFontPtr font = SelectedRealizedFont();
    if (!font || metrics == nullptr) {
        return false;
    }
    // Works on a copy, because the realized font is cached and its metrics must stay in device
    // pixels.
    TextMetrics m = font->Metrics();
    double sx = realizedScaleX_;
    double sy = realizedScaleY_;
    for (int* v : {&m.height, &m.ascent, &m.descent, &m.internalLeading, &m.externalLeading,
                   &m.underscorePosition, &m.underscoreSize, &m.strikeoutPosition, &m.strikeoutSize}) {
        *v = ToLogical(*v, sy);
    }
    m.aveCharWidth = ToLogical(m.aveCharWidth, sx);
    m.maxCharWidth = ToLogical(m.maxCharWidth, sx);
    *metrics = m;
    return true;
}

bool DeviceContext::GetCharWidth(uint32_t first, uint32_t last, int* widths) const {
    RealizedFontPtr font = SelectedRealizedFont();
    // The limit of 0xFF keeps the cast to uint8_t lossless. The caller's array needs last - first
    // + 1 entries, and entry 0 belongs to first.
    if (!font || widths == nullptr || first > last || last > 0xFF) {
        return false;
    }
    for (uint32_t ch = first; ch <= last; ++ch) {
        widths[ch - first] = ToLogical(font->Advance(uint8_t(ch)), realizedScaleX_);
    }
    return true;
}

bool DeviceContext::GetCharABCWidths(uint32_t first, uint32_t last, AbcWidth* widths) const {
    RealizedFontPtr font = SelectedRealizedFont();
    if (!font || widths == nullptr || first > last || last > 0xFF) {
        return false;
    }
    for (uint32_t ch = first; ch <= last; ++ch) {
        AbcWidth abc = font->Abc(uint8_t(ch));
        int advance = ToLogical(font->Advance(uint8_t(ch)), realizedScaleX_);
        abc.a = ToLogical(abc.a, realizedScaleX_);
        abc.b = ToLogical(abc.b, realizedScaleX_);
        // The last width is the remainder, so the three always add up to the rounded advance. At
        // scale 2, widths 3, 7, 1 with advance 11 become 2, 4 and 6 - 2 - 4 = 0; rounding the 1 by
        // itself would give 1 and a sum of 7.
        abc.c = advance - abc.a - abc.b;
        widths[ch - first] = abc;
    }
    return true;
}

bool DeviceContext::GetGlyphOutline(uint8_t c, OutlineUnits units, GlyphMetrics* metrics,
                                    GlyphOutline* outline) const {
    if (!state_.font) {
        return false;
    }
    // Outlines are in logical units: the font made real at a scale of one.
    RealizedFontPtr font = SelectedRealizedFont();
    if (font && (realizedScaleX_ != 1.0 || realizedScaleY_ != 1.0)) {
        // This font is used once and not cached, so the one for drawing stays in place.
        font = RealizedFont::Create(state_.font->Description(), 1.0, 1.0);
    }
    return font && font->Outline(c, units, metrics, outline);
}

std::string DeviceContext::GetTextFace() const {
    RealizedFontPtr font = SelectedRealizedFont();
    // The name comes from the font that was matched, not from the face name in the description.
    return font ? font->Match().family : std::string();
}

// ---- drawing text runs ----

bool RasterContext::DrawTextRun(const TextRun& run) {
    if (surface_ == nullptr || surface_->isNull()) {
        return false;
    }
    QRegion visible = VisibleRegion();
    if (run.clip != nullptr) {
        visible &= *run.clip;
    }
    RasterOp2 rop = state_.rop2;
    // Nothing visible, or an operation that leaves the destination alone, is a success; only a
    // missing surface fails.
    if (visible.isEmpty() || rop == RasterOp2::Nop) {
        return true;
    }
    // Shared by the direct and the layered way. The background goes first so that the glyphs lie
    // on top, and without antialiasing a pixel is either fully covered or not at all.
    auto paint = [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setClipRegion(visible);
        if (run.background != nullptr) {
            painter.fillPath(*run.background, ToQColor(run.bkColor));
        }
        if (run.glyphs != nullptr) {
            painter.fillPath(*run.glyphs, ToQColor(run.textColor));
        }
    };
    // Plain copying to a colour surface needs no look at the old pixels, so it can paint directly.
    if (rop == RasterOp2::CopyPen && !monochrome_) {
        QPainter painter(surface_);
        paint(painter);
        return true;
    }
    // Any other operation applies once per covered pixel, through a layer.
    QRectF extent;
    if (run.background != nullptr) {
        extent |= run.background->boundingRect();
    }
    if (run.glyphs != nullptr) {
        extent |= run.glyphs->boundingRect();
    }
    // The margin of 2 allows for the rasteriser's rounding at the edges; the intersection keeps
    // the layer no larger than what can show.
    QRect bounds = extent.toAlignedRect().adjusted(-2, -2, 2, 2) & visible.boundingRect();
    if (bounds.isEmpty()) {
        return true;
    }
    QImage layer(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    // Zero alpha marks a pixel that the run did not touch, which the loop below skips.
    layer.fill(0);
    {
        QPainter painter(&layer);
        // The shift lets paint use device coordinates on the small layer. It must precede paint,
        // because the clip set there is moved along with it.
        painter.translate(-bounds.topLeft());
        paint(painter);
    }
    for (int y = 0; y < layer.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(surface_->scanLine(y + bounds.top())) + bounds.left();
        for (int x = 0; x < layer.width(); ++x) {
            if (qAlpha(src[x]) == 0) {
                continue;
            }
            // Combining the finished layer means a glyph pixel over the background is applied
            // once, with the text colour. White text with XorPen over 0x3C3C55 gives 0xC3C3AA.
            uint32_t result = ApplyRasterOp2(rop, src[x] & 0xFFFFFF, dst[x] & 0xFFFFFF);
            dst[x] = 0xFF000000u | (monochrome_ ? QuantiseMono(result) : result);
        }
    }
    return true;
}

bool PrinterContext::DrawTextRun(const TextRun& run) {
    if (!painter_ || !inPage_) {
        return false;
    }
    QPainter& painter = *painter_;
    // The painter lives on after this run, so its clip and hints are put back by the restore at
    // the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QRegion visible = VisibleRegion();
    if (run.clip != nullptr) {
        visible &= *run.clip;
    }
    // Without a clip from the context or the run, the painter's own clipping is left as it is.
    if (state_.clip || run.clip != nullptr) {
        painter.setClipRegion(visible);
    }
    if (run.background != nullptr) {
        painter.fillPath(*run.background, ToQColor(run.bkColor));
    }
    if (run.glyphs != nullptr) {
        painter.fillPath(*run.glyphs, ToQColor(run.textColor));
    }
    painter.restore();
    return true;
}

} // namespace platform
