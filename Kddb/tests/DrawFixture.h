// Helpers of the fill and arc drawing tests: an App with a drawing shown on a viewport whose
// device context the test chooses, and a recording device that also notes the brush of each figure.
#pragma once

#include "Records.h"
#include "TableTestSupport.h"
#include "ViewportInternal.h"
#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/PenSetup.h"
#include "kddb/Style.h"
#include "kddb/Viewport.h"

#include "platform/RecordingContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kddb::test {

// A figure drawn with the brush, fill rule, pen and raster operation selected at the call.
struct FilledFigure {
    std::string name;
    platform::BrushStyle brushStyle;
    platform::HatchStyle hatch;
    platform::ColorRef brushColor;
    platform::FillMode fillMode;
    bool nullPen;
    platform::RasterOp2 rop;
};

class BrushRecorder : public platform::RecordingContext {
public:
    explicit BrushRecorder(const platform::DeviceMetrics& metrics = platform::DeviceMetrics{})
        : RecordingContext(metrics) {}
    bool Polygon(const platform::Point* points, size_t count) override {
        Note("Polygon");
        return RecordingContext::Polygon(points, count);
    }
    bool Ellipse(int left, int top, int right, int bottom) override {
        Note("Ellipse");
        return RecordingContext::Ellipse(left, top, right, bottom);
    }
    bool Chord(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) override {
        Note("Chord");
        return RecordingContext::Chord(left, top, right, bottom, xs, ys, xe, ye);
    }
    // The figures drawn with a brush other than the null brush.
    std::vector<FilledFigure> fills;

private:
    void Note(const char* name) {
        const platform::BrushPtr& brush = CurrentBrush();
        if (brush && brush->Style() != platform::BrushStyle::Null) {
            fills.push_back({name, brush->Style(), brush->Hatch(), brush->Color(), GetPolyFillMode(),
                             CurrentPen() && CurrentPen()->Style() == platform::PenStyle::Null, GetRop2()});
        }
    }
};

// A drawing on a viewport of size x size logical units showing the world box (0, 0)-(size, size).
class DrawFixture : public ::testing::Test {
protected:
    // The settings file is the default one unless its text is given.
    void Open(platform::DeviceContext* dc, int size, const std::string* settings = nullptr) {
        folder_.Write("KDW30.INI", settings
                                       ? *settings
                                       : TempFolder::ReadFile(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI"));
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        ASSERT_NE(app_, nullptr);
        drawing_ = AppDrawingNew(app_, 1);
        ASSERT_NE(drawing_, nullptr);
        viewport_ = ViewportNewEx();
        ViewportSetDrawing(viewport_, drawing_);
        ViewportSetGDIStuff(viewport_, nullptr, dc, 1, 1);
        KddbRect rect{0, 0, size, size};
        ViewportSetRect(viewport_, &rect);
        ASSERT_EQ(ViewportSetExtentsEx(viewport_, 0, 0, 0, size, size, 0, 0), 1);
        ViewportAttachDC(viewport_);
        // One logical unit per drawing unit, y pointing down.
        ViewportResetCoeffs(viewport_, 0, 1, size, -1);
        viewport_->totallyInside = 1;
    }
    void TearDown() override {
        for (Graphic*& graphic : graphics_) {
            GraphicDispose(&graphic);
        }
        if (viewport_) {
            ViewportDetachDC(viewport_);
            ViewportDispose(&viewport_);
        }
        DrawingDispose(&drawing_);
        AppDispose(&app_);
    }
    // A graphic of the drawing (attached, not in its tree) with a thin black solid pen on layer "0".
    Graphic* Make(uint8_t kind) {
        Graphic* graphic = GraphicNewEx(kind, nullptr, kind == GK_ARC ? 1 : 0);
        GraphicSetPenColor(graphic, 0);
        GraphicSetLayer(graphic, LayerGetID(drawing_, "0"));
        GraphicSetPenStyle(graphic, LineStyleGetID(LineStyleGetHandle(drawing_), "CONTINUOUS"));
        GraphicSetPenWidth(graphic, 0.0);
        GraphicSetPenScale(graphic, 1.0);
        GraphicSetScaleSystem(graphic, 0);
        GraphicSetBrushStyle(graphic, 0);
        GraphicSetBrushWinding(graphic, 0);
        GraphicAttach(graphic, drawing_);
        graphics_.push_back(graphic);
        return graphic;
    }
    // Sets the pen up as a draw operation does; the viewport keeps the totally-inside flag given.
    void Setup(Graphic* graphic, int32_t mode, uint16_t detail = 0) {
        PenSetupOptions options;
        options.detail = detail;
        ASSERT_EQ(DrawContextSetupGraphic(options, viewport_, graphic, mode), 1);
        viewport_->regenDetail = detail;
    }
    Table* Brushes() { return DrawingGetTable(drawing_, "_BrushStyles_"); }

    TempFolder folder_;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    Viewport* viewport_ = nullptr;
    std::vector<Graphic*> graphics_;
};

} // namespace kddb::test
