// The drawing view of the editor over the drawing of a million short random lines, its client area
// 1920 x 1080 pixels: a full-extent redraw (background, paper, drawing), a redraw zoomed into 1 % of
// the area, a pan by a quarter of the window (the image moves, the strip that came in is drawn)
// beside the redraw of that strip alone, and a pointer move with the XOR crosshair shown.
#include "MillionLines.h"

#include "Common/VariableIds.h"
#include "Document/KD25Doc.h"
#include "kddb/Viewport.h"
#include "platform/FrameWnd.h"
#include "platform/Paths.h"
#include "Shell/KD25App.h"
#include "View/KD25View.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Editor {
    QApplication* qt = nullptr;
    std::string folder;
    CKD25App* app = nullptr;
    CKD25Doc* doc = nullptr;
    CKD25View* view = nullptr;

    Editor() {
        if (std::getenv("QT_QPA_PLATFORM") == nullptr)
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "ViewBench";
        static char* argv[] = {name, nullptr};
        qt = new QApplication(argc, argv);
        // A program folder of this process's own (two runs at once must not share one), gone at exit.
        static std::string own =
            (std::filesystem::temp_directory_path() / ("kdwviewbench-" + std::to_string(getpid()))).string() +
            "/";
        folder = own;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(own, ignored);
        });
        platform::SetProgramFolder(folder);
        app = new CKD25App;
        app->SetCommandLine({"-Defaults"});
        if (!app->InitInstance())
            std::abort();
        app->SetSysInt(var::kScrollBars, 0);
        doc = app->GetActiveDocument();
        view = dynamic_cast<CKD25View*>(app->GetActiveView());
        if (doc == nullptr || view == nullptr)
            std::abort();
        // The view alone on the screen at the size of the measurements.
        ui::FrameWnd* frame = view->GetParentFrame();
        if (frame != nullptr)
            frame->takeCentralWidget();
        view->setParent(nullptr);
        view->resize(kWidth, kHeight);
        view->show();
        QCoreApplication::processEvents();
        bench::AddRandomLines(doc->GetRootGraphic());
        view->ZoomToExtents();
        if (view->ClientRect().size() != QSize(kWidth, kHeight))
            std::abort();
    }
    void ShowAll() { view->ZoomToExtents(); }
    // A window of the view's aspect about the drawing's centre covering 1 % of its area.
    void ShowOnePercent() {
        const double height = bench::kSide * std::sqrt(0.01 * kHeight / kWidth);
        const double width = height * kWidth / kHeight;
        const double c = bench::kSide / 2;
        ViewportSetExtentsEx(view->GetViewport(), c - width / 2, c - height / 2, 0, c + width / 2, c + height / 2, 0,
                             VIEWPORT_FIT_ASPECT | VIEWPORT_EQUAL_SCALES);
        view->RedrawView(true);
    }
    void Redraw() {
        view->Invalidate();
        view->UpdateWindow();
    }
};

Editor& TheEditor() {
    static Editor& editor = *new Editor;
    return editor;
}

} // namespace

static void BM_ViewRedrawFullExtents(benchmark::State& state) {
    Editor& editor = TheEditor();
    editor.ShowAll();
    for (auto _ : state) {
        editor.Redraw();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ViewRedrawFullExtents)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_ViewRedrawOnePercentOfTheArea(benchmark::State& state) {
    Editor& editor = TheEditor();
    editor.ShowOnePercent();
    for (auto _ : state) {
        editor.Redraw();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ViewRedrawOnePercentOfTheArea)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A pan right and back left by a quarter of the window's width per iteration pair, at full extents.
static void BM_ViewPanByAQuarter(benchmark::State& state) {
    Editor& editor = TheEditor();
    editor.ShowAll();
    const Extents* e = ViewportGetExtents(editor.view->GetViewport());
    const double quarter = (e->x2 - e->x1) / 4;
    double direction = 1;
    for (auto _ : state) {
        editor.view->ScrollByWorld(direction * quarter, 0, true);
        direction = -direction;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ViewPanByAQuarter)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What the pan must not exceed: the redraw of the strip it brings in.
static void BM_ViewRedrawAQuarterStrip(benchmark::State& state) {
    Editor& editor = TheEditor();
    editor.ShowAll();
    for (auto _ : state) {
        editor.view->InvalidateRect(QRect(kWidth - kWidth / 4, 0, kWidth / 4, kHeight));
        editor.view->UpdateWindow();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ViewRedrawAQuarterStrip)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_ViewCrosshairMove(benchmark::State& state) {
    Editor& editor = TheEditor();
    editor.ShowAll();
    editor.app->OnViewCrosshairs(); // on
    int step = 0;
    for (auto _ : state) {
        editor.view->OnMouseMove(0, QPoint(400 + (step & 255), 300 + (step & 127)));
        ++step;
        benchmark::ClobberMemory();
    }
    editor.app->OnViewCrosshairs(); // off again
}
BENCHMARK(BM_ViewCrosshairMove)->Unit(benchmark::kMillisecond)->MinTime(1.0);
