// The attribute controls of the tool bars (the property bar): the application keeps the live ones,
// refreshes them from the selection or the defaults of the active drawing, and turns a confirmed
// choice into a change of the selection or of the defaults.
#pragma once

#include "kdprop/ComboControl.h"

class QWidget;

// A control was set up: it joins the live controls and is refreshed; the refresh's answer.
int RegisterPropertyControl(QWidget* window);
// A control goes away: its last entry leaves the live controls.
void UnregisterPropertyControl(QWidget* window);
// The choice the control confirmed is applied to the active document's selection, or to its
// defaults; a choice that gives nothing leaves the drawing as it is and the control shows the
// drawing's value again.
void ApplyPropertyControl(QWidget* window);
