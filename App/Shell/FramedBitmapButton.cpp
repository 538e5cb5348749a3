/*
 * Paints a push button from up to four bitmaps through the owner-draw path. paintEvent translates
 * the Qt state into an owner-draw request, and DrawItem picks the bitmap, draws the frame and
 * stretches the bitmap into it. Bitmaps that are missing are kept as null and replaced by the
 * normal one only when drawing.
 */
#include "Shell/FramedBitmapButton.h"

#include <QPainter>

#include "platform/DeviceContext.h"
#include "Resources/Artwork.h"
#include "Shell/ToolBar.h"

namespace {

// Gives null both for id 0 and for a resource that yields no image, so the caller treats the two
// alike.
platform::BitmapPtr BitmapOf(unsigned id, QRgb face) {
    if (id == 0)
        return nullptr;
    const QImage image = kdw::LoadBitmapResource(id, face);
    if (image.isNull())
        return nullptr;
    platform::BitmapPtr bitmap = platform::CreateCompatibleBitmap(image.width(), image.height());
    if (bitmap != nullptr)
        bitmap->Image() = image.convertToFormat(QImage::Format_RGB32);
    return bitmap;
}

} // namespace

CFramedBitmapButton::CFramedBitmapButton(QWidget* parent) : QPushButton(parent) {}

bool CFramedBitmapButton::LoadBitmaps(unsigned normal, unsigned selected, unsigned focused,
                                      unsigned disabled) {
    const QRgb face = palette().color(QPalette::Button).rgb();
    // Held in a local until it is known to exist, so a failure returns before any stored bitmap is
    // replaced.
    platform::BitmapPtr first = BitmapOf(normal, face);
    if (first == nullptr)
        return false;
    bitmaps_[kNormal] = std::move(first);
    bitmaps_[kSelected] = BitmapOf(selected, face);
    bitmaps_[kFocused] = BitmapOf(focused, face);
    bitmaps_[kDisabled] = BitmapOf(disabled, face);
    return true;
}

void CFramedBitmapButton::DrawItem(const ui::DrawItemInfo& info) {
    if (info.dc == nullptr)
        return;
    const bool selected = info.state & ui::kOdsSelected;
    // Selected wins over focused, and focused over disabled: a pressed button that has the focus
    // shows the selected bitmap.
    const platform::BitmapPtr* chosen = &bitmaps_[kNormal];
    if (selected)
        chosen = &bitmaps_[kSelected];
    else if (info.state & ui::kOdsFocus)
        chosen = &bitmaps_[kFocused];
    else if (info.state & ui::kOdsDisabled)
        chosen = &bitmaps_[kDisabled];
    if (*chosen == nullptr)
        chosen = &bitmaps_[kNormal];
    CVORNToolBar::DrawButtonFrame(*info.dc, info.rect, selected ? kButtonPressed : 0,
                                  ButtonColours::Of(this));
    const platform::BitmapPtr& bitmap = *chosen;
    // The frame takes 3 pixels on each side, so an item 30 by 20 leaves 24 by 14 for the bitmap;
    // an item 6 wide leaves nothing to draw.
    const platform::Rect inner{info.rect.left + 3, info.rect.top + 3, info.rect.right - 3,
                               info.rect.bottom - 3};
    if (bitmap == nullptr || inner.IsEmpty())
        return;
    platform::RasterContext memory;
    const platform::BitmapPtr previous = memory.SelectObject(bitmap);
    info.dc->StretchBlt(inner.left, inner.top, inner.Width(), inner.Height(), &memory, 0, 0, bitmap->Width(),
                        bitmap->Height(), platform::kSrcCopy);
    // The bitmap is taken out of the memory context again before that context is destroyed.
    memory.SelectObject(previous);
}

void CFramedBitmapButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    ui::DrawItemInfo info;
    info.itemId = 0;
    info.state = (isDown() ? ui::kOdsSelected : 0u) | (hasFocus() ? ui::kOdsFocus : 0u) |
                 (isEnabled() ? 0u : ui::kOdsDisabled);
    ui::PaintOwnerDrawItem(
        painter, this, rect(), [this](ui::DrawItemInfo& item) { DrawItem(item); }, info);
}
