// The colour picker: the named colours of a colour table as swatches with their names, in hue order,
// followed by "By Layer" and, where asked, "By Pen"; and the colour-space routines of that order.
#pragma once

#include <cstdint>

#include "kdprop/ComboControl.h"

// Colour values whose top byte is not 0 stand for something else than a colour.
inline constexpr uint32_t kColorIndeterminate = 0xFFFFFFFFu; // mixed values
inline constexpr uint32_t kColorNone = 0xFFFFFFFEu;          // no colour; nothing chosen yet
inline constexpr uint32_t kColorByLayer = 0xFFFFFFFDu;
inline constexpr uint32_t kColorByBlock = 0xFFFFFFFCu;
inline constexpr uint32_t kColorByPen = 0xFFFFFFFBu;

class CColorControl : public CComboControl {
public:
    static const ui::RuntimeClass classCColorControl;
    explicit CColorControl(int byLayer, QWidget* parent = nullptr, uint32_t style = kDefaultStyle);
    const ui::RuntimeClass* GetRuntimeClass() const override { return &classCColorControl; }

    // Also offer "By Pen" (the Brush page asks for it before the first fill).
    void SetByPen(int byPen) { byPen_ = byPen; }
    int ByLayer() const { return byLayer_; }
    int ByPen() const { return byPen_; }

    void FillFromTable(uintptr_t wparam, const PropertyControlValue* value) override;
    // Inserts the item before the first item whose colour does not sort before it.
    int AddItem(const std::string& text) override;
    int MeasureItem(int index) override;
    void DrawItem(const ui::DrawItemInfo& info) override;

private:
    int byLayer_;
    int byPen_ = 0;
};

// Red, green and blue in 0..1 to hue (0..1, red at 1), saturation and value, and back.
void RGB_to_HSV(double r, double g, double b, double* h, double* s, double* v);
void HSV_to_RGB(double h, double s, double v, double* r, double* g, double* b);
// -1, 0 or 1: the order of two colours by hue, then value, then saturation; values that are no
// colour count as black, and two colours that count alike are ordered by their raw values.
int CompareHSVforRGBs(unsigned long a, unsigned long b);
