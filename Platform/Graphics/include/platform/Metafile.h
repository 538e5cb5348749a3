// Windows metafiles: a device context that records its calls as metafile records, and a player that
// checks a metafile and plays it onto any device context.
#pragma once

#include "platform/Dib.h"

#include "platform/DeviceContext.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Record functions (the low byte numbers the call, the high byte its parameter words in early versions).
namespace metafile {
constexpr uint16_t kEof = 0x0000;
constexpr uint16_t kRealizePalette = 0x0035;
constexpr uint16_t kSaveDc = 0x001E;
constexpr uint16_t kSetBkMode = 0x0102;
constexpr uint16_t kSetMapMode = 0x0103;
constexpr uint16_t kSetRop2 = 0x0104;
constexpr uint16_t kSetPolyFillMode = 0x0106;
constexpr uint16_t kSetStretchBltMode = 0x0107;
constexpr uint16_t kRestoreDc = 0x0127;
constexpr uint16_t kSelectObject = 0x012D;
constexpr uint16_t kSetTextAlign = 0x012E;
constexpr uint16_t kDibCreatePatternBrush = 0x0142;
constexpr uint16_t kDeleteObject = 0x01F0;
constexpr uint16_t kCreatePatternBrush = 0x01F9;
constexpr uint16_t kSetBkColor = 0x0201;
constexpr uint16_t kSetTextColor = 0x0209;
constexpr uint16_t kSetWindowOrg = 0x020B;
constexpr uint16_t kSetWindowExt = 0x020C;
constexpr uint16_t kSetViewportOrg = 0x020D;
constexpr uint16_t kSetViewportExt = 0x020E;
constexpr uint16_t kOffsetWindowOrg = 0x020F;
constexpr uint16_t kOffsetViewportOrg = 0x0211;
constexpr uint16_t kLineTo = 0x0213;
constexpr uint16_t kMoveTo = 0x0214;
constexpr uint16_t kSelectPalette = 0x0234;
constexpr uint16_t kCreatePenIndirect = 0x02FA;
constexpr uint16_t kCreateFontIndirect = 0x02FB;
constexpr uint16_t kCreateBrushIndirect = 0x02FC;
constexpr uint16_t kPolygon = 0x0324;
constexpr uint16_t kPolyline = 0x0325;
constexpr uint16_t kExcludeClipRect = 0x0415;
constexpr uint16_t kIntersectClipRect = 0x0416;
constexpr uint16_t kEllipse = 0x0418;
constexpr uint16_t kRectangle = 0x041B;
constexpr uint16_t kSetPixel = 0x041F;
constexpr uint16_t kTextOut = 0x0521;
constexpr uint16_t kPolyPolygon = 0x0538;
constexpr uint16_t kPatBlt = 0x061D;
constexpr uint16_t kCreateRegion = 0x06FF;
constexpr uint16_t kArc = 0x0817;
constexpr uint16_t kPie = 0x081A;
constexpr uint16_t kChord = 0x0830;
constexpr uint16_t kDibBitBlt = 0x0940;
constexpr uint16_t kExtTextOut = 0x0A32;
constexpr uint16_t kDibStretchBlt = 0x0B41;
constexpr uint16_t kStretchDib = 0x0F43;
constexpr uint16_t kCreatePalette = 0x00F7;

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr size_t kHeaderSize = 18;
constexpr size_t kPlaceableSize = 22;
} // namespace metafile

// Records every drawing call and object selection as metafile records; the state calls also act on the
// context itself, so measuring (text extents, metrics) answers in its logical units. Objects enter the
// object table when they are first selected, in the lowest free slot, and leave it (a delete record)
// once nobody holds them any more.
class MetafileRecorder : public DeviceContext {
public:
    // `reference` gives what GetDeviceCaps answers; its technology becomes Metafile.
    explicit MetafileRecorder(const DeviceMetrics& reference = DeviceMetrics{DeviceTechnology::Metafile, 1024,
                                                                             768});
    ~MetafileRecorder() override;

    // Ends the metafile: the end record, then the header filled in. The metafile bits (an in-memory
    // metafile, type 1); nothing can be recorded afterwards.
    std::vector<uint8_t> Close();
    bool IsClosed() const { return closed_; }
    // The records written so far (without header).
    size_t RecordCount() const { return recordCount_; }

    // ---- recorded calls ----
    PenPtr SelectObject(PenPtr pen) override;
    BrushPtr SelectObject(BrushPtr brush) override;
    FontPtr SelectObject(FontPtr font) override;
    using DeviceContext::SelectObject;
    PalettePtr SelectPalette(PalettePtr palette, bool forceBackground) override;
    int RealizePalette() override;
    RasterOp2 SetRop2(RasterOp2 op) override;
    BackgroundMode SetBkMode(BackgroundMode mode) override;
    ColorRef SetBkColor(ColorRef color) override;
    ColorRef SetTextColor(ColorRef color) override;
    uint32_t SetTextAlign(uint32_t flags) override;
    FillMode SetPolyFillMode(FillMode mode) override;
    MapMode SetMapMode(MapMode mode) override;
    bool SetWindowExt(int cx, int cy, Point* previous = nullptr) override;
    bool SetViewportExt(int cx, int cy, Point* previous = nullptr) override;
    bool SetWindowOrg(int x, int y, Point* previous = nullptr) override;
    bool SetViewportOrg(int x, int y, Point* previous = nullptr) override;
    bool OffsetWindowOrg(int dx, int dy, Point* previous = nullptr) override;
    bool OffsetViewportOrg(int dx, int dy, Point* previous = nullptr) override;
    RegionKind IntersectClipRect(int left, int top, int right, int bottom) override;
    RegionKind ExcludeClipRect(int left, int top, int right, int bottom) override;
    int SaveDC() override;
    bool RestoreDC(int saved) override;
    Point MoveTo(int x, int y) override;
    bool LineTo(int x, int y) override;
    bool Polyline(const Point* points, size_t count) override;
    bool PolylineTo(const Point* points, size_t count) override;
    bool Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) override;
    bool Polygon(const Point* points, size_t count) override;
    bool PolyPolygon(const Point* points, const int* counts, size_t polygonCount) override;
    bool Rectangle(int left, int top, int right, int bottom) override;
    bool Ellipse(int left, int top, int right, int bottom) override;
    bool Chord(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) override;
    bool Pie(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) override;
    ColorRef SetPixel(int x, int y, ColorRef color) override;
    bool FillRect(const Rect& rect, const Brush* brush) override;
    bool InvertRect(const Rect& rect) override;
    bool PatBlt(int x, int y, int width, int height, RasterOp3 rop) override;
    // Recorded with the source's pixels as a packed DIB (24 bits per pixel).
    bool StretchBlt(int x, int y, int width, int height, const DeviceContext* source, int xSrc, int ySrc,
                    int srcWidth, int srcHeight, RasterOp3 rop) override;
    int StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth, int srcHeight,
                      const uint8_t* packedDib, size_t size, RasterOp3 rop) override;
    bool TextOut(int x, int y, const char* text, size_t count) override;
    bool ExtTextOut(int x, int y, uint32_t options, const Rect* rect, const char* text, size_t count,
                    const int* dx) override;

private:
    bool Record(uint16_t function, const std::vector<uint16_t>& words);
    // The slot of the object, writing its create record first when it is not in the table; -1 when the
    // table is full or the object cannot be written.
    int SlotOf(const std::shared_ptr<const GdiObject>& object);
    void ReleaseDeadObjects();
    bool RecordSelect(const std::shared_ptr<const GdiObject>& object);
    bool RecordTemporaryBrush(const Brush& brush, const std::function<bool()>& draw);

    std::vector<uint8_t> records_;
    std::vector<std::weak_ptr<const GdiObject>> slots_;
    std::vector<bool> slotUsed_;
    size_t maxRecordWords_ = 0;
    size_t recordCount_ = 0;
    bool closed_ = false;
};

// Adds the 22-byte placeable header before metafile bits: the bounding box in metafile units and the
// units per inch; the checksum is computed.
std::vector<uint8_t> AddPlaceableHeader(const std::vector<uint8_t>& bits, const Rect& bounds,
                                        uint16_t unitsPerInch);

enum class MetafileError {
    None,
    Truncated,       // the data ends inside a header or a record
    BadHeader,       // wrong type, header size or version
    BadPlaceable,    // a placeable header with a wrong checksum
    BadSize,         // the header's size disagrees with the data
    BadRecordSize,   // a record shorter than its own header, longer than the data, or than the largest one
    BadParameters,   // a record too short for what it holds
    BadObjectIndex,  // an object index outside the table or of an empty slot
    ObjectTableFull, // more objects than the header's table holds
    NoEndRecord,     // the records end without the end record
    BadData,         // a bitmap, palette or string inside a record that does not hold together
};

const char* MetafileErrorText(MetafileError error);

struct MetafileInfo {
    bool placeable = false;
    Rect bounds; // of the placeable header
    uint16_t unitsPerInch = 0;
    uint16_t type = 0; // 1 memory, 2 disk
    uint16_t version = 0;
    uint32_t sizeWords = 0;
    uint16_t objectCount = 0;
    uint32_t maxRecordWords = 0;
    size_t recordCount = 0; // records including the end record
};

// Checks every record of a metafile (with or without the placeable header) without drawing. The
// bitmaps its records carry are checked without decoding them; one of more than maxDibPixels pixels
// (or a pattern brush of more than kDibBrushMaxPixels) fails the check (BadData).
MetafileError CheckMetafile(const uint8_t* data, size_t size, MetafileInfo* info = nullptr,
                            uint64_t maxDibPixels = kDibMaxPixels);

// Plays the metafile onto the context after checking it whole; `filter`, when given, is asked for
// every record's function and a false answer skips the record. Nothing is drawn from a metafile that
// does not check; each bitmap is decoded once, when its record is played.
MetafileError PlayMetafile(DeviceContext& dc, const uint8_t* data, size_t size,
                           const std::function<bool(uint16_t function)>& filter = {},
                           uint64_t maxDibPixels = kDibMaxPixels);

} // namespace platform
