// The tool manager over the harness's fakes, with input given in world points at the fixture's fixed
// mapping (4 pixels a unit, y up) and a manual clock.
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "ToolHarness.h"
#include "Tools/Core/ToolManager.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Core/ToolStrings.h"
#include "Tools/Draw/DrawToolFactory.h"
#include "Tools/Draw/LineTools.h"

namespace kdwtest {

// Drives a real tool manager with the event records that a view and an edit bar would send. Each
// test gets a fresh manager on the fake shell, with the real draw tools as its factory. The mouse
// helpers turn world points into pixels through the fixture's viewport and stamp them with the
// manual clock, which advances only in Click or by the test's own hand. Text changes in the fake
// bar return to the manager as events, including those it caused itself.
class ToolManagerFixture : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        manager_ = std::make_unique<CToolManager>(&shell_);
        manager_->SetToolFactory(CreateDrawTool);
        // Set after the manager exists, since the handler calls it. A field write by the manager
        // therefore re-enters it before that write returns.
        shell_.editBar.onTextChanged = [this](int index) { EditBar(kEditBarTextChanged, index); };
    }
    void TearDown() override {
        // The manager holds the shell's address and works on the drawing, so it goes before the
        // base takes the engine down.
        manager_.reset();
        ShellFixture::TearDown();
    }
    // The device pixel of a world point.
    void Device(double x, double y, int* px, int* py) {
        Vertex* v = VertexNewEx(x, y, 0);
        // Converts the vertex in place. Rounding to whole pixels below moves a point by up to half
        // a pixel, which is 0.125 units at this mapping.
        ViewportEVtoWV(viewport_, v, v);
        *px = static_cast<int>(std::lround(v->x));
        *py = static_cast<int>(std::lround(v->y));
        VertexDispose(&v);
    }
    void Mouse(unsigned message, double x, double y, unsigned keys = 0) {
        ViewEventRecord record;
        record.view = &view_;
        record.message = message;
        record.keys = keys;
        record.time = now_;
        Device(x, y, &record.x, &record.y);
        manager_->OnViewMouse(record);
    }
    // Takes pixels directly, for tests whose limits are pixel distances that world coordinates
    // would blur.
    void MouseAtPixel(unsigned message, int px, int py, unsigned keys) {
        ViewEventRecord record;
        record.view = &view_;
        record.message = message;
        record.keys = keys;
        record.time = now_;
        record.x = px;
        record.y = py;
        manager_->OnViewMouse(record);
    }
    void Click(double x, double y) {
        Mouse(kLeftButtonDown, x, y, kKeyLeftButton);
        Mouse(kLeftButtonUp, x, y, 0);
        // Press and release carry the same time, and the next click comes a full second later:
        // 10000, then 11000.
        now_ += 1000;
    }
    void MoveTo(double x, double y) { Mouse(kMouseMove, x, y, 0); }
    void EditBar(int event, int field = 0) {
        ViewEventRecord record;
        record.code = kViewEventEditBar;
        record.event = event;
        record.field = field;
        manager_->OnEditBarEvent(record);
    }
    // Types the text into the edit-bar field of that index (the bar raises its text-changed event).
    void Type(int index, const std::string& text) {
        // Written straight into the field, so typed text does not appear among the recorded sets.
        // An index out of range throws.
        shell_.editBar.fields.at(index).text = text;
        EditBar(kEditBarTextChanged, index);
    }
    void StartCommand(int id) { manager_->StartTool(CreateDrawTool(id), id); }
    void ExpectVertices(Graphic* graphic, std::initializer_list<Point2> expected, double tolerance = 1e-9) {
        const std::vector<Point2> got = VerticesOf(graphic);
        // Guards the indexing below. A failed assertion leaves only this helper, and the calling
        // test goes on.
        ASSERT_EQ(got.size(), expected.size());
        size_t i = 0;
        for (const Point2& p : expected) {
            EXPECT_NEAR(got[i].x, p.x, tolerance) << i;
            EXPECT_NEAR(got[i].y, p.y, tolerance) << i;
            ++i;
        }
    }
    // Counts by undoing everything, then redoes until nothing is left to put the drawing back.
    // Steps that were already undone before the call are redone too.
    int UndoSteps() {
        int steps = 0;
        while (UndoEngineUndo(drawing_))
            ++steps;
        while (UndoEngineRedo(drawing_)) {
        }
        return steps;
    }
    std::string Caption(int command) { return StringPart(LoadToolString(command), 1); }

    std::unique_ptr<CToolManager> manager_;
    uint32_t now_ = 10000;
};

} // namespace kdwtest
