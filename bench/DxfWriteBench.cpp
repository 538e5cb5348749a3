// Saving a drawing of a million random short lines as DXF release 12 through the DXF filter's
// DXFWRITE, as the engine's filter host calls it: the time of the whole save and the memory the
// save needs beyond the drawing (the peak resident set above the resident set before it).
#include "MillionLines.h"

#include "kddb/FileFilter.h"

#include "platform/Module.h"
#include "platform/Paths.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

bench::MillionLines& TheLines() {
    static bench::MillionLines lines("kdwdxfwritebench");
    return lines;
}

// The filter's DXFWRITE, as the filter host finds it.
class Filter {
public:
    Filter() : module_(platform::ModuleLoad("KDDXF32.DLL")) {
        if (!module_) {
            throw std::runtime_error("KDDXF32 cannot be loaded: " + platform::ModuleLastError());
        }
        write_ = reinterpret_cast<FilterWriteProc>(platform::ModuleSymbol(module_, "DXFWRITE"));
        if (!write_) {
            throw std::runtime_error("KDDXF32 has no DXFWRITE");
        }
    }
    ~Filter() { platform::ModuleFree(module_); }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;
    int32_t Write(const std::string& path, Drawing* drawing, App* app) const {
        std::string copy = path;
        return write_(copy.data(), nullptr, drawing->root, drawing, app, 0);
    }

private:
    platform::Module* module_;
    FilterWriteProc write_ = nullptr;
};

} // namespace

static void BM_DxfWriteMillionLines(benchmark::State& state) {
    platform::SetProgramFolder(std::filesystem::path(KDW_BIN_DIR).string());
    bench::MillionLines& lines = TheLines();
    Filter filter;
    const std::string path = lines.app.folder + "/lines.dxf";
    double above = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        double before = bench::StatusBytes("VmRSS");
        bench::ResetPeakResident();
        state.ResumeTiming();
        const int32_t result = filter.Write(path, lines.drawing, lines.app.app);
        state.PauseTiming();
        above = std::max(above, bench::StatusBytes("VmHWM") - before);
        if (result != 0) {
            state.SkipWithError("the save failed");
        }
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    state.counters["MB_above_drawing"] = above / 1048576.0;
}
BENCHMARK(BM_DxfWriteMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);
