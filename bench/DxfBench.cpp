// Opening an R12 DXF file of a million random short lines in a 1000 x 1000 world through the DXF
// filter's DXFREAD, as the engine's filter host calls it: the time of the whole read (into a fresh
// drawing each time) and the peak memory of a process that does nothing else; and a whole process
// that opens the file, prints it to PDF and saves it natively.
//
// The file is made by a seeded generator of its own (no outside tool): each line has a handle, the
// layer and both ends at full precision, which makes about 130 MB; the active viewport shows the
// world.
#include "DxfReader.h"
#include "PdfPrint.h"
#include "Records.h"
#include "kddb/App.h"
#include "kddb/Block.h"
#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "kddb/FileFilter.h"
#include "kddb/Graphic.h"
#include "kddb/KddbRecords.h"

#include "platform/Archive.h"
#include "platform/CompoundFile.h"
#include "platform/Module.h"
#include "platform/Paths.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kLines = 1000000;
constexpr double kSide = 1000.0;
constexpr double kMaxLength = 7.0; // 0.7 % of the side

void PutGroup(std::string& out, const char* code, double value) {
    out += code;
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
    out += '\n';
}

// Writes the file; its size in bytes.
uintmax_t WriteLines(const std::string& path) {
    std::ofstream file(path, std::ios::binary);
    std::string out;
    out.reserve(1 << 20);
    out += "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n";
    // The active viewport shows the whole world, as the program that wrote the file left it.
    out += "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nVPORT\n 70\n1\n  0\nVPORT\n  2\n*ACTIVE\n 70\n0\n"
           " 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n1.0\n 12\n500.0\n 22\n500.0\n 40\n1000.0\n 41\n1.414\n"
           "  0\nENDTAB\n";
    out += "  0\nTABLE\n  2\nLAYER\n 70\n1\n  0\nLAYER\n  2\n0\n 70\n0\n 62\n7\n"
           "  6\nCONTINUOUS\n  0\nENDTAB\n  0\nENDSEC\n";
    out += "  0\nSECTION\n  2\nENTITIES\n";
    std::mt19937 random(20240517);
    std::uniform_real_distribution<double> place(0.0, kSide);
    std::uniform_real_distribution<double> step(-kMaxLength / 1.4142135623730951, kMaxLength / 1.4142135623730951);
    for (int i = 0; i < kLines; ++i) {
        double x = place(random);
        double y = place(random);
        char handle[16];
        std::snprintf(handle, sizeof handle, "%X", i + 0x100);
        out += "  0\nLINE\n  5\n";
        out += handle;
        out += "\n  8\n0\n";
        PutGroup(out, " 10\n", x);
        PutGroup(out, " 20\n", y);
        out += " 30\n0.0\n";
        PutGroup(out, " 11\n", x + step(random));
        PutGroup(out, " 21\n", y + step(random));
        out += " 31\n0.0\n";
        if (out.size() > (1 << 20) - 256) {
            file.write(out.data(), static_cast<std::streamsize>(out.size()));
            out.clear();
        }
    }
    out += "  0\nENDSEC\n  0\nEOF\n";
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    file.close();
    return std::filesystem::file_size(path);
}

struct Scene {
    std::string folder;
    std::string path;
    uintmax_t size = 0;
    Scene() {
        namespace fs = std::filesystem;
        folder = (fs::temp_directory_path() / "kdwdxfbench").string();
        fs::create_directories(folder);
        fs::path source = fs::path(__FILE__).parent_path().parent_path() / "testdata" / "KDW30.INI";
        fs::copy_file(source, folder + "/KDW30.INI", fs::copy_options::overwrite_existing);
        path = folder + "/lines.dxf";
        size = WriteLines(path);
        platform::SetProgramFolder(fs::path(KDW_BIN_DIR).string());
    }
    ~Scene() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// The filter's DXFREAD, as the filter host finds it.
class Filter {
public:
    Filter() : module_(platform::ModuleLoad("KDDXF32.DLL")) {
        if (!module_) {
            throw std::runtime_error("KDDXF32 cannot be loaded: " + platform::ModuleLastError());
        }
        read_ = reinterpret_cast<FilterReadProc>(platform::ModuleSymbol(module_, "DXFREAD"));
    }
    ~Filter() { platform::ModuleFree(module_); }
    int32_t Read(const std::string& path, Drawing* drawing, App* app) const {
        std::string copy = path;
        return read_(copy.data(), nullptr, drawing->root, drawing, app, 0, 0);
    }

private:
    platform::Module* module_;
    FilterReadProc read_ = nullptr;
};

struct Session {
    App* app = nullptr;
    explicit Session(const Scene& scene) {
        app = AppNewEx(nullptr, nullptr, (scene.folder + "/KDW30.INI").c_str(), nullptr, "Zandorin", 3);
    }
    ~Session() { AppDispose(&app); }
    Drawing* NewDrawing() const {
        Drawing* drawing = AppDrawingNew(app, 1);
        DrawingSetGraphic(drawing, GraphicNewEx(GK_GROUP, nullptr, 0));
        return drawing;
    }
};

uint32_t LinesRead(Drawing* drawing) {
    Table* blocks = BlocksFromDrawing(drawing);
    Graphic* modelSpace = BlockGetGraphic(blocks, BlocksFindBlock(blocks, "$MODEL_SPACE"));
    return modelSpace ? GraphicCount(modelSpace, 0, GF_NORMAL) : 0;
}

double LoadAverage() {
    double load = 0.0;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1) {
            load = 0.0;
        }
        std::fclose(file);
    }
    return load;
}

} // namespace

namespace {

// What a child process sends back: its resident memory before the work (KiB) and the seconds of
// the work's steps.
struct ChildFigures {
    long baselineKb = 0;
    double seconds[5] = {0, 0, 0, 0, 0};
    long ok = 0;
};

// Runs the work in a child process; false when it failed. The child's peak resident memory in
// KiB, the figures it sent and the wall-clock seconds from the fork to its end.
template <typename Work> bool InChild(Work work, long& peakKb, ChildFigures& figures, double* wallSeconds = nullptr) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return false;
    }
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        ChildFigures result;
        result.ok = work(result) ? 1 : 0;
        if (write(pipeEnds[1], &result, sizeof result) != static_cast<ssize_t>(sizeof result)) {
            _exit(2);
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    ssize_t got = read(pipeEnds[0], &figures, sizeof figures);
    close(pipeEnds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    if (wallSeconds) {
        *wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    peakKb = usage.ru_maxrss;
    return got == static_cast<ssize_t>(sizeof figures) && figures.ok == 1 && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

long MaxResidentKb() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// The whole of what a draftsman waits for: a fresh process opens the file through the engine's
// filter host, prints the drawing to a PDF file on an A3 sheet and saves it in the native format
// (a compound file with the "Contents" stream, as the document writes it), closes the App and ends.
// The time is the wall clock from the fork to the end of the child, with the steps beside it (start
// is the App's); the memory its peak resident set. Registered
// before the reads in this process, so that the child finds the pools as empty as a new program.
static void BM_DxfOpenPrintSaveWholeProcess(benchmark::State& state) {
    Scene& scene = TheScene();
    ChildFigures figures;
    long peakKb = 0;
    for (auto _ : state) {
        double wall = 0.0;
        bool done = InChild(
            [&](ChildFigures& child) {
                using Clock = std::chrono::steady_clock;
                auto start = Clock::now();
                auto session = std::make_unique<Session>(scene);
                Drawing* drawing = session->NewDrawing();
                child.baselineKb = MaxResidentKb();
                auto started = Clock::now();
                char message[256] = "";
                std::string path = scene.path;
                if (!GraphicFileOpen(drawing->root, drawing, session->app, path.data(), nullptr, message,
                                     sizeof message, 1) ||
                    LinesRead(drawing) != kLines) {
                    return false;
                }
                auto opened = Clock::now();
                const Extents* box = GraphicGetExtentsSel(drawing->root, 0);
                if (!ExtentsValid(box)) {
                    return false;
                }
                bench::PrintToPdf(drawing, scene.folder + "/lines.pdf", ExtentsGetX1(box), ExtentsGetY1(box),
                                  ExtentsGetX2(box), ExtentsGetY2(box));
                auto printed = Clock::now();
                std::string target = scene.folder + "/lines.kdw";
                std::unique_ptr<platform::CompoundFile> file;
                std::unique_ptr<platform::Stream> stream;
                if (platform::CompoundFile::Create(target, &file) != platform::kStorageOk ||
                    file->Root().CreateStream("Contents", true, &stream) != platform::kStorageOk) {
                    return false;
                }
                {
                    platform::Archive archive(*stream, platform::Archive::Mode::Store);
                    if (!GraphicFileSave(drawing->root, drawing, session->app, GF_NORMAL, target.data(), &archive,
                                         message, sizeof message, 1)) {
                        return false;
                    }
                    archive.Close();
                }
                stream.reset();
                if (file->Save() != platform::kStorageOk) {
                    return false;
                }
                auto saved = Clock::now();
                file.reset();
                session.reset();
                child.seconds[4] = std::chrono::duration<double>(Clock::now() - saved).count();
                child.seconds[3] = std::chrono::duration<double>(started - start).count();
                child.seconds[0] = std::chrono::duration<double>(opened - started).count();
                child.seconds[1] = std::chrono::duration<double>(printed - opened).count();
                child.seconds[2] = std::chrono::duration<double>(saved - printed).count();
                return true;
            },
            peakKb, figures, &wall);
        if (!done) {
            state.SkipWithError("the open, print or save in the child failed");
            return;
        }
        state.SetIterationTime(wall);
    }
    namespace fs = std::filesystem;
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["start_ms"] = figures.seconds[3] * 1e3;
    state.counters["open_ms"] = figures.seconds[0] * 1e3;
    state.counters["print_ms"] = figures.seconds[1] * 1e3;
    state.counters["save_ms"] = figures.seconds[2] * 1e3;
    state.counters["close_ms"] = figures.seconds[4] * 1e3;
    state.counters["pdf_MB"] = static_cast<double>(fs::file_size(scene.folder + "/lines.pdf")) / 1e6;
    state.counters["kdw_MB"] = static_cast<double>(fs::file_size(scene.folder + "/lines.kdw")) / 1e6;
    state.counters["load"] = LoadAverage();
}
// Each repetition one process; the median is the figure.
BENCHMARK(BM_DxfOpenPrintSaveWholeProcess)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The peak resident memory of a child process that opens the file and exits; the parent holds
// nothing of the drawing, so the figure is what the read needs plus the program's own baseline.
static void BM_DxfReadPeakMemory(benchmark::State& state) {
    Scene& scene = TheScene();
    ChildFigures figures;
    long peakKb = 0;
    for (auto _ : state) {
        bool done = InChild(
            [&](ChildFigures& child) {
                Filter filter;
                Session session(scene);
                Drawing* drawing = session.NewDrawing();
                child.baselineKb = MaxResidentKb();
                return filter.Read(scene.path, drawing, session.app) == kLines && LinesRead(drawing) == kLines;
            },
            peakKb, figures);
        if (!done) {
            state.SkipWithError("the read in the child failed");
            return;
        }
    }
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["baseline_MB"] = static_cast<double>(figures.baselineKb) / 1024.0;
    state.counters["file_MB"] = static_cast<double>(scene.size) / 1e6;
    state.counters["load"] = LoadAverage();
}
BENCHMARK(BM_DxfReadPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// For comparison: the peak of a child that makes the same lines directly in the engine.
static void BM_EnginePeakMemory(benchmark::State& state) {
    Scene& scene = TheScene();
    ChildFigures figures;
    long peakKb = 0;
    for (auto _ : state) {
        bool done = InChild(
            [&](ChildFigures& child) {
                Session session(scene);
                Drawing* drawing = session.NewDrawing();
                Graphic* block = GraphicNewEx(GK_GROUP, nullptr, 1);
                BlocksAddBlock(BlocksFromDrawing(drawing), "$MODEL_SPACE", block);
                child.baselineKb = MaxResidentKb();
                Vertex v{};
                v.flags = VF_DEFAULT;
                for (int i = 0; i < kLines; ++i) {
                    Graphic* line = GraphicNewEx(GK_GROUP, nullptr, 1);
                    v.x = i % 1000;
                    GraphicVertexAdd(line, &v);
                    v.y += 1e-6;
                    GraphicVertexAdd(line, &v);
                    GraphicAdd(block, line);
                }
                return LinesRead(drawing) == kLines;
            },
            peakKb, figures);
        if (!done) {
            state.SkipWithError("the child failed");
            return;
        }
    }
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["baseline_MB"] = static_cast<double>(figures.baselineKb) / 1024.0;
}
BENCHMARK(BM_EnginePeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_DxfReadMillionLines(benchmark::State& state) {
    Scene& scene = TheScene();
    Filter filter;
    Session session(scene);
    for (auto _ : state) {
        state.PauseTiming();
        Drawing* drawing = session.NewDrawing();
        state.ResumeTiming();
        int32_t result = filter.Read(scene.path, drawing, session.app);
        state.PauseTiming();
        if (result != kLines || LinesRead(drawing) != static_cast<uint32_t>(kLines)) {
            state.SkipWithError("the read lost lines");
        }
        DrawingDispose(&drawing);
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(scene.size) / 1e6;
    state.counters["load"] = LoadAverage();
}
BENCHMARK(BM_DxfReadMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// For comparison: the reader alone, its records handed to a sink that keeps nothing.
namespace {

class NullSink : public dxf::ImportSink {
public:
    uint16_t Status() const override { return 0; }
    uint16_t Options() const override { return 0; }
    int32_t ProgressBegin(int32_t, const char*) override { return 0; }
    int32_t ProgressStep(int32_t, const char*) override { return 1; }
    void ProgressEnd() override {}
    void HeaderVariables(dxf::HeaderRecord*) override {}
    void SetTables(dxf::HeaderRecord*, dxf::TableLists*) override {}
    void BeginEntities() override {}
    int Convert(dxf::EntityRecord& record, uint16_t) override {
        if (record.type == dxf::kTypeLine) {
            sum_ += record.As<dxf::LineData>().end.x;
        }
        return 1;
    }
    void BeginPolyline() override {}
    bool StartExtendedData() override { return true; }
    void AddExtendedDataGroup(int, const char*) override {}
    bool NextExtendedDataItem(uint16_t*, uint32_t*) override { return false; }
    int32_t ExtendedDataItemValue(uint16_t, void*, uint32_t) override { return 0; }
    void SetMlineStyles(dxf::RecordList<dxf::MlineStyleRecord>*) override {}
    double sum_ = 0.0;
};

} // namespace

static void BM_DxfTokenizeMillionLines(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        dxf::DxfReader reader(scene.path.c_str(), "");
        reader.Attach(std::make_unique<NullSink>());
        if (reader.Run() != kLines) {
            state.SkipWithError("the reader lost lines");
        }
    }
}
BENCHMARK(BM_DxfTokenizeMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// For comparison: the engine's part, the same lines made directly into a block graphic.
static void BM_EngineMillionLines(benchmark::State& state) {
    Scene& scene = TheScene();
    Session session(scene);
    std::mt19937 random(20240517);
    std::uniform_real_distribution<double> place(0.0, kSide);
    for (auto _ : state) {
        state.PauseTiming();
        Drawing* drawing = session.NewDrawing();
        Graphic* block = GraphicNewEx(GK_GROUP, nullptr, 1);
        BlocksAddBlock(BlocksFromDrawing(drawing), "$MODEL_SPACE", block);
        state.ResumeTiming();
        Vertex v{};
        v.flags = VF_DEFAULT;
        for (int i = 0; i < kLines; ++i) {
            Graphic* line = GraphicNewEx(GK_GROUP, nullptr, 1);
            v.x = place(random);
            v.y = place(random);
            GraphicVertexAdd(line, &v);
            v.x += 1.0;
            GraphicVertexAdd(line, &v);
            GraphicAdd(block, line);
        }
        state.PauseTiming();
        DrawingDispose(&drawing);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EngineMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);
