// A drawing's worth of lines: a million two-vertex graphics made, added under a root and disposed.
#include "DisplayListInternal.h"
#include "Memory.h"
#include "MillionLines.h"
#include "Records.h"

#include "kddb/Drawing.h"
#include "kddb/Graphic.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kLines = 1000000;

// The resident set of the process in bytes, from /proc/self/status.
double ResidentBytes() {
    FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) {
        return 0.0;
    }
    char line[256];
    double kib = 0.0;
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kib = std::atof(line + 6);
            break;
        }
    }
    std::fclose(file);
    return kib * 1024.0;
}

void AddLines(Graphic* root) {
    Vertex v{};
    v.flags = 0x00F3;
    for (int i = 0; i < kLines; ++i) {
        Graphic* line = GraphicNewEx(GK_GROUP, nullptr, 0);
        v.x = i;
        v.y = 0;
        GraphicVertexAdd(line, &v);
        v.y = 1;
        GraphicVertexAdd(line, &v);
        GraphicAdd(root, line);
    }
}

// Makes the drawing of a million random lines (graphics, vertices and display entries) and answers
// the seconds it took; the growth of the resident set per line goes to `bytesPerLine`.
double CreateDrawing(double* bytesPerLine = nullptr) {
    double before = bench::StatusBytes("VmRSS");
    auto start = std::chrono::steady_clock::now();
    Drawing* drawing = DrawingNew();
    Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    bench::AddRandomLines(root);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (bytesPerLine) {
        *bytesPerLine = (bench::StatusBytes("VmRSS") - before) / bench::kLines;
    }
    kddb::DisplayListDispose(drawing);
    DrawingDispose(&drawing);
    return seconds;
}

} // namespace

// The drawing made in a process whose pools hold nothing yet (a child forked before anything was
// made), against the same made again once the pools hold the memory of an earlier one. Registered
// first, so that the process forks before any record exists.
static void BM_CreateMillionLinesCold(benchmark::State& state) {
    for (auto _ : state) {
        int channel[2];
        if (pipe(channel) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        pid_t child = fork();
        if (child == 0) {
            double answer[2] = {0, 0};
            answer[0] = CreateDrawing(&answer[1]);
            ssize_t written = write(channel[1], answer, sizeof answer);
            _exit(written == sizeof answer ? 0 : 1);
        }
        double answer[2] = {0, 0};
        ssize_t got = read(channel[0], answer, sizeof answer);
        close(channel[0]);
        close(channel[1]);
        waitpid(child, nullptr, 0);
        if (got != sizeof answer) {
            state.SkipWithError("the child failed");
            break;
        }
        state.SetIterationTime(answer[0]);
        state.counters["rss_bytes_per_line"] = answer[1];
    }
}
BENCHMARK(BM_CreateMillionLinesCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_CreateMillionLinesWarm(benchmark::State& state) {
    CreateDrawing(); // the pools take the memory
    for (auto _ : state) {
        state.SetIterationTime(CreateDrawing());
    }
}
BENCHMARK(BM_CreateMillionLinesWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_MillionLinesNewAddDispose(benchmark::State& state) {
    double bytesPerLine = 0.0;
    double pooledPerLine = 0.0;
    for (auto _ : state) {
        double before = ResidentBytes();
        Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
        AddLines(root);
        // Pools keep their memory, so only the first round grows the resident set.
        bytesPerLine = std::max(bytesPerLine, (ResidentBytes() - before) / kLines);
        pooledPerLine = static_cast<double>(kddb::PoolInUse(kddb::PoolKind::Graphic) * sizeof(Graphic) +
                                            kddb::PoolInUse(kddb::PoolKind::Vertex) * sizeof(Vertex)) /
                        kLines;
        benchmark::DoNotOptimize(root);
        GraphicDispose(&root);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["time_per_line"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kLines,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["rss_bytes_per_line"] = bytesPerLine;
    state.counters["record_bytes_per_line"] = pooledPerLine;
}
BENCHMARK(BM_MillionLinesNewAddDispose)->Unit(benchmark::kMillisecond)->Iterations(3);

// Making and adding alone, without the disposal.
static void BM_MillionLinesNewAdd(benchmark::State& state) {
    for (auto _ : state) {
        Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
        AddLines(root);
        state.PauseTiming();
        GraphicDispose(&root);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_MillionLinesNewAdd)->Unit(benchmark::kMillisecond)->Iterations(3);

// The disposal alone, with the pools already holding the memory.
static void BM_MillionLinesDispose(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
        AddLines(root);
        state.ResumeTiming();
        GraphicDispose(&root);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_MillionLinesDispose)->Unit(benchmark::kMillisecond)->Iterations(3);
