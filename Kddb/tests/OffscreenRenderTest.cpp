/*
 * Renders a small drawing of two graphics off screen to bitmaps, packed DIBs and metafile
 * pictures, then checks the pixels, headers and sizes that come back. The fixture adds the
 * graphics and notes how many global memory blocks exist, and its teardown demands the same count
 * again, so a test that receives a global handle has to free it, usually through TakeBlock. Two
 * tests also write their result to the test folder and have an outside program open it. Later
 * tests feed hand-made and damaged DIB bytes to the DIB readers, and the final one compares the
 * drawing's state before and after rendering.
 */
#include "OutsideTool.h"
#include "kddb/Render.h"

#include "DrawTestSupport.h"
#include "kddb/BrushStyle.h"
#include "kddb/RegenMethod.h"

#include "platform/DeviceContext.h"
#include "platform/Dib.h"
#include "platform/GdiObjects.h"
#include "platform/GlobalMemory.h"
#include "platform/Metafile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

using namespace kddb::test;

namespace {

// Frees the handle as well as copying its bytes, so a caller must not use the handle afterwards.
// If the lock gives null the result is empty, but the block is still freed.
std::vector<uint8_t> TakeBlock(platform::GlobalHandle handle) {
    std::vector<uint8_t> bytes;
    if (auto* p = static_cast<const uint8_t*>(platform::GlobalMemLock(handle))) {
        bytes.assign(p, p + platform::GlobalMemSize(handle));
        platform::GlobalMemUnlock(handle);
    }
    platform::GlobalMemFree(handle);
    return bytes;
}

// Low byte first: the bytes 0x88 0x13 give 0x1388, which is 5000. Nothing checks the range, so
// offset + 1 must lie inside the vector.
uint16_t Word(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

class OffscreenRenderTest : public DrawingFixture {
public:
    void SetUp() override {
        DrawingFixture::SetUp();
        a_ = Add(Line(0, 0, 100, 50, 0x0000FF));
        b_ = Add(Polyline({{20, 10}, {80, 10}, {80, 40}, {20, 40}, {20, 10}}, 0x00FF00));
        // Counted after both graphics are added, so blocks that adding them may have made belong
        // to the baseline.
        blocksBefore_ = platform::GlobalMemBlockCount();
    }
    void TearDown() override {
        // Compared before the base teardown, while the drawing still stands as it did when the
        // baseline was taken.
        EXPECT_EQ(platform::GlobalMemBlockCount(), blocksBefore_) << "every block was given back";
        DrawingFixture::TearDown();
    }
    // Counts the pixels that are not white. onlyBlack turns false at the first one that is not
    // black either and stays false; an all-white bitmap gives 0 with onlyBlack true.
    static int InkCount(const platform::Bitmap& bitmap, bool* onlyBlack) {
        int ink = 0;
        *onlyBlack = true;
        for (int y = 0; y < bitmap.Height(); ++y) {
            for (int x = 0; x < bitmap.Width(); ++x) {
                platform::ColorRef c = bitmap.GetPixel(x, y);
                if (c != 0x00FFFFFF) {
                    ++ink;
                    *onlyBlack = *onlyBlack && c == 0;
                }
            }
        }
        return ink;
    }

    Graphic* a_ = nullptr;
    Graphic* b_ = nullptr;
    size_t blocksBefore_ = 0;
};

TEST_F(OffscreenRenderTest, BitmapsShowThePictureInBlackOnWhite) {
    for (int32_t screen : {0, 1}) {
        KddbSize size{40, 30};
        std::unique_ptr<platform::Bitmap> bitmap(GraphicMakeBitmap(
            root_, drawing_, DRAW_MODE_NORMAL, GF_NORMAL, &size, screen, nullptr, 0, nullptr));
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->Width(), 40);
        EXPECT_EQ(bitmap->Height(), 30);
        // A screen argument of 0 has to give a monochrome bitmap, and 1 a bitmap that is not.
        EXPECT_EQ(bitmap->IsMonochrome(), screen == 0);
        bool onlyBlack = false;
        EXPECT_GT(InkCount(*bitmap, &onlyBlack), 40);
        EXPECT_TRUE(onlyBlack);
    }
}

TEST_F(OffscreenRenderTest, ThePictureReachesTheLastPixelOnEverySide) {
    // A frame around the drawing's box (0, 0)-(100, 50), at one pixel a unit: its four sides are the
    // bitmap's first and last columns and rows.
    Add(Polyline({{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}, 0));
    // Units 0 to 100 and 0 to 50 include both ends, which takes 101 x 51 pixels. With 100 x 50 two
    // sides would no longer have a column or row of their own.
    KddbSize size{101, 51};
    uint32_t total = 0;
    platform::GlobalHandle handle = GraphicMakeDIB(root_, drawing_, &size, 1, 0, &total);
    ASSERT_NE(handle, 0u);
    std::vector<uint8_t> dib = TakeBlock(handle);
    platform::DibReadResult read = platform::ReadPackedDib(dib.data(), dib.size());
    ASSERT_TRUE(read);
    const platform::Bitmap& picture = *read.bitmap;
    // Walks n pixels from (x0, y0) in steps of (dx, dy) and counts those that are not white.
    auto ink = [&](int x0, int y0, int dx, int dy, int n) {
        int count = 0;
        for (int i = 0; i < n; ++i) {
            count += picture.GetPixel(x0 + i * dx, y0 + i * dy) != 0x00FFFFFF ? 1 : 0;
        }
        return count;
    };
    // Each side may lack one pixel, 100 of 101 or 50 of 51, so an open end of a line does not fail
    // the test.
    EXPECT_GE(ink(0, 0, 1, 0, 101), 100) << "top row";
    EXPECT_GE(ink(0, 50, 1, 0, 101), 100) << "bottom row";
    EXPECT_GE(ink(0, 0, 0, 1, 51), 50) << "left column";
    EXPECT_GE(ink(100, 0, 0, 1, 51), 50) << "right column";
}

TEST_F(OffscreenRenderTest, RefusedSizesAndAnEmptySelection) {
    // A zero or negative side gives a null result, not an empty bitmap.
    for (KddbSize size : {KddbSize{0, 10}, KddbSize{10, 0}, KddbSize{-3, 4}}) {
        EXPECT_EQ(GraphicMakeBitmap(root_, drawing_, 1, GF_NORMAL, &size, 0, nullptr, 0, nullptr), nullptr);
    }
    KddbSize size{20, 20};
    // Nothing is selected yet. That is not an error: the bitmap is made, and it is blank.
    std::unique_ptr<platform::Bitmap> white(
        GraphicMakeBitmap(root_, drawing_, 1, GF_SELECTED, &size, 0, nullptr, 0, nullptr));
    ASSERT_NE(white, nullptr);
    bool onlyBlack = false;
    EXPECT_EQ(InkCount(*white, &onlyBlack), 0);

    GraphicSetSelected(b_, 1);
    std::unique_ptr<platform::Bitmap> selection(
        GraphicMakeBitmap(root_, drawing_, 1, GF_SELECTED, &size, 0, nullptr, 0, nullptr));
    EXPECT_GT(InkCount(*selection, &onlyBlack), 20);
}

TEST_F(OffscreenRenderTest, DrawDCBitmapCopiesToTheRectangle) {
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(qRgb(200, 0, 0));
    platform::RasterContext dc(image);
    // The rectangle takes in x 10 to 49 and y 20 to 49, so (5, 5) lies outside and must keep the
    // red fill, while (49, 49) is the last pixel inside and must have been overwritten.
    KddbRect rect{10, 20, 50, 50};
    EXPECT_EQ(GraphicDrawDCBitmap(root_, drawing_, 1, GF_NORMAL, &dc, &rect), 1);
    EXPECT_EQ(image.pixel(5, 5), qRgb(200, 0, 0));
    EXPECT_EQ(image.pixel(49, 49) == qRgb(200, 0, 0), false);
    // Left equals right, so the rectangle has no width and the call reports 0.
    KddbRect empty{10, 10, 10, 40};
    EXPECT_EQ(GraphicDrawDCBitmap(root_, drawing_, 1, GF_NORMAL, &dc, &empty), 0);
}

TEST_F(OffscreenRenderTest, AMetafilePictureConvertsWithWmf2svg) {
    KddbSize size{5000, 3000};
    uint32_t total = 0;
    platform::GlobalHandle handle = GraphicMakeMetaFilePictDirect(root_, drawing_, &size, 0, &total);
    ASSERT_NE(handle, 0u);
    std::vector<uint8_t> picture = TakeBlock(handle);
    ASSERT_EQ(total, picture.size());
    // An 8-byte header comes before the metafile bits: its first word must be 8, and the next two
    // repeat the requested size.
    EXPECT_EQ(Word(picture, 0), 8);
    EXPECT_EQ(Word(picture, 2), 5000);
    EXPECT_EQ(Word(picture, 4), 3000);
    std::vector<uint8_t> bits(picture.begin() + 8, picture.end());
    platform::MetafileInfo info;
    ASSERT_EQ(platform::CheckMetafile(bits.data(), bits.size(), &info), platform::MetafileError::None);
    EXPECT_GT(info.recordCount, 3u);

    // The header keeps its extents in 16-bit words, and 40000 is above 32767, the largest signed
    // one. The refusal must also reset total, which still holds the size of the first picture.
    KddbSize bad{40000, 10};
    EXPECT_EQ(GraphicMakeMetaFilePictIndirect(root_, drawing_, &bad, 0, &total), 0u);
    EXPECT_EQ(total, 0u);

    // The checks that need the outside program come last, so those above run whether or not it is
    // installed.
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Wmf2svg);
    // At 2540 units to the inch, 5000 x 3000 is a picture of 50 mm by 30 mm.
    std::vector<uint8_t> file = platform::AddPlaceableHeader(bits, platform::Rect{0, 0, 5000, 3000}, 2540);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the command reads it.
    std::ofstream(folder_.File("picture.wmf"), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    std::string command =
        "wmf2svg -o " + folder_.File("picture.svg") + " " + folder_.File("picture.wmf") + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string svg = folder_.Read("picture.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("<polyline"), std::string::npos) << svg.substr(0, 400);
}

TEST_F(OffscreenRenderTest, APackedDibOpensWithPil) {
    // DIB rows are padded to 32 bits, so 33 one-bit pixels take 8 bytes a row where 32 would take
    // 4. A mistake in the row length shows up here.
    KddbSize size{33, 17};
    uint32_t total = 0;
    platform::GlobalHandle handle = GraphicMakeDIB(root_, drawing_, &size, 0, 0, &total);
    ASSERT_NE(handle, 0u);
    std::vector<uint8_t> dib = TakeBlock(handle);
    ASSERT_EQ(total, dib.size());
    EXPECT_EQ(DibNumColors(dib.data()), 2u);
    // Two colours of four bytes each.
    EXPECT_EQ(PaletteSize(dib.data()), 8);
    platform::DibReadResult read = platform::ReadPackedDib(dib.data(), dib.size());
    ASSERT_TRUE(read);
    EXPECT_EQ(read.bitmap->Width(), 33);
    EXPECT_EQ(read.bitmap->Height(), 17);

    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Pil);
    // A BMP file is the packed DIB behind a 14-byte file header.
    std::vector<uint8_t> bmp = {'B', 'M'};
    uint32_t fileSize = static_cast<uint32_t>(14 + dib.size());
    // The pixels start behind the file header, the info header and the palette: 14 + 40 + 8 = 62.
    uint32_t offset = 14 + 40 + PaletteSize(dib.data());
    // Three 32-bit fields, low byte first: the file size, a reserved zero and the pixel offset.
    // With the two signature bytes they make up the 14-byte header.
    for (uint32_t value : {fileSize, 0u, offset}) {
        for (int i = 0; i < 4; ++i) {
            bmp.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
    }
    bmp.insert(bmp.end(), dib.begin(), dib.end());
    std::ofstream(folder_.File("picture.bmp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    std::string command =
        "/usr/bin/python3 -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
        "im.load(); print(im.size[0], im.size[1], im.mode)' " +
        folder_.File("picture.bmp") + " > " + folder_.File("pil.txt");
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The script prints width, height and mode; comparing six characters leaves the mode
    // unchecked.
    EXPECT_EQ(folder_.Read("pil.txt").substr(0, 6), "33 17 ");
}

TEST_F(OffscreenRenderTest, DibHeaderCounts) {
    uint8_t header[40] = {};
    // Byte 0 is the header size, byte 14 the bits per pixel and byte 32 the number of colours
    // used. With that number 0, 8 bits mean 256 colours; set to 16, it wins, and the palette takes
    // 16 x 4 = 64 bytes.
    header[0] = 40;
    header[14] = 8;
    EXPECT_EQ(DibNumColors(header), 256u);
    header[32] = 16;
    EXPECT_EQ(PaletteSize(header), 64);
    // The 12-byte core header has its bit count at byte 10 and palette entries of three bytes: 4
    // bits give 16 colours and 48 bytes.
    uint8_t core[12] = {12, 0, 0, 0, 0, 0, 0, 0, 1, 0, 4, 0};
    EXPECT_EQ(DibNumColors(core), 16u);
    EXPECT_EQ(PaletteSize(core), 48);
    header[32] = 0;
    // At 24 bits the pixels hold their colours themselves, so a used count of 0 means no table.
    header[14] = 24;
    EXPECT_EQ(DibNumColors(header), 0u);
}

TEST_F(OffscreenRenderTest, BitmapsAndPalettesFromDibs) {
    platform::Bitmap source(8, 4, false);
    for (int x = 0; x < 8; ++x) {
        source.SetPixel(x, 0, x < 4 ? 0x000000FF : 0x0000FF00);
    }
    std::vector<uint8_t> dib = platform::WritePackedDib(source, 8);
    ASSERT_FALSE(dib.empty());

    struct Case {
        KddbSize target;
        int32_t keepAspect;
        // An 8 x 20 target still gives the source's own 8 x 4, while 16 x 8 is met exactly. With
        // keepAspect the bitmap has the full target size, and the picture is fitted inside it.
        int width, height;
    } cases[] = {{{8, 20}, 0, 8, 4}, {{16, 8}, 0, 16, 8}, {{16, 16}, 1, 16, 16}};
    for (const Case& c : cases) {
        std::unique_ptr<platform::Bitmap> bitmap(
            BitmapFromDib(dib.data(), dib.size(), nullptr, nullptr, &c.target, c.keepAspect));
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->Width(), c.width);
        EXPECT_EQ(bitmap->Height(), c.height);
    }
    KddbSize square{16, 16};
    std::unique_ptr<platform::Bitmap> centred(
        BitmapFromDib(dib.data(), dib.size(), nullptr, nullptr, &square, 1));
    // Fitted to 16 x 16, the 8 x 4 source becomes 16 x 8 and leaves four rows free above and
    // below, so row 1 is in the upper margin.
    EXPECT_EQ(centred->GetPixel(8, 1), 0x00FFFFFFu) << "above the centred picture stays white";
    EXPECT_EQ(BitmapFromDib(dib.data(), dib.size() - 5, nullptr, nullptr, nullptr, 0), nullptr);

    std::unique_ptr<platform::Palette> palette(CreateDibPalette(dib.data(), dib.size()));
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->Size(), DibNumColors(dib.data()));
    // 41 bytes hold the 40-byte header and a single byte of the table.
    EXPECT_EQ(CreateDibPalette(dib.data(), 41), nullptr) << "a colour table past the data";
    // A bare header asking for every colour there is: refused before anything is made of the count.
    std::vector<uint8_t> greedy(dib.begin(), dib.begin() + 40);
    for (int i = 0; i < 4; ++i) {
        greedy[32 + i] = 0xFF;
    }
    EXPECT_EQ(CreateDibPalette(greedy.data(), greedy.size()), nullptr);

    // 46 bytes of run-length data that stand for 8192 x 8192 pixels: far more than a picture made
    // from a DIB needs; it is not decoded.
    std::vector<uint8_t> huge = {40, 0, 0, 0, 0, 0x20, 0, 0, 0, 0x20, 0, 0, 1, 0, 8, 0, 1, 0, 0, 0, 2};
    huge.resize(32, 0);
    huge.insert(huge.end(), {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 1});
    // The header has to pass this check; otherwise the null results below could come from a
    // malformed DIB and not from the size.
    ASSERT_EQ(platform::CheckPackedDib(huge.data(), huge.size()), platform::DibError::None);
    EXPECT_EQ(BitmapFromDib(huge.data(), huge.size(), nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(BitmapFromDib(huge.data(), huge.size(), nullptr, nullptr, &square, 1), nullptr);
}

// Rendering with the quick display bits leaves a hatch-pattern entity as it was.
TEST_F(OffscreenRenderTest, RenderingLeavesTheDrawingsGraphicsAsTheyWere) {
    Graphic* hatch = Add(Polyline({{10, 10}, {60, 10}, {60, 40}, {10, 10}}));
    hatch->closed = 1;
    GraphicSetBrushStyle(hatch, 2);
    for (int i = 0; i < 3; ++i) {
        Graphic* line = Line(12 + i, 11, 55, 35 - i);
        GraphicAdd(hatch, line);
        line->flags |= GF_GENERATED;
    }
    TableEntryID method = RegenMethodFromName(app_, "KDW25BRUSH");
    hatch->regenMethod = method;
    app_->regenDetail = 0;
    GraphicRegen(hatch);
    GraphicGetExtentsSel(root_, 0); // the drawing brought up to date first

    auto snapshot = [&] {
        std::vector<uint64_t> state{
            hatch->regenMethod, hatch->flags,          GraphicCount(hatch, 0, 0xFFFFFFFFu),
            hatch->vertexCount, root_->liveChildCount, app_->regenDetail};
        // The children form a ring, so the walk stops on coming back to the first. Adding each
        // child's flags means that a lost or extra child changes the vector's length too.
        for (Graphic* g = hatch->firstChild; g;
             g = g->nextSibling == hatch->firstChild ? nullptr : g->nextSibling) {
            state.push_back(g->flags);
        }
        return state;
    };
    const auto before = snapshot();
    KddbSize size{64, 64};
    std::unique_ptr<platform::Bitmap> bitmap(
        GraphicMakeBitmap(root_, drawing_, 1, GF_NORMAL, &size, 0, nullptr, 0, nullptr));
    EXPECT_NE(bitmap, nullptr);
    uint32_t total = 0;
    platform::GlobalHandle picture = GraphicMakeMetaFilePictDirect(root_, drawing_, &size, 0, &total);
    EXPECT_NE(picture, 0u);
    // Only the drawing's state matters here, so the block is freed unread; the teardown would
    // count it otherwise.
    platform::GlobalMemFree(picture);
    EXPECT_EQ(snapshot(), before);
    // The skip comes after the comparison, so a changed state fails the test even without the
    // method.
    if (method == 0) {
        GTEST_SKIP() << "the hatch-pattern method is not registered: only the detail word was compared";
    }
}

} // namespace
