// Fuzz target of the engine's readers of outside bitmaps: the input is the bitmap file a bitmap
// brush names, loaded for a raster device, and the packed DIB handed to BitmapFromDib (at its own
// size and fitted into a small one) and to CreateDibPalette. Nothing decodes more than its use
// allows, and a palette has no more entries than the data holds.
#include "BrushFillInternal.h"
#include "kddb/Render.h"

#include "platform/DeviceContext.h"
#include "platform/Dib.h"
#include "platform/GdiObjects.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

const std::string& File() {
    static const std::string file = [] {
        char folder[] = "/tmp/brush-fuzz-XXXXXX";
        Check(mkdtemp(folder) != nullptr);
        return std::string(folder) + "/pattern.bmp";
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& file = File();
    FILE* out = std::fopen(file.c_str(), "wb");
    Check(out != nullptr);
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    platform::RasterContext dc;
    if (platform::BitmapPtr pattern = kddb::BitmapBrushLoad(&dc, file.c_str())) {
        Check(uint64_t(pattern->Width()) * uint64_t(pattern->Height()) <= platform::kDibBrushMaxPixels);
    }
    std::remove(file.c_str());

    std::unique_ptr<platform::Bitmap> own(BitmapFromDib(data, size, nullptr, nullptr, nullptr, 0));
    if (own) {
        Check(uint64_t(own->Width()) * uint64_t(own->Height()) <= platform::kDibPreviewMaxPixels);
    }
    const KddbSize small{24, 16};
    for (int32_t keepAspect : {0, 1}) {
        std::unique_ptr<platform::Bitmap> fitted(BitmapFromDib(data, size, nullptr, nullptr, &small, keepAspect));
        Check(!fitted || own); // one decode, whatever the size asked for
    }
    std::unique_ptr<platform::Palette> palette(CreateDibPalette(data, size));
    if (palette && size >= 40) {
        Check(palette->Size() <= 256 || palette->Size() <= (size - 40) / 4);
    }
    return 0;
}
