// Deleting every line of the drawing of a million random lines as one command, undoing it and
// redoing it; with the display list's spatial index laid (argument 1) and without it (0).
#include "DisplayListInternal.h"
#include "MillionLines.h"

#include "kddb/Undo.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Scene {
    bench::MillionLines lines{"kdwundobench"};
    std::vector<Graphic*> graphics;

    Scene() {
        // The siblings form a ring, so coming back to the first child is turned into null to end
        // the walk.
        for (Graphic* g = lines.root->firstChild; g;
             g = g->nextSibling == lines.root->firstChild ? nullptr : g->nextSibling) {
            graphics.push_back(g);
        }
    }
    // Puts the whole deletion into one record, so a single undo or redo covers it. The pointers
    // are gathered once and reused on every pass, so the lines must outlive being deleted and
    // having the history dropped.
    void DeleteAll() {
        UndoEngineStartRecord(lines.drawing, "Delete");
        for (Graphic* g : graphics) {
            GraphicSetNormal(g, 0);
            UndoEngineAddGraphic(lines.drawing, g);
        }
        UndoEngineEndRecord(lines.drawing);
    }
    // Every line live again and the history empty; the index laid or dropped.
    void Reset(bool index) {
        // The undo has to come before the history is disposed of, since the record is what brings
        // the lines back.
        UndoEngineUndo(lines.drawing);
        UndoEngineDispose(lines.drawing);
        UndoEngineNew(lines.drawing);
        if (index) {
            std::vector<Graphic*> found;
            DisplayListPrepare(lines.drawing);
            // Called for its side effect of laying the index; the lines found in the small box are
            // not used.
            kddb::DisplayListFindInBox(lines.drawing, 500, 500, 501, 501, found);
        } else {
            kddb::DisplayListDropIndex(lines.drawing);
        }
    }
};

// Allocated and never deleted, so no teardown runs at exit. The three benchmarks leave the lines
// in different states, which is why each pass starts with Reset.
Scene& TheScene() {
    static Scene& scene = *new Scene;
    return scene;
}

} // namespace

static void BM_DeleteAll(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        state.PauseTiming();
        scene.Reset(state.range(0) != 0);
        state.ResumeTiming();
        scene.DeleteAll();
    }
}
BENCHMARK(BM_DeleteAll)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_UndoDeleteAll(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        state.PauseTiming();
        scene.Reset(state.range(0) != 0);
        // Gives the timed undo exactly one record to work on, outside the clock.
        scene.DeleteAll();
        state.ResumeTiming();
        benchmark::DoNotOptimize(UndoEngineUndo(scene.lines.drawing));
    }
}
BENCHMARK(BM_UndoDeleteAll)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_RedoDeleteAll(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        state.PauseTiming();
        scene.Reset(state.range(0) != 0);
        scene.DeleteAll();
        // A redo needs an undone record, so the deletion is made and undone before the clock
        // starts.
        UndoEngineUndo(scene.lines.drawing);
        state.ResumeTiming();
        benchmark::DoNotOptimize(UndoEngineRedo(scene.lines.drawing));
    }
}
BENCHMARK(BM_RedoDeleteAll)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);
