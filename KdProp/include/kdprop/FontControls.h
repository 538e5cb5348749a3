// Text attributes in the drawing's units: the font size picker, the lists of sizes and pen widths
// that the settings file holds per length unit, and the filling of the font face, size and style
// combos.
#pragma once

#include <string>

#include "kdprop/ComboControl.h"

// Control ids of the text attribute combos.
inline constexpr int kIdFontFace = 32000;
inline constexpr int kIdFontSize = 32001;
inline constexpr int kIdFontStyle = 32002;
inline constexpr int kIdFontFaceAlt = 32022;

// The unit a size or width is shown in: the drawing's world unit, the second paper unit, none.
inline constexpr int kUnitModeWorld = 0;
inline constexpr int kUnitModePaper = 1;
inline constexpr int kUnitModeNone = 2;

// A length of the drawing as text in the unit mode (0 when it cannot be written), and back (1 when
// read). In the paper mode the length is shown as its length on paper in the second paper unit.
int FontUnitToText(Drawing* drawing, int unitMode, double value, char* buffer, int size);
int FontTextToUnit(Drawing* drawing, int unitMode, const char* text, double* value);

// Sends the Return key of an edit field to the main window as CBN_SELENDOK of the combo the field
// belongs to, and gives the main window the focus: so Return in the property bar's size field applies
// the size.
class CEnterEdit : public QObject {
public:
    explicit CEnterEdit(QObject* parent = nullptr) : QObject(parent) {}
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The font size picker (32001): the sizes of the drawing's current text font, from the settings
// file's list for the second paper unit, shown in the drawing's units.
class CFontSizeControl : public CComboControl {
public:
    static const ui::RuntimeClass classCFontSizeControl;
    explicit CFontSizeControl(QWidget* parent = nullptr, uint32_t style = kDefaultStyle);
    const ui::RuntimeClass* GetRuntimeClass() const override { return &classCFontSizeControl; }

    // The size the text gives in the picker's drawing and unit mode; 0 when it cannot be read.
    void ReConvertFontSize(const char* text, double& size) const;

    // Lists the sizes of the drawing's text font (value: the drawing's variable table, the size, the
    // current id) and shows the size.
    void FillFromTable(uintptr_t wparam, const PropertyControlValue* value) override;
    int MeasureItem(int index) override;
    void DrawItem(const ui::DrawItemInfo& info) override;

    Drawing* PickerDrawing() const { return drawing_; }
    int UnitMode() const { return unitMode_; }
    void SetDrawing(Drawing* drawing, int unitMode) {
        drawing_ = drawing;
        unitMode_ = unitMode;
    }
    const std::string& FaceName() const { return faceName_; }
    void SetFaceName(std::string face) { faceName_ = std::move(face); }
    const std::string& UnitName() const { return unitName_; }
    void SetUnitName(std::string unit) { unitName_ = std::move(unit); }
    double DrawingScale() const { return drawingScale_; }
    void SetDrawingScale(double scale) { drawingScale_ = scale; }

    static constexpr int kPointsPerInch = 72;
    static constexpr double kMillimetresPerInch = 25.4;

protected:
    void OnWindowCreated() override;

private:
    void AttachEnterEdit();
    Drawing* drawing_ = nullptr;
    int unitMode_ = kUnitModeWorld;
    double drawingScale_ = 1.0;
    std::string faceName_;
    std::string unitName_;
    CEnterEdit* enterEdit_ = nullptr;
};

// The font face picker (32000, 32022): the TrueType faces of the screen.
class CFontFaceControl : public CComboControl {
public:
    static const ui::RuntimeClass classCFontFaceControl;
    explicit CFontFaceControl(QWidget* parent = nullptr, uint32_t style = kDefaultStyle);
    const ui::RuntimeClass* GetRuntimeClass() const override { return &classCFontFaceControl; }

    // Lists the faces with the value's face selected (added when the list lacks it).
    void FillFromTable(uintptr_t wparam, const PropertyControlValue* value) override;
    int MeasureItem(int index) override;
    void DrawItem(const ui::DrawItemInfo& info) override;
};

// Reads a unit list of the settings file ("FontSizes", "PenWidths"): the list of the unit that a
// unit variable names, following "*" references (at most 100 look-ups). Each reader keeps its own
// place in its own copy of the list, so readers may be interleaved with each other and with any other
// tokenizing. Items are the number, a blank and the (final) unit name, cut to 31 characters.
class CUnitListReader {
public:
    const char* GetFirst(App* app, Table* variables, const char* section, uint16_t unitVariable);
    const char* GetNext();

private:
    const char* Take();
    std::string value_;
    std::size_t position_ = std::string::npos;
    std::string unitName_;
    std::string item_;
};

// The record FillFontDropDown takes for the size combo: the picker and the face whose sizes to list.
struct FontSizeListRecord {
    CFontSizeControl* picker;
    const char* faceName;
};

// Empties the combo and adds the four style names: Regular, Italic, Bold, Bold Italic.
void FillFontStyleNames(ui::ComboBox* combo);

// Fills the combo by its control id: the TrueType faces (32000, 32022), the sizes of a face (32001,
// param: a FontSizeListRecord*), the four style names (32002). 1 for the face and size ids, else 0.
int FillFontDropDown(QWidget* combo, intptr_t param);
