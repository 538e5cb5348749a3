/*
 * Supplies shared drawing resources and two painting helpers for list items. The font and the
 * memory context are function-local statics: the first call makes them, later calls return the
 * same object, and callers must not delete it. The painting helpers build everything from solid
 * rectangles through Fill, with colours chosen by the selected state.
 */
#include "Shell/ControlBarSupport.h"

#include <QApplication>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/Controls.h"
#include "platform/DeviceContext.h"
#include "platform/Font.h"
#include "Shell/KD25App.h"
#include "Shell/MainFrame.h"

namespace {

// The right and bottom edges are exclusive, and an empty or reversed rectangle draws nothing.
void Fill(platform::DeviceContext& dc, int left, int top, int right, int bottom, platform::ColorRef colour) {
    if (right <= left || bottom <= top)
        return;
    const platform::BrushPtr brush = platform::CreateSolidBrush(colour);
    dc.FillRect({left, top, right, bottom}, brush.get());
}

platform::ColorRef WindowFrameColour() {
    const QColor colour = QApplication::palette().color(QPalette::Shadow);
    return platform::Rgb(colour.red(), colour.green(), colour.blue());
}

} // namespace

const QFont& GetStatusBarFont() {
    // The size is worked out once, so a later change of screen or resolution does not alter the
    // font.
    static const QFont font = [] {
        // 8 points at the screen's vertical resolution, rounded as the system rounds font heights.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
        QFont made(QString::fromStdString(platform::ResolveFaceAlias("MS Sans Serif")));
        made.setStyleHint(QFont::SansSerif);
        made.setWeight(QFont::Normal);
        // At 96 dots per inch 8 points give 10.67, rounded to 11 pixels; the lower bound of 1 is
        // there because Qt refuses a pixel size of 0.
        made.setPixelSize(std::max(1, static_cast<int>(std::lround(8 * dpi / 72))));
        return made;
    }();
    return font;
}

platform::DeviceContext* GetSharedMemDC() {
    static const std::unique_ptr<platform::RasterContext> context = std::make_unique<platform::RasterContext>();
    return context.get();
}

QWidget* GetFirstFrameWindow() {
    CKD25App* app = KdwApp();
    return app != nullptr ? app->MainFrame() : nullptr;
}

void DrawItemFrame(platform::DeviceContext& dc, const platform::Rect& rect, bool selected) {
    if (rect.IsEmpty())
        return;
    const platform::ColorRef topLeft = selected ? WindowFrameColour() : ui::SysColorButtonShadow(nullptr);
    const platform::ColorRef bottomRight = selected ? ui::SysColorButtonFace(nullptr) : ui::SysColorWindow(nullptr);
    // The top and left strips stop one pixel short, leaving the top right and bottom left corners
    // to the other colour: in a 10 by 10 rectangle the top strip covers columns 0 to 8 and the
    // right strip all of column 9.
    Fill(dc, rect.left, rect.top, rect.right - 1, rect.top + 1, topLeft);
    Fill(dc, rect.left, rect.top, rect.left + 1, rect.bottom - 1, topLeft);
    Fill(dc, rect.right - 1, rect.top, rect.right, rect.bottom, bottomRight);
    Fill(dc, rect.left, rect.bottom - 1, rect.right, rect.bottom, bottomRight);
}

void FillItemBackground(platform::DeviceContext& dc, const platform::Rect& rect, bool selected) {
    Fill(dc, rect.left, rect.top, rect.right, rect.bottom,
         selected ? ui::SysColorButtonFace(nullptr) : ui::SysColorWindow(nullptr));
}
