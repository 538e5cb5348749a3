// Drawing summary thumbnails into device contexts.
#include "kdprop/SummaryInfo.h"

#include "platform/DeviceContext.h"
#include "platform/Dib.h"
#include "platform/GdiObjects.h"
#include "platform/Metafile.h"

namespace {

// Built byte by byte, so neither alignment nor the byte order of the machine matters. The shifts
// are done unsigned because a top byte of 0x80 or more would not fit a signed shift.
int32_t Le32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// The result runs from 0 to 65535; callers that need a signed field cast it to int16_t.
int Le16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}

} // namespace

// Gives the largest centred rectangle with the picture's proportions. A 200 by 100 picture in a
// 100 by 100 target gets height 100 * 100 / 200 = 50, so top is 25 and bottom 75. A size of zero
// or less returns the target unchanged.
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
    // A thumbnail is drawn small: a bitmap larger than any thumbnail needs is not decoded.
    if (!dib || !dc || rect.IsEmpty() || !IsSoundPackedDib(dib, size) ||
        platform::CheckPackedDib(dib, size, platform::kDibPreviewMaxPixels) != platform::DibError::None)
        return 0;
    // A header of 12 bytes is the old core header with 16-bit dimensions at offsets 4 and 6; the
    // later ones have 32-bit fields at 4 and 8.
    const bool core = Le32(dib) == 12;
    const int width = core ? Le16(dib + 4) : Le32(dib + 4);
    const int height = core ? Le16(dib + 6) : Le32(dib + 8);
    // A negative height, the mark of a top-down bitmap, is refused here too.
    if (width <= 0 || height <= 0)
        return 0;
    const platform::Rect target = keepAspect ? FitPictureRect(rect, width, height) : rect;
    return dc->StretchDIBits(target.left, target.top, target.Width(), target.Height(), 0, 0, width, height,
                             dib, size, platform::kSrcCopy);
}

int DrawMetaFilePict(const uint8_t* picture, size_t size, platform::DeviceContext* dc,
                     const platform::Rect& rect, bool keepAspect) {
    if (!picture || !dc || rect.IsEmpty() || !IsSoundMetaFilePict(picture, size))
        return 0;
    // The 32-bit header has the high words of its mapping mode and x extent 0.
    const bool wide = static_cast<int16_t>(Le16(picture + 2)) <= 0 && Le16(picture + 6) == 0;
    // An x extent of 2540 shows the choice: the 32-bit form has 0 at offsets 2 and 6, while the
    // 16-bit form has 2540 at offset 2 and so is not wide.
    const int xExtent = wide ? Le32(picture + 4) : static_cast<int16_t>(Le16(picture + 2));
    const int yExtent = wide ? Le32(picture + 8) : static_cast<int16_t>(Le16(picture + 4));
    if (xExtent <= 0 || yExtent <= 0)
        return 0;
    const uint8_t* bits = picture + (wide ? 16 : 8);
    // The metafile header gives its size at offset 6 in 16-bit words, hence the doubling.
    const size_t bitsSize = static_cast<size_t>(static_cast<uint32_t>(Le32(bits + 6))) * 2;
    const platform::Rect target = keepAspect ? FitPictureRect(rect, xExtent, yExtent) : rect;
    const int saved = dc->SaveDC();
    // The mode comes first because GDI ignores extents set in the fixed mapping modes.
    dc->SetMapMode(platform::MapMode::Anisotropic);
    dc->SetWindowOrg(0, 0);
    dc->SetWindowExt(xExtent, yExtent);
    dc->SetViewportOrg(target.left, target.top);
    dc->SetViewportExt(target.Width(), target.Height());
    const platform::MetafileError played = platform::PlayMetafile(
        *dc, bits, bitsSize, [](uint16_t function) { return function != platform::metafile::kRealizePalette; },
        platform::kDibPreviewMaxPixels);
    // Runs after a failed playback as well, so the caller's context does not keep the mapping set
    // above.
    dc->RestoreDC(saved);
    return played == platform::MetafileError::None ? 1 : 0;
}

std::shared_ptr<platform::Bitmap> CreateBitmapFromMetaFilePict(const uint8_t* picture, size_t size, int width,
                                                               int height) {
    if (!picture)
        return nullptr;
    platform::BitmapPtr bitmap = platform::CreateCompatibleBitmap(width, height);
    if (!bitmap)
        return nullptr;
    platform::RasterContext memory;
    if (!memory.SelectObject(bitmap))
        return nullptr;
    // The fitted picture can leave bands uncovered. The drawing result is not checked, so a
    // refused picture yields a plain white bitmap.
    memory.PatBlt(0, 0, width, height, platform::kWhiteness);
    DrawMetaFilePict(picture, size, &memory, platform::Rect{0, 0, width, height}, true);
    return bitmap;
}

int DrawThumbnail(const ThumbnailRecord& record, platform::DeviceContext* dc, const platform::Rect& rect) {
    // The size includes 8 bytes that are not part of data, so 8 or less means no picture, and the
    // subtractions below stay above zero.
    if (record.size <= 8 || record.tag != kClipFormatTag || !record.data)
        return 0;
    switch (record.clipFormat & 0xFF) {
    case kCfDib:
        return DrawDIB(record.data, record.size - 8, dc, rect, true) != 0 ? 1 : 0;
    case kCfMetaFilePict:
        return DrawMetaFilePict(record.data, record.size - 8, dc, rect, true);
    default: // other formats are kept but never drawn
        return 0;
    }
}
