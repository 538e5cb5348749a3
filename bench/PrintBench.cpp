// Printing the drawing of a million short random lines to a PDF file on an A3 sheet at 300 dpi:
// the time, the memory the print takes above the drawing, and the bytes of page content per line.
#include "MillionLines.h"
#include "PdfPrint.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bench::MillionLines& TheLines() {
    static bench::MillionLines& lines = *new bench::MillionLines("kdwprintbench");
    return lines;
}

void Print(bench::MillionLines& lines, const std::string& path) {
    bench::PrintToPdf(lines.drawing, path, 0, 0, bench::kSide, bench::kSide);
}

// The bytes of the page content streams once inflated (FlateDecode streams of more than 64 KiB).
double ContentBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    double total = 0;
    for (std::size_t at = pdf.find("stream\n"); at != std::string::npos; at = pdf.find("stream\n", at + 1)) {
        std::size_t start = at + 7;
        std::size_t end = pdf.find("\nendstream", start);
        if (end == std::string::npos || end - start < 65536) {
            continue;
        }
        z_stream zs{};
        inflateInit(&zs);
        zs.next_in = reinterpret_cast<Bytef*>(pdf.data() + start);
        zs.avail_in = static_cast<uInt>(end - start);
        unsigned char out[1 << 16];
        int status;
        do {
            zs.next_out = out;
            zs.avail_out = sizeof out;
            status = inflate(&zs, Z_NO_FLUSH);
            total += sizeof out - zs.avail_out;
        } while (status == Z_OK);
        inflateEnd(&zs);
    }
    return total;
}

} // namespace

static void BM_PrintMillionLinesToPdfA3(benchmark::State& state) {
    bench::MillionLines& lines = TheLines();
    std::string path = lines.app.folder + "/print.pdf";
    Print(lines, path); // the boxes and the band grid come up to date
    double above = 0;
    for (auto _ : state) {
        state.PauseTiming();
        double before = bench::StatusBytes("VmRSS");
        bench::ResetPeakResident();
        state.ResumeTiming();
        Print(lines, path);
        state.PauseTiming();
        above = std::max(above, bench::StatusBytes("VmHWM") - before);
        state.ResumeTiming();
    }
    state.counters["file_bytes_per_line"] =
        static_cast<double>(std::filesystem::file_size(path)) / bench::kLines;
    state.counters["content_bytes_per_line"] = ContentBytes(path) / bench::kLines;
    state.counters["MB_above_drawing"] = above / 1048576.0;
}
BENCHMARK(BM_PrintMillionLinesToPdfA3)->Unit(benchmark::kMillisecond)->Iterations(3);
