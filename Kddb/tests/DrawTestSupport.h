// A drawing shown on a 64 x 64 viewport (world (0, 0)-(64, 64), one unit a pixel, y upwards) for the
// tests of the draw pipeline and the renderers, and small builders of graphics.
#pragma once

#include "Records.h"
#include "TableTestSupport.h"
#include "ViewportInternal.h"
#include "kddb/App.h"
#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Layer.h"
#include "kddb/Style.h"
#include "kddb/Vertex.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace kddb::test {

// A graphic of kind 11 through the points, each drawn from the one before.
inline Graphic* Polyline(std::initializer_list<std::pair<double, double>> points, uint32_t color = 0) {
    Graphic* g = GraphicNewEx(GK_GROUP, nullptr, 0);
    for (auto [x, y] : points) {
        Vertex v{};
        v.x = x;
        v.y = y;
        v.flags = VF_DEFAULT;
        GraphicVertexAdd(g, &v);
    }
    GraphicSetPenColor(g, color);
    GraphicSetPenStyle(g, 0);
    GraphicSetPenWidth(g, 0.0);
    GraphicSetScaleSystem(g, 0);
    return g;
}

inline Graphic* Line(double x1, double y1, double x2, double y2, uint32_t color = 0) {
    return Polyline({{x1, y1}, {x2, y2}}, color);
}

class DrawingFixture : public ::testing::Test {
public:
    void SetUp() override {
        folder_.Write("KDW30.INI", TempFolder::ReadFile(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI"));
        // Options 3: no greeking.
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        ASSERT_NE(app_, nullptr);
        drawing_ = AppDrawingNew(app_, 1);
        ASSERT_NE(drawing_, nullptr);
        root_ = GraphicNewEx(GK_GROUP, nullptr, 0);
        DrawingSetGraphic(drawing_, root_);
        viewport_ = ViewportNewEx();
        KddbRect rect{0, 0, 64, 64};
        ViewportSetRect(viewport_, &rect);
        ASSERT_EQ(ViewportSetExtentsEx(viewport_, 0, 0, 0, 64, 64, 0, 0), 1);
        ViewportSetDrawing(viewport_, drawing_);
    }
    void TearDown() override {
        ViewportDispose(&viewport_);
        DrawingDispose(&drawing_);
        AppDispose(&app_);
    }
    void Bind(platform::DeviceContext* dc) { ViewportSetGDIStuff(viewport_, nullptr, dc, 1, 1); }
    Graphic* Add(Graphic* graphic) { return GraphicAdd(root_, graphic); }

    TempFolder folder_;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    Graphic* root_ = nullptr;
    Viewport* viewport_ = nullptr;
};

} // namespace kddb::test
