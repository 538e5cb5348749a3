// The drawing the speed figures are measured on: a million random short lines in a 1000 x 1000
// world, each at most 0.7 % of the side long, made in a drawing of an App with the default settings.
#pragma once

#include "Records.h"

#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/KddbRecords.h"
#include "kddb/Style.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

namespace bench {

constexpr int kLines = 1000000;
constexpr double kSide = 1000.0;
constexpr double kLongest = 7.0;

// Adds the lines to the graphic, from the seed; the same seed gives the same lines.
inline void AddRandomLines(Graphic* root, int count = kLines, unsigned seed = 1) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> place(0.0, kSide);
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
    std::uniform_real_distribution<double> length(0.0, kLongest);
    Vertex v{};
    v.flags = VF_DEFAULT;
    for (int i = 0; i < count; ++i) {
        Graphic* line = GraphicNewEx(GK_GROUP, nullptr, 0);
        GraphicSetPenColor(line, 0);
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
}

// An App over a copy of the default settings, in a folder of its own that goes with it.
struct BenchApp {
    std::string folder;
    App* app = nullptr;

    explicit BenchApp(const char* name) {
        namespace fs = std::filesystem;
        folder = (fs::temp_directory_path() / name).string();
        fs::create_directories(folder);
        fs::path source = fs::path(__FILE__).parent_path().parent_path() / "testdata" / "KDW30.INI";
        fs::copy_file(source, folder + "/KDW30.INI", fs::copy_options::overwrite_existing);
        app = AppNewEx(nullptr, nullptr, (folder + "/KDW30.INI").c_str(), nullptr, "Zandorin", 3);
    }
    ~BenchApp() {
        AppDispose(&app);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    BenchApp(const BenchApp&) = delete;
    BenchApp& operator=(const BenchApp&) = delete;
};

// The million lines in a drawing of the App.
struct MillionLines {
    BenchApp app;
    Drawing* drawing = nullptr;
    Graphic* root = nullptr;

    explicit MillionLines(const char* name) : app(name) {
        drawing = AppDrawingNew(app.app, 1);
        root = GraphicNewEx(GK_GROUP, nullptr, 0);
        DrawingSetGraphic(drawing, root);
        AddRandomLines(root);
    }
    ~MillionLines() { DrawingDispose(&drawing); }
    MillionLines(const MillionLines&) = delete;
    MillionLines& operator=(const MillionLines&) = delete;
};

// A field of /proc/self/status in bytes (VmRSS, VmHWM, ...).
inline double StatusBytes(const char* field) {
    FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) {
        return 0.0;
    }
    char line[256];
    double kib = 0.0;
    std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            kib = std::atof(line + length + 1);
            break;
        }
    }
    std::fclose(file);
    return kib * 1024.0;
}

// Starts the peak resident set (VmHWM) afresh at the current resident set.
inline void ResetPeakResident() {
    if (FILE* file = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", file);
        std::fclose(file);
    }
}

} // namespace bench
