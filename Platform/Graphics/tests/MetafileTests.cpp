// The metafile recorder and player: records and object slots, round trips, damaged metafiles, libwmf.
#include "OutsideTool.h"
#include "TestSupport.h"

#include "platform/Dib.h"
#include "platform/Metafile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>

namespace platform {
namespace {

using namespace test;

// Checks that drawing calls recorded into a metafile come back as the same picture, and that
// metafiles with wrong sizes, counts or object indexes are refused before a pixel changes. One
// scene is drawn through the common device context interface, either straight onto an image or
// into a recorder whose Close gives the bytes. The helpers here read and patch those bytes as
// little-endian words and walk their records, so the tests can compare record contents or damage a
// chosen field. The last test hands the recorded scene to the external wmf2svg program as a second
// reader.
uint16_t U16At(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] | (b[at + 1] << 8));
}
// The low word comes first, so the bytes 78 56 34 12 read as 0x12345678. The caller must leave
// four readable bytes from the offset on, as nothing here checks the range.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    return U16At(b, at) | (uint32_t(U16At(b, at + 2)) << 16);
}
// Overwrites two bytes in place, low byte first. The vector never grows, so both positions must
// already exist.
void PutU16At(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v & 0xFF);
    b[at + 1] = uint8_t(v >> 8);
}
void PutU32At(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    PutU16At(b, at, uint16_t(v & 0xFFFF));
    PutU16At(b, at + 2, uint16_t(v >> 16));
}

// Position of one record: its byte offset, its function number and its size. The size counts
// 16-bit words and includes the three words of size and function, so the parameters start at
// offset + 6.
struct RecordView {
    size_t offset;
    uint16_t function;
    uint32_t words;
};

// The records of a metafile written by the recorder (no placeable header).
std::vector<RecordView> Records(const std::vector<uint8_t>& bits) {
    std::vector<RecordView> out;
    // A record needs at least six bytes, four for the size and two for the function, so the walk
    // ends when fewer remain.
    for (size_t pos = metafile::kHeaderSize; pos + 6 <= bits.size();) {
        RecordView r{pos, U16At(bits, pos + 4), U32At(bits, pos)};
        out.push_back(r);
        // A size below three words cannot even cover the record's own head, and a size of 0 would
        // keep the loop on the same spot forever. Such a record is still listed, as the last one.
        if (r.words < 3) {
            break;
        }
        pos += size_t(r.words) * 2;
    }
    return out;
}

// Answers the first record with this function, or null. The pointer refers into the vector passed
// in, so that vector must outlive it and stay unchanged.
const RecordView* FindRecord(const std::vector<RecordView>& records, uint16_t function) {
    for (const RecordView& r : records) {
        if (r.function == function) {
            return &r;
        }
    }
    return nullptr;
}

// The height keeps its sign: the tests pass negative values and expect them back in the font
// record as signed 16-bit numbers.
LogFont Arial(int height) {
    LogFont lf;
    lf.faceName = "Arial";
    lf.height = height;
    lf.weight = 400;
    return lf;
}

// Every drawing call and object the recorder writes, in logical units of 400 x 300.
void DrawScene(DeviceContext& dc) {
    // Only the window is set here. The viewport belongs to the caller, so one scene can be
    // recorded without a target size and then be drawn at whatever size the target chose.
    dc.SetMapMode(MapMode::Anisotropic);
    dc.SetWindowOrg(-10, -10);
    dc.SetWindowExt(400, 300);
    dc.SelectObject(CreatePen(PenStyle::Solid, 0, kRed));
    dc.SelectObject(CreateHatchBrush(HatchStyle::Cross, kBlue));
    dc.SetBkMode(BackgroundMode::Transparent);
    dc.SetPolyFillMode(FillMode::Winding);
    dc.MoveTo(0, 0);
    dc.LineTo(100, 50);
    const Point line[] = {{0, 280}, {50, 200}, {100, 280}};
    dc.Polyline(line, 3);
    const Point triangle[] = {{120, 10}, {180, 10}, {150, 60}};
    dc.Polygon(triangle, 3);
    const Point twoSquares[] = {{200, 10}, {240, 10}, {240, 50}, {200, 50},
                                {210, 20}, {230, 20}, {230, 40}, {210, 40}};
    const int counts[] = {4, 4};
    dc.PolyPolygon(twoSquares, counts, 2);
    dc.SelectObject(CreatePen(PenStyle::Solid, 6, kGreen)); // the thin pen is released here
    dc.SelectObject(CreateSolidBrush(Rgb(200, 200, 0)));
    dc.Rectangle(10, 70, 90, 130);
    dc.Ellipse(100, 70, 180, 130);
    dc.SelectObject(CreatePen(PenStyle::Dash, 0, kBlack));
    dc.Arc(190, 70, 270, 130, 270, 100, 190, 100);
    dc.Chord(280, 70, 360, 130, 360, 100, 280, 100);
    dc.Pie(10, 140, 90, 200, 90, 170, 10, 170);
    dc.SetPixel(5, 5, kGreen);
    // The save and restore pair keeps the XOR mode and the clip away from the calls that follow.
    // The rectangle starts at (190, 130) and ends at y 200, while the clip runs from (200, 140) to
    // y 190, so its left, top and bottom edges are cut and a lost clip would show in the picture.
    dc.SaveDC();
    dc.IntersectClipRect(200, 140, 380, 190);
    dc.SetRop2(RasterOp2::XorPen);
    dc.Rectangle(190, 130, 300, 200);
    dc.RestoreDC(-1);
    dc.SelectObject(CreateFontIndirect(Arial(-40)));
    dc.SetTextColor(kBlue);
    dc.SetBkColor(kGreen);
    dc.SetTextAlign(kTextAlignBaseline);
    dc.TextOut(100, 240, "Text", 4);
    dc.SetBkMode(BackgroundMode::Opaque);
    const Rect box{200, 210, 300, 260};
    // One advance for each of the three characters of "abc", in logical units.
    const int dx[] = {30, 30, 30};
    dc.ExtTextOut(205, 250, kEtoOpaque | kEtoClipped, &box, "abc", 3, dx);
    dc.PatBlt(310, 210, 30, 30, kPatCopy);
    // This brush is filled with but never selected, so a recorder has to select it for the one
    // call and then put the former brush back.
    auto red = CreateSolidBrush(kRed);
    dc.FillRect(Rect{350, 210, 380, 240}, red.get());
    Bitmap bitmap(4, 4, false);
    // Every third pixel in reading order is red: x 0 and 3 in row 0, x 2 in row 1, x 1 in row 2, x
    // 0 and 3 in row 3. Rows 1 and 2 differ, so a bitmap played upside down would not match.
    for (int i = 0; i < 16; ++i) {
        bitmap.SetPixel(i % 4, i / 4, (i % 3) == 0 ? kRed : kBlue);
    }
    std::vector<uint8_t> dib = WritePackedDib(bitmap, 24);
    dc.StretchDIBits(310, 250, 40, 40, 0, 0, 4, 4, dib.data(), dib.size(), kSrcCopy);
    // The source context is gone when this function returns, which is before the recorder is
    // closed. Playback can match only if the recording took over the pixels during the StretchBlt
    // call.
    RasterContext source;
    source.SelectObject(CreateCompatibleBitmap(8, 8));
    source.SelectObject(CreateSolidBrush(kGreen));
    source.PatBlt(0, 0, 4, 8, kPatCopy);
    dc.StretchBlt(350, 250, 40, 40, &source, 0, 0, 8, 8, kSrcCopy);
    dc.SelectObject(GetStockPen(StockObject::BlackPen));
    dc.SelectObject(GetStockBrush(StockObject::NullBrush));
}

// Close comes last because it yields the finished bytes and the recorder refuses drawing calls
// after it.
std::vector<uint8_t> RecordScene() {
    MetafileRecorder recorder;
    DrawScene(recorder);
    return recorder.Close();
}

QImage TargetImage() {
    return MakeImage(200, 150, kWhite);
}

// Maps the scene's 400 x 300 units onto 200 x 150 pixels, half a pixel per unit. With the window
// origin of -10, logical (10, 70) lands on ((10 + 10) / 2, (70 + 10) / 2) = (10, 40). The mode is
// set before the extent because text mode does not take extents. It has to run before both direct
// drawing and playback, or the two pictures would have different scales.
void PrepareTarget(DeviceContext& dc) {
    dc.SetMapMode(MapMode::Anisotropic);
    dc.SetViewportExt(200, 150);
}

TEST(MetafileRecorderTest, HeaderAndEndRecordDescribeTheRecords) {
    std::vector<uint8_t> bits = RecordScene();
    // Room for the header and the six-byte end record, so that the fixed offsets read below exist.
    ASSERT_GE(bits.size(), metafile::kHeaderSize + 6);
    EXPECT_EQ(U16At(bits, 0), 1);
    EXPECT_EQ(U16At(bits, 2), 9);
    EXPECT_EQ(U16At(bits, 4), 0x300);
    // The header gives the size of the whole metafile in 16-bit words, hence the doubling.
    EXPECT_EQ(size_t(U32At(bits, 6)) * 2, bits.size());
    std::vector<RecordView> records = Records(bits);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().function, metafile::kEof);
    EXPECT_EQ(records.back().words, 3u);
    // The end record closes the data exactly, with no bytes left over behind it.
    EXPECT_EQ(records.back().offset + 6, bits.size());
    // The header also states the size of the largest record, in words. It is worked out again here
    // from the records themselves, the end record included.
    uint32_t largest = 0;
    for (const RecordView& r : records) {
        largest = std::max(largest, r.words);
    }
    EXPECT_EQ(U32At(bits, 12), largest);
    // Each of these functions must occur at least once in the scene. A missing one is reported by
    // its hexadecimal number.
    for (uint16_t function : {metafile::kSetWindowOrg,
                              metafile::kSetWindowExt,
                              metafile::kSetMapMode,
                              metafile::kCreatePenIndirect,
                              metafile::kCreateBrushIndirect,
                              metafile::kCreateFontIndirect,
                              metafile::kSelectObject,
                              metafile::kDeleteObject,
                              metafile::kMoveTo,
                              metafile::kLineTo,
                              metafile::kPolyline,
                              metafile::kPolygon,
                              metafile::kPolyPolygon,
                              metafile::kRectangle,
                              metafile::kEllipse,
                              metafile::kArc,
                              metafile::kChord,
                              metafile::kPie,
                              metafile::kSetPixel,
                              metafile::kTextOut,
                              metafile::kExtTextOut,
                              metafile::kSetRop2,
                              metafile::kSetBkMode,
                              metafile::kSetBkColor,
                              metafile::kSetTextColor,
                              metafile::kSetTextAlign,
                              metafile::kSetPolyFillMode,
                              metafile::kSaveDc,
                              metafile::kRestoreDc,
                              metafile::kIntersectClipRect,
                              metafile::kStretchDib,
                              metafile::kDibStretchBlt,
                              metafile::kPatBlt}) {
        EXPECT_NE(FindRecord(records, function), nullptr) << std::hex << function;
    }
    MetafileInfo info;
    ASSERT_EQ(CheckMetafile(bits.data(), bits.size(), &info), MetafileError::None);
    // The checker counts the end record too, as the list made by Records does.
    EXPECT_EQ(info.recordCount, records.size());
    EXPECT_FALSE(info.placeable);
}

TEST(MetafileRecorderTest, ObjectsTakeTheLowestFreeSlot) {
    MetafileRecorder recorder;
    // The named variables keep these two objects alive to the end of the test, so their slots stay
    // taken. The dashed pen and the font below are temporaries, held by the recorder alone once
    // the call is over.
    auto penA = CreatePen(PenStyle::Solid, 1, kRed);
    auto brush = CreateSolidBrush(kBlue);
    recorder.SelectObject(penA);
    recorder.SelectObject(brush);
    recorder.SelectObject(penA); // already in the table
    recorder.SelectObject(CreatePen(PenStyle::Dash, 0, kGreen));
    recorder.SelectObject(penA); // the dashed pen is held by nobody now
    recorder.SelectObject(CreateFontIndirect(Arial(-12)));
    auto other = CreateSolidBrush(kGreen);
    recorder.FillRect(Rect{0, 0, 10, 10}, other.get()); // a brush that is not selected: for the call only
    std::vector<uint8_t> bits = recorder.Close();

    // One record the recorder should have written, in order.
    struct Expected {
        uint16_t function;
        int parameter; // the first parameter word, -1 when it does not matter
    };
    // The solid pen takes slot 0 and the brush slot 1; selecting the pen again writes only a
    // select. The dashed pen, whose first parameter word is its style 1, gets slot 2 and is
    // deleted after the solid pen has replaced it, so the font can reuse slot 2. The fill creates
    // its brush in slot 3, selects it, blits, selects brush 1 again and deletes slot 3. Objects
    // still in the table at Close get no delete record.
    const Expected expected[] = {
        {metafile::kCreatePenIndirect, -1},
        {metafile::kSelectObject, 0},
        {metafile::kCreateBrushIndirect, -1},
        {metafile::kSelectObject, 1},
        {metafile::kSelectObject, 0},
        {metafile::kCreatePenIndirect, 1},
        {metafile::kSelectObject, 2},
        {metafile::kSelectObject, 0},
        {metafile::kDeleteObject, 2},
        {metafile::kCreateFontIndirect, -1},
        {metafile::kSelectObject, 2},
        {metafile::kCreateBrushIndirect, -1},
        {metafile::kSelectObject, 3},
        {metafile::kPatBlt, -1},
        {metafile::kSelectObject, 1},
        {metafile::kDeleteObject, 3},
        {metafile::kEof, -1},
    };
    std::vector<RecordView> records = Records(bits);
    // Stops the test on a different count, since the loop below indexes both lists with the same
    // number.
    ASSERT_EQ(records.size(), std::size(expected));
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].function, expected[i].function) << i;
        if (expected[i].parameter >= 0) {
            EXPECT_EQ(U16At(bits, records[i].offset + 6), expected[i].parameter) << i;
        }
    }
    EXPECT_EQ(U16At(bits, 10), 4); // the table never held more than four objects
    EXPECT_EQ(CheckMetafile(bits.data(), bits.size()), MetafileError::None);
    EXPECT_FALSE(recorder.LineTo(1, 1)); // closed
}

TEST(MetafileRecorderTest, TextAndFontRecordsHoldTheirData) {
    MetafileRecorder recorder;
    LogFont lf = Arial(-30);
    lf.escapement = 450;
    lf.underline = true;
    lf.weight = 700;
    recorder.SelectObject(CreateFontIndirect(lf));
    recorder.TextOut(7, 9, "odd", 3);
    std::vector<uint8_t> bits = recorder.Close();
    std::vector<RecordView> records = Records(bits);
    const RecordView* font = FindRecord(records, metafile::kCreateFontIndirect);
    ASSERT_NE(font, nullptr);
    // Parameters begin after the four size bytes and the two function bytes.
    size_t p = font->offset + 6;
    // The word is unsigned when read: -30 is stored as 65506, and the cast brings the sign back.
    EXPECT_EQ(int16_t(U16At(bits, p)), -30);
    EXPECT_EQ(U16At(bits, p + 4), 450);
    EXPECT_EQ(U16At(bits, p + 8), 700);
    EXPECT_EQ(bits[p + 11], 1); // underline
    // The string is built up to the first zero byte, so the face name must be stored with its
    // terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bits[p + 18])), "Arial");
    const RecordView* text = FindRecord(records, metafile::kTextOut);
    ASSERT_NE(text, nullptr);
    // Eight words in all: three for size and function, one for the count, two for "odd" padded
    // from three bytes to four, and two for the position. The count itself stays at the unpadded
    // 3.
    EXPECT_EQ(text->words, 3u + 1 + 2 + 2); // count, the padded string, y, x
    EXPECT_EQ(U16At(bits, text->offset + 6), 3);
    EXPECT_EQ(std::memcmp(&bits[text->offset + 8], "odd", 3), 0);
    // The string fills bytes 8 to 11 of the record, so the position starts at 12. It is stored y
    // first, then x: 9 before 7.
    EXPECT_EQ(U16At(bits, text->offset + 12), 9);
    EXPECT_EQ(U16At(bits, text->offset + 14), 7);
}

TEST(MetafilePlayerTest, PlaybackDrawsWhatTheCallsDrawDirectly) {
    QImage direct = TargetImage();
    {
        RasterContext dc(direct);
        PrepareTarget(dc);
        DrawScene(dc);
    }
    std::vector<uint8_t> bits = RecordScene();
    QImage played = TargetImage();
    RasterContext dc(played);
    PrepareTarget(dc);
    ASSERT_EQ(PlayMetafile(dc, bits.data(), bits.size()), MetafileError::None);
    // More than 5000 of the 30000 pixels must have been painted. Without this, two blank images
    // would pass the comparison that follows.
    EXPECT_GT(200 * 150 - CountPixels(direct, kWhite), 5000);
    EXPECT_EQ(played, direct);

    // A filter leaves records out.
    QImage filtered = TargetImage();
    RasterContext filteredDc(filtered);
    PrepareTarget(filteredDc);
    // The function passed here is asked with a record's function number and answers true to play
    // it. Without the ellipse the picture must differ from the full one.
    ASSERT_EQ(PlayMetafile(filteredDc, bits.data(), bits.size(),
                           [](uint16_t function) { return function != metafile::kEllipse; }),
              MetafileError::None);
    EXPECT_NE(filtered, direct);
}

TEST(MetafilePlayerTest, PlaceableHeaderAndForeignRecords) {
    std::vector<uint8_t> bits = RecordScene();
    std::vector<uint8_t> placeable = AddPlaceableHeader(bits, Rect{0, 0, 400, 300}, 1440);
    MetafileInfo info;
    ASSERT_EQ(CheckMetafile(placeable.data(), placeable.size(), &info), MetafileError::None);
    EXPECT_TRUE(info.placeable);
    EXPECT_EQ(info.bounds, (Rect{0, 0, 400, 300}));
    EXPECT_EQ(info.unitsPerInch, 1440);
    // Byte 14 is the low byte of the units per inch, so 1440 turns into 1441 while the checksum
    // stays as it was. The mismatch alone has to be enough for refusal.
    placeable[14] ^= 1;
    EXPECT_EQ(CheckMetafile(placeable.data(), placeable.size()), MetafileError::BadPlaceable);

    QFile file(QStringLiteral(KDW_TESTDATA_DIR "/wmf/foreign.wmf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray data = file.readAll();
    // Points into the byte array, which must stay alive and unchanged while the metafile is
    // checked and played.
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    ASSERT_EQ(CheckMetafile(bytes, size_t(data.size()), &info), MetafileError::None);
    // The recorder writes type 1, so this file covers the other accepted type; a type of 3 is
    // refused in the damage test.
    EXPECT_EQ(info.type, 2);
    EXPECT_EQ(info.objectCount, 3);
    QImage image = MakeImage(100, 100, kWhite);
    RasterContext dc(image);
    ASSERT_EQ(PlayMetafile(dc, bytes, size_t(data.size())), MetafileError::None);
    EXPECT_EQ(PixelAt(image, 20, 20), kRed);   // the bitmap-less blit with the first brush
    EXPECT_EQ(PixelAt(image, 70, 70), kGreen); // the brush in the palette's old slot
    EXPECT_EQ(PixelAt(image, 20, 70), kBlue);  // the opaque rectangle of the text-out
    EXPECT_EQ(PixelAt(image, 5, 5), kWhite);
}

// A small metafile with a polyline and a text, and its records.
std::vector<uint8_t> SmallMetafile() {
    // The pen gets slot 0 and the font slot 1, so the header states a table of two objects.
    // Several damage cases depend on these numbers and on the polyline standing before the text.
    MetafileRecorder recorder;
    recorder.SelectObject(CreatePen(PenStyle::Solid, 0, kRed));
    const Point points[] = {{0, 0}, {50, 50}, {90, 10}};
    recorder.Polyline(points, 3);
    recorder.SelectObject(CreateFontIndirect(Arial(-12)));
    recorder.TextOut(10, 10, "Hi", 2);
    recorder.Rectangle(5, 5, 60, 60);
    return recorder.Close();
}

TEST(MetafilePlayerTest, DamagedMetafilesAreRefusedWithoutDrawing) {
    const std::vector<uint8_t> good = SmallMetafile();
    // The offsets are taken from the intact bytes, before a case changes the sizes that the walk
    // relies on.
    const std::vector<RecordView> records = Records(good);
    const size_t first = records.front().offset;
    const size_t select = FindRecord(records, metafile::kSelectObject)->offset;
    const size_t polyline = FindRecord(records, metafile::kPolyline)->offset;
    const size_t text = FindRecord(records, metafile::kTextOut)->offset;
    // A named change to a copy of the good metafile and the error it must lead to.
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        MetafileError expected;
    };
    // Sizes in the header count words: adding 10 claims 20 bytes that are not there, and taking
    // off 3 cuts away just the end record. Slot 1 is empty at the first select because the font is
    // created later, while 7 lies beyond the table of two. A table of one object has no room for
    // the font next to the pen.
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, MetafileError::Truncated},
        {"short header", [](auto& b) { b.resize(10); }, MetafileError::Truncated},
        {"header size 8", [](auto& b) { PutU16At(b, 2, 8); }, MetafileError::BadHeader},
        {"type 3", [](auto& b) { PutU16At(b, 0, 3); }, MetafileError::BadHeader},
        {"version 0x200", [](auto& b) { PutU16At(b, 4, 0x200); }, MetafileError::BadHeader},
        {"size beyond the data", [](auto& b) { PutU32At(b, 6, U32At(b, 6) + 10); }, MetafileError::BadSize},
        {"data cut short", [](auto& b) { b.resize(b.size() - 10); }, MetafileError::BadSize},
        {"size without the end record", [](auto& b) { PutU32At(b, 6, U32At(b, 6) - 3); },
         MetafileError::NoEndRecord},
        {"record size 0", [&](auto& b) { PutU32At(b, first, 0); }, MetafileError::BadRecordSize},
        {"record past the end", [&](auto& b) { PutU32At(b, first, 0x7FFFFFFF); },
         MetafileError::BadRecordSize},
        {"largest record lies", [](auto& b) { PutU32At(b, 12, 4); }, MetafileError::BadRecordSize},
        {"object index out of range", [&](auto& b) { PutU16At(b, select + 6, 7); },
         MetafileError::BadObjectIndex},
        {"object index of an empty slot", [&](auto& b) { PutU16At(b, select + 6, 1); },
         MetafileError::BadObjectIndex},
        {"object table too small", [](auto& b) { PutU16At(b, 10, 1); }, MetafileError::ObjectTableFull},
        {"polyline count lies", [&](auto& b) { PutU16At(b, polyline + 6, 1000); },
         MetafileError::BadParameters},
        {"text count lies", [&](auto& b) { PutU16At(b, text + 6, 999); }, MetafileError::BadParameters},
    };
    // The undamaged bytes must pass first; otherwise the refusals below would say nothing about
    // the damage.
    ASSERT_EQ(CheckMetafile(good.data(), good.size()), MetafileError::None);
    for (const Case& c : cases) {
        // A fresh copy for each case, so that damage does not add up.
        std::vector<uint8_t> bits = good;
        c.damage(bits);
        EXPECT_EQ(CheckMetafile(bits.data(), bits.size()), c.expected) << c.name;
        QImage image = MakeImage(100, 100, kWhite);
        RasterContext dc(image);
        EXPECT_EQ(PlayMetafile(dc, bits.data(), bits.size()), c.expected) << c.name;
        // The whole metafile has to be checked before the first record is played. In the case of
        // the false text count, a player that checked as it went would already have drawn the
        // polyline.
        EXPECT_EQ(CountPixels(image, kWhite), 100 * 100) << c.name;
        EXPECT_STRNE(MetafileErrorText(c.expected), "");
    }
    EXPECT_EQ(CheckMetafile(nullptr, 0), MetafileError::Truncated);
}

TEST(MetafilePlayerTest, BitmapsAreCheckedWithoutDecodingAndBoundedByTheUse) {
    // A metafile of one blit of a 46-byte run-length bitmap of 8192 x 8192 pixels.
    std::vector<uint8_t> dib = {40, 0, 0, 0, 0, 0x20, 0, 0, 0, 0x20, 0, 0, 1, 0, 8, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    dib.resize(32, 0);
    // The rest of the header with one colour in use, that colour, and the two bytes that end the
    // run-length data: 32 + 8 + 4 + 2 = 46.
    dib.insert(dib.end(), {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 1});
    ASSERT_EQ(dib.size(), 46u);
    ASSERT_EQ(CheckPackedDib(dib.data(), dib.size()), DibError::None);
    MetafileRecorder recorder;
    // Recording such a bitmap succeeds, and the call answers the number of source rows.
    ASSERT_EQ(recorder.StretchDIBits(0, 0, 10, 10, 0, 0, 8192, 8192, dib.data(), dib.size(), kSrcCopy), 8192);
    const std::vector<uint8_t> bits = recorder.Close();
    EXPECT_EQ(CheckMetafile(bits.data(), bits.size()), MetafileError::None);
    // Drawn small, as thumbnails and previews draw, the bitmap is more than the use needs.
    EXPECT_EQ(CheckMetafile(bits.data(), bits.size(), nullptr, kDibPreviewMaxPixels), MetafileError::BadData);
    QImage image = MakeImage(10, 10, kWhite);
    RasterContext dc(image);
    // Playback takes the same pixel limit as the check and must refuse in the same way; the empty
    // braces pass no filter.
    EXPECT_EQ(PlayMetafile(dc, bits.data(), bits.size(), {}, kDibPreviewMaxPixels), MetafileError::BadData);
    EXPECT_EQ(CountPixels(image, kWhite), 100);

    // A pattern brush is bounded far lower than a blit: a bitmap of 2048 x 2048 pixels may be blitted
    // into a preview, but is no pattern.
    PutU32At(dib, 4, 2048);
    PutU32At(dib, 8, 2048);
    // Builds a complete metafile by hand from one record and the end record, so that a record can
    // be tested without going through the recorder. The record must be at least as long as the end
    // record, which holds for any parameters, because its size is also written as the largest one.
    auto withRecord = [](uint16_t function, std::vector<uint16_t> params) {
        std::vector<uint8_t> out;
        auto put16 = [&](uint32_t v) {
            out.push_back(uint8_t(v));
            out.push_back(uint8_t(v >> 8));
        };
        const uint32_t recordWords = 3 + uint32_t(params.size());
        for (uint32_t v : {1u, 9u, 0x300u}) {
            put16(v);
        }
        // Nine header words, the record and three words for the end record. The pattern below has
        // 2 + 23 parameter words, so its record takes 28 words and the metafile 40.
        const uint32_t total = 9 + recordWords + 3;
        put16(total & 0xFFFF);
        put16(total >> 16);
        put16(1); // objects
        put16(recordWords & 0xFFFF);
        put16(recordWords >> 16);
        put16(0);
        put16(recordWords & 0xFFFF);
        put16(recordWords >> 16);
        put16(function);
        for (uint16_t v : params) {
            put16(v);
        }
        put16(3);
        put16(0);
        put16(metafile::kEof);
        return out;
    };
    std::vector<uint16_t> params = {5, 0};
    // Packs the bitmap's bytes into words, low byte first: 46 bytes give 23 words. An odd last
    // byte would be paired with zero.
    for (size_t i = 0; i < dib.size(); i += 2) {
        params.push_back(uint16_t(dib[i] | (i + 1 < dib.size() ? dib[i + 1] << 8 : 0)));
    }
    std::vector<uint8_t> pattern = withRecord(metafile::kDibCreatePatternBrush, params);
    // No limit is passed here, so the refusal comes from the bound on patterns themselves.
    EXPECT_EQ(CheckMetafile(pattern.data(), pattern.size()), MetafileError::BadData);
    params[1] = 0;
    // The blit's parameters run backwards compared with the call: raster operation, colour usage,
    // source height and width, source y and x, then the target's height, width, y and x.
    std::vector<uint16_t> blit = {uint16_t(kSrcCopy & 0xFFFF), uint16_t(kSrcCopy >> 16), 0, 2048, 2048, 0, 0, 10, 10, 0, 0};
    // Skips the two words that precede the bitmap in the pattern record, so that both records
    // carry the same bitmap.
    blit.insert(blit.end(), params.begin() + 2, params.end());
    std::vector<uint8_t> stretched = withRecord(metafile::kStretchDib, blit);
    EXPECT_EQ(CheckMetafile(stretched.data(), stretched.size(), nullptr, kDibPreviewMaxPixels), MetafileError::None);
}

TEST(MetafileLibwmfTest, Wmf2svgReadsTheRecordedMetafile) {
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Wmf2svg);
    QString tool = QStandardPaths::findExecutable(QStringLiteral("wmf2svg"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<uint8_t> bits = RecordScene();
    struct Variant {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The bounds repeat the scene's window: from -10 over 400 units to 390, and from -10 over 300
    // units to 290.
    const Variant variants[] = {{"plain.wmf", bits},
                                {"placeable.wmf", AddPlaceableHeader(bits, Rect{-10, -10, 390, 290}, 1440)}};
    for (const Variant& v : variants) {
        QString path = dir.filePath(QString::fromLatin1(v.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(v.bytes.data()), qint64(v.bytes.size()));
        // Closing writes out what is still buffered, which has to happen before the other process
        // opens the file.
        file.close();
        QString svg = path + QStringLiteral(".svg");
        QProcess process;
        process.start(tool, {QStringLiteral("-o"), svg, path});
        // Waits up to 60 seconds. The exit code and the error output are read only after the
        // process has ended.
        ASSERT_TRUE(process.waitForFinished(60000)) << v.name;
        QByteArray errors = process.readAllStandardError();
        EXPECT_EQ(process.exitCode(), 0) << v.name << ": " << errors.toStdString();
        EXPECT_FALSE(errors.contains("ERROR")) << v.name << ": " << errors.toStdString();
        QFile out(svg);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << v.name;
        QByteArray text = out.readAll();
        EXPECT_TRUE(text.contains("<svg")) << v.name;
        // Any of these elements counts as drawn lines, so the test does not depend on which one
        // the tool picks.
        EXPECT_TRUE(text.contains("<polyline") || text.contains("<line") || text.contains("<path")) << v.name;
        EXPECT_TRUE(text.contains("<text") || text.contains("Text")) << v.name;
    }
}

} // namespace
} // namespace platform
