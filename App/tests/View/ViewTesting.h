// For the tests of the drawing view: the editor started in a temporary program folder with its
// start-up drawing in a maximized window of a known size, and helpers that add lines, read pixels
// of the view's retained image and give world points as pixels.
#pragma once

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "AppTesting.h"
#include "Common/VariableIds.h"
#include "TestGraphics.h"
#include "Document/KD25Doc.h"
#include "Document/KD25DocTemplate.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/KddbRecords.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"
#include "kddb/Viewport.h"
#include "platform/UiIds.h"
#include "Shell/MainFrame.h"
#include "Tools/Core/ToolManager.h"
#include "View/KD25View.h"

namespace kdwtest {

class ViewTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        const std::string bin = std::string(KDW_BIN_DIR) + "/";
        for (const char* library : {"KD25IO32.so", "KDDXF32.so"}) {
            std::error_code ignored;
            std::filesystem::create_symlink(bin + library, folder.File(library), ignored);
        }
        ASSERT_TRUE(Start());
        app->SetSysInt(20743, 0); // $PROMPTSUMINFO
        app->SetSysInt(20747, 0); // $BACKUP
        frame = app->MainFrame();
        frame->resize(800, 600);
        frame->showNormal();
        Settle();
        doc = app->GetActiveDocument();
        ASSERT_NE(doc, nullptr);
        view = dynamic_cast<CKD25View*>(app->GetActiveView());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->IsViewportReady());
        platform::DefaultHeadlessHost().ClearCalls();
    }
    void TearDown() override {
        CKD25View::SetEventSinkForTesting(nullptr);
        AppTest::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Lets the windows lay out and paint.
    void Settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        if (view != nullptr)
            view->UpdateWindow();
    }
    Graphic* AddLine(double x1, double y1, double x2, double y2, uint32_t color = 0) {
        Graphic* line = kdwtest::NewLine(x1, y1, x2, y2);
        GraphicSetPenColor(line, color);
        GraphicAdd(doc->GetRootGraphic(), line);
        return line;
    }
    // The colour of the image's pixel as a colour reference (red in the low byte).
    uint32_t Pixel(QPoint p) const {
        const QRgb rgb = view->Image().pixel(p);
        return static_cast<uint32_t>(qRed(rgb)) | static_cast<uint32_t>(qGreen(rgb)) << 8 |
               static_cast<uint32_t>(qBlue(rgb)) << 16;
    }
    struct Window {
        double x1, y1, x2, y2;
        double cx() const { return (x1 + x2) / 2; }
        double cy() const { return (y1 + y2) / 2; }
    };
    Window World() const {
        const Extents* e = ViewportGetExtents(view->GetViewport());
        return {e->x1, e->y1, e->x2, e->y2};
    }
    int32_t SysInt(uint16_t id) const {
        int32_t value = 0;
        app->GetSysInt(id, &value);
        return value;
    }
    size_t Graphics() const { return GraphicCount(doc->GetRootGraphic(), 0, GF_NORMAL); }

    CMainFrame* frame = nullptr;
    CKD25Doc* doc = nullptr;
    CKD25View* view = nullptr;
};

} // namespace kdwtest
