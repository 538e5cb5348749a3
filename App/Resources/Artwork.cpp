/*
 * Turns SVG text held as data resources into the raster images that windows ask for by resource
 * id. ArtSource finds the text and may recolour it, Render rasterises it onto a transparent image,
 * and Compose blends the result onto an opaque bitmap. LoadBitmapResource and LoadIconResource are
 * the entry points, with Strip laying out a whole tool-bar strip. The sources must be registered
 * under the type "SVG" before the first call, or the lookups come back empty. Images are not
 * cached, so each call renders again.
 */
#include "Resources/Artwork.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include "platform/Resources.h"
#include "Resources/ResourceIds.h"

namespace kdw {

namespace {

// With twenty pictures side by side these make strips of 320 x 15 and 480 x 23 pixels.
constexpr QSize kSmallPicture(16, 15), kLargePicture(24, 23);
// Pixels covered less than this stay transparent, so that no edge of the matte shows on another face.
constexpr int kCoverage = 80;

// The monochrome form of a colour: black, grey or white by its lightness.
QString MonochromeColour(const QString& hex) {
    const QColor colour(hex);
    // qGray weighs green most and blue least: yellow #FFFF00 gives 215 and turns white, #C0C0C0
    // gives 192 and turns grey, red #FF0000 gives 87 and turns black.
    const int lightness = qGray(colour.rgb());
    return lightness >= 200   ? QStringLiteral("#ffffff")
           : lightness >= 100 ? QStringLiteral("#808080")
                              : QStringLiteral("#000000");
}

// The picture drawn at a size onto a transparent image; null when it cannot be read.
QImage Render(const QByteArray& source, QSize size) {
    QSvgRenderer renderer(source);
    if (!renderer.isValid())
        return {};
    // The premultiplied format matters to Compose, which adds these colour values without
    // multiplying them by alpha again.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // One scale both ways, the picture centred in the size.
    const QSizeF box = renderer.viewBoxF().size();
    // The smaller ratio keeps the whole picture inside. A 24 x 24 view box in 16 x 15 gets the
    // scale 0.625, so it is drawn 15 x 15 and moved half a pixel to the right.
    const double scale = std::min(size.width() / box.width(), size.height() / box.height());
    // The shift comes before the scaling, so it is measured in pixels of the image and not in
    // view-box units.
    painter.translate((size.width() - box.width() * scale) / 2, (size.height() - box.height() * scale) / 2);
    painter.scale(scale, scale);
    renderer.render(&painter, QRectF(QPointF(0, 0), box));
    return image;
}

// Puts a rendered picture on the matte at a place of a bitmap; the pixels it hardly covers take the
// transparent colour when one is given.
void Compose(QImage& target, QPoint at, const QImage& picture, QRgb matte, bool keyed) {
    // The picture has to fit in the target at the given place, as nothing is clipped here. Strip
    // steps by the picture's width and the OK bitmap is made at the picture's size.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y); // premultiplied
            const int alpha = qAlpha(pixel);
            if (keyed && alpha < kCoverage)
                continue;
            // Source-over with a premultiplied source. White at alpha 128 is stored as 128; over a
            // matte value of 192 it gives 128 + 192 * 127 / 255 = 223.
            const auto blend = [alpha](int over, int under) { return over + under * (255 - alpha) / 255; };
            target.setPixel(at.x() + x, at.y() + y,
                            qRgb(blend(qRed(pixel), qRed(matte)), blend(qGreen(pixel), qGreen(matte)),
                                 blend(qBlue(pixel), qBlue(matte))));
        }
    }
}

QImage Strip(unsigned id, QRgb matte) {
    // The offset packs strip, colour set and size, the reverse of StripBitmapId. For 28698 it is
    // 25: large as it is at least 16, monochrome as 25 % 16 = 9, and strip 25 % 8 + 1 = 2.
    const unsigned offset = id - kFirstStripBitmap;
    const bool large = offset >= 16;
    const bool monochrome = offset % 16 >= 8;
    const int strip = static_cast<int>(offset % 8) + 1;
    const QSize size = large ? kLargePicture : kSmallPicture;
    QImage bitmap(size.width() * kPicturesPerStrip, size.height(), QImage::Format_RGB32);
    bitmap.fill(kStripTransparent);
    for (int place = 0; place < kPicturesPerStrip; ++place) {
        // Pictures are numbered from 1 through the strips in turn: strip 2 starts at 21 and strip
        // 8 ends at 160.
        const int image = (strip - 1) * kPicturesPerStrip + place + 1;
        const QByteArray source = ArtSource(StripPictureName(image).constData(), monochrome);
        if (source.isEmpty())
            continue;
        const QImage picture = Render(source, size);
        if (!picture.isNull())
            Compose(bitmap, QPoint(place * size.width(), 0), picture, matte, true);
    }
    return bitmap;
}

const char* BitmapName(unsigned id) {
    switch (id) {
    case kIdbOk:
        return "OkButton";
    case kIdbOkDisabled:
        return "OkButtonDisabled";
    case kIdbOkFocused:
        return "OkButtonFocused";
    case kIdbOkSelected:
        return "OkButtonSelected";
    default:
        return nullptr;
    }
}

} // namespace

unsigned StripBitmapId(int strip, bool large, bool monochrome) {
    // The base is one below kFirstStripBitmap because strips count from 1. A strip outside 1 to 8
    // would give an id that belongs to another set.
    return 28672u + static_cast<unsigned>(strip) + (large ? 16u : 0u) + (monochrome ? 8u : 0u);
}

QByteArray StripPictureName(int image) {
    return "BUTTON" + QByteArray::number(image);
}

QByteArray ArtSource(const char* name, bool monochrome) {
    const void* data = nullptr;
    std::size_t size = 0;
    // BitmapName returns null for an id it does not know, so a null name is treated here like a
    // missing picture.
    if (name == nullptr || !platform::FindDataResource(kModule, "SVG", name, &data, &size) || size == 0)
        return {};
    QByteArray source(static_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!monochrome)
        return source;
    // The word boundary keeps the first six digits of a longer hexadecimal run from being taken as
    // a colour.
    static const QRegularExpression colour(QStringLiteral("#[0-9A-Fa-f]{6}\\b"));
    QString text = QString::fromUtf8(source);
    QString mapped;
    qsizetype last = 0;
    for (auto it = colour.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        mapped += text.mid(last, match.capturedStart() - last);
        mapped += MonochromeColour(match.captured());
        last = match.capturedEnd();
    }
    mapped += text.mid(last);
    return mapped.toUtf8();
}

QImage LoadBitmapResource(unsigned id, QRgb matte) {
    if (id >= kFirstStripBitmap && id <= kLastStripBitmap)
        return Strip(id, matte);
    const QByteArray source = ArtSource(BitmapName(id), false);
    if (source.isEmpty())
        return {};
    const QImage picture = Render(source, QSize(kOkBitmapSize, kOkBitmapSize));
    if (picture.isNull())
        return {};
    QImage bitmap(picture.size(), QImage::Format_RGB32);
    bitmap.fill(matte);
    // Not keyed: even faintly covered pixels are blended, since this bitmap has no transparent
    // colour.
    Compose(bitmap, QPoint(0, 0), picture, matte, false);
    return bitmap;
}

QImage LoadIconResource(unsigned id) {
    if (id != kIdiFlyOutMark)
        return {};
    const QByteArray source = ArtSource("FlyOutMark", false);
    QSvgRenderer renderer(source);
    if (source.isEmpty() || !renderer.isValid())
        return {};
    // Drawn at its own size, pixel for pixel.
    const QImage picture = Render(source, renderer.defaultSize());
    // Converted to plain ARGB, whose colours are not multiplied by alpha.
    return picture.convertToFormat(QImage::Format_ARGB32);
}

} // namespace kdw
