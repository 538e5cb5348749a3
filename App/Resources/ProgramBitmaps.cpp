// The program's own pictures, drawn when they are asked for.
#include "Resources/ProgramBitmaps.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

#include "Resources/WindowResourceIds.h"

namespace kdw {

namespace {

constexpr int kFrameSize = 32;
constexpr int kFrames = 10;

// The credits' animation: ten 32 x 32 frames in a row. A compass turns about its point and draws
// a circle a tenth at a time; the circle closes in the last frame.
QImage AnimationStrip() {
    QImage strip(kFrameSize * kFrames, kFrameSize, QImage::Format_RGB32);
    strip.fill(QColor(192, 192, 192));
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(16, 17);
    const double radius = 10;
    for (int frame = 0; frame < kFrames; ++frame) {
        painter.save();
        painter.translate(frame * kFrameSize, 0);
        // The sheet.
        painter.fillRect(QRectF(2, 3, 28, 27), Qt::white);
        painter.setPen(QPen(QColor(128, 128, 128), 1));
        painter.drawRect(QRectF(2.5, 3.5, 27, 26));
        // The part of the circle drawn so far.
        const double sweep = 360.0 * (frame + 1) / kFrames;
        painter.setPen(QPen(QColor(0, 0, 160), 1.5));
        painter.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 90 * 16,
                        -static_cast<int>(sweep * 16));
        // The compass: its point at the centre, its pencil at the end of the arc, its hinge above.
        const double angle = (90.0 - sweep) * std::numbers::pi / 180.0;
        const QPointF pencil(centre.x() + radius * std::cos(angle), centre.y() - radius * std::sin(angle));
        const QPointF hinge((centre.x() + pencil.x()) / 2 - 3 * std::sin(angle),
                            (centre.y() + pencil.y()) / 2 - 3 * std::cos(angle) - 6);
        painter.setPen(QPen(QColor(96, 64, 0), 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(hinge, centre);
        painter.drawLine(hinge, pencil);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 40, 40));
        painter.drawEllipse(hinge, 2.0, 2.0);
        painter.setBrush(QColor(0, 0, 0));
        painter.drawEllipse(pencil, 1.2, 1.2);
        painter.restore();
    }
    return strip;
}

} // namespace

QImage LoadProgramBitmap(unsigned id) {
    switch (id) {
    case kIdbAnimationStrip: {
        static const QImage strip = AnimationStrip();
        return strip;
    }
    default:
        return QImage();
    }
}

} // namespace kdw
