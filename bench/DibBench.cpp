// Checking and decoding run-length bitmaps of a few bytes that stand for 8192 x 8192 pixels: the
// check of a metafile that blits one, the check of the bitmap alone, and its one decode.
#include "platform/Dib.h"
#include "platform/Metafile.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// 46 bytes: the header of an 8-bit run-length bitmap of 8192 x 8192 pixels, one colour, an end mark.
std::vector<uint8_t> HugeRleDib() {
    return {40, 0, 0, 0, 0, 0x20, 0, 0, 0, 0x20, 0, 0, 1, 0, 8, 0, 1, 0, 0, 0, 2, 0, 0, 0,
            0,  0, 0, 0, 0, 0,    0, 0, 1, 0,    0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 1};
}

std::vector<uint8_t> MetafileOfHugeBlits() {
    std::vector<uint8_t> dib = HugeRleDib();
    platform::MetafileRecorder recorder;
    for (int i = 0; i < 3; ++i) {
        recorder.StretchDIBits(0, 0, 10, 10, 0, 0, 8192, 8192, dib.data(), dib.size(), platform::kSrcCopy);
    }
    return recorder.Close();
}

void CheckMetafileOfHugeBitmaps(benchmark::State& state) {
    const std::vector<uint8_t> bits = MetafileOfHugeBlits();
    if (platform::CheckMetafile(bits.data(), bits.size()) != platform::MetafileError::None) {
        state.SkipWithError("the metafile does not check");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::CheckMetafile(bits.data(), bits.size()));
    }
    state.SetLabel(std::to_string(bits.size()) + " bytes, three blits");
}
BENCHMARK(CheckMetafileOfHugeBitmaps)->Unit(benchmark::kMicrosecond);

void CheckHugeRleDib(benchmark::State& state) {
    const std::vector<uint8_t> dib = HugeRleDib();
    if (platform::CheckPackedDib(dib.data(), dib.size()) != platform::DibError::None) {
        state.SkipWithError("the bitmap does not check");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::CheckPackedDib(dib.data(), dib.size()));
    }
}
BENCHMARK(CheckHugeRleDib)->Unit(benchmark::kMicrosecond);

// The one decode the general bound allows (64 Mi pixels, 256 MiB).
void DecodeHugeRleDib(benchmark::State& state) {
    const std::vector<uint8_t> dib = HugeRleDib();
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::ReadPackedDib(dib.data(), dib.size()));
    }
}
BENCHMARK(DecodeHugeRleDib)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
