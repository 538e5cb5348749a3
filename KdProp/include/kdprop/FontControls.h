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

class CFontSizeControl : public CComboControl {
public:
    explicit CFontSizeControl(QWidget* parent = nullptr, uint32_t style = kDefaultStyle);

    // The size the text gives in the picker's drawing and unit mode; 0 when it cannot be read.
    void ReConvertFontSize(const char* text, double& size) const;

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

private:
    Drawing* drawing_ = nullptr;
    int unitMode_ = kUnitModeWorld;
    double drawingScale_ = 1.0;
    std::string faceName_;
    std::string unitName_;
};

// Reads a unit list of the settings file ("FontSizes", "PenWidths"): the list of the unit that a
// unit variable names, following "*" references (at most 100 look-ups). Each reader keeps its own
// place, so readers may be interleaved. Items are the number, a blank and the unit name.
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
