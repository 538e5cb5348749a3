// Drawing summary thumbnails into device contexts.
#include "kdprop/SummaryInfo.h"

#include "platform/DeviceContext.h"

namespace {

int32_t Le32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

int Le16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}

} // namespace

platform::Rect FitPictureRect(const platform::Rect& target, int64_t width, int64_t height) {
    platform::Rect fitted = target;
    if (width <= 0 || height <= 0)
        return fitted;
    const int64_t w = target.Width();
    const int64_t h = target.Height();
    if (h * width > w * height) {
        const int64_t fittedHeight = w * height / width;
        fitted.top += static_cast<int>((h - fittedHeight) / 2);
        fitted.bottom = fitted.top + static_cast<int>(fittedHeight);
    } else if (h * width < w * height) {
        const int64_t fittedWidth = h * width / height;
        fitted.left += static_cast<int>((w - fittedWidth) / 2);
        fitted.right = fitted.left + static_cast<int>(fittedWidth);
    }
    return fitted;
}

int DrawDIB(const uint8_t* dib, size_t size, platform::DeviceContext* dc, const platform::Rect& rect,
            bool keepAspect) {
    if (!dib || !dc || rect.IsEmpty() || !IsSoundPackedDib(dib, size))
        return 0;
    const bool core = Le32(dib) == 12;
    const int width = core ? Le16(dib + 4) : Le32(dib + 4);
    const int height = core ? Le16(dib + 6) : Le32(dib + 8);
    if (width <= 0 || height <= 0)
        return 0;
    const platform::Rect target = keepAspect ? FitPictureRect(rect, width, height) : rect;
    return dc->StretchDIBits(target.left, target.top, target.Width(), target.Height(), 0, 0, width, height,
                             dib, size, platform::kSrcCopy);
}

int DrawThumbnail(const ThumbnailRecord& record, platform::DeviceContext* dc, const platform::Rect& rect) {
    if (record.size <= 8 || record.tag != kClipFormatTag || !record.data)
        return 0;
    switch (record.clipFormat & 0xFF) {
    case kCfDib:
        return DrawDIB(record.data, record.size - 8, dc, rect, true) != 0 ? 1 : 0;
    default: // metafile pictures wait for the metafile player; other formats are never drawn
        return 0;
    }
}
