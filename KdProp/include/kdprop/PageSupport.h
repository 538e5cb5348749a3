// What the built-in pages share: the sheet's drawing and tables, the fill of their attribute
// controls, and the number exchange that shows mixed values as "Indeterminate".
#pragma once

#include <cmath>
#include <string>

#include "kdprop/ComboControl.h"
#include "kdprop/GraphicPropertyPage.h"

#include "kddb/KddbTypes.h"

#include "platform/Dialog.h"

namespace kdprop {

// The text the Pen and Brush pages show for a mixed value.
inline constexpr const char kIndeterminateWord[] = "Indeterminate";

// The drawing of the graphics the page edits.
Drawing* PageDrawing(const CGraphicPropertyPage* page);
// The program's colour table ("Color_Palette"), null when there is none.
Table* ColourTable();
// Fills the page's attribute control of the id from the table with the current value selected.
void FillAttributeControl(ui::Dialog* page, int id, Table* table, int32_t current);

inline bool IsHugeValue(double value) {
    return !(value < HUGE_VAL);
}

// One edit holding a number: "Indeterminate" for HUGE_VAL both ways; other values are shown in the
// range of a float.
int DDX_TextIndeterminate(int flag, ui::DataExchange* dx, int id, double& value);

// The check state of a three-state box that takes part in the preview: 0 and 1 are kept as the last
// determinate state; the third state the user clicked into (not `all`) becomes the other state.
int PreviewCheckState(ui::Dialog* page, int id, int state, int all, int& last);

// Runs one step of a quiet preview update: a failed exchange skips the step.
template <class Step>
void PreviewStep(Step step) {
    try {
        step();
    } catch (const ui::ExchangeFailure&) {
    }
}

} // namespace kdprop
