// Redrawing a drawing of a million short random lines into a 1920 x 1080 raster: the whole drawing,
// and a window of 1 % of its width and height.
#include "kddb/App.h"
#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/KddbRecords.h"
#include "kddb/Style.h"
#include "kddb/Viewport.h"

#include "platform/DeviceContext.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

constexpr int kLines = 1000000;
constexpr double kSide = 10000.0;    // the drawing spans (0, 0)-(kSide, kSide)
constexpr double kMaxLength = 100.0; // each line at most 1 % of the side

struct Scene {
    std::string folder;
    App* app = nullptr;
    Drawing* drawing = nullptr;
    QImage image{1920, 1080, QImage::Format_RGB32};
    platform::RasterContext* dc = nullptr;
    Viewport* viewport = nullptr;

    Scene() {
        namespace fs = std::filesystem;
        folder = (fs::temp_directory_path() / "kdwredrawbench").string();
        fs::create_directories(folder);
        fs::path source = fs::path(__FILE__).parent_path().parent_path() / "testdata" / "KDW30.INI";
        fs::copy_file(source, folder + "/KDW30.INI", fs::copy_options::overwrite_existing);
        app = AppNewEx(nullptr, nullptr, (folder + "/KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        drawing = AppDrawingNew(app, 1);
        Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
        DrawingSetGraphic(drawing, root);
        std::mt19937 random(1);
        std::uniform_real_distribution<double> place(0.0, kSide);
        std::uniform_real_distribution<double> step(-kMaxLength, kMaxLength);
        Vertex v{};
        v.flags = 0x00F3;
        for (int i = 0; i < kLines; ++i) {
            Graphic* line = GraphicNewEx(GK_GROUP, nullptr, 0);
            GraphicSetPenColor(line, 0);
            v.x = place(random);
            v.y = place(random);
            GraphicVertexAdd(line, &v);
            v.x += step(random);
            v.y += step(random);
            GraphicVertexAdd(line, &v);
            GraphicAdd(root, line);
        }
        image.fill(Qt::white);
        dc = new platform::RasterContext(image);
        viewport = ViewportNewEx();
        ViewportSetGDIStuff(viewport, nullptr, dc, 1, 1);
        KddbRect rect{0, 0, 1920, 1080};
        ViewportSetRect(viewport, &rect);
        ViewportSetDrawing(viewport, drawing);
    }
    ~Scene() {
        ViewportDispose(&viewport);
        delete dc;
        DrawingDispose(&drawing);
        AppDispose(&app);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // The window of the fraction of the side about the centre (x, y are fractions of the side).
    void Show(double fraction, double x = 0.5, double y = 0.5) {
        double cx = kSide * x;
        double cy = kSide * y;
        double half = kSide * fraction * 0.5;
        ViewportSetExtentsEx(viewport, cx - half, cy - half, 0, cx + half, cy + half, 0, 3);
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void Redraw(benchmark::State& state, double fraction, double x = 0.5, double y = 0.5) {
    Scene& scene = TheScene();
    scene.Show(fraction, x, y);
    DrawingRedraw(scene.drawing, scene.viewport, nullptr, 1); // lays the band grid out
    for (auto _ : state) {
        DrawingRedraw(scene.drawing, scene.viewport, nullptr, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

} // namespace

static void BM_RedrawMillionLinesFullExtents(benchmark::State& state) {
    Redraw(state, 1.02);
}
BENCHMARK(BM_RedrawMillionLinesFullExtents)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_RedrawMillionLinesOnePercent(benchmark::State& state) {
    Redraw(state, 0.01);
}
BENCHMARK(BM_RedrawMillionLinesOnePercent)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same window inside one band of the 8 x 8 grid (the centre of the drawing lies on band edges).
static void BM_RedrawMillionLinesOnePercentOneBand(benchmark::State& state) {
    Redraw(state, 0.01, 0.5625, 0.5625);
}
BENCHMARK(BM_RedrawMillionLinesOnePercentOneBand)->Unit(benchmark::kMillisecond)->MinTime(2.0);
