/*
 * Keeps a check mark for each row of a list box in the row's item data, so no separate array has
 * to follow insertions. A left press is mapped to a row, the flag of that row is flipped and the
 * row invalidated; the repaint then reads the flag back and draws text, check and focus frame. Hit
 * testing and check placement both rest on the height of the control font, so a change to the row
 * height has to go through ItemHeight.
 */
#include "kdprop/CheckListBox.h"

#include <QMouseEvent>

#include <algorithm>

#include "platform/Wnd.h"
#include "platform/DeviceContext.h"
#include "platform/UiResources.h"

namespace {

constexpr int kIconSide = 12;

// The check icon of the program, looked up on each drawing until it is found, then kept.
const QImage* CheckIcon() {
    static QImage* icon = nullptr;
    if (icon == nullptr) {
        const void* data = nullptr;
        std::size_t size = 0;
        if (ui::FindResourceData("ICON", "W95CHECK", &data, &size)) {
            QImage image;
            if (image.loadFromData(static_cast<const uchar*>(data), static_cast<int>(size)))
                icon = new QImage(image.convertToFormat(QImage::Format_ARGB32));
        }
    }
    return icon;
}

} // namespace

CCheckListBox::CCheckListBox(QWidget* parent, uint32_t style) : ui::ListBox(parent, style) {}

int CCheckListBox::AddString(const char* text, int checked) {
    const int index = ui::ListBox::AddString(text != nullptr ? text : "");
    if (index >= 0)
        CheckItem(index, checked);
    return index;
}

// The position argument is ignored: the row lands where AddString puts it, so callers must use the
// returned index.
int CCheckListBox::InsertString(int, const char* text, int checked) {
    return AddString(text, checked);
}

int CCheckListBox::IsItemChecked(int index) const {
    if (index < 0 || index >= GetCount())
        return 0;
    return GetItemData(index) != 0 ? 1 : 0;
}

void CCheckListBox::CheckItem(int index, int checked) {
    // The detour through 32 bits keeps a negative value from being sign-extended: -1 is stored as
    // 0xFFFFFFFF. The item data is taken by the flag and cannot hold anything else.
    SetItemData(index, static_cast<uintptr_t>(static_cast<uint32_t>(checked)));
    InvalidateItem(index, 0);
}

// Works from the 0 or 1 of IsItemChecked, so a row stored with 2 goes to 0, not to 3 or 1.
void CCheckListBox::ToggleItem(int index) {
    CheckItem(index, IsItemChecked(index) == 0 ? 1 : 0);
}

int CCheckListBox::ItemHeight() const {
    // Nothing is drawn here; the one-pixel image merely carries a device context in which the font
    // can be measured.
    QImage surface(1, 1, QImage::Format_RGB32);
    platform::RasterContext dc(surface);
    dc.SelectObject(ui::ControlFont(this));
    platform::TextSize size;
    if (!dc.GetTextExtentPoint("M", 1, &size))
        return 16;
    return size.cy;
}

int CCheckListBox::InvalidateItem(int index, int erase) {
    if (index < 0 || index >= GetCount())
        return 0;
    InvalidateItemRect(index, erase != 0);
    return 1;
}

void CCheckListBox::DrawCheck(platform::DeviceContext* dc, int left, int top, int right, int bottom,
                              platform::ColorRef colour, int checked) {
    const platform::BrushPtr brush = platform::CreateSolidBrush(colour);
    dc->FillRect({left, top, right, bottom}, brush.get());
    if (checked != 0) {
        if (const QImage* icon = CheckIcon())
            ui::DrawIconImage(*dc, left, top, *icon);
    }
}

int CCheckListBox::ItemFromPoint(QPoint point, int allowPastEnd) const {
    if (!viewport()->rect().contains(point))
        return -1;
    // With rows 16 high, top row 3 and y = 40 this gives 3 + 40 / 16 = 5. The lower bound of 1
    // prevents a division by zero.
    const int index = GetTopIndex() + point.y() / std::max(1, ItemHeight());
    if (index < GetCount())
        return index;
    // A point below the last row answers the row count, which is no valid index; OnLButtonDown
    // therefore tests against the count as well as -1.
    return allowPastEnd != 0 ? GetCount() : -1;
}

int CCheckListBox::GetCheckRect(int index, platform::Rect& rect) const {
    QRect item;
    if (GetItemRect(index, item) == ui::kLbErr)
        return -1;
    const int height = ItemHeight();
    if (CheckIcon() != nullptr) {
        // A row height of 16 gives a margin of (16 - 12) / 2 = 2, which centres the icon
        // vertically and insets it equally from the left.
        const int margin = (height - kIconSide) / 2;
        rect = {item.left() + margin, item.top() + margin, item.left() + margin + kIconSide,
                item.top() + margin + kIconSide};
    } else {
        const int side = height - 2 * kDialogFrame;
        rect = {item.left() + kDialogFrame, item.top() + kDialogFrame, item.left() + kDialogFrame + side,
                item.top() + kDialogFrame + side};
    }
    return 0;
}

void CCheckListBox::OnLButtonDown(unsigned, QPoint point) {
    const int index = ItemFromPoint(point, 1);
    if (index != -1 && index < GetCount())
        ToggleItem(index);
}

void CCheckListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        ui::GuardedCall("check list", [&] {
            OnLButtonDown(ui::kMkLButton, event->position().toPoint());
        });
    }
    // The base sees the press after the flag has changed, so its own selection handling still
    // runs.
    ui::ListBox::mousePressEvent(event);
}

int CCheckListBox::MeasureItem(int) {
    return ItemHeight();
}

void CCheckListBox::DrawItem(const ui::DrawItemInfo& info) {
    platform::DeviceContext* dc = info.dc;
    if (dc == nullptr || info.itemId < 0)
        return;
    CheckIcon();
    const int checked = IsItemChecked(info.itemId);
    const std::string text = GetText(info.itemId);
    platform::Rect check;
    if (GetCheckRect(info.itemId, check) != 0)
        return;
    platform::TextSize letter;
    dc->GetTextExtentPoint("M", 1, &letter);
    if ((info.action & (ui::kOdaDrawEntire | ui::kOdaSelect | ui::kOdaFocus)) == 0)
        return;
    platform::Rect textRect = info.rect;
    // The text starts after the check's width plus a frame's width on both sides of it.
    textRect.left += check.Width() + 2 * kDialogFrame;
    const bool selected = (info.state & ui::kOdsSelected) != 0;
    dc->SetTextColor(selected ? ui::SysColorHighlightText(this) : ui::SysColorWindowText(this));
    dc->SetBkColor(selected ? ui::SysColorHighlight(this) : ui::SysColorWindow(this));
    // A font taller than the row would give a negative offset; the text then starts at the row's
    // top.
    const int y = info.rect.top + std::max(0, (info.rect.Height() - letter.cy) / 2);
    dc->ExtTextOut(textRect.left + 3, y, platform::kEtoOpaque, &textRect, text.data(), text.size(), nullptr);
    const int saved = dc->SaveDC();
    // The clip keeps a check square larger than the row out of its neighbours; restoring the
    // context lifts it before the focus frame is drawn.
    dc->IntersectClipRect(info.rect.left, info.rect.top, info.rect.right, info.rect.bottom);
    DrawCheck(dc, check.left, check.top, check.right, check.bottom, ui::SysColorWindow(this), checked);
    dc->RestoreDC(saved);
    if (info.state & ui::kOdsFocus)
        ui::DrawFocusRect(*dc, {textRect.left + 1, textRect.top + 1, textRect.right - 1, textRect.bottom - 1});
}
