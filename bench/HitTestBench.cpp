// The nearest-graphic search: picks at random points of the drawing of a million random lines,
// with an aperture of 10 drawing units; the spatial index alone and its making.
#include "DisplayListInternal.h"
#include "MillionLines.h"

#include "kddb/DisplayList.h"
#include "kddb/Extents.h"
#include "kddb/HitTest.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr double kAperture = 10.0;
constexpr int kPicks = 4096;

struct Picks {
    bench::MillionLines lines{"kdwhittestbench"};
    Graphic* scratch = GraphicNewEx(GK_GROUP, nullptr, 0);
    std::vector<Vertex> points;

    Picks() {
        std::mt19937 random(11);
        std::uniform_real_distribution<double> place(0, bench::kSide);
        for (int i = 0; i < kPicks; ++i) {
            Vertex p{};
            p.x = place(random);
            p.y = place(random);
            points.push_back(p);
        }
        // The first search lays the band grid and makes the display list's spatial index.
        Search(points[0], HIT_KINDS | HIT_ACCEPT_ALL);
    }
    ~Picks() { GraphicDispose(&scratch); }

    double Search(const Vertex& pick, uint16_t mode) {
        Vertex nearest{};
        Graphic* hit = nullptr;
        return GraphicGetDistanceEx2(lines.root, &pick, nullptr, &nearest, scratch, &hit, kAperture, mode, 0,
                                     1);
    }
};

Picks& Shared() {
    static Picks& picks = *new Picks;
    return picks;
}

// What the spatial index alone costs: the candidates of the aperture, in drawing order.
int IndexCandidates(Picks& picks, const Vertex& pick) {
    DisplayListPrepare(picks.lines.drawing);
    std::vector<Graphic*> found;
    kddb::DisplayListFindInBox(picks.lines.drawing, static_cast<float>(pick.x - kAperture),
                               static_cast<float>(pick.y - kAperture), static_cast<float>(pick.x + kAperture),
                               static_cast<float>(pick.y + kAperture), found);
    return static_cast<int>(found.size());
}

void RunSearches(benchmark::State& state, uint16_t mode) {
    Picks& picks = Shared();
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        double d = picks.Search(picks.points[i++ % kPicks], mode);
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

// For comparison: the spatial index alone, without testing a candidate, and its memory per line.
static void BM_IndexCandidatesAlone(benchmark::State& state) {
    Picks& picks = Shared();
    std::size_t i = 0;
    long total = 0;
    for (auto _ : state) {
        int count = IndexCandidates(picks, picks.points[i++ % kPicks]);
        total += count;
        benchmark::DoNotOptimize(count);
    }
    state.counters["candidates"] =
        benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations);
    state.counters["index_bytes_per_line"] =
        static_cast<double>(kddb::DisplayListIndexBytes(picks.lines.drawing)) / bench::kLines;
}
BENCHMARK(BM_IndexCandidatesAlone)->Unit(benchmark::kMicrosecond);

// Making the index from nothing (what the first pick in a drawing pays).
static void BM_IndexBuild(benchmark::State& state) {
    Picks& picks = Shared();
    for (auto _ : state) {
        kddb::DisplayListDropIndex(picks.lines.drawing);
        benchmark::DoNotOptimize(IndexCandidates(picks, picks.points[0]));
    }
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond)->Iterations(5);
