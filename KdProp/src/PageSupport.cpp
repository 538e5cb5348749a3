/*
 * Helpers that property pages share: they reach the drawing through the page's sheet, hand a table
 * to a control, and move numbers and check states between page and data. An indeterminate number
 * is HUGE_VAL in the data and kIndeterminateWord on screen; DDX_TextIndeterminate translates both
 * ways. A missing page or sheet gives a null drawing.
 */
#include "kdprop/PageSupport.h"

#include <algorithm>

#include "kdprop/DataExchange.h"
#include "kdprop/GraphicPropertySheet.h"

#include "kddb/Table.h"

#include "platform/UiText.h"

namespace kdprop {

namespace {

constexpr double kSmallestFloat = 1.1754943508222875e-38;
constexpr double kLargestFloat = 3.4028234663852886e38;

} // namespace

Drawing* PageDrawing(const CGraphicPropertyPage* page) {
    const CGraphicPropertySheet* sheet = page != nullptr ? page->GetGraphicSheet() : nullptr;
    return sheet != nullptr ? sheet->GetDrawing() : nullptr;
}

Table* ColourTable() {
    return TableGetHandle("Color_Palette");
}

void FillAttributeControl(ui::Dialog* page, int id, Table* table, int32_t current) {
    PropertyControlValue value;
    value.table = table;
    value.current = current;
    // The message carries the address of a local, so a receiver must not keep it after returning.
    if (ui::Wnd* control = ui::Wnd::FromWidget(page->GetDlgItem(id)))
        control->SendMessage(kWmPropertyControlUpdate, 0, reinterpret_cast<intptr_t>(&value));
}

int DDX_TextIndeterminate(int flag, ui::DataExchange* dx, int id, double& value) {
    if (dx->IsSaving()) {
        value = 0.0;
        std::string text;
        DDX_Text(flag, dx, id, text);
        // The word must be caught as text before the numeric DDX_Text below parses the same field.
        if (text == kIndeterminateWord) {
            value = HUGE_VAL;
            return 1;
        }
        return DDX_Text(flag, dx, id, value);
    }
    if (IsHugeValue(value)) {
        ui::SetWindowText(dx->PrepareEditCtrl(id), kIndeterminateWord);
        return 1;
    }
    value = std::clamp(value, kSmallestFloat, kLargestFloat);
    return DDX_Text(flag, dx, id, value);
}

// With all nonzero, state 2 is returned as it is and last keeps the latest 0 or 1.
int PreviewCheckState(ui::Dialog* page, int id, int state, int all, int& last) {
    if (state == 0 || state == 1) {
        last = state;
    } else if (state == 2 && all == 0) {
        // Clicked into the third state: the box moves on to the other state instead.
        last = 1 - last;
        page->CheckDlgButton(id, last);
        state = last;
    }
    return state;
}

} // namespace kdprop
