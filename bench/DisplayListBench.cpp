// The cull of a redraw: a band-mask query over the display list of a million-graphic drawing.
#include "DisplayListInternal.h"
#include "Records.h"

#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kGraphics = 1000000;
constexpr double kSide = 10000.0;

// The constructor fills the drawing and runs one full query, so the costs of the first walk fall
// outside the timed loops.
struct MillionGraphics {
    Drawing* drawing = DrawingNew();
    Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);

    MillionGraphics() {
        DrawingSetGraphic(drawing, root);
        // The fixed seed gives the same drawing on every run, so timings can be compared.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> place(0, kSide);
        Vertex v{};
        v.flags = VF_DEFAULT;
        for (int i = 0; i < kGraphics; ++i) {
            Graphic* line = GraphicNewEx(GK_GROUP, nullptr, 0);
            v.x = place(random);
            v.y = place(random);
            GraphicVertexAdd(line, &v);
            // Each line runs 5 units diagonally from its start, so one placed near the far edge
            // can end just beyond kSide.
            v.x += 5;
            v.y += 5;
            GraphicVertexAdd(line, &v);
            GraphicAdd(root, line);
        }
        DisplayListPrepare(drawing);
        // The first walk after the grid was laid computes every mask.
        Extents all{};
        ExtentsSet(&all, 0, 0, 0, kSide, kSide, 0);
        Query(all);
    }
    ~MillionGraphics() {
        kddb::DisplayListDispose(drawing);
        DrawingDispose(&drawing);
    }

    // Counts the entries the mask lets through. It makes no extents test of its own, and the null
    // cursor starts the walk afresh on each call.
    int Query(const Extents& area) {
        BandGrid* grid = DisplayListPrepare(drawing);
        uint16_t mask = BandGridMaskOfExtents(grid, &area);
        int visited = 0;
        DisplayEntry* cursor = nullptr;
        while (DisplayListNextInBands(drawing, &cursor, GF_NORMAL, mask)) {
            ++visited;
        }
        return visited;
    }
};

} // namespace

// A window of 1% of the drawing's extents (a tenth of each side).
static void BM_BandQueryOnePercentWindow(benchmark::State& state) {
    // Static, because the benchmark library may call this function several times while settling
    // the iteration count; the million lines are made once.
    static MillionGraphics drawing;
    Extents area{};
    // With kSide 10000 the window runs from 4500 to 5500 on both axes: 1000 x 1000 out of 10000 x
    // 10000.
    ExtentsSet(&area, 0.45 * kSide, 0.45 * kSide, 0, 0.55 * kSide, 0.55 * kSide, 0);
    int visited = 0;
    for (auto _ : state) {
        visited = drawing.Query(area);
        benchmark::DoNotOptimize(visited);
    }
    state.counters["visited"] = visited;
}
BENCHMARK(BM_BandQueryOnePercentWindow)->Unit(benchmark::kMillisecond);

// For comparison: following the ring alone, without any test.
static void BM_DisplayListRingWalkAlone(benchmark::State& state) {
    static MillionGraphics& drawing = *new MillionGraphics;
    for (auto _ : state) {
        const DisplayEntry* first = drawing.drawing->displayRing;
        uint32_t sum = 0;
        // The ring has no null end, so the walk stops when next comes back to first; an empty ring
        // gives no steps.
        for (const DisplayEntry* e = first; e; e = e->next == first ? nullptr : e->next) {
            // Summing the masks forces a read of each entry and gives the loop a result to keep.
            sum += e->mask;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DisplayListRingWalkAlone)->Unit(benchmark::kMillisecond);
