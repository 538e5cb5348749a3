// Saving and loading a drawing of a million lines in the native stream, to and from the "Contents"
// stream of a compound file on disk, in full precision (the options are the benchmark's argument).
#include "NativeLoad.h"
#include "NativeStream.h"

#include "Records.h"

#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/KddbRecords.h"

#include "platform/Archive.h"
#include "platform/CompoundFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace {

// The number of lines the scene makes, and also the count a loaded drawing is checked against.
constexpr int kLines = 1000000;
constexpr double kSide = 10000.0;
// The bound on each coordinate's step, not on the length: steps of 100 and 100 make a line about
// 141 long. A line may also leave the square: a start at x = 9950 with a step of 80 ends at 10030.
constexpr double kMaxLength = 100.0;
constexpr const char* kContents = "Contents";

// Holds the App, the source drawing and the folder with the settings and saved files, shared by
// the save and load benchmarks. Save writes only this drawing, while Load fills one that the
// caller passes in.
struct Scene {
    std::string folder;
    App* app = nullptr;
    Drawing* drawing = nullptr;

    Scene() {
        namespace fs = std::filesystem;
        folder = (fs::temp_directory_path() / "kdwnativebench").string();
        fs::create_directories(folder);
        fs::path source = fs::path(__FILE__).parent_path().parent_path() / "testdata" / "KDW30.INI";
        fs::copy_file(source, folder + "/KDW30.INI", fs::copy_options::overwrite_existing);
        app = AppNewEx(nullptr, nullptr, (folder + "/KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        drawing = NewDrawing();
        std::mt19937 random(1);
        std::uniform_real_distribution<double> place(0.0, kSide);
        std::uniform_real_distribution<double> step(-kMaxLength, kMaxLength);
        // One vertex serves for both ends: it still holds the start when the steps are added, so
        // the second end is the first one displaced.
        Vertex v{};
        v.flags = VF_DEFAULT;
        for (int i = 0; i < kLines; ++i) {
            Graphic* line = GraphicNewEx(GK_GROUP, nullptr, 0);
            v.x = place(random);
            v.y = place(random);
            GraphicVertexAdd(line, &v);
            v.x += step(random);
            v.y += step(random);
            GraphicVertexAdd(line, &v);
            GraphicAdd(drawing->root, line);
        }
    }
    // Takes things down in the reverse order of making: the drawing before the App it came from,
    // and the folder last. The error code keeps a failed removal from throwing out of the
    // destructor.
    ~Scene() {
        DrawingDispose(&drawing);
        AppDispose(&app);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // Gives the drawing an empty group as its root, because the constructor adds lines to that
    // root and Load hands it to the stream context. The caller disposes of the drawing.
    Drawing* NewDrawing() {
        Drawing* made = AppDrawingNew(app, 0);
        DrawingSetGraphic(made, GraphicNewEx(GK_GROUP, nullptr, 0));
        return made;
    }
    // Each options value has a file of its own, such as lines1.kdw for 1, so a Load must follow a
    // Save with the same options.
    std::string Path(uint32_t options) const { return folder + "/lines" + std::to_string(options) + ".kdw"; }

    // Writes the drawing to a new compound file; the size of the file.
    uintmax_t Save(uint32_t options) {
        // Declared before the stream, so that on a throw the stream is destroyed first and the
        // file after it.
        std::unique_ptr<platform::CompoundFile> file;
        std::unique_ptr<platform::Stream> stream;
        if (platform::CompoundFile::Create(Path(options), &file) != platform::kStorageOk ||
            file->Root().CreateStream(kContents, true, &stream) != platform::kStorageOk) {
            throw std::runtime_error("cannot make the compound file");
        }
        {
            // The inner block ends the archive and the context before the stream they work on is
            // released below.
            platform::Archive archive(*stream, platform::Archive::Mode::Store);
            kd25::StreamContext context(&archive, drawing->root, drawing, app, 0, 0);
            context.options = options;
            if (kd25::SaveStream(context, GF_NORMAL) != kd25::kResultOk) {
                throw std::runtime_error("the save failed");
            }
            archive.Close();
        }
        stream.reset();
        // Saving the compound file is a step of its own with its own status. It comes after the
        // stream is released and before the size is read from the disk.
        if (file->Save() != platform::kStorageOk) {
            throw std::runtime_error("cannot write the compound file");
        }
        return std::filesystem::file_size(Path(options));
    }

    // Reads the file into the drawing.
    void Load(uint32_t options, Drawing* into) {
        std::unique_ptr<platform::CompoundFile> file;
        std::unique_ptr<platform::Stream> stream;
        if (platform::CompoundFile::Open(Path(options), true, &file) != platform::kStorageOk ||
            file->Root().OpenStream(kContents, &stream) != platform::kStorageOk) {
            throw std::runtime_error("cannot open the compound file");
        }
        platform::Archive archive(*stream, platform::Archive::Mode::Load);
        kd25::StreamContext context(&archive, into->root, into, app, 0, 0);
        context.options = options;
        if (kd25::LoadStream(context) != kd25::kResultOk) {
            throw std::runtime_error("the load failed");
        }
    }
};

// Built on the first call, which both benchmarks make ahead of their timed loops, so making the
// lines is not measured.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

} // namespace

static void BM_SaveMillionLines(benchmark::State& state) {
    Scene& scene = TheScene();
    const auto options = static_cast<uint32_t>(state.range(0));
    uintmax_t size = 0;
    for (auto _ : state) {
        size = scene.Save(options);
    }
    // Decimal megabytes of the last file written: 50,000,000 bytes show as 50.
    state.counters["file_MB"] = static_cast<double>(size) / 1e6;
}
// 1: full precision; 7: full precision with extents and arc caches (the filter's default).
BENCHMARK(BM_SaveMillionLines)
    ->Arg(kd25::FF_FULLPRECISION)
    ->Arg(kd25::kDefaultOptions)
    ->Unit(benchmark::kMillisecond);

static void BM_LoadMillionLines(benchmark::State& state) {
    Scene& scene = TheScene();
    const auto options = static_cast<uint32_t>(state.range(0));
    // Writes the file outside the timed loop, so loading can also be run alone, without the save
    // benchmark before it.
    scene.Save(options);
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass loads into a fresh drawing, so the count below covers the lines of that load
        // alone. Making, counting and disposing happen with the clock stopped.
        Drawing* loaded = scene.NewDrawing();
        state.ResumeTiming();
        scene.Load(options, loaded);
        state.PauseTiming();
        if (GraphicCount(loaded->root, 0, GF_NORMAL) != static_cast<uint32_t>(kLines)) {
            state.SkipWithError("the load lost lines");
        }
        DrawingDispose(&loaded);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadMillionLines)
    ->Arg(kd25::FF_FULLPRECISION)
    ->Arg(kd25::kDefaultOptions)
    ->Unit(benchmark::kMillisecond);
