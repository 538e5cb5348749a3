// Fuzz target of the thumbnail drawer: the input is the data of a thumbnail, drawn as a DIB and as
// a metafile picture into a small raster, and made into a bitmap. A picture that does not check
// draws nothing, and the context's mapping is as it was after every drawing.
#include "kdprop/SummaryInfo.h"

#include "platform/DeviceContext.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (uint32_t(1) << 20)) {
        return 0;
    }
    const platform::Rect rect{2, 3, 38, 27};
    QImage blank(40, 30, QImage::Format_RGB32);
    blank.fill(qRgb(255, 255, 255));
    // Each format on a fresh raster: nothing drawn unless the drawing succeeded.
    auto draw = [&](auto drawing) {
        QImage image = blank;
        platform::RasterContext dc(image);
        if (!drawing(dc)) {
            Check(image == blank);
        }
        Check(dc.GetMapMode() == platform::MapMode::Text);
        Check(dc.GetViewportOrg().x == 0 && dc.GetViewportOrg().y == 0);
    };
    for (uint32_t format : {kCfDib, kCfMetaFilePict, uint32_t(2)}) {
        const ThumbnailRecord record{static_cast<uint32_t>(size) + 8, kClipFormatTag, format, data};
        draw([&](platform::DeviceContext& dc) { return DrawThumbnail(record, &dc, rect) != 0; });
    }
    draw([&](platform::DeviceContext& dc) { return DrawDIB(data, size, &dc, rect, false) != 0; });
    draw([&](platform::DeviceContext& dc) { return DrawMetaFilePict(data, size, &dc, rect, false) != 0; });
    CreateBitmapFromMetaFilePict(data, size, 24, 16);
    return 0;
}
