// Printing the drawing of a million short random lines on one A3 page to a PDF file through the
// editor's print job and the framework's print loop, as File > Print does it: the time, and the
// memory the print takes above the drawing (peak resident set).
#include "MillionLines.h"

#include "Print/PrintJob.h"
#include "Model/PageLayout.h"
#include "platform/View.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <string>

namespace {

bench::MillionLines& TheLines() {
    static bench::MillionLines& lines = *new bench::MillionLines("kdwprintjobbench");
    return lines;
}

// The print loop drives a window-system view; the benchmark needs an application without a screen.
void EnsureApplication() {
    static int argc = 1;
    static char name[] = "PrintJobBench";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        new QApplication(argc, argv);
    }
}

// A3 landscape without margins, the 1000 x 1000 world on 297 mm of paper: one page.
CPageLayout OnePage() {
    CPageLayout layout;
    layout.paperId = 8;
    layout.paperWidth = 4200;
    layout.paperHeight = 2970;
    layout.landscape = 1;
    layout.scaleValue = 0.297;
    layout.unitValue = 1;
    layout.worldWidth = 420 / 0.297;
    layout.worldHeight = 1000;
    layout.RecalcPages();
    return layout;
}

bool Print(bench::MillionLines& lines, const std::string& path) {
    CPrintJob job(lines.drawing, OnePage());
    ui::PrintInfo info;
    return job.PrintToPdf(path, info) && info.pagesPrinted == 1;
}

} // namespace

static void BM_PrintJobMillionLinesOnePagePdf(benchmark::State& state) {
    EnsureApplication();
    bench::MillionLines& lines = TheLines();
    const std::string path = lines.app.folder + "/printjob.pdf";
    if (!Print(lines, path)) { // the boxes and the band grid come up to date
        state.SkipWithError("the print job failed");
        return;
    }
    double above = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = bench::StatusBytes("VmRSS");
        bench::ResetPeakResident();
        state.ResumeTiming();
        Print(lines, path);
        state.PauseTiming();
        above = std::max(above, bench::StatusBytes("VmHWM") - before);
        state.ResumeTiming();
    }
    state.counters["MB_above_drawing"] = above / 1048576.0;
    state.counters["MB_peak"] = bench::StatusBytes("VmHWM") / 1048576.0;
}
BENCHMARK(BM_PrintJobMillionLinesOnePagePdf)->Unit(benchmark::kMillisecond)->Iterations(3);
