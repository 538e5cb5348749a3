// Undo and redo of one command that deleted a hundred thousand graphics.
#include "DisplayListInternal.h"
#include "Records.h"

#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Undo.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kGraphics = 100000;

struct DeletedGraphics {
    Drawing* drawing = DrawingNew();
    Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);

    DeletedGraphics() {
        DrawingSetGraphic(drawing, root);
        Vertex v{};
        v.flags = VF_DEFAULT;
        for (int i = 0; i < kGraphics; ++i) {
            Graphic* line = GraphicNewEx(GK_GROUP, nullptr, 0);
            v.x = i % 1000;
            v.y = i / 1000;
            GraphicVertexAdd(line, &v);
            v.x += 0.5;
            GraphicVertexAdd(line, &v);
            GraphicAdd(root, line);
        }
        UndoEngineStartRecord(drawing, "Delete");
        for (Graphic* g = root->firstChild; g;
             g = g->nextSibling == root->firstChild ? nullptr : g->nextSibling) {
            GraphicSetNormal(g, 0);
            UndoEngineAddGraphic(drawing, g);
        }
        UndoEngineEndRecord(drawing);
    }
    ~DeletedGraphics() {
        UndoEngineDispose(drawing);
        kddb::DisplayListDispose(drawing);
        DrawingDispose(&drawing);
    }
};

DeletedGraphics& Drawing100k() {
    static DeletedGraphics drawing;
    return drawing;
}

} // namespace

static void BM_UndoDeleteOf100kGraphics(benchmark::State& state) {
    Drawing* drawing = Drawing100k().drawing;
    for (auto _ : state) {
        benchmark::DoNotOptimize(UndoEngineUndo(drawing));
        state.PauseTiming();
        UndoEngineRedo(drawing);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoDeleteOf100kGraphics)->Unit(benchmark::kMillisecond);

static void BM_RedoDeleteOf100kGraphics(benchmark::State& state) {
    Drawing* drawing = Drawing100k().drawing;
    for (auto _ : state) {
        state.PauseTiming();
        UndoEngineUndo(drawing);
        state.ResumeTiming();
        benchmark::DoNotOptimize(UndoEngineRedo(drawing));
    }
}
BENCHMARK(BM_RedoDeleteOf100kGraphics)->Unit(benchmark::kMillisecond);
