/*
 * Checks how polygons are filled: reading bitmap files for brushes, turning a brush style into a
 * device brush, clipping, vector patterns and XOR previews. The loader tests build BMP bytes in
 * memory, write them to a temporary folder and read them back. The fill tests share helpers for
 * polygons and styles but use two devices: a recorder that keeps the attributes of a fill, and a
 * raster image whose pixels are compared. Draw prepares the viewport and then draws; tests that
 * call GraphicFillPolygon directly have to run Setup first.
 */
#include "BrushFillInternal.h"
#include "DrawFixture.h"
#include "DrawInternal.h"
#include "kddb/BrushStyle.h"
#include "kddb/Matrix.h"
#include "kddb/Polyline.h"
#include "kddb/RegenMethod.h"
#include "kddb/Table.h"
#include "kddb/Vertex.h"

#include "platform/DeviceContext.h"
#include "platform/Dib.h"
#include "platform/Module.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

using kddb::test::BrushRecorder;
using kddb::test::DrawFixture;

namespace {

// Side of the square test window and of the raster image. In the clipping test one drawing unit is
// one pixel across, so x = -20 lies outside the window and x = 30 inside.
constexpr int kSize = 64;

// Stores the low byte first, as BMP fields are laid out: 0x10000 becomes 00 00 01 00. There is no
// range check, so the four bytes from the given position must exist already.
void PutDword(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// A BMP file of a 4 x 4 bitmap, red on the diagonal and white elsewhere.
std::vector<uint8_t> DiagonalBmp(int bitCount) {
    platform::Bitmap bitmap(4, 4, false);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            bitmap.SetPixel(x, y, x == y ? platform::Rgb(255, 0, 0) : platform::Rgb(255, 255, 255));
        }
    }
    return platform::WriteBmpFile(bitmap, bitCount);
}

// A bitmap with a 12-byte core header: 8 x 2 pixels at 1 bit, the top row black and the bottom red.
std::vector<uint8_t> CoreDib() {
    // Header, two palette entries of 3 bytes and two rows: 12 + 6 + 8 = 26 bytes. Eight pixels at
    // 1 bit need one byte, but rows are padded to 4. The zeros already give a black entry 0 and a
    // top row that uses it.
    std::vector<uint8_t> dib(12 + 2 * 3 + 2 * 4, 0);
    PutDword(dib, 0, 12);
    // A core header has 16-bit width and height, followed by the plane count and the bits per
    // pixel, so the fields sit at 4, 6, 8 and 10.
    PutWord(dib, 4, 8);
    PutWord(dib, 6, 2);
    PutWord(dib, 8, 1);
    PutWord(dib, 10, 1);
    dib[12 + 3 + 2] = 255; // entry 1: red (blue, green, red)
    // Rows are stored from the bottom up: the bits start at 12 + 6 = 18 with the bottom row, and
    // the top row follows at 22.
    dib[18] = 0xFF;        // bottom row: entry 1
    return dib;
}

// The offset of the bits counts from the start of the file, so the 14 bytes added here belong in
// it: 14 + 12 + 6 = 32 for the core bitmap above.
std::vector<uint8_t> WithFileHeader(const std::vector<uint8_t>& dib, uint32_t bitsOffset) {
    std::vector<uint8_t> file(14 + dib.size(), 0);
    file[0] = 'B';
    file[1] = 'M';
    PutDword(file, 2, static_cast<uint32_t>(14 + dib.size()));
    PutDword(file, 10, bitsOffset);
    std::copy(dib.begin(), dib.end(), file.begin() + 14);
    return file;
}

std::string Bytes(const std::vector<uint8_t>& bytes) {
    // Built from a range because the data contains zero bytes, at which a C string would end.
    return std::string(bytes.begin(), bytes.end());
}

class BitmapBrushLoadTest : public ::testing::Test {
protected:
    // Writes over the same file each time, so a result always belongs to the bytes just passed in.
    platform::BitmapPtr Load(const std::vector<uint8_t>& bytes) {
        folder_.Write("BRUSH.BMP", Bytes(bytes));
        return kddb::BitmapBrushLoad(&dc_, folder_.File("BRUSH.BMP").c_str());
    }
    kddb::test::TempFolder folder_;
    platform::RecordingContext dc_;
};

TEST_F(BitmapBrushLoadTest, LoadsFullFilesBareBitmapsAndCoreHeaders) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int width, height;
        // The two left corners differ in every case, so a bitmap loaded upside down would be
        // noticed.
        platform::ColorRef topLeft, bottomLeft;
    };
    std::vector<uint8_t> full = DiagonalBmp(24);
    const platform::ColorRef red = platform::Rgb(255, 0, 0);
    const platform::ColorRef white = platform::Rgb(255, 255, 255);
    const Case cases[] = {
        {"24-bit file", full, 4, 4, red, white},
        {"8-bit file", DiagonalBmp(8), 4, 4, red, white},
        {"without the file header", std::vector<uint8_t>(full.begin() + 14, full.end()), 4, 4, red, white},
        {"core header, bare", CoreDib(), 8, 2, 0, red},
        {"core header in a file", WithFileHeader(CoreDib(), 14 + 12 + 6), 8, 2, 0, red},
    };
    for (const Case& c : cases) {
        platform::BitmapPtr bitmap = Load(c.bytes);
        ASSERT_NE(bitmap, nullptr) << c.name;
        EXPECT_EQ(bitmap->Width(), c.width) << c.name;
        EXPECT_EQ(bitmap->Height(), c.height) << c.name;
        EXPECT_EQ(bitmap->GetPixel(0, 0), c.topLeft) << c.name;
        EXPECT_EQ(bitmap->GetPixel(0, c.height - 1), c.bottomLeft) << c.name;
    }
}

TEST_F(BitmapBrushLoadTest, RefusesFilesWhoseFieldsDoNotFitTheirSize) {
    // Offsets in a file: 2 file size, 10 bits offset, 14 header size, 18 width, 22 height, 28 bit
    // count, 46 colours used.
    struct Case {
        const char* name;
        // Damages a valid 8-bit file in place. The cases change as little as they can, so that the
        // named field is what causes the refusal.
        void (*mend)(std::vector<uint8_t>&);
    };
    const Case cases[] = {
        {"empty file", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"ends inside the file header", [](std::vector<uint8_t>& b) { b.resize(12); }},
        {"ends inside the info header", [](std::vector<uint8_t>& b) { b.resize(30); }},
        {"header of 108 bytes", [](std::vector<uint8_t>& b) { PutDword(b, 14, 108); }},
        {"header of 64 bytes", [](std::vector<uint8_t>& b) { PutDword(b, 14, 64); }},
        {"width beyond the bits", [](std::vector<uint8_t>& b) { PutDword(b, 18, 4000); }},
        {"width x height overflows 32 bits",
         [](std::vector<uint8_t>& b) {
             // 0x10000 x 0x10000 is 2^32, which is 0 in 32 bits; a size check on the wrapped
             // product would find that no bits are needed.
             PutDword(b, 18, 0x10000);
             PutDword(b, 22, 0x10000);
         }},
        {"width x bits overflows 32 bits", [](std::vector<uint8_t>& b) { PutDword(b, 18, 0x7FFFFFFF); }},
        {"negative width", [](std::vector<uint8_t>& b) { PutDword(b, 18, static_cast<uint32_t>(-4)); }},
        {"zero height", [](std::vector<uint8_t>& b) { PutDword(b, 22, 0); }},
        {"bit count 7", [](std::vector<uint8_t>& b) { PutWord(b, 28, 7); }},
        {"bit count 0", [](std::vector<uint8_t>& b) { PutWord(b, 28, 0); }},
        {"more colours than 8 bits have", [](std::vector<uint8_t>& b) { PutDword(b, 46, 300); }},
        {"colour table beyond the file", [](std::vector<uint8_t>& b) { PutDword(b, 46, 256); }},
        {"bits offset past the end",
         [](std::vector<uint8_t>& b) { PutDword(b, 10, static_cast<uint32_t>(b.size() + 16)); }},
        {"bits offset inside the headers", [](std::vector<uint8_t>& b) { PutDword(b, 10, 20); }},
        {"bits offset of 0xFFFFFFFF", [](std::vector<uint8_t>& b) { PutDword(b, 10, 0xFFFFFFFF); }},
        {"bits cut short",
         [](std::vector<uint8_t>& b) {
             // Drops the last 8 bytes, two rows of four 8-bit pixels. The size field is corrected
             // afterwards, so that only the missing rows are left to object to.
             b.resize(b.size() - 8);
             PutDword(b, 2, static_cast<uint32_t>(b.size()));
         }},
        {"file size beyond the file", [](std::vector<uint8_t>& b) { PutDword(b, 2, 0x7FFFFFF0); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = DiagonalBmp(8);
        // The undamaged bytes must load first; otherwise a refusal below would say nothing about
        // the change.
        ASSERT_NE(Load(bytes), nullptr);
        c.mend(bytes);
        EXPECT_FALSE(Load(bytes)) << c.name;
    }
}

TEST_F(BitmapBrushLoadTest, NoBitmapForAMissingFileOrOnAMetafileDevice) {
    folder_.Write("BRUSH.BMP", Bytes(DiagonalBmp(24)));
    EXPECT_EQ(kddb::BitmapBrushLoad(&dc_, folder_.File("NONE.BMP").c_str()), nullptr);
    EXPECT_NE(kddb::BitmapBrushLoad(&dc_, folder_.File("brush.bmp").c_str()), nullptr); // any case
    platform::DeviceMetrics metafile;
    metafile.technology = platform::DeviceTechnology::Metafile;
    platform::RecordingContext recorder(metafile);
    // The same file has just loaded on the other device, so the refusal comes from the metafile
    // technology alone.
    EXPECT_EQ(kddb::BitmapBrushLoad(&recorder, folder_.File("BRUSH.BMP").c_str()), nullptr);
}

class BrushFillTest : public DrawFixture {
protected:
    // The flag set at the end does not add a vertex, so callers repeat the first point as the last
    // one to complete the outline.
    Graphic* Polygon(std::initializer_list<std::pair<double, double>> points) {
        Graphic* graphic = Make(GK_GROUP);
        for (auto [x, y] : points) {
            Vertex v{};
            v.x = x;
            v.y = y;
            v.flags = VF_PEN_DOWN;
            GraphicVertexAdd(graphic, &v);
        }
        graphic->closed = 1;
        return graphic;
    }
    Graphic* Square() { return Polygon({{10, 10}, {40, 10}, {40, 40}, {10, 40}, {10, 10}}); }
    TableEntryID BitmapStyle() {
        folder_.Write("DIAG.BMP", Bytes(DiagonalBmp(24)));
        TableEntryID id = BrushStyleNew(Brushes(), "DIAGONAL", BRUSH_BITMAP);
        std::string path = folder_.File("DIAG.BMP");
        // The argument is read by the kind of style: a bitmap style takes the address of a file
        // name, while a hatch style takes the hatch number itself.
        BrushStyleSetBitmap(Brushes(), id, reinterpret_cast<intptr_t>(path.c_str()));
        return id;
    }
    TableEntryID HatchBrushStyle(intptr_t hatch) {
        TableEntryID id = BrushStyleNew(Brushes(), "CROSSES", BRUSH_HATCH);
        BrushStyleSetBitmap(Brushes(), id, hatch);
        return id;
    }
    // A vector pattern of lines 0.5 units apart.
    TableEntryID VectorStyle() {
        TableEntryID id = BrushStyleNew(Brushes(), "LINES", BRUSH_PATTERN);
        // At the scale used here 0.5 units is less than a pixel, which is what makes this pattern
        // too dense to draw unless something enlarges it.
        BrushStyleAddPattern(Brushes(), id, BrushPatternNew(0.785, 0, 0, 0, 0.5, 0, nullptr));
        return id;
    }
    // Returns the result of the polyline drawing: 0 when a dense pattern was replaced by a solid
    // fill, 1 in the other cases tested. A detail value of 4 selects quick vector brushes.
    int32_t Draw(Graphic* graphic, int32_t mode, uint16_t detail = 0, const Matrix* matrix = nullptr) {
        Setup(graphic, mode, detail);
        return kddb::GraphicDrawPolyline(viewport_, graphic, matrix, 0, 0);
    }
};

// The recorder stores brush, pen, fill rule and raster operation with the figure, so they can be
// checked after the drawing code has put the device back.
class BrushFillRecordTest : public BrushFillTest {
protected:
    void SetUp() override { Open(&dc_, kSize); }
    BrushRecorder dc_;
};

TEST_F(BrushFillRecordTest, EachBrushKindMakesItsBrush) {
    struct Case {
        const char* name;
        // A function, so that the style is made in the loop just before its case is drawn. Two
        // cases use the name CROSSES with different hatch numbers and would otherwise both be made
        // before the first drawing.
        std::function<TableEntryID()> style;
        uint16_t detail;
        uint32_t winding;
        bool filled;
        platform::BrushStyle brush;
        platform::HatchStyle hatch;
        platform::FillMode fillMode;
    };
    using platform::BrushStyle;
    using platform::FillMode;
    using platform::HatchStyle;
    const Case cases[] = {
        {"solid", [] { return TableEntryID(1); }, 0, 0, true, BrushStyle::Solid, HatchStyle::Horizontal,
         FillMode::Alternate},
        {"solid, winding", [] { return TableEntryID(1); }, 0, 1, true, BrushStyle::Solid,
         HatchStyle::Horizontal, FillMode::Winding},
        {"Windows hatch", [&] { return HatchBrushStyle(4); }, 0, 0, true, BrushStyle::Hatched,
         HatchStyle::Cross, FillMode::Alternate},
        {"hatch number out of range", [&] { return HatchBrushStyle(9); }, 0, 0, false, {}, {}, {}},
        {"bitmap file", [&] { return BitmapStyle(); }, 0, 0, true, BrushStyle::Pattern,
         HatchStyle::Horizontal, FillMode::Alternate},
        {"vector pattern, quick", [&] { return VectorStyle(); }, 4, 0, true, BrushStyle::Hatched,
         HatchStyle::ForwardDiagonal, FillMode::Alternate},
        {"style missing from the table", [] { return TableEntryID(200); }, 0, 0, false, {}, {}, {}},
        {"no brush", [] { return TableEntryID(0); }, 0, 0, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        Graphic* graphic = Square();
        GraphicSetBrushStyle(graphic, c.style());
        GraphicSetBrushColor(graphic, 0x0000FF);
        GraphicSetBrushWinding(graphic, c.winding);
        dc_.fills.clear();
        // The result is 1 even when nothing is filled: a missing style or a hatch number out of
        // range is skipped, not reported.
        EXPECT_EQ(Draw(graphic, DRAW_MODE_NORMAL, c.detail), 1) << c.name;
        ASSERT_EQ(dc_.fills.size(), c.filled ? 1u : 0u) << c.name;
        if (c.filled) {
            const kddb::test::FilledFigure& fill = dc_.fills[0];
            EXPECT_EQ(fill.name, "Polygon") << c.name;
            EXPECT_EQ(fill.brushStyle, c.brush) << c.name;
            // The hatch is compared for hatched brushes only; the Horizontal in the solid and
            // bitmap cases is never looked at.
            if (c.brush == BrushStyle::Hatched) {
                EXPECT_EQ(fill.hatch, c.hatch) << c.name;
            }
            // A bitmap brings its own colours, so the graphic's brush colour is not expected in a
            // pattern brush.
            if (c.brush != BrushStyle::Pattern) {
                EXPECT_EQ(fill.brushColor, 0x0000FFu) << c.name;
            }
            EXPECT_EQ(fill.fillMode, c.fillMode) << c.name;
            // The fill is made without a pen; the edge comes from the polyline drawn after it.
            EXPECT_TRUE(fill.nullPen) << c.name;
        }
        // Brush, pen and fill rule are put back.
        EXPECT_EQ(dc_.CurrentBrush()->Style(), BrushStyle::Null) << c.name;
        EXPECT_NE(dc_.CurrentPen()->Style(), platform::PenStyle::Null) << c.name;
        EXPECT_EQ(dc_.GetPolyFillMode(), FillMode::Alternate) << c.name;
        EXPECT_GE(dc_.Count("Polyline"), 1u) << c.name; // the outline follows
        // Empties the recorded calls, or the outline of this case would satisfy the Polyline check
        // of the next.
        dc_.Clear();
    }
}

TEST_F(BrushFillRecordTest, BrushColourFollowsModeSelectionAndColourCode) {
    struct Case {
        const char* name;
        // Either a plain colour or a negative code cast to unsigned. Pen, layer, current and
        // selection colours are set apart from each other, so that a code resolved from the wrong
        // source shows.
        uint32_t code;
        // In mode 0 the graphic's own selected flag decides the colour; the two other modes used
        // here decide it whatever the flag says.
        int32_t mode;
        bool selected;
        uint32_t expected;
    };
    uint32_t layerColor = LayerGetColor(drawing_, LayerGetID(drawing_, "0"));
    const Case cases[] = {
        {"own colour", 0x123456, DRAW_MODE_NORMAL, false, 0x123456},
        {"pen colour (-2)", static_cast<uint32_t>(-2), DRAW_MODE_NORMAL, false, 0x00AA00},
        {"pen colour (-5)", static_cast<uint32_t>(-5), DRAW_MODE_NORMAL, false, 0x00AA00},
        {"layer colour (-3)", static_cast<uint32_t>(-3), DRAW_MODE_NORMAL, false, layerColor},
        {"current colour (-4)", static_cast<uint32_t>(-4), DRAW_MODE_NORMAL, false, 0x445566},
        {"selected mode", 0x123456, DRAW_MODE_SELECTED, false, 0xFF00FF},
        {"by state, selected", 0x123456, 0, true, 0xFF00FF},
        {"by state, not selected", 0x123456, 0, false, 0x123456},
    };
    for (const Case& c : cases) {
        Graphic* graphic = Square();
        GraphicSetPenColor(graphic, 0x00AA00);
        GraphicSetBrushStyle(graphic, 1);
        GraphicSetBrushColor(graphic, c.code);
        GraphicSetSelected(graphic, c.selected ? 1 : 0);
        Setup(graphic, c.mode == 0 ? DRAW_MODE_NORMAL : c.mode);
        // Setup was given the normal mode where the case asks for 0, so the mode under test is put
        // in afterwards. It has to come after Setup to last until the fill.
        viewport_->drawMode = c.mode;
        viewport_->currentColor = 0x445566;
        dc_.fills.clear();
        kddb::GraphicFillPolygon(viewport_, graphic, nullptr, 0);
        ASSERT_EQ(dc_.fills.size(), 1u) << c.name;
        EXPECT_EQ(dc_.fills[0].brushColor, c.expected) << c.name;
    }
}

TEST_F(BrushFillRecordTest, PolygonIsClippedToTheWindowAndTooManyVerticesAreNotFilled) {
    Graphic* half = Polygon({{-20, 10}, {30, 10}, {30, 40}, {-20, 40}, {-20, 10}});
    GraphicSetBrushStyle(half, 1);
    Setup(half, DRAW_MODE_NORMAL);
    kddb::GraphicFillPolygon(viewport_, half, nullptr, 0);
    ASSERT_EQ(dc_.Count("Polygon"), 1u);
    std::vector<int> args;
    for (const platform::RecordedCall& call : dc_.Calls()) {
        if (call.name == "Polygon") {
            args = call.args;
        }
    }
    // Both limits start far outside the window, so the first point replaces them.
    int minX = 1 << 30;
    int maxX = -(1 << 30);
    // The arguments are x and y in turn; a step of 2 visits the x values only.
    for (size_t i = 0; i < args.size(); i += 2) {
        minX = std::min(minX, args[i]);
        maxX = std::max(maxX, args[i]);
    }
    // The left edge is cut from -20 to the window's 0, while the right edge at 30 is inside and
    // stays.
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, 30);

    // Wholly outside: fewer than three points remain.
    dc_.Clear();
    // A triangle whose largest x is -10, entirely left of the window.
    Graphic* outside = Polygon({{-30, 10}, {-10, 10}, {-10, 40}, {-30, 10}});
    GraphicSetBrushStyle(outside, 1);
    kddb::GraphicFillPolygon(viewport_, outside, nullptr, 0);
    EXPECT_EQ(dc_.Count("Polygon"), 0u);

    Graphic* many = Make(GK_GROUP);
    GraphicSetBrushStyle(many, 1);
    // The loop includes the limit itself and so makes one vertex more than may be filled.
    for (int i = 0; i <= kddb::kFillVertexLimit; ++i) {
        Vertex v{};
        // The points lie on a circle of radius 20 around (32, 32), from 12 to 52 both ways. All
        // are inside the window, so clipping cannot be the reason that no polygon appears.
        v.x = 32 + 20 * std::cos(i * 0.01);
        v.y = 32 + 20 * std::sin(i * 0.01);
        v.flags = VF_PEN_DOWN;
        GraphicVertexAdd(many, &v);
    }
    kddb::GraphicFillPolygon(viewport_, many, nullptr, 0);
    EXPECT_EQ(dc_.Count("Polygon"), 0u);
    kddb::GraphicFillPolygon(viewport_, many, nullptr, 100); // the limit does not make it smaller
    EXPECT_EQ(dc_.Count("Polygon"), 0u);
}

TEST_F(BrushFillRecordTest, VectorBrushBecomesAHatchPatternEntityFilledSolidOnlyWhenTooDense) {
    Graphic* graphic = Square();
    TableEntryID lines = VectorStyle();
    GraphicSetBrushStyle(graphic, lines);
    TableEntryID method = RegenMethodFromName(app_, "KDW25BRUSH");
    ASSERT_NE(method, 0);

    // The first drawing gives the graphic its regeneration method and makes no fill; the same call
    // repeated below finds the method in place and gives the other result.
    EXPECT_EQ(Draw(graphic, DRAW_MODE_NORMAL), 1);
    EXPECT_EQ(graphic->regenMethod, method);
    EXPECT_TRUE(dc_.fills.empty());

    // Lines 0.5 pixels apart: filled solid instead, and the caller is told not to draw the pattern.
    EXPECT_EQ(Draw(graphic, DRAW_MODE_NORMAL), 0);
    ASSERT_EQ(dc_.fills.size(), 1u);
    EXPECT_EQ(dc_.fills[0].brushStyle, platform::BrushStyle::Solid);
    EXPECT_EQ(GraphicGetBrushStyle(graphic), lines); // its own style again

    dc_.fills.clear();
    GraphicSetBrushScale(graphic, 10.0); // 5 pixels apart
    EXPECT_EQ(Draw(graphic, DRAW_MODE_NORMAL), 1);
    EXPECT_TRUE(dc_.fills.empty());

    // Back to a scale of 1, so that the matrix alone widens the lines: 0.5 x 10 = 5 pixels.
    GraphicSetBrushScale(graphic, 1.0);
    Vertex factors{};
    factors.x = factors.y = factors.z = 10.0;
    Matrix* tenfold = MatrixScale(nullptr, &factors, nullptr);
    EXPECT_EQ(Draw(graphic, DRAW_MODE_NORMAL, 0, tenfold), 1);
    EXPECT_TRUE(dc_.fills.empty());
    MatrixDispose(&tenfold);
}

// The vector-brush tests with the test plug-in serving the hatch-pattern method: the test's copy
// of the settings names it in place of the pattern library.
class BrushFillMethodTest : public BrushFillRecordTest {
protected:
    void SetUp() override {
        // Set before the plug-in is loaded and the settings are opened, because both look for the
        // module by its bare file name.
        platform::SetProgramFolder(std::string(KDW_BIN_DIR) + "/../testbin/");
        // Our own hold on the plug-in keeps its log readable after the App let it go.
        plugin_ = platform::ModuleLoad("KDFAKE32");
        ASSERT_NE(plugin_, nullptr) << platform::ModuleLastError();
        log_ = reinterpret_cast<const char* (*)()>(platform::ModuleSymbol(plugin_, "FakeRegenLog"));
        clearLog_ = reinterpret_cast<void (*)()>(platform::ModuleSymbol(plugin_, "FakeRegenClearLog"));
        lastGraphic_ =
            reinterpret_cast<Graphic* (*)()>(platform::ModuleSymbol(plugin_, "FakeRegenLastGraphic"));
        ASSERT_TRUE(log_ && clearLog_ && lastGraphic_);

        std::string settings = kddb::test::TempFolder::ReadFile(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI");
        const std::string entry = "KDW25Brush=kdbrsh32.dll, Pattern";
        size_t at = settings.find(entry);
        // The entry must match the settings file to the letter. If its text changes, the test
        // stops here instead of running with the real pattern library.
        ASSERT_NE(at, std::string::npos);
        // Changes only the text in memory, which Open receives below; the file in the test data
        // stays as it is.
        settings.replace(at, entry.size(), "KDW25BRUSH=KDFAKE32.DLL, Pattern");
        Open(&dc_, kSize, &settings);
        // Drops whatever was logged while opening, since the test compares the whole log.
        clearLog_();
    }
    void TearDown() override {
        // The base class closes first, while the plug-in is still loaded through plugin_; our hold
        // on it is released only afterwards.
        BrushFillRecordTest::TearDown();
        platform::ModuleFree(plugin_);
        platform::SetProgramFolder("");
    }
    std::string Log() { return log_(); }

    platform::Module* plugin_ = nullptr;
    // This pointer and the two below lead into the plug-in and are valid only while plugin_ is
    // held.
    const char* (*log_)() = nullptr;
    void (*clearLog_)() = nullptr;
    Graphic* (*lastGraphic_)() = nullptr;
};

TEST_F(BrushFillMethodTest, AVectorBrushIsRegeneratedThroughTheHatchPatternMethod) {
    TableEntryID method = RegenMethodFromName(app_, "KDW25BRUSH");
    ASSERT_NE(RegenMethodGetBaseID(app_, method), 0); // the plug-in serves it
    TableEntryID lines = VectorStyle();

    Graphic* graphic = Square();
    GraphicSetBrushStyle(graphic, lines);
    EXPECT_EQ(Draw(graphic, DRAW_MODE_NORMAL), 1);
    EXPECT_EQ(graphic->regenMethod, method);
    EXPECT_EQ(Log(), "KDW25BRUSH.Regen;");
    EXPECT_EQ(lastGraphic_(), graphic);
    EXPECT_TRUE(dc_.fills.empty()); // the pattern lines are the method's, no brush is made

    // With quick vector brushes the graphic is hatched on the device and the method is not run.
    clearLog_();
    // A new graphic, because the first one already carries the regeneration method and could not
    // show that the quick way assigns none.
    Graphic* quick = Square();
    GraphicSetBrushStyle(quick, lines);
    EXPECT_EQ(Draw(quick, DRAW_MODE_NORMAL, 4), 1);
    EXPECT_EQ(quick->regenMethod, 0);
    EXPECT_EQ(Log(), "");
    ASSERT_EQ(dc_.fills.size(), 1u);
    EXPECT_EQ(dc_.fills[0].brushStyle, platform::BrushStyle::Hatched);
}

TEST_F(BrushFillRecordTest, XorPreviewsFillOnlyWhatASecondDrawingUndoes) {
    Graphic* graphic = Square();
    GraphicSetBrushStyle(graphic, 1);
    // A solid brush makes no fill in either XOR mode; only the bitmap brush further down does.
    Draw(graphic, DRAW_MODE_XOR);
    EXPECT_TRUE(dc_.fills.empty());
    Draw(graphic, DRAW_MODE_XOR_SELECTED);
    EXPECT_TRUE(dc_.fills.empty());

    GraphicSetBrushStyle(graphic, BitmapStyle());
    Draw(graphic, DRAW_MODE_XOR_SELECTED);
    ASSERT_EQ(dc_.fills.size(), 1u);
    // This operation undoes itself: with picture bit 1 and brush bit 0 the first drawing gives not
    // (1 xor 0) = 0, and the second gives not (0 xor 0) = 1 again.
    EXPECT_EQ(dc_.fills[0].rop, platform::RasterOp2::NotXorPen);
    EXPECT_EQ(dc_.GetRop2(), platform::RasterOp2::XorPen); // the cached operation again
}

class BrushFillRasterTest : public BrushFillTest {
protected:
    void SetUp() override {
        // A picture that is not all one colour, so that painting over it shows.
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // The factor 4 spreads 0 to 63 over 0 to 252, which still fits a colour byte.
                image_.setPixel(x, y, qRgb(x * 4, y * 4, (x ^ y) & 0xFF));
            }
        }
        Open(&dc_, kSize);
    }
    QRgb Pixel(double x, double y) { return PixelIn(image_, x, y); }
    // Takes drawing coordinates and maps them through the viewport as it stands, so Setup or Draw
    // must have run before. The image is a parameter so that an earlier copy can be read at the
    // same place.
    QRgb PixelIn(const QImage& image, double x, double y) {
        Vertex v{};
        v.x = x;
        v.y = y;
        ViewportEVtoWV(viewport_, &v, &v);
        return image.pixel(static_cast<int>(v.x), static_cast<int>(v.y));
    }
    QImage image_{kSize, kSize, QImage::Format_RGB32};
    // Paints into image_, so it has to be declared after it: members are constructed in the order
    // of their declaration.
    platform::RasterContext dc_{image_};
};

TEST_F(BrushFillRasterTest, DrawingTwiceInXorModesRestoresThePicture) {
    struct Case {
        const char* name;
        int32_t mode;
        std::function<TableEntryID()> style;
        bool changes; // the first drawing fills
    };
    const Case cases[] = {
        {"mode 5, bitmap", DRAW_MODE_XOR_SELECTED, [&] { return BitmapStyle(); }, true},
        {"mode 5, solid", DRAW_MODE_XOR_SELECTED, [] { return TableEntryID(1); }, false},
        {"mode 5, hatch", DRAW_MODE_XOR_SELECTED, [&] { return HatchBrushStyle(4); }, false},
        {"mode 4, solid", DRAW_MODE_XOR, [] { return TableEntryID(1); }, false},
    };
    for (const Case& c : cases) {
        Graphic* graphic = Polygon({{-10, 5}, {50, 8}, {30, 50}, {5, 30}, {-10, 5}});
        GraphicSetBrushStyle(graphic, c.style());
        // A separate copy of the pixels, untouched by the two drawings that follow.
        QImage before = image_.copy();
        Draw(graphic, c.mode);
        int changed = 0;
        // The block from 15 to 30 lies well inside the polygon, away from its edges, so an outline
        // alone does not count as a change. The half units aim at pixel centres.
        for (int y = 15; y < 30; ++y) {
            for (int x = 15; x < 30; ++x) {
                changed += Pixel(x + 0.5, y + 0.5) != PixelIn(before, x + 0.5, y + 0.5) ? 1 : 0;
            }
        }
        EXPECT_EQ(changed > 0, c.changes) << c.name;
        Draw(graphic, c.mode);
        // Here the whole picture is compared, so the outline has to cancel out as well, also in
        // the cases without a fill.
        EXPECT_TRUE(image_ == before) << c.name;
    }
}

TEST_F(BrushFillRasterTest, SolidFillFollowsTheWindingRuleAndStopsAtTheWindowEdge) {
    const QRgb red = qRgb(255, 0, 0);
    // The picture is not cleared between the passes, so the alternate rule must come first: red
    // left in the centre by the winding rule would spoil its check.
    for (uint32_t winding : {0u, 1u}) {
        // A star whose centre is covered twice.
        Graphic* star = Polygon({{32, 60}, {50, 4}, {4, 40}, {60, 40}, {14, 4}, {32, 60}});
        GraphicSetBrushStyle(star, 1);
        // Colour values keep red in the low byte, so 0x0000FF is the pure red expected in the
        // picture.
        GraphicSetBrushColor(star, 0x0000FF);
        GraphicSetBrushWinding(star, winding);
        Setup(star, DRAW_MODE_NORMAL);
        kddb::GraphicFillPolygon(viewport_, star, nullptr, 0);
        // The centre is covered twice, an even count: the alternate rule leaves it open and the
        // winding rule fills it. The point at (32, 50) is covered once and is red under both.
        EXPECT_EQ(Pixel(32, 30) == red, winding == 1) << winding;
        EXPECT_EQ(Pixel(32, 50), red) << winding; // a point of the star
    }
    // Removes the red of the stars, which could otherwise pass for the fill tested next.
    image_.fill(Qt::white);
    Graphic* half = Polygon({{-20, 10}, {30, 10}, {30, 40}, {-20, 40}, {-20, 10}});
    GraphicSetBrushStyle(half, 1);
    GraphicSetBrushColor(half, 0x0000FF);
    Setup(half, DRAW_MODE_NORMAL);
    kddb::GraphicFillPolygon(viewport_, half, nullptr, 0);
    EXPECT_EQ(Pixel(0.5, 20), red);
    EXPECT_EQ(Pixel(28.5, 20), red);
    // The square ends at x = 30, so this column just beyond it must stay white.
    EXPECT_NE(Pixel(32.5, 20), red);
}

} // namespace
