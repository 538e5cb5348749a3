// The nearest-graphic search: random pick points in a drawing of a million random lines, with an
// aperture of 10 pixels in a window of 1,000 pixels that shows the whole drawing.
#include "DisplayListInternal.h"
#include "Records.h"

#include "kddb/DisplayList.h"
#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/HitTest.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kLines = 1000000;
constexpr double kSide = 10000.0;
constexpr double kPixel = kSide / 1000.0;
constexpr double kAperture = 10 * kPixel;
constexpr int kPicks = 4096;

struct MillionLines {
    Drawing* drawing = DrawingNew();
    Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
    Graphic* scratch = GraphicNewEx(GK_GROUP, nullptr, 0);
    std::vector<Vertex> picks;

    MillionLines() {
        DrawingSetGraphic(drawing, root);
        std::mt19937 random(11);
        std::uniform_real_distribution<double> place(0, kSide);
        std::uniform_real_distribution<double> angle(0, 6.283185307179586);
        std::uniform_real_distribution<double> length(0, 5 * kPixel);
        Vertex v{};
        v.flags = VF_DEFAULT;
        for (int i = 0; i < kLines; ++i) {
            Graphic* line = GraphicNewEx(GK_GROUP, nullptr, 0);
            v.x = place(random);
            v.y = place(random);
            GraphicVertexAdd(line, &v);
            double a = angle(random);
            double l = length(random);
            v.x += l * std::cos(a);
            v.y += l * std::sin(a);
            GraphicVertexAdd(line, &v);
            GraphicAdd(root, line);
        }
        for (int i = 0; i < kPicks; ++i) {
            Vertex p{};
            p.x = place(random);
            p.y = place(random);
            picks.push_back(p);
        }
        // The first search lays the band grid and makes the display list's spatial index.
        Search(picks[0], HIT_KINDS | HIT_ACCEPT_ALL);
    }
    ~MillionLines() {
        GraphicDispose(&scratch);
        kddb::DisplayListDispose(drawing);
        DrawingDispose(&drawing);
    }

    double Search(const Vertex& pick, uint16_t mode) {
        Vertex nearest{};
        Graphic* hit = nullptr;
        return GraphicGetDistanceEx2(root, &pick, nullptr, &nearest, scratch, &hit, kAperture, mode, 0, 1);
    }

    // What the band cull alone costs: the display-list walk that hands the search its candidates.
    int Candidates(const Vertex& pick) {
        BandGrid* grid = DisplayListPrepare(drawing);
        Extents area{};
        ExtentsSet(&area, pick.x - kAperture, pick.y - kAperture, 0, pick.x + kAperture, pick.y + kAperture,
                   0);
        uint16_t mask = BandGridMaskOfExtents(grid, &area);
        int count = 0;
        DisplayEntry* cursor = nullptr;
        while (DisplayListNextInBands(drawing, &cursor, GF_NORMAL, mask)) {
            ++count;
        }
        return count;
    }
};

// What the spatial index alone costs: the candidates it hands the search, in drawing order.
int IndexCandidates(MillionLines& lines, const Vertex& pick) {
    DisplayListPrepare(lines.drawing);
    std::vector<Graphic*> found;
    kddb::DisplayListFindInBox(lines.drawing, static_cast<float>(pick.x - kAperture),
                               static_cast<float>(pick.y - kAperture), static_cast<float>(pick.x + kAperture),
                               static_cast<float>(pick.y + kAperture), found);
    return static_cast<int>(found.size());
}

MillionLines& Shared() {
    static MillionLines& lines = *new MillionLines;
    return lines;
}

void RunSearches(benchmark::State& state, uint16_t mode) {
    MillionLines& lines = Shared();
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        double d = lines.Search(lines.picks[i++ % kPicks], mode);
        hits += d >= 0;
        benchmark::DoNotOptimize(d);
    }
    state.counters["hit rate"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}

} // namespace

static void BM_NearestLine(benchmark::State& state) {
    RunSearches(state, HIT_KINDS | HIT_ACCEPT_ALL);
}
BENCHMARK(BM_NearestLine)->Unit(benchmark::kMicrosecond);

static void BM_NearestLineSnapToEnds(benchmark::State& state) {
    RunSearches(state, HIT_KINDS | HIT_ACCEPT_ALL | HIT_SNAP_ENDS | HIT_SNAP_MIDDLES);
}
BENCHMARK(BM_NearestLineSnapToEnds)->Unit(benchmark::kMicrosecond);

// For comparison: the band cull alone, without testing a candidate.
static void BM_BandCandidatesAlone(benchmark::State& state) {
    MillionLines& lines = Shared();
    std::size_t i = 0;
    long total = 0;
    for (auto _ : state) {
        int count = lines.Candidates(lines.picks[i++ % kPicks]);
        total += count;
        benchmark::DoNotOptimize(count);
    }
    state.counters["candidates"] =
        benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BandCandidatesAlone)->Unit(benchmark::kMicrosecond);

// For comparison: the spatial index alone, without testing a candidate, and its memory per line.
static void BM_IndexCandidatesAlone(benchmark::State& state) {
    MillionLines& lines = Shared();
    std::size_t i = 0;
    long total = 0;
    for (auto _ : state) {
        int count = IndexCandidates(lines, lines.picks[i++ % kPicks]);
        total += count;
        benchmark::DoNotOptimize(count);
    }
    state.counters["candidates"] =
        benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
    state.counters["index_bytes_per_line"] =
        static_cast<double>(kddb::DisplayListIndexBytes(lines.drawing)) / kLines;
}
BENCHMARK(BM_IndexCandidatesAlone)->Unit(benchmark::kMicrosecond);

// Making the index from nothing (what the first pick in a drawing pays).
static void BM_IndexBuild(benchmark::State& state) {
    MillionLines& lines = Shared();
    for (auto _ : state) {
        kddb::DisplayListDropIndex(lines.drawing);
        benchmark::DoNotOptimize(IndexCandidates(lines, lines.picks[0]));
    }
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond)->Iterations(5);
