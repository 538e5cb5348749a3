// Record pools against the general heap: every transform builds a matrix, every union a vertex.
#include "Memory.h"

#include "kddb/Kddb.h"

#include <benchmark/benchmark.h>

#include <vector>

// All the records of a pass are live together before the first is given back. The vector is sized
// ahead of the loop, so its own allocation is not timed.
static void BM_PoolNewDispose(benchmark::State& state) {
    std::vector<void*> records(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        for (void*& record : records) {
            record = kddb::PoolNew(kddb::PoolKind::Vertex, 48);
        }
        for (void* record : records) {
            KDDBDispose(record);
        }
    }
    // Counts records, not passes: 2000 passes of 100 give 200,000 items, so the rates for both
    // arguments compare directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PoolNewDispose)->Arg(100)->Arg(10000);

// The same loop and record size as the pool's, with only the allocating call changed.
static void BM_HeapNewDispose(benchmark::State& state) {
    std::vector<void*> records(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        for (void*& record : records) {
            record = KDDBNew(48);
        }
        for (void* record : records) {
            KDDBDispose(record);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HeapNewDispose)->Arg(100)->Arg(10000);
