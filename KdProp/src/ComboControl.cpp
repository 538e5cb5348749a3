/*
 * Holds the combo box and list box bases for choosing an entry of a table, with the text and frame
 * helpers their drawing shares. An update message brings the table and the current value; the
 * control empties itself, binds both, adds the named entries and selects the row whose digits
 * match. The initial-update message sets the font, finds the window for notices and reports the
 * control as ready, and the destructor reports to that same window that it is gone. Rows hold a
 * hexadecimal number, a tab and a label, which SplitItem takes apart again.
 */
#include "kdprop/ComboControl.h"

#include <QMouseEvent>

#include "AttributeSupport.h"

#include <algorithm>
#include <cstring>

#include "kdprop/DataExchange.h"
#include "kdprop/PropLibrary.h"

#include "kddb/Table.h"

#include "platform/DeviceContext.h"
#include "platform/Font.h"
#include "platform/FrameWnd.h"
#include "platform/UiText.h"
#include "platform/WinApp.h"

namespace {

// The dropped list takes at most this many pixels with the box.
constexpr int kDroppedLimit = 320;
constexpr int kBorder = 1;
// The drop button at the right of a combo.
constexpr int kDropButton = 16;
// Control bars carry ids in this range.
constexpr int kFirstBarId = 0xE800;
constexpr int kLastBarId = 0xE8FF;
// Matches the 128-byte name buffers in this code, less the terminating zero.
constexpr std::size_t kLabelLimit = 127;

// The window the notices of a control go to: its outermost frame, else the main window.
ui::WindowHandle NoticeTarget(const QWidget* control) {
    ui::FrameWnd* top = nullptr;
    // The search goes on past the first frame it meets, so a later, more distant one replaces it.
    for (QWidget* w = control->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto* frame = dynamic_cast<ui::FrameWnd*>(w))
            top = frame;
    }
    if (top == nullptr && ui::App() != nullptr)
        top = ui::App()->GetMainWnd();
    return top != nullptr ? top->Handle() : 0;
}

// The id and the code travel together in the first parameter and the control's address in the
// second. A target of 0 drops the notice.
void SendNotice(ui::WindowHandle target, QWidget* control, unsigned id, unsigned code) {
    if (target != 0)
        ui::SendMessage(target, ui::kWmCommand, ui::MakeWParam(id, code), reinterpret_cast<intptr_t>(control));
}

// The value and label of an item text.
unsigned long SplitItem(const std::string& text, std::string* label) {
    std::string buffer = text;
    const unsigned long value = ParseControlItem(buffer.data());
    // Parsing moves the label to the front but leaves the string's size unchanged; reading up to
    // the terminator cuts off the leftover bytes.
    if (label != nullptr)
        *label = std::string(buffer.c_str()).substr(0, kLabelLimit);
    return value;
}

// Each entry of the table whose name can be read, in table order.
template <class Add>
void ForEachNamedEntry(Table* table, Add add) {
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(table, &cursor); id != 0; id = TableEntryNext(table, &cursor)) {
        char name[128] = "";
        // Entries with an empty or unreadable name are left out, so row numbers need not match
        // table positions.
        if (TableEntryGetName(table, id, name, sizeof name) > 0)
            add(id, name);
    }
}

// Where a combo or list of the style sits inside a window made by Create.
bool InControlBar(const QWidget* parent) {
    const int id = ui::ControlId(parent);
    return id >= kFirstBarId && id <= kLastBarId;
}

} // namespace

int GetOwnerDrawFixedTextHeight(const QWidget* window) {
    if (window == nullptr)
        return 16;
    return QFontMetrics(window->font()).height();
}

const QFont& AttributeControlFont() {
    // Built on the first call and never deleted, so the returned reference stays valid for the
    // whole run.
    static const QFont* font = [] {
        auto* made = new QFont(ui::ToQString(platform::ResolveFaceAlias("MS Sans Serif")));
        made->setPixelSize(12);
        made->setWeight(QFont::Normal);
        return made;
    }();
    return *font;
}

// ---- the combo base ----

const ui::RuntimeClass CComboControl::classCComboControl{"CComboControl", nullptr, nullptr};

// The object is both a widget and a message receiver, which is why table updates can arrive
// through WindowProc. Having a parent at construction sets the auto-delete flag; Create does not
// change it.
CComboControl::CComboControl(unsigned id, QWidget* parent, uint32_t style)
    : ui::ComboBox(parent, style), ui::Wnd(this), controlId_(id), style_(style), autoDelete_(parent != nullptr) {
    ui::SetControlId(this, static_cast<int>(id));
    ui::SetWindowClassName(this, "KDComboBox");
}

CComboControl::~CComboControl() {
    // Any derived part is already destroyed at this point, so the receiver may use the address to
    // recognise the control but not to call into it.
    SendNotice(noticeTarget_, this, controlId_, kAttrNotifyGone);
}

int CComboControl::Create(uint32_t style, const QRect& rect, QWidget* parent, unsigned id) {
    if (parent == nullptr)
        return 0;
    controlId_ = id;
    style_ = style;
    setParent(parent);
    ApplyStyle(style);
    ui::SetControlId(this, static_cast<int>(id));
    ui::SetWindowClassName(this, "ComboBox");
    // The rectangle's height holds the dropped list; the box is as high as its field.
    const int field = std::min(rect.height(), sizeHint().height());
    // A rectangle 200 high with a field of 22 leaves 178 for the list. If the rectangle is lower
    // than the field, the box takes its height and the list gets 0.
    SetDroppedHeight(rect.height() - field);
    setGeometry(rect.x(), rect.y(), rect.width(), field);
    setEnabled((style & ui::kWsDisabled) == 0);
    // Recorded once here; mousePressEvent reads it to decide whether a click goes to the bar.
    dialogCtrl_ = InControlBar(parent) ? 0 : 1;
    // Reparenting a Qt widget hides it, so visibility is set after that and after the geometry.
    setVisible((style & ui::kWsVisible) != 0);
    OnWindowCreated();
    return 1;
}

// Works out how many rows fit under the pixel limit. With a box 21 high, base is 24; 30 rows of 16
// would need 504, so (320 - 24) / 16 = 18 rows fit and the total becomes 24 + 288 = 312. The row
// count must be final before this is called.
void CComboControl::SetDropDownHeight() {
    const int itemHeight = std::max(1, MeasureItem(0));
    const int base = height() + 3 * kBorder;
    const int count = GetCount();
    if (dropDownHeight_ != base + count * itemHeight) {
        const int fit = std::min((kDroppedLimit - base) / itemHeight, count);
        dropDownHeight_ = base + std::max(fit, 0) * itemHeight;
    }
    // An empty list still asks for one visible row.
    setMaxVisibleItems(std::max(1, (dropDownHeight_ - base) / itemHeight));
    SetDroppedHeight(dropDownHeight_ - height());
}

unsigned long CComboControl::GetItemValue(int index, std::string* label) {
    std::string text;
    if (GetLBText(index, text) == ui::kCbErr) {
        if (label != nullptr)
            label->clear();
        // A missing row also answers 0, which a real row may carry too; the emptied label helps to
        // tell them apart.
        return 0;
    }
    return SplitItem(text, label);
}

void CComboControl::FillFromTable(uintptr_t, const PropertyControlValue* value) {
    if (!BeginFill(value))
        return;
    AddEntries();
    SelectValue(static_cast<uint32_t>(current_));
}

bool CComboControl::BeginFill(const PropertyControlValue* value) {
    // The rows go before the table is looked at, so an update without a table leaves an empty
    // control and ends the fill.
    ResetContent();
    BindTable(value != nullptr ? value->table : nullptr, value != nullptr ? value->current : 0);
    return table_ != nullptr;
}

void CComboControl::AddEntries() {
    ForEachNamedEntry(table_, [this](TableEntryID id, const char* name) { AddItem(kdprop::AttributeItemText(id, name)); });
}

int CComboControl::AddItem(const std::string& text) {
    return AddString(text);
}

void CComboControl::SelectValue(uint32_t value) {
    // Both values mean that there is no single entry to show, so the digits are not searched for.
    if (value == kAttrNone || value == kAttrIndeterminate) {
        SetCurSel(-1);
        return;
    }
    char digits[9];
    FormatHex8(value, digits);
    SetCurSel(FindString(-1, digits));
}

void CComboControl::FillItemBackground(const ui::DrawItemInfo& info, platform::ColorRef colour, int grow) const {
    platform::Rect rect = info.rect;
    // In the closed box the fill is grown to cover the margin around the item: with grow 2,
    // {2,2,98,18} becomes {0,0,100,20}. Rows of the dropped list keep their rectangle.
    if ((info.state & ui::kOdsComboBoxEdit) != 0 && rect.left > 0) {
        rect.left -= grow;
        rect.top -= grow;
        rect.right += grow;
        rect.bottom += grow;
    }
    const platform::BrushPtr brush = platform::CreateSolidBrush(colour);
    info.dc->FillRect(rect, brush.get());
}

intptr_t CComboControl::WindowProc(unsigned message, uintptr_t wparam, intptr_t lparam) {
    switch (message) {
    case kWmPropertyControlUpdate:
        // The second parameter is an address, so the sender must keep the structure alive until
        // the call returns.
        FillFromTable(wparam, reinterpret_cast<const PropertyControlValue*>(lparam));
        return 0;
    case kWmInitialUpdate:
        OnInitialUpdate();
        return 0;
    default:
        return ui::Wnd::WindowProc(message, wparam, lparam);
    }
}

void CComboControl::OnInitialUpdate() {
    // The font comes first because the row height used for the drop-down height may be measured
    // from it.
    setFont(AttributeControlFont());
    SetDropDownHeight();
    // The target must be known before the ready notice, and it is kept for the notice in the
    // destructor.
    noticeTarget_ = NoticeTarget(this);
    SendNotice(noticeTarget_, this, controlId_, kAttrNotifyReady);
}

void CComboControl::mousePressEvent(QMouseEvent* event) {
    // On a control bar a click beside the drop button belongs to the bar (which is moved by it).
    const QPoint at = event->position().toPoint();
    if (dialogCtrl_ == 0 && event->button() == Qt::LeftButton && at.x() < width() - kDropButton) {
        if (ui::Wnd* bar = ui::Wnd::FromWidgetOrParent(parentWidget())) {
            // The bar expects the point in its own coordinates, not in those of the combo.
            const QPoint there = mapToParent(at);
            bar->SendMessage(ui::kWmLButtonDown, ui::kMkLButton,
                             static_cast<intptr_t>(ui::MakeWParam(static_cast<unsigned>(there.x()),
                                                                  static_cast<unsigned>(there.y()))));
        }
        // The click ends here even when no receiver was found, so the list does not open.
        event->accept();
        return;
    }
    ui::ComboBox::mousePressEvent(event);
}

// ---- the list base ----

const ui::RuntimeClass CListControl::classCListControl{"CListControl", nullptr, nullptr};

// Follows the combo's constructor: a parent given here sets the auto-delete flag, and the class
// name is replaced if Create is called.
CListControl::CListControl(unsigned id, QWidget* parent, uint32_t style)
    : ui::ListBox(parent, style), ui::Wnd(this), controlId_(id), style_(style), autoDelete_(parent != nullptr) {
    ui::SetControlId(this, static_cast<int>(id));
    ui::SetWindowClassName(this, "KDListBox");
}

CListControl::~CListControl() {
    SendNotice(noticeTarget_, this, controlId_, kAttrNotifyGone);
}

int CListControl::Create(uint32_t style, const QRect& rect, QWidget* parent, unsigned id) {
    if (parent == nullptr)
        return 0;
    controlId_ = id;
    style_ = style;
    setParent(parent);
    ApplyStyle(style);
    ui::SetControlId(this, static_cast<int>(id));
    ui::SetWindowClassName(this, "ListBox");
    // A list has no dropped part, so it takes the whole rectangle, unlike the combo.
    setGeometry(rect);
    setEnabled((style & ui::kWsDisabled) == 0);
    setVisible((style & ui::kWsVisible) != 0);
    return 1;
}

unsigned long CListControl::GetItemValue(int index, std::string* label) {
    std::string text;
    // As with the combo, a failed read gives 0 and an empty label.
    if (GetText(index, text) == ui::kLbErr) {
        if (label != nullptr)
            label->clear();
        return 0;
    }
    return SplitItem(text, label);
}

void CListControl::FillFromTable(uintptr_t, const PropertyControlValue* value) {
    if (!BeginFill(value))
        return;
    AddEntries();
    SelectValue(static_cast<uint32_t>(current_));
}

bool CListControl::BeginFill(const PropertyControlValue* value) {
    // Emptying comes before binding, so a null value or a null table clears the old rows as well.
    ResetContent();
    BindTable(value != nullptr ? value->table : nullptr, value != nullptr ? value->current : 0);
    return table_ != nullptr;
}

void CListControl::AddEntries() {
    // The entry's id becomes the number in the row, and SelectValue searches for that same number.
    ForEachNamedEntry(table_, [this](TableEntryID id, const char* name) { AddString(kdprop::AttributeItemText(id, name)); });
}

void CListControl::SelectValue(uint32_t value) {
    if (value == kAttrNone || value == kAttrIndeterminate) {
        SetCurSel(-1);
        return;
    }
    char digits[9];
    FormatHex8(value, digits);
    SetCurSel(FindString(-1, digits));
}

intptr_t CListControl::WindowProc(unsigned message, uintptr_t wparam, intptr_t lparam) {
    switch (message) {
    case kWmPropertyControlUpdate:
        FillFromTable(wparam, reinterpret_cast<const PropertyControlValue*>(lparam));
        return 0;
    case kWmInitialUpdate:
        OnInitialUpdate();
        return 0;
    default:
        return ui::Wnd::WindowProc(message, wparam, lparam);
    }
}

void CListControl::OnInitialUpdate() {
    setFont(AttributeControlFont());
    // The width stays and the height is replaced by the stored one, whatever the rectangle given
    // to Create said.
    resize(width(), listHeight_);
    noticeTarget_ = NoticeTarget(this);
    SendNotice(noticeTarget_, this, controlId_, kAttrNotifyReady);
}

namespace kdprop {

std::string AttributeItemText(uint32_t value, const char* label) {
    char digits[9];
    FormatHex8(value, digits);
    // ParseControlItem undoes this join at the first tab. The label must not be null.
    return std::string(digits) + '\t' + label;
}

// Draws nested one-pixel frames, each one pixel further in, and stops early when the rectangle is
// used up.
void FrameRectangle(platform::DeviceContext& dc, const platform::Rect& rect, platform::ColorRef colour, int width) {
    const platform::BrushPtr brush = platform::CreateSolidBrush(colour);
    platform::Rect edge = rect;
    for (int i = 0; i < width && !edge.IsEmpty(); ++i) {
        dc.FrameRect(edge, brush.get());
        edge = {edge.left + 1, edge.top + 1, edge.right - 1, edge.bottom - 1};
    }
}

void DrawClippedText(platform::DeviceContext& dc, const platform::Rect& clip, int x, int y, const std::string& text,
                     platform::ColorRef colour) {
    dc.SetTextColor(colour);
    // The background mode is put back afterwards, while the text colour set above stays in the
    // context.
    const platform::BackgroundMode mode = dc.SetBkMode(platform::BackgroundMode::Transparent);
    dc.ExtTextOut(x, y, platform::kEtoClipped, &clip, text.data(), text.size(), nullptr);
    dc.SetBkMode(mode);
}

void DrawFramedLabel(platform::DeviceContext& dc, const platform::Rect& frame, int x, int y, const std::string& text) {
    FrameRectangle(dc, frame, platform::Rgb(0, 0, 0));
    DrawClippedText(dc, frame, x, y, text, platform::Rgb(0, 0, 0));
}

} // namespace kdprop
