/*
 * Fills a combo box with the colours of a table, ordered by hue, then value, then saturation, and
 * paints the rows as swatches with their names on them. Filling packs the colour and name into one
 * row text; sorting and drawing parse that text back, and selection searches for its leading
 * digits, so all of them depend on one format. Red sits in the low byte of a colour. Values from
 * 0x1000000 up are pseudo colours: they are added outside the sorted order and drawn as framed
 * text.
 */
#include "kdprop/ColorControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AttributeSupport.h"
#include "EngineSupport.h"
#include "kdprop/DataExchange.h"
#include "kdprop/PropLibrary.h"

#include "kddb/Table.h"

#include "platform/DeviceContext.h"
#include "platform/Font.h"

namespace {

constexpr platform::ColorRef kBlack = platform::Rgb(0, 0, 0);
constexpr platform::ColorRef kWhite = platform::Rgb(255, 255, 255);

double Clamp01(double value) {
    return std::clamp(value, 0.0, 1.0);
}

// Unpacks red from the low byte, so 0x0000FF is pure red and 0xFF0000 pure blue.
void ToHsv(unsigned long colour, double* h, double* s, double* v) {
    RGB_to_HSV((colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, ((colour >> 16) & 0xFF) / 255.0, h, s, v);
}

int Order(double a, double b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

// The label of a pseudo colour that is drawn as text.
uint32_t PseudoLabelId(uint32_t colour) {
    switch (colour) {
    case kColorByLayer:
        return 28755;
    case kColorByBlock:
        return 28754;
    case kColorByPen:
        return 28756;
    default:
        // Zero makes DrawItem leave out the frame and the label.
        return 0;
    }
}

} // namespace

// The hue runs from 0 to 1 in six sectors, chosen by which channel is largest and which is
// smallest. Red 1, green 0.5, blue 0 gives gc = 0.5, so the hue is (1 - 0.5) / 6, about 0.083.
// Pure red takes the branch 5 + bc = 6 and gets hue 1, not 0.
void RGB_to_HSV(double r, double g, double b, double* h, double* s, double* v) {
    double hue = 0.0;
    double saturation = 0.0;
    const double max = Clamp01(std::max({r, g, b}));
    const double min = Clamp01(std::min({r, g, b}));
    const double delta = max - min;
    // Greys have no spread between channels; they keep hue and saturation 0, which also avoids
    // dividing by zero for black.
    if (delta > 0) {
        const double rc = Clamp01((max - r) / delta);
        const double gc = Clamp01((max - g) / delta);
        const double bc = Clamp01((max - b) / delta);
        if (max == r)
            hue = min == g ? 5 + bc : 1 - gc;
        else if (max == g)
            hue = min == b ? 1 + rc : 3 - bc;
        else
            hue = min == r ? 3 + gc : 5 - rc;
        hue *= 1.0 / 6.0;
        saturation = std::min(delta / max, 1.0);
    }
    *h = hue;
    *s = saturation;
    *v = max;
}

// The whole part of h * 6 picks the sector and the fraction blends between p and v. For h = 0.25,
// s = 1, v = 1: h6 = 1.5, sector 1, f = 0.5, q = 0.5, so the result is red 0.5, green 1, blue 0.
void HSV_to_RGB(double h, double s, double v, double* r, double* g, double* b) {
    double p = (1 - s) * v;
    if (v <= 0) {
        *r = *g = *b = 0;
        return;
    }
    v = std::min(v, 1.0);
    p = Clamp01(p);
    const double h6 = h * 6;
    const int i = static_cast<int>(std::floor(h6));
    const double f = (h6 - i) * v * s;
    const double t = Clamp01(p + f);
    double q = v - f;
    if (q < 0 || q > 1)
        q = 0;
    switch (i) {
    case 1:
        *r = q, *g = v, *b = p;
        break;
    case 2:
        *r = p, *g = v, *b = t;
        break;
    case 3:
        *r = p, *g = q, *b = v;
        break;
    case 4:
        *r = t, *g = p, *b = v;
        break;
    case 5:
        *r = v, *g = p, *b = q;
        break;
    // Takes sector 0 and also sector 6, which RGB_to_HSV produces for pure red: there f is 0, so t
    // equals p and red comes back.
    default:
        *r = v, *g = t, *b = p;
        break;
    }
}

int CompareHSVforRGBs(unsigned long a, unsigned long b) {
    a &= 0xFFFFFFFFul;
    b &= 0xFFFFFFFFul;
    // A value with anything in its top byte is compared as black, because its lower bytes are not
    // a colour.
    const unsigned long countedA = (a >> 24) != 0 ? 0 : a;
    const unsigned long countedB = (b >> 24) != 0 ? 0 : b;
    // Two values that count as the same colour are ordered by their raw numbers, so black and a
    // pseudo colour still compare as different.
    if (countedA == countedB)
        return a < b ? -1 : a == b ? 0 : 1;
    double ha = 0, sa = 0, va = 0, hb = 0, sb = 0, vb = 0;
    ToHsv(countedA, &ha, &sa, &va);
    ToHsv(countedB, &hb, &sb, &vb);
    // Greys come first, having hue 0, and pure red comes after green and blue because its hue is
    // 1. Among equal hues the darker colour precedes.
    if (const int hue = Order(ha, hb))
        return hue;
    if (const int value = Order(va, vb))
        return value;
    return Order(sa, sb);
}

// ---- the picker ----

const ui::RuntimeClass CColorControl::classCColorControl{
    "CColorControl", &CComboControl::classCComboControl,
    [] { return static_cast<ui::CmdTarget*>(new CColorControl(1)); }};

CColorControl::CColorControl(int byLayer, QWidget* parent, uint32_t style)
    : CComboControl(kIdPenColor, parent, style), byLayer_(byLayer) {
    // Starts without a table and with the empty value, so there is nothing to select until an
    // update message fills the control.
    BindTable(nullptr, static_cast<int32_t>(kColorNone));
}

void CColorControl::FillFromTable(uintptr_t, const PropertyControlValue* value) {
    if (!BeginFill(value))
        return;
    Table* colours = BoundTable();
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(colours, &cursor); id != 0; id = TableEntryNext(colours, &cursor)) {
        const auto* data = static_cast<const uint32_t*>(TableEntryGetData(colours, id));
        // Pseudo colours in the table are passed over here; the ones offered to the user are added
        // below, after the sorted rows.
        if (data == nullptr || *data >= 0x1000000u)
            continue;
        char name[128] = "";
        if (TableEntryGetName(colours, id, name, sizeof name) > 0)
            AddItem(kdprop::AttributeItemText(*data, name));
    }
    if (byLayer_ != 0) {
        // Goes past AddItem, whose comparison would place these rows among the dark colours.
        InsertString(-1, kdprop::AttributeItemText(kColorByLayer, kdprop::EngineString(28755).c_str()));
        if (byPen_ != 0)
            InsertString(-1, kdprop::AttributeItemText(kColorByPen, kdprop::EngineString(28756).c_str()));
    }
    // Black is a colour here: only the indeterminate and the empty value select nothing.
    const auto current = static_cast<uint32_t>(CurrentValue());
    if (current == kColorIndeterminate || current == kColorNone) {
        SetCurSel(-1);
        return;
    }
    char digits[9];
    FormatHex8(current, digits);
    // Row texts are built with the same digits, so the current colour is found by its number and
    // not by its name.
    SetCurSel(FindString(-1, digits));
}

int CColorControl::AddItem(const std::string& text) {
    std::string copy = text;
    // Parsing removes the digits from the buffer it is given, so it works on a copy and the full
    // text is inserted below.
    const unsigned long value = ParseControlItem(copy.data());
    int at = 0;
    const int count = GetCount();
    // Stops at the first row that does not sort before the new one; a repeated colour therefore
    // goes ahead of its twin.
    while (at < count && CompareHSVforRGBs(value, GetItemValue(at, nullptr)) > 0)
        ++at;
    return InsertString(at, text);
}

int CColorControl::MeasureItem(int) {
    return GetOwnerDrawFixedTextHeight(this);
}

void CColorControl::DrawItem(const ui::DrawItemInfo& info) {
    if (info.dc == nullptr)
        return;
    platform::DeviceContext& dc = *info.dc;
    const bool closedBox = (info.state & ui::kOdsComboBoxEdit) != 0;
    // Without a request for a full draw, a focus change draws the focus rectangle and other
    // actions draw nothing.
    if ((info.action & ui::kOdaDrawEntire) == 0) {
        if ((info.action & ui::kOdaFocus) != 0)
            ui::DrawFocusRect(dc, info.rect);
        return;
    }
    FillItemBackground(info, kWhite, 2);
    std::string label;
    uint32_t colour = 0;
    // No row is selected, so the current value itself is shown as numbers: 0x0000FF reads
    // "(255,0,0)".
    if (info.itemId < 0) {
        colour = static_cast<uint32_t>(CurrentValue());
        char text[32];
        std::snprintf(text, sizeof text, "(%hd,%hd,%hd)", static_cast<short>(colour & 0xFF),
                      static_cast<short>((colour >> 8) & 0xFF), static_cast<short>((colour >> 16) & 0xFF));
        label = text;
    } else {
        colour = static_cast<uint32_t>(GetItemValue(info.itemId, &label));
    }
    const platform::Rect& rect = info.rect;
    if (colour >= 0x1000000u) {
        if (const uint32_t labelId = PseudoLabelId(colour)) {
            // In the closed box the frame is widened by the same 2 pixels as the background fill
            // above, then drawn one pixel inside it.
            const platform::Rect filled = closedBox && rect.left > 0
                                              ? platform::Rect{rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2}
                                              : rect;
            kdprop::FrameRectangle(dc, {filled.left + 1, filled.top + 1, filled.right - 1, filled.bottom - 1}, kBlack);
            kdprop::DrawClippedText(dc, rect, rect.left + 4, rect.top + 1, kdprop::EngineString(labelId), kBlack);
        }
    } else {
        // The label in a bold copy of the control's font.
        platform::LogFont bold = ui::ControlFont(this)->Description();
        bold.weight = 700;
        const platform::FontPtr previous = dc.SelectObject(platform::CreateFontIndirect(bold));
        platform::TextSize size;
        dc.GetTextExtentPoint(label.data(), label.size(), &size);
        const int y = rect.top + (rect.Height() - size.cy) / 2;
        platform::ColorRef textColour = kBlack;
        int x = rect.left;
        // White would vanish on the white background, so it gets a black frame instead of a fill.
        if (colour == kWhite) {
            kdprop::FrameRectangle(dc, {rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1}, kBlack, 2);
            x = rect.left + (rect.Width() - size.cx) / 2;
        } else {
            // The plain average of the channels decides the contrast: yellow gives (255 + 255 + 0)
            // / 3 = 170 and black text, blue gives 85 and white text.
            const int grey = (static_cast<int>(colour & 0xFF) + static_cast<int>((colour >> 8) & 0xFF) +
                              static_cast<int>((colour >> 16) & 0xFF)) /
                             3;
            textColour = grey > 127 ? kBlack : kWhite;
            // Displays are true colour: the swatch takes the colour itself.
            const platform::BrushPtr brush = platform::CreateSolidBrush(colour);
            dc.FillRect(rect, brush.get());
            // A label wider than the row starts at the left edge, so that its beginning stays
            // readable.
            if (size.cx < rect.Width())
                x = rect.left + (rect.Width() - size.cx) / 2;
        }
        kdprop::DrawClippedText(dc, rect, x, y, label, textColour);
        // The bold font must be out of the context before its last reference goes away, and later
        // drawing expects the old one.
        dc.SelectObject(previous);
    }
    if ((info.state & ui::kOdsFocus) != 0 && !closedBox)
        ui::DrawFocusRect(dc, rect);
}
