// Feeds arbitrary bytes to the DXF reader and the import, once with IgnoreUnknownObjects clear and
// once with it set: every read must end with a result code, leave the drawing sound (it is disposed
// afterwards) and leak nothing.
#include "DxfReader.h"
#include "ImportContext.h"
#include "LeftOutReport.h"

#include "Records.h"
#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"

#include "platform/HostServices.h"
#include "platform/Paths.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// An App whose settings hold a whole [ACAD_Import] section with the IgnoreUnknownObjects key.
App* MakeApp(bool ignoreUnknown) {
    std::string path = platform::TempFolder() + "dxffuzz-" + std::to_string(getpid()) + (ignoreUnknown ? "-i" : "-s") +
                       ".ini";
    {
        std::ofstream ini(path);
        ini << "[ACAD_Import]\n";
        for (int n = 1; n <= 256; ++n) {
            ini << "color" << n << "=" << (n * 65793) % 16777216 << "\n";
        }
        ini << "ModelSpace=" << (ignoreUnknown ? 1 : 0) << "\nOverwriteSysVars=1\nOverwriteBlocks=1\n"
            << "OverwriteLayers=1\nOverwriteLineStyles=1\nIgnoreUnknownObjects=" << (ignoreUnknown ? 1 : 0)
            << "\nUnits=By Drawing\n";
    }
    App* app = AppNewEx(nullptr, nullptr, path.c_str(), nullptr, "Zandorin", 3);
    return app;
}

void ReadInto(App* app, const std::string& path) {
    Drawing* drawing = AppDrawingNew(app, 0);
    if (!drawing) {
        return;
    }
    DrawingSetGraphic(drawing, GraphicNewEx(GK_GROUP, nullptr, 0));
    dxf::LeftOutReport report;
    {
        dxf::DxfReader reader(path.c_str(), "");
        if (reader.Opened()) {
            reader.Attach(std::make_unique<dxf::ImportContext>(app, nullptr, drawing, &report));
        }
        reader.Run();
    }
    DrawingDispose(&drawing);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static App* strict = MakeApp(false);
    static App* lenient = MakeApp(true);
    int fd = memfd_create("dxf", 0);
    if (fd < 0) {
        return 0;
    }
    std::size_t written = 0;
    while (written < size) {
        ssize_t put = write(fd, data + written, size - written);
        if (put <= 0) {
            break;
        }
        written += static_cast<std::size_t>(put);
    }
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    ReadInto(strict, path);
    ReadInto(lenient, path);
    close(fd);
    platform::DefaultHeadlessHost().Reset();
    return 0;
}
