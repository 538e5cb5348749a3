// Making and disposing an empty drawing: its variable table filled with the built-in defaults, its
// tables, undo engine and link table. Every new drawing, and every file a reader opens, pays this.
#include "kddb/Drawing.h"

#include <benchmark/benchmark.h>

namespace {

void DrawingNewAndDispose(benchmark::State& state) {
    for (auto _ : state) {
        Drawing* drawing = DrawingNew();
        benchmark::DoNotOptimize(drawing);
        DrawingDispose(&drawing);
    }
}
BENCHMARK(DrawingNewAndDispose)->Unit(benchmark::kMicrosecond);

} // namespace
