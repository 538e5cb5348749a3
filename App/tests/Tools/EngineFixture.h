// For the interaction core's tests: an engine App from the test settings file in a temporary program
// folder, a drawing with its root graphic, and a viewport on an offscreen image that shows the world
// box (0, 0)-(100, 100) at 4 pixels per unit (y up), so world points and pixels are fixed.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kddb/App.h"
#include "kddb/Arc.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Undo.h"
#include "kddb/Vertex.h"
#include "kddb/Viewport.h"
#include "platform/DeviceContext.h"
#include "platform/HostServices.h"
#include "platform/Paths.h"
#include "Resources/Resources.h"
#include "TestGraphics.h"

namespace kdwtest {

struct Point2 {
    double x;
    double y;
};

class EngineFixture : public ::testing::Test {
protected:
    static constexpr int kPixels = 400;
    static constexpr double kWorld = 100.0;

    void SetUp() override {
        std::string pattern = platform::TempFolder() + "kdwtools.XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
        std::filesystem::copy_file(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI", folder_ + "KDW30.INI");
        for (const std::string& module : modules_)
            std::filesystem::create_symlink(std::string(KDW_BIN_DIR) + "/" + module, folder_ + module);
        // The plug-ins and filters are loaded from the program folder.
        platform::SetProgramFolder(LoadsPlugins() ? std::string(KDW_BIN_DIR) : folder_);
        platform::DefaultHeadlessHost().Reset();
        kdw::RegisterCommandStrings();
        app_ = AppNewEx(nullptr, nullptr, (folder_ + "KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        ASSERT_NE(app_, nullptr);
        drawing_ = AppDrawingNew(app_, 1);
        ASSERT_NE(drawing_, nullptr);
        root_ = GraphicNewEx(GK_GROUP, nullptr, 1);
        DrawingSetGraphic(drawing_, root_);
        image_ = QImage(kPixels, kPixels, QImage::Format_RGB32);
        image_.fill(0xFFFFFFFF);
        dc_ = std::make_unique<platform::RasterContext>(image_);
        viewport_ = ViewportNewEx();
        DrawingViewportAdd(drawing_, viewport_);
        ViewportSetGDIStuff(viewport_, nullptr, dc_.get(), 1, 1);
        KddbRect rect{0, 0, kPixels, kPixels};
        ViewportSetRect(viewport_, &rect);
        ASSERT_EQ(ViewportSetExtentsEx(viewport_, 0, 0, 0, kWorld, kWorld, 0, 0), 1);
    }

    // Whether the App loads the custom-entity plug-ins of the test settings file.
    virtual bool LoadsPlugins() const { return false; }

    void TearDown() override {
        for (Graphic*& graphic : loose_)
            GraphicDispose(&graphic);
        if (viewport_)
            ViewportDispose(&viewport_);
        DrawingDispose(&drawing_);
        AppDispose(&app_);
        dc_.reset();
        platform::SetProgramFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // A polyline of the drawing through the points.
    Graphic* AddPolyline(std::initializer_list<Point2> points) {
        Graphic* graphic = GraphicNewEx(GK_GROUP, nullptr, 1);
        for (const Point2& p : points) {
            Vertex* v = VertexNewEx(p.x, p.y, 0);
            GraphicVertexAdd(graphic, v);
            VertexDispose(&v);
        }
        GraphicAdd(root_, graphic);
        return graphic;
    }
    Graphic* AddLine(double x1, double y1, double x2, double y2) { return AddPolyline({{x1, y1}, {x2, y2}}); }
    // A circular arc (start = end: the whole circle) of the drawing.
    Graphic* AddArc(double cx, double cy, double radius, double start, double end) {
        Graphic* arc = GraphicNewEx(GK_ARC, nullptr, 1);
        ArcSetXYRSE(arc, cx, cy, 0, radius, start, end);
        GraphicAdd(root_, arc);
        return arc;
    }
    Graphic* AddEllipse(double cx, double cy, double major, double minor, double start, double end,
                        double rotation) {
        Graphic* arc = GraphicNewEx(GK_ARC, nullptr, 1);
        ArcSetXYRRSERot(arc, cx, cy, 0, major, minor, start, end, rotation);
        GraphicAdd(root_, arc);
        return arc;
    }
    // A graphic the test owns, freed at the end.
    Graphic* Loose(Graphic* graphic) {
        loose_.push_back(graphic);
        return graphic;
    }
    std::vector<Point2> VerticesOf(Graphic* graphic) {
        std::vector<Point2> points;
        Vertex* cursor = nullptr;
        for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF); v;
             v = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF))
            points.push_back({v->x, v->y});
        return points;
    }
    // The live graphics of the drawing's list.
    std::vector<Graphic*> LiveGraphics() { return kdwtest::Children(root_); }
    std::string UndoCaption() {
        char buffer[64] = {};
        UndoEngineUndoPrompt(drawing_, buffer, sizeof buffer);
        return buffer;
    }
    // The pixel at a world point.
    uint32_t PixelAt(double x, double y) {
        Vertex* v = VertexNewEx(x, y, 0);
        ViewportEVtoWV(viewport_, v, v);
        const int px = static_cast<int>(v->x), py = static_cast<int>(v->y);
        VertexDispose(&v);
        return image_.pixel(px, py) & 0xFFFFFF;
    }

    // Modules of the program folder (plug-ins such as "KDDIM32.so") the App loads.
    std::vector<std::string> modules_;
    std::string folder_;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    Graphic* root_ = nullptr;
    QImage image_;
    std::unique_ptr<platform::RasterContext> dc_;
    Viewport* viewport_ = nullptr;
    std::vector<Graphic*> loose_;
};

} // namespace kdwtest
