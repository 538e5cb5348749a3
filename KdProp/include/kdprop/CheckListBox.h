// A list box whose items carry a check mark in front of their text; clicking an item toggles its
// mark. The item data hold the check state. The check mark is the program's icon "W95CHECK".
#pragma once

#include "platform/Controls.h"
#include "platform/UiIds.h"

namespace platform {
class DeviceContext;
}

class CCheckListBox : public ui::ListBox {
public:
    static constexpr uint32_t kDefaultStyle = ui::kWsChild | ui::kWsVisible | ui::kWsTabStop | ui::kWsVScroll |
                                              ui::kLbsNotify | ui::kLbsOwnerDrawFixed | ui::kLbsHasStrings;

    explicit CCheckListBox(QWidget* parent = nullptr, uint32_t style = kDefaultStyle);

    // The index, or the list's error code (the check state is then not set).
    int AddString(const char* text, int checked);
    // The index is not used: the text is added as AddString adds it.
    int InsertString(int index, const char* text, int checked);
    virtual int IsItemChecked(int index) const;
    virtual void CheckItem(int index, int checked);
    void ToggleItem(int index);
    // The height of the letter "M" in the list's font.
    int ItemHeight() const;
    // 0 when there is no such item.
    int InvalidateItem(int index, int erase);
    void DrawCheck(platform::DeviceContext* dc, int left, int top, int right, int bottom,
                   platform::ColorRef colour, int checked);
    // The item under the point (client pixels): -1 outside the list; past the last item the count
    // when allowPastEnd, else -1.
    int ItemFromPoint(QPoint point, int allowPastEnd) const;
    // 0, or -1 when the item does not exist.
    int GetCheckRect(int index, platform::Rect& rect) const;
    virtual void OnLButtonDown(unsigned flags, QPoint point);

    int MeasureItem(int index) override;
    void DrawItem(const ui::DrawItemInfo& info) override;

    // The frame width of dialogs, which sets the check square's margins without the icon.
    static constexpr int kDialogFrame = 3;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
