/*
 * Tests how thumbnail pictures, held as metafiles or as packed bitmaps, are drawn into a 64 x 64
 * image or turned into a bitmap. The helpers record a small two-colour picture, put a picture
 * header in front of its bytes and supply a white target to draw on. The tests then probe single
 * pixels whose colour follows from the scaling. Refused input must return 0 or null, and where a
 * target image is given it must stay white.
 */
#include "kdprop/SummaryInfo.h"

#include "platform/DeviceContext.h"
#include "platform/GdiObjects.h"
#include "platform/Metafile.h"

#include <gtest/gtest.h>

#include <cstring>

#include <QImage>

#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using platform::ColorRef;

const ColorRef kRed = platform::Rgb(255, 0, 0);
const ColorRef kBlue = platform::Rgb(0, 0, 255);
const ColorRef kWhite = platform::Rgb(255, 255, 255);

// Writes the low `bytes` bytes of value, lowest first, over what is already at `at`. The buffer
// must reach at + bytes, as nothing is grown or checked: PutLe(b, 4, 0xFFCE, 2) stores CE at 4 and
// FF at 5.
void PutLe(Bytes& b, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A picture of 100 x 50 units: its left half filled red, a blue line across the middle of its right half.
Bytes RecordPicture() {
    platform::MetafileRecorder recorder;
    recorder.FillRect(platform::Rect{0, 0, 50, 50}, platform::CreateSolidBrush(kRed).get());
    recorder.SelectObject(platform::CreatePen(platform::PenStyle::Solid, 0, kBlue));
    recorder.MoveTo(50, 25);
    recorder.LineTo(100, 25);
    return recorder.Close();
}

// The metafile bits behind a picture header (16- or 32-bit) of the given extents.
Bytes WrapPicture(const Bytes& bits, bool wide, int xExtent, int yExtent) {
    // Narrow fields sit at 0, 2 and 4 with the bits from 8; wide ones sit at 0, 4 and 8 with the
    // bits from 16. The fourth field stays zero.
    const size_t header = wide ? 16 : 8;
    const int fieldBytes = wide ? 4 : 2;
    Bytes b(header + bits.size(), 0);
    PutLe(b, 0, 8, fieldBytes);
    PutLe(b, fieldBytes, static_cast<uint32_t>(xExtent), fieldBytes);
    PutLe(b, 2 * fieldBytes, static_cast<uint32_t>(yExtent), fieldBytes);
    if (!bits.empty()) {
        std::memcpy(b.data() + header, bits.data(), bits.size());
    }
    return b;
}

struct Image64 {
    // The comma expression fills the image before the context is built on it. `image` must stay
    // declared ahead of `dc`, because members are initialised in declaration order.
    Image64() : image(64, 64, QImage::Format_RGB32), dc((image.fill(qRgb(255, 255, 255)), image)) {}
    bool AllWhite() const {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (dc.GetPixel(x, y) != kWhite)
                    return false;
        return true;
    }
    QImage image;
    platform::RasterContext dc;
};

TEST(ThumbnailDrawTest, MetafilePictureThumbnailKeepsItsAspect) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "32-bit header" : "16-bit header");
        const Bytes picture = WrapPicture(RecordPicture(), wide, 100, 50);
        Image64 target;
        // The record's size is 8 more than the picture bytes it points to; `picture` has to
        // outlive the record, which is given only its address.
        const ThumbnailRecord record{static_cast<uint32_t>(picture.size()) + 8, kClipFormatTag,
                                     kCfMetaFilePict, picture.data()};
        ASSERT_EQ(DrawThumbnail(record, &target.dc, platform::Rect{0, 0, 64, 64}), 1);
        // 100 x 50 fitted into 64 x 64: the band from y 16 to 48, 0.64 pixels a unit.
        EXPECT_EQ(target.dc.GetPixel(1, 17), kRed);
        EXPECT_EQ(target.dc.GetPixel(30, 46), kRed);
        EXPECT_EQ(target.dc.GetPixel(16, 10), kWhite);
        EXPECT_EQ(target.dc.GetPixel(16, 52), kWhite);
        // Right half, above the line: the red ends at x = 50 * 0.64 = 32. The line lies at y = 16
        // + 25 * 0.64 = 32, which the next probe hits.
        EXPECT_EQ(target.dc.GetPixel(34, 20), kWhite);
        EXPECT_EQ(target.dc.GetPixel(48, 32), kBlue);
        // The context's own mapping is back as it was.
        EXPECT_EQ(target.dc.GetMapMode(), platform::MapMode::Text);
        EXPECT_EQ(target.dc.GetViewportOrg().x, 0);
        EXPECT_EQ(target.dc.GetViewportOrg().y, 0);
    }
}

TEST(ThumbnailDrawTest, StretchesWithoutKeepingTheAspect) {
    const Bytes picture = WrapPicture(RecordPicture(), false, 100, 50);
    Image64 target;
    // With the last argument false each axis scales by itself: 0.64 across and 64 / 50 = 1.28
    // down. Red therefore reaches y = 62, outside the band of the test above, and the line lies at
    // 25 * 1.28 = 32.
    ASSERT_EQ(
        DrawMetaFilePict(picture.data(), picture.size(), &target.dc, platform::Rect{0, 0, 64, 64}, false), 1);
    EXPECT_EQ(target.dc.GetPixel(1, 1), kRed);
    EXPECT_EQ(target.dc.GetPixel(30, 62), kRed);
    EXPECT_EQ(target.dc.GetPixel(48, 32), kBlue);
    EXPECT_EQ(target.dc.GetPixel(48, 10), kWhite);
}

TEST(ThumbnailDrawTest, DamagedPicturesDrawNothing) {
    const Bytes bits = RecordPicture();
    const Bytes sound = WrapPicture(bits, false, 100, 50);
    struct Case {
        std::string name;
        std::function<void(Bytes&)> damage;
    };
    // Offsets count from the 8-byte picture header: the metafile header takes the next 18 bytes,
    // so the first record's size, in 16-bit words, is at 8 + 18. The last two bytes are the end
    // record's function number. 0xFFCE is -50 in 16 bits, and 8 + 17 leaves the metafile header
    // one byte short.
    const std::vector<Case> cases = {
        {"first record longer than the metafile", [](Bytes& b) { PutLe(b, 8 + 18, 0x7FFF, 4); }},
        {"first record shorter than its header", [](Bytes& b) { PutLe(b, 8 + 18, 1, 4); }},
        {"size field beyond the data", [](Bytes& b) { b.pop_back(); }},
        {"no end record", [](Bytes& b) { PutLe(b, b.size() - 2, platform::metafile::kLineTo, 2); }},
        {"version 0x200", [](Bytes& b) { PutLe(b, 8 + 4, 0x200, 2); }},
        {"zero x extent", [](Bytes& b) { PutLe(b, 2, 0, 2); }},
        {"negative y extent", [](Bytes& b) { PutLe(b, 4, 0xFFCE, 2); }},
        {"header alone", [](Bytes& b) { b.resize(8 + 17); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy and draws on a new image, so no damage or pixel carries
        // over to the next.
        Bytes picture = sound;
        c.damage(picture);
        Image64 target;
        const ThumbnailRecord record{static_cast<uint32_t>(picture.size()) + 8, kClipFormatTag,
                                     kCfMetaFilePict, picture.data()};
        EXPECT_EQ(DrawThumbnail(record, &target.dc, platform::Rect{0, 0, 64, 64}), 0);
        EXPECT_TRUE(target.AllWhite());
        EXPECT_EQ(target.dc.GetMapMode(), platform::MapMode::Text);
    }
    Image64 target;
    // No data, no context, and a target rectangle of no width (10 to 10) are refused too, although
    // the last two get a sound picture.
    EXPECT_EQ(DrawMetaFilePict(nullptr, 0, &target.dc, platform::Rect{0, 0, 64, 64}, true), 0);
    EXPECT_EQ(DrawMetaFilePict(sound.data(), sound.size(), nullptr, platform::Rect{0, 0, 64, 64}, true), 0);
    EXPECT_EQ(DrawMetaFilePict(sound.data(), sound.size(), &target.dc, platform::Rect{10, 10, 10, 64}, true),
              0);
    EXPECT_TRUE(target.AllWhite());
}

TEST(ThumbnailDrawTest, BitmapsLargerThanAThumbnailNeedsAreNotDecoded) {
    // 46 bytes of run-length data for 8192 x 8192 pixels, as a DIB thumbnail and inside a metafile.
    Bytes dib = {40, 0, 0, 0, 0, 0x20, 0, 0, 0, 0x20, 0, 0, 1, 0, 8, 0, 1, 0, 0, 0, 2};
    // Pads the info header up to the colour count at offset 32. After it come one palette entry,
    // red, and two bytes of pixel data that end the bitmap at once.
    dib.resize(32, 0);
    dib.insert(dib.end(), {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 1});
    // The bitmap must pass as well formed, or the zero below could come from damage instead of its
    // size: 8192 x 8192 is over 67 million pixels.
    ASSERT_TRUE(IsSoundPackedDib(dib.data(), dib.size()));
    Image64 target;
    EXPECT_EQ(DrawDIB(dib.data(), dib.size(), &target.dc, platform::Rect{0, 0, 64, 64}, true), 0);
    platform::MetafileRecorder recorder;
    ASSERT_GT(recorder.StretchDIBits(0, 0, 100, 50, 0, 0, 8192, 8192, dib.data(), dib.size(), platform::kSrcCopy),
              0);
    const Bytes picture = WrapPicture(recorder.Close(), false, 100, 50);
    EXPECT_EQ(DrawMetaFilePict(picture.data(), picture.size(), &target.dc, platform::Rect{0, 0, 64, 64}, true),
              0);
    EXPECT_TRUE(target.AllWhite());
    // One of a thumbnail's size is drawn.
    PutLe(dib, 4, 64, 4);
    // Offsets 4 and 8 are width and height. With only an end mark as data, the pixels show palette
    // entry 0, hence the red probe.
    PutLe(dib, 8, 64, 4);
    EXPECT_EQ(DrawDIB(dib.data(), dib.size(), &target.dc, platform::Rect{0, 0, 64, 64}, true), 64);
    EXPECT_EQ(target.dc.GetPixel(10, 10), kRed);
}

TEST(ThumbnailDrawTest, BitmapFromMetafilePicture) {
    const Bytes picture = WrapPicture(RecordPicture(), true, 100, 50);
    // 64 x 32 has the picture's own proportions, so both axes scale by 0.64 and the line falls on
    // y = 16.
    const std::shared_ptr<platform::Bitmap> bitmap =
        CreateBitmapFromMetaFilePict(picture.data(), picture.size(), 64, 32);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Width(), 64);
    EXPECT_EQ(bitmap->Height(), 32);
    EXPECT_EQ(bitmap->GetPixel(1, 1), kRed);
    EXPECT_EQ(bitmap->GetPixel(30, 30), kRed);
    EXPECT_EQ(bitmap->GetPixel(48, 16), kBlue);
    EXPECT_EQ(bitmap->GetPixel(48, 4), kWhite);

    EXPECT_EQ(CreateBitmapFromMetaFilePict(nullptr, 0, 64, 32), nullptr);
    EXPECT_EQ(CreateBitmapFromMetaFilePict(picture.data(), picture.size(), 0, 32), nullptr);
}

} // namespace
