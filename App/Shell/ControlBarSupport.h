// What the control bars, the status bar and the symbol windows share: the status-bar font, the one
// memory device context of the run, the first frame window, and the frame and background of an
// owner-drawn list item.
#pragma once

#include <QFont>

#include "platform/GdiObjects.h"

class QWidget;

namespace platform {
class DeviceContext;
}

// The font of the status bar and its coordinate fields: "MS Sans Serif" of 8 points at the screen's
// vertical resolution, made on first use and kept for the run.
const QFont& GetStatusBarFont();
// The one memory device context of the run (compatible with the screen), made on first use.
platform::DeviceContext* GetSharedMemDC();
// The first frame window of the program (the main frame), from which the floating frames are
// reached; null before it exists.
QWidget* GetFirstFrameWindow();
// A 3-D rectangle: sunken (window-frame colour at the top and left, button face at the bottom and
// right) when selected, else button shadow at the top and left and the window colour at the bottom
// and right.
void DrawItemFrame(platform::DeviceContext& dc, const platform::Rect& rect, bool selected);
// The background of a list item: the button face when selected, else the window colour.
void FillItemBackground(platform::DeviceContext& dc, const platform::Rect& rect, bool selected);
