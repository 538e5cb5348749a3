// A push button that shows a bitmap stretched to its size inside a drawn 3-D button frame (the
// frame of the tool-bar buttons): four bitmaps, normal, selected, focused and disabled, of which
// only the normal one must be there. The edit bar's and the coordinate fields' hidden default
// buttons are such buttons.
#pragma once

#include <QPushButton>

#include "platform/Controls.h"
#include "platform/GdiObjects.h"

class CFramedBitmapButton : public QPushButton {
public:
    enum Which { kNormal, kSelected, kFocused, kDisabled };

    explicit CFramedBitmapButton(QWidget* parent = nullptr);

    // Loads the bitmap resources (0: none); false when the normal one cannot be loaded, which then
    // leaves the button as it was.
    bool LoadBitmaps(unsigned normal, unsigned selected, unsigned focused, unsigned disabled);
    void SetBitmap(Which which, platform::BitmapPtr bitmap) { bitmaps_[which] = std::move(bitmap); }
    const platform::BitmapPtr& Bitmap(Which which) const { return bitmaps_[which]; }

    // Draws the button for an owner-draw request: the frame (sunken while selected), then the
    // bitmap of the state (the normal one when that state has none) stretched to the item less 3
    // pixels on each side.
    void DrawItem(const ui::DrawItemInfo& info);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::BitmapPtr bitmaps_[4];
};
