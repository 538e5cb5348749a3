// The attribute controls: owner-drawn combos and lists that offer the entries of an engine table
// (layers, line styles, brush styles, property styles, colours, fonts), each with a drawn sample.
// Dialog templates declare them with the window classes "KDComboBox" and "KDListBox" and a control
// id from 32000 to 32027, for which the control factory makes the matching control; the editor's
// property bar makes the combos itself (Create) and refills them with the property-control update
// message. The item text of an entry is its value as 8 upper-case hexadecimal digits, a TAB and its
// label (ParseControlItem splits it).
#pragma once

#include <cstdint>
#include <string>

#include "kddb/KddbTypes.h"

#include "platform/Controls.h"
#include "platform/RuntimeClass.h"
#include "platform/UiIds.h"
#include "platform/Wnd.h"

// The property-control update message: lParam points to a PropertyControlValue; the control
// refills itself from it and answers 0.
inline constexpr unsigned kWmPropertyControlUpdate = ui::kWmUser + 188;
// The class library's initial-update message, which hosts send to the controls of their bars.
inline constexpr unsigned kWmInitialUpdate = 0x0364;
// Notifications an attribute control sends to its top-level frame (the main window when it has
// none): it has been set up, it is going away.
inline constexpr unsigned kAttrNotifyReady = 0x21;
inline constexpr unsigned kAttrNotifyGone = 0x22;

// Control ids of the attribute controls.
inline constexpr unsigned kIdFirstAttrControl = 32000;
inline constexpr unsigned kIdLastAttrControl = 32027;
inline constexpr unsigned kIdLineStyleCombo = 32004;
inline constexpr unsigned kIdPenColor = 32005;
inline constexpr unsigned kIdBrushColor = 32006;
inline constexpr unsigned kIdBrushStyleCombo = 32007;
inline constexpr unsigned kIdLayer = 32008;
inline constexpr unsigned kIdStyleName = 32015;
inline constexpr unsigned kIdLineStyleList = 32021;
inline constexpr unsigned kIdTextColor = 32023;
inline constexpr unsigned kIdBrushStyleList = 32024;

// Values with a meaning of their own in the id pickers.
inline constexpr uint32_t kAttrNone = 0;
inline constexpr uint32_t kAttrIndeterminate = 0xFFFF;
inline constexpr uint32_t kAttrByLayer = 0xFFFE;
inline constexpr uint32_t kAttrByBlock = 0xFFFD;

// What a fill lists. The sender owns it.
struct PropertyControlValue {
    Table* table = nullptr;     // the table to list; null empties the control
    float size = 0.0f;          // the font size picker: the text size
    const char* face = nullptr; // the font face pickers: the face name
    int32_t current = 0;        // the current entry id (or colour)
    int32_t dialogFlag = 0;     // set by the editor for the layers dialog; not read by the controls
};

// The height of the letter "M" in the window's font; 16 without a window.
int GetOwnerDrawFixedTextHeight(const QWidget* window);

// The control font of the attribute controls ("MS Sans Serif", 12 pixels), made once per process.
const QFont& AttributeControlFont();

class CComboControl : public ui::ComboBox, public ui::Wnd {
public:
    // The style of the attribute combos: owner-drawn items with strings, a drop-down list.
    static constexpr uint32_t kDefaultStyle =
        ui::kWsVScroll | ui::kCbsHasStrings | ui::kCbsOwnerDrawVariable | ui::kCbsDropDownList;
    static const ui::RuntimeClass classCComboControl;

    // Without a parent the host owns the object and makes its window with Create; with one (the
    // control factory, a dialog) the window exists at once and goes with its parent.
    explicit CComboControl(unsigned id, QWidget* parent = nullptr, uint32_t style = kDefaultStyle);
    ~CComboControl() override;
    virtual const ui::RuntimeClass* GetRuntimeClass() const { return &classCComboControl; }

    // Makes the window: a "ComboBox" of the style at the rectangle under the parent. The control
    // lives on a control bar (not in a dialog) when the parent's own id lies in 0xE800-0xE8FF.
    // Nonzero on success.
    int Create(uint32_t style, const QRect& rect, QWidget* parent, unsigned id);

    unsigned ControlIdOf() const { return controlId_; }
    uint32_t CreationStyle() const { return style_; }
    int AutoDelete() const { return autoDelete_; }

    // The dropped list's total height: the box, three borders and as many items as fit in 320
    // pixels (all of them when fewer).
    virtual void SetDropDownHeight();
    int DropDownHeight() const { return dropDownHeight_; }
    // The value of the item (its label into `label` when given); 0 with an empty label when the item
    // cannot be read.
    virtual unsigned long GetItemValue(int index, std::string* label);
    // Lists the entries of the value's table with the current value selected.
    virtual void FillFromTable(uintptr_t wparam, const PropertyControlValue* value);
    // Appends the item text (in order when the combo is sorted); the index, or a negative error.
    virtual int AddItem(const std::string& text);

    void DialogCtrl(int inDialog) { dialogCtrl_ = inDialog; }
    int IsDialogCtrl() const { return dialogCtrl_; }

    // The table of the last fill and its current value.
    Table* BoundTable() const { return table_; }
    int32_t CurrentValue() const { return current_; }
    void BindTable(Table* table, int32_t current) {
        table_ = table;
        current_ = current;
    }

    intptr_t WindowProc(unsigned message, uintptr_t wparam, intptr_t lparam) override;

protected:
    // The initial update: the control font, the dropped height and the notice to the frame.
    virtual void OnInitialUpdate();
    // Create has made the window.
    virtual void OnWindowCreated() {}
    void mousePressEvent(QMouseEvent* event) override;
    // The steps of a fill: empty the list and keep the table and current value (false without a
    // table), add an item per entry that has a name, select the current value.
    bool BeginFill(const PropertyControlValue* value);
    void AddEntries();
    // Selects the item whose text begins with the value's 8 digits (0 and 0xFFFF select nothing).
    void SelectValue(uint32_t value);
    // Fills the item's rectangle, grown by `grow` pixels in the closed box, with the colour.
    void FillItemBackground(const ui::DrawItemInfo& info, platform::ColorRef colour, int grow) const;

private:
    unsigned controlId_;
    uint32_t style_;
    int dropDownHeight_ = 0;
    int autoDelete_;
    Table* table_ = nullptr;
    int32_t current_ = 0;
    int dialogCtrl_ = 1;
    ui::WindowHandle noticeTarget_ = 0;
};

class CListControl : public ui::ListBox, public ui::Wnd {
public:
    static constexpr uint32_t kDefaultStyle =
        ui::kWsVScroll | ui::kLbsNotify | ui::kLbsHasStrings | ui::kLbsOwnerDrawVariable;
    static const ui::RuntimeClass classCListControl;

    explicit CListControl(unsigned id, QWidget* parent = nullptr, uint32_t style = kDefaultStyle);
    ~CListControl() override;
    virtual const ui::RuntimeClass* GetRuntimeClass() const { return &classCListControl; }

    // Makes the window: a "ListBox" of the style at the rectangle under the parent.
    int Create(uint32_t style, const QRect& rect, QWidget* parent, unsigned id);

    unsigned ControlIdOf() const { return controlId_; }
    uint32_t CreationStyle() const { return style_; }
    int AutoDelete() const { return autoDelete_; }
    int ListHeight() const { return listHeight_; }
    // 1 line styles, 2 brush styles.
    int SampleKind() const { return sampleKind_; }

    virtual unsigned long GetItemValue(int index, std::string* label);
    virtual void FillFromTable(uintptr_t wparam, const PropertyControlValue* value);

    Table* BoundTable() const { return table_; }
    int32_t CurrentValue() const { return current_; }

    intptr_t WindowProc(unsigned message, uintptr_t wparam, intptr_t lparam) override;

protected:
    virtual void OnInitialUpdate();
    bool BeginFill(const PropertyControlValue* value);
    void AddEntries();
    void SelectValue(uint32_t value);
    void BindTable(Table* table, int32_t current) {
        table_ = table;
        current_ = current;
    }
    int listHeight_ = 320;
    int sampleKind_ = 0;

private:
    unsigned controlId_;
    uint32_t style_;
    int autoDelete_;
    Table* table_ = nullptr;
    int32_t current_ = 0;
    ui::WindowHandle noticeTarget_ = 0;
};

// The sample graphic of a line or brush picker with the private viewport it is drawn through; both
// belong to the control.
class StyleSample {
public:
    StyleSample() = default;
    ~StyleSample();
    StyleSample(const StyleSample&) = delete;
    StyleSample& operator=(const StyleSample&) = delete;

    // The line of a combo (width w: from 0.01 s to 0.99 s with s = w * 16 / 320), the line of a list
    // (s = w * 6 / 136, with the corners (0, 0) and (s, 1)), the square of a brush combo (its right
    // side follows the item's aspect) or the wide outline of a brush list.
    enum class Shape { ComboLine, ListLine, ComboSquare, ListOutline };
    void Make(Shape shape, int width);
    bool Made() const { return made_; }
    Graphic* Sample() const { return sample_; }
    // Binds the sample and the viewport to the owner drawing of the table.
    void Bind(Table* table);
    // Draws the line style, or the brush style, into the item rectangle (shrunk by 2 pixels).
    void DrawLineStyle(platform::DeviceContext& dc, const platform::Rect& rect, Table* table, uint16_t id);
    void DrawBrushStyle(platform::DeviceContext& dc, const platform::Rect& rect, Table* table, uint16_t id);

private:
    void Draw(platform::DeviceContext& dc, const platform::Rect& rect);
    Graphic* sample_ = nullptr;
    Viewport* viewport_ = nullptr;
    Shape shape_ = Shape::ComboLine;
    bool made_ = false;
};

// The layer combo (32008): the visible and read-only icons and the name in the layer's colour.
class CLayerControl : public CComboControl {
public:
    static const ui::RuntimeClass classCLayerControl;
    explicit CLayerControl(QWidget* parent = nullptr, uint32_t style = kDefaultStyle);
    const ui::RuntimeClass* GetRuntimeClass() const override { return &classCLayerControl; }
    int MeasureItem(int index) override;
    void DrawItem(const ui::DrawItemInfo& info) override;

private:
    void LoadIcons();
    QImage icons_[3]; // 105, 106 and 104, in this order
    bool iconsLoaded_ = false;
};

// The line-style combo (32004): every style with its dash pattern drawn, then "By Layer" when asked.
class CLineStyleControlC : public CComboControl {
public:
    static const ui::RuntimeClass classCLineStyleControlC;
    explicit CLineStyleControlC(int byLayer, QWidget* parent = nullptr, uint32_t style = kDefaultStyle);
    const ui::RuntimeClass* GetRuntimeClass() const override { return &classCLineStyleControlC; }
    void FillFromTable(uintptr_t wparam, const PropertyControlValue* value) override;
    int MeasureItem(int index) override;
    void DrawItem(const ui::DrawItemInfo& info) override;
    const StyleSample& Sample() const { return sample_; }

private:
    StyleSample sample_;
    int byLayer_;
};

// The line-style list (32021) of the Pen page.
class CLineStyleControlL : public CListControl {
public:
    static const ui::RuntimeClass classCLineStyleControlL;
    explicit CLineStyleControlL(QWidget* parent = nullptr, uint32_t style = kDefaultStyle);
    const ui::RuntimeClass* GetRuntimeClass() const override { return &classCLineStyleControlL; }
    void FillFromTable(uintptr_t wparam, const PropertyControlValue* value) override;
    int MeasureItem(int index) override;
    void DrawItem(const ui::DrawItemInfo& info) override;
    const StyleSample& Sample() const { return sample_; }

private:
    StyleSample sample_;
};

// The brush-style combo (32007): "None", then every style with its fill drawn.
class CBrushStyleControlC : public CComboControl {
public:
    static const ui::RuntimeClass classCBrushStyleControlC;
    explicit CBrushStyleControlC(QWidget* parent = nullptr, uint32_t style = kDefaultStyle);
    const ui::RuntimeClass* GetRuntimeClass() const override { return &classCBrushStyleControlC; }
    void FillFromTable(uintptr_t wparam, const PropertyControlValue* value) override;
    int MeasureItem(int index) override;
    void DrawItem(const ui::DrawItemInfo& info) override;
    const StyleSample& Sample() const { return sample_; }

private:
    StyleSample sample_;
};

// The brush-style list (32024) of the Brush page.
class CBrushStyleControlL : public CListControl {
public:
    static const ui::RuntimeClass classCBrushStyleControlL;
    explicit CBrushStyleControlL(QWidget* parent = nullptr, uint32_t style = kDefaultStyle);
    const ui::RuntimeClass* GetRuntimeClass() const override { return &classCBrushStyleControlL; }
    void FillFromTable(uintptr_t wparam, const PropertyControlValue* value) override;
    int MeasureItem(int index) override;
    void DrawItem(const ui::DrawItemInfo& info) override;
    const StyleSample& Sample() const { return sample_; }

private:
    StyleSample sample_;
};

// The property-style name combo (32015): the names of the property trees that belong to the same
// property style as the current one, as plain items.
class CStyleNameControl : public CComboControl {
public:
    static const ui::RuntimeClass classCStyleNameControl;
    explicit CStyleNameControl(QWidget* parent = nullptr, uint32_t style = kDefaultStyle);
    const ui::RuntimeClass* GetRuntimeClass() const override { return &classCStyleNameControl; }
    void FillFromTable(uintptr_t wparam, const PropertyControlValue* value) override;
    int MeasureItem(int index) override;
    void DrawItem(const ui::DrawItemInfo& info) override;
    // Set once the user typed into the field.
    int typed = 0;
};

// The control a dialog template's "KDComboBox" or "KDListBox" becomes for its id; a plain combo or
// list for an id without a control class of its own.
QWidget* MakeAttributeCombo(QWidget* parent, unsigned id, uint32_t style);
QWidget* MakeAttributeList(QWidget* parent, unsigned id, uint32_t style);
