/*
 * Loads two pictures, picks one by the coordinate space of the ruler's document and draws it with
 * a sunken frame. The space is asked for again at every paint, so after a change of space a
 * repaint is enough. Clicks leave as a button notification to the parent, which is the ruler given
 * to the constructor.
 */
#include "View/CoordSpaceButton.h"

#include <QPainter>

#include <string>

#include "Document/KD25Doc.h"
#include "platform/Controls.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "View/KD25View.h"
#include "View/Ruler.h"

namespace {

QColor ToQColor(platform::ColorRef color) {
    return QColor(platform::RedOf(color), platform::GreenOf(color), platform::BlueOf(color));
}

bool LoadBitmap(unsigned id, QImage* image) {
    const void* data = nullptr;
    std::size_t size = 0;
    const std::string name = std::to_string(id);
    // Bitmaps are looked up by their number in decimal, so id 998 is found as "998".
    if (!ui::FindResourceData("BITMAP", name.c_str(), &data, &size))
        return false;
    return image->loadFromData(static_cast<const uchar*>(data), static_cast<int>(size));
}

} // namespace

CCoordSpaceButton::CCoordSpaceButton(CRuler* ruler) : QAbstractButton(ruler), ruler_(ruler) {
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { ui::NotifyParent(this, ui::kBnClicked); });
}

CCoordSpaceButton::~CCoordSpaceButton() = default;

bool CCoordSpaceButton::LoadBitmaps(unsigned normal, unsigned selected) {
    return LoadBitmap(normal, &normal_) && LoadBitmap(selected, &selected_);
}

const QImage& CCoordSpaceButton::CurrentImage() const {
    // Without a ruler or a view the normal picture is used.
    CKD25View* view = ruler_ != nullptr ? ruler_->GetView() : nullptr;
    const bool paper = view != nullptr && view->GetKdDocument()->GetCoordSpace() == 1;
    return paper ? selected_ : normal_;
}

QImage CCoordSpaceButton::Render() const {
    QImage image(size(), QImage::Format_RGB32);
    image.fill(ToQColor(ui::SysColorButtonFace(this)));
    QPainter painter(&image);
    // The picture over the whole button, then a sunken frame along the top and left edges.
    painter.drawImage(QPoint(0, 0), CurrentImage());
    // The lines end 3 pixels past the button: at width 20 they run to x = 23 and are clipped at
    // the image edge.
    const int w = width() + 3;
    const int h = height() + 3;
    painter.setPen(ToQColor(ui::SysColorButtonShadow(this)));
    painter.drawLine(0, 0, w, 0);
    painter.drawLine(0, 0, 0, h);
    painter.setPen(ToQColor(ui::SysColorButtonHighlight(this)));
    painter.drawLine(1, 1, w, 1);
    painter.drawLine(1, 1, 1, h);
    return image;
}

void CCoordSpaceButton::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(QPoint(0, 0), Render());
}
