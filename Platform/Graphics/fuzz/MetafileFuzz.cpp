// Fuzz target of the metafile player: the input is checked, then played onto a small raster and
// into a metafile recorder. Playing gives the check's answer, draws only after a sound check, and
// what the recorder writes of a played metafile checks again.
#include "platform/DeviceContext.h"
#include "platform/Metafile.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Pictures are played small, as thumbnails and previews play them.
    const uint64_t pixels = platform::kDibPreviewMaxPixels >> 6;
    const platform::MetafileError checked = platform::CheckMetafile(data, size, nullptr, pixels);
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    const QImage blank = image;
    {
        platform::RasterContext dc(image);
        if (platform::PlayMetafile(dc, data, size, {}, pixels) != checked) {
            std::abort();
        }
    }
    if (checked != platform::MetafileError::None && image != blank) {
        std::abort();
    }
    if (checked == platform::MetafileError::None) {
        platform::MetafileRecorder recorder;
        if (platform::PlayMetafile(recorder, data, size, {}, pixels) != checked) {
            std::abort();
        }
        const std::vector<uint8_t> again = recorder.Close();
        if (platform::CheckMetafile(again.data(), again.size()) != platform::MetafileError::None) {
            std::abort();
        }
    }
    return 0;
}
