/*
 * Cuts one square frame out of a program bitmap and shows it on a label that the window owns and
 * that later calls reuse.
 */
#include "Setup/AnimationFrame.h"

#include <QLabel>
#include <QPixmap>

#include "Resources/ProgramBitmaps.h"

namespace {

constexpr const char kFrameLabel[] = "kdw.animationFrame";

} // namespace

int DrawAnimationFrame(QWidget* window, unsigned bitmapId, int frame) {
    if (window == nullptr)
        return 0;
    const QImage strip = kdw::LoadProgramBitmap(bitmapId);
    const int size = strip.height();
    // A strip 160 wide and 40 high has frames 0 to 3: frame 3 ends at 160 and passes, frame 4
    // would end at 200 and gives 0.
    if (strip.isNull() || size <= 0 || frame < 0 || (frame + 1) * size > strip.width())
        return 0;
    // The frame is shown by a label over the window's client area, centred in it.
    auto* label = window->findChild<QLabel*>(QLatin1String(kFrameLabel), Qt::FindDirectChildrenOnly);
    // Found by its object name, so an animation does not pile up labels.
    if (label == nullptr) {
        label = new QLabel(window);
        label->setObjectName(QLatin1String(kFrameLabel));
        label->setAlignment(Qt::AlignCenter);
        // Lets clicks reach the window beneath.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Set on each call, as the window may have been resized.
    label->setGeometry(window->rect());
    label->setPixmap(QPixmap::fromImage(strip.copy(frame * size, 0, size, size)));
    label->show();
    return 1;
}
