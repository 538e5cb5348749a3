// Redrawing the drawing of a million short random lines into a 1920 x 1080 raster: the whole
// drawing, a window of 1 % of its area, and a small window; beside them the floor, a plain
// line loop drawing the same segments with the same mapping.
#include "MillionLines.h"
#include "ViewportInternal.h"

#include "kddb/Draw.h"
#include "kddb/Viewport.h"

#include "platform/DeviceContext.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

struct Scene {
    bench::MillionLines lines{"kdwredrawbench"};
    QImage image{1920, 1080, QImage::Format_RGB32};
    platform::RasterContext* dc = nullptr;
    Viewport* viewport = nullptr;

    Scene() {
        image.fill(Qt::white);
        dc = new platform::RasterContext(image);
        viewport = ViewportNewEx();
        ViewportSetGDIStuff(viewport, nullptr, dc, 1, 1);
        KddbRect rect{0, 0, 1920, 1080};
        ViewportSetRect(viewport, &rect);
        ViewportSetDrawing(viewport, lines.drawing);
    }
    ~Scene() {
        ViewportDispose(&viewport);
        delete dc;
    }
    // A window of the viewport's aspect about the point (x, y are fractions of the side) covering
    // the fraction of the drawing's area; the whole drawing for a fraction of 1 or more.
    void Show(double area, double x = 0.5, double y = 0.5) {
        if (area >= 1.0) {
            ViewportSetExtentsEx(viewport, -10, -10, 0, bench::kSide + 10, bench::kSide + 10, 0, 3);
            return;
        }
        double height = bench::kSide * std::sqrt(area * 1080.0 / 1920.0);
        double width = height * 1920.0 / 1080.0;
        double cx = bench::kSide * x;
        double cy = bench::kSide * y;
        ViewportSetExtentsEx(viewport, cx - width / 2, cy - height / 2, 0, cx + width / 2, cy + height / 2, 0,
                             3);
    }
};

Scene& TheScene() {
    static Scene& scene = *new Scene;
    return scene;
}

void Redraw(benchmark::State& state, double area, double x = 0.5, double y = 0.5) {
    Scene& scene = TheScene();
    scene.Show(area, x, y);
    DrawingRedraw(scene.lines.drawing, scene.viewport, nullptr, 1); // lays the band grid and the index
    for (auto _ : state) {
        DrawingRedraw(scene.lines.drawing, scene.viewport, nullptr, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * bench::kLines);
}

} // namespace

static void BM_RedrawMillionLinesFullExtents(benchmark::State& state) {
    Redraw(state, 1.0);
}
BENCHMARK(BM_RedrawMillionLinesFullExtents)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_RedrawMillionLinesOnePercentOfTheArea(benchmark::State& state) {
    Redraw(state, 0.01);
}
BENCHMARK(BM_RedrawMillionLinesOnePercentOfTheArea)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A ten-thousandth of the area, inside one band of the 8 x 8 grid.
static void BM_RedrawMillionLinesSmallWindow(benchmark::State& state) {
    Redraw(state, 0.0001, 0.5625, 0.5625);
}
BENCHMARK(BM_RedrawMillionLinesSmallWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

namespace {

// The floor: the same segments, mapped to the same device pixels, drawn by a plain loop that
// leaves each line's last pixel out and sets it apart, as the redraw does. For a window, the loop
// draws only the segments whose box meets the window, found before the clock starts.
void Floor(benchmark::State& state, double area) {
    Scene& scene = TheScene();
    scene.Show(area);
    const Viewport* v = scene.viewport;
    const double ox = v->originX, oy = v->originY, sx = v->scaleX, sy = v->scaleY;
    const double wx1 = ox, wx2 = ox + 1920 / sx;
    const double wy1 = std::min(oy, oy + 1080 / sy), wy2 = std::max(oy, oy + 1080 / sy);
    std::vector<double> segments;
    segments.reserve(4 * bench::kLines);
    for (Graphic* g = scene.lines.root->firstChild; g;
         g = g->nextSibling == scene.lines.root->firstChild ? nullptr : g->nextSibling) {
        const Vertex* a = g->firstVertex;
        const Vertex* b = a->next;
        if (std::max(a->x, b->x) < wx1 || std::min(a->x, b->x) > wx2 || std::max(a->y, b->y) < wy1 ||
            std::min(a->y, b->y) > wy2) {
            continue;
        }
        segments.insert(segments.end(), {a->x, a->y, b->x, b->y});
    }
    uint32_t* bits = reinterpret_cast<uint32_t*>(scene.image.bits());
    const long stride = scene.image.bytesPerLine() / 4;
    for (auto _ : state) {
        for (std::size_t i = 0; i < segments.size(); i += 4) {
            int x0 = static_cast<int>(std::lround((segments[i] - ox) * sx));
            int y0 = static_cast<int>(std::lround((segments[i + 1] - oy) * sy));
            int x1 = static_cast<int>(std::lround((segments[i + 2] - ox) * sx));
            int y1 = static_cast<int>(std::lround((segments[i + 3] - oy) * sy));
            int dx = std::abs(x1 - x0), sxs = x0 < x1 ? 1 : -1;
            int dy = -std::abs(y1 - y0), sys = y0 < y1 ? 1 : -1;
            int error = dx + dy;
            for (;;) {
                if (x0 >= 0 && x0 < 1920 && y0 >= 0 && y0 < 1080) {
                    bits[y0 * stride + x0] = 0xFF000000u;
                }
                if (x0 == x1 && y0 == y1) {
                    break;
                }
                int e2 = 2 * error;
                if (e2 >= dy) {
                    error += dy;
                    x0 += sxs;
                }
                if (e2 <= dx) {
                    error += dx;
                    y0 += sys;
                }
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * bench::kLines);
    state.counters["segments"] = static_cast<double>(segments.size() / 4);
}

} // namespace

static void BM_RedrawFloorPlainLineLoop(benchmark::State& state) {
    Floor(state, 1.0);
}
BENCHMARK(BM_RedrawFloorPlainLineLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_RedrawFloorPlainLineLoopOnePercentOfTheArea(benchmark::State& state) {
    Floor(state, 0.01);
}
BENCHMARK(BM_RedrawFloorPlainLineLoopOnePercentOfTheArea)->Unit(benchmark::kMillisecond)->MinTime(2.0);
