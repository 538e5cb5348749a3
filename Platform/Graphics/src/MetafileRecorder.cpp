// The metafile recorder: every call becomes a record; objects get slots in the object table.
#include "platform/Dib.h"
#include "platform/Metafile.h"

#include <QImage>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

using Words = std::vector<uint16_t>;

// Metafile coordinates have 16 bits. Values outside the range stick to its edge, so 40000 becomes
// 32767 instead of wrapping to a negative number; -5 is stored as 0xFFFB.
uint16_t W(int v) {
    return uint16_t(int16_t(std::clamp(v, -32768, 32767)));
}

// The low word goes first, which is the order Params::Dword puts back together.
void AddColor(Words& words, ColorRef color) {
    words.push_back(uint16_t(color & 0xFFFF));
    words.push_back(uint16_t(color >> 16));
}

// Packs two bytes per word, low byte first, so the bytes come out in their original order. An odd
// count gets a zero byte at the end: 41 42 43 (hex) become 0x4241 and 0x0043.
void AddBytes(Words& words, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; i += 2) {
        uint16_t lo = bytes[i];
        uint16_t hi = i + 1 < count ? bytes[i + 1] : 0;
        words.push_back(uint16_t(lo | (hi << 8)));
    }
}

void AddRop(Words& words, RasterOp3 rop) {
    words.push_back(uint16_t(rop & 0xFFFF));
    words.push_back(uint16_t(rop >> 16));
}

// Writes the low byte first, whatever the host's byte order; U32 in the player reads it back.
void AddU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t((v >> (8 * i)) & 0xFF));
    }
}

void AddU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t(v >> 8));
}

// The words after the function of a create record, or nothing for an object that has none.
bool CreateRecord(const GdiObject& object, uint16_t* function, Words* words) {
    // Cleared at the start, so a caller's vector never mixes two records. When the result is
    // false, its contents and the function number must not be used.
    words->clear();
    switch (object.Kind()) {
    case GdiObjectKind::Pen: {
        const auto& pen = static_cast<const Pen&>(object);
        *function = metafile::kCreatePenIndirect;
        words->push_back(uint16_t(pen.Style()));
        words->push_back(W(pen.Width()));
        // The width is stored as a point whose second half is unused. The word must still be
        // there, because the player expects the colour at word 3.
        words->push_back(0);
        AddColor(*words, pen.Color());
        return true;
    }
    case GdiObjectKind::Brush: {
        const auto& brush = static_cast<const Brush&>(object);
        if (brush.Style() == BrushStyle::Pattern) {
            if (!brush.PatternBitmap()) {
                return false;
            }
            // The pattern travels as a 24-bit DIB inside the record. An empty result means it
            // could not be written, and the brush is then reported as not recordable.
            std::vector<uint8_t> dib = WritePackedDib(*brush.PatternBitmap(), 24);
            if (dib.empty()) {
                return false;
            }
            *function = metafile::kDibCreatePatternBrush;
            words->push_back(5); // a DIB pattern
            words->push_back(0); // with RGB colours
            AddBytes(*words, dib.data(), dib.size());
            return true;
        }
        *function = metafile::kCreateBrushIndirect;
        // Style, colour and hatch make exactly the 4 words the player demands, so the hatch is
        // written for solid brushes too.
        words->push_back(uint16_t(brush.Style()));
        AddColor(*words, brush.Color());
        words->push_back(uint16_t(brush.Hatch()));
        return true;
    }
    case GdiObjectKind::Font: {
        const LogFont& lf = static_cast<const Font&>(object).Description();
        *function = metafile::kCreateFontIndirect;
        for (int v : {lf.height, lf.width, lf.escapement, lf.orientation, lf.weight}) {
            words->push_back(W(v));
        }
        // The initialiser zeroes the rest of the array. Since at most 31 characters are copied
        // into the 32 bytes for the name, a terminating zero remains; longer names are cut. The
        // record gets 5 + 20 = 25 words.
        uint8_t bytes[8 + 32] = {uint8_t(lf.italic ? 1 : 0),
                                 uint8_t(lf.underline ? 1 : 0),
                                 uint8_t(lf.strikeOut ? 1 : 0),
                                 lf.charSet,
                                 lf.outPrecision,
                                 lf.clipPrecision,
                                 lf.quality,
                                 lf.pitchAndFamily};
        std::memcpy(bytes + 8, lf.faceName.data(), std::min<size_t>(lf.faceName.size(), 31));
        AddBytes(*words, bytes, sizeof bytes);
        return true;
    }
    case GdiObjectKind::Palette: {
        const auto& palette = static_cast<const Palette&>(object);
        // Larger palettes are refused rather than cut short.
        if (palette.Size() > 0x7FFF) {
            return false;
        }
        *function = metafile::kCreatePalette;
        words->push_back(0x300);
        words->push_back(uint16_t(palette.Size()));
        for (const PaletteEntry& e : palette.Entries()) {
            // Combined this way, the words come out as the bytes red, green, blue, flags, which is
            // how the player picks an entry apart.
            words->push_back(uint16_t(e.red | (e.green << 8)));
            words->push_back(uint16_t(e.blue | (e.flags << 8)));
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace

MetafileRecorder::MetafileRecorder(const DeviceMetrics& reference) : DeviceContext(reference) {
    metrics_.technology = DeviceTechnology::Metafile;
}

MetafileRecorder::~MetafileRecorder() = default;

// The single place where records are written. It keeps the largest size and the count up to date
// for the header, and refuses everything after Close, which is how most calls learn that recording
// has ended.
bool MetafileRecorder::Record(uint16_t function, const std::vector<uint16_t>& words) {
    if (closed_) {
        return false;
    }
    // The size counts words and includes the record's own header of two size words and one
    // function word. A kMoveTo record with two parameters has size 5 and takes 10 bytes.
    size_t size = 3 + words.size();
    if (size > 0x7FFFFFFF / 2) {
        return false;
    }
    AddU32(records_, uint32_t(size));
    AddU16(records_, function);
    for (uint16_t w : words) {
        AddU16(records_, w);
    }
    maxRecordWords_ = std::max(maxRecordWords_, size);
    ++recordCount_;
    return true;
}

std::vector<uint8_t> MetafileRecorder::Close() {
    if (closed_) {
        return {};
    }
    // The end record has to be written before closed_ is set, because Record refuses afterwards.
    // It must also precede the total below, which counts it.
    Record(metafile::kEof, {});
    closed_ = true;
    std::vector<uint8_t> out;
    size_t totalWords = (metafile::kHeaderSize + records_.size()) / 2;
    AddU16(out, 1); // in memory
    AddU16(out, 9);
    AddU16(out, 0x300);
    AddU32(out, uint32_t(totalWords));
    // The slot list never shrinks, so its length is the largest number of slots in use at once.
    // The player sizes its object table from this field and fails with ObjectTableFull if it is
    // too small.
    AddU16(out, uint16_t(slots_.size()));
    // The player rejects any record longer than this value, so it has to be the maximum over all
    // records.
    AddU32(out, uint32_t(maxRecordWords_));
    AddU16(out, 0);
    out.insert(out.end(), records_.begin(), records_.end());
    records_.clear();
    return out;
}

// The recorder holds objects weakly, so an expired slot means that nobody outside uses the object
// any more. The delete record must be written together with freeing the slot here; otherwise the
// player's table would keep the slot filled and assign different numbers from then on.
void MetafileRecorder::ReleaseDeadObjects() {
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (slotUsed_[i] && slots_[i].expired()) {
            Record(metafile::kDeleteObject, {uint16_t(i)});
            slotUsed_[i] = false;
            slots_[i].reset();
        }
    }
}

// Returns the slot of an object, first writing its create record if it has none yet, so an object
// selected many times is created once. The object must not be null. The result is -1 when
// recording has ended or the object cannot be recorded.
int MetafileRecorder::SlotOf(const std::shared_ptr<const GdiObject>& object) {
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (slotUsed_[i] && slots_[i].lock() == object) {
            return int(i);
        }
    }
    uint16_t function = 0;
    Words words;
    // Built before any slot is touched, so an object that cannot be recorded changes neither the
    // table nor the records.
    if (closed_ || !CreateRecord(*object, &function, &words)) {
        return -1;
    }
    ReleaseDeadObjects();
    // Takes the lowest free slot, as Player::Insert does. If none is free, find returns the end
    // and the slot equals the current length, which makes the two lists grow together below. Dead
    // objects are released first so that their slots can be reused.
    size_t slot = std::find(slotUsed_.begin(), slotUsed_.end(), false) - slotUsed_.begin();
    if (slot >= 0xFFFF) {
        return -1;
    }
    if (slot == slots_.size()) {
        slots_.emplace_back();
        slotUsed_.push_back(false);
    }
    if (!Record(function, words)) {
        return -1;
    }
    // Entered only after the create record was written. If Record refuses, the slot stays free and
    // both tables still agree.
    slots_[slot] = object;
    slotUsed_[slot] = true;
    return int(slot);
}

bool MetafileRecorder::RecordSelect(const std::shared_ptr<const GdiObject>& object) {
    int slot = SlotOf(object);
    if (slot < 0) {
        return false;
    }
    if (object->Kind() == GdiObjectKind::Palette) {
        return Record(metafile::kSelectPalette, {uint16_t(slot)});
    }
    return Record(metafile::kSelectObject, {uint16_t(slot)});
}

// A brush that is not selected: made in a free slot, selected for the call, then the current brush is
// selected back and the temporary one deleted.
bool MetafileRecorder::RecordTemporaryBrush(const Brush& brush, const std::function<bool()>& draw) {
    // A brush that is already selected needs no extra records. The comparison is by address, so an
    // equal but separate brush takes the longer way.
    if (state_.brush.get() == &brush) {
        return draw();
    }
    uint16_t function = 0;
    Words words;
    if (!CreateRecord(brush, &function, &words)) {
        return false;
    }
    ReleaseDeadObjects();
    size_t slot = std::find(slotUsed_.begin(), slotUsed_.end(), false) - slotUsed_.begin();
    if (slot >= 0xFFFF) {
        return false;
    }
    if (slot == slots_.size()) {
        slots_.emplace_back();
        slotUsed_.push_back(false);
    }
    slotUsed_[slot] = true; // held for the call only
    bool ok = Record(function, words) && Record(metafile::kSelectObject, {uint16_t(slot)}) && draw();
    // RecordSelect stands on the left of && so that the current brush is selected again even when
    // creating, selecting or drawing failed.
    ok = RecordSelect(state_.brush) && ok;
    Record(metafile::kDeleteObject, {uint16_t(slot)});
    slotUsed_[slot] = false;
    return ok;
}

// ---- objects and attributes ----

PenPtr MetafileRecorder::SelectObject(PenPtr pen) {
    // Null and calls after Close change nothing, neither the records nor the state of the base
    // class, and return null.
    if (!pen || closed_) {
        return nullptr;
    }
    PenPtr old = DeviceContext::SelectObject(pen);
    RecordSelect(pen);
    return old;
}

BrushPtr MetafileRecorder::SelectObject(BrushPtr brush) {
    if (!brush || closed_) {
        return nullptr;
    }
    // The base class call comes first because RecordTemporaryBrush later takes the brush to return
    // to from state_.
    BrushPtr old = DeviceContext::SelectObject(brush);
    RecordSelect(brush);
    return old;
}

FontPtr MetafileRecorder::SelectObject(FontPtr font) {
    if (!font || closed_) {
        return nullptr;
    }
    FontPtr old = DeviceContext::SelectObject(font);
    RecordSelect(font);
    return old;
}

PalettePtr MetafileRecorder::SelectPalette(PalettePtr palette, bool forceBackground) {
    if (!palette || closed_) {
        return nullptr;
    }
    PalettePtr old = DeviceContext::SelectPalette(palette, forceBackground);
    RecordSelect(palette);
    return old;
}

int MetafileRecorder::RealizePalette() {
    // In this and the following attribute setters the result of Record is ignored: the base class
    // is called in either case, so its state goes on changing after Close, and its return value is
    // passed through.
    Record(metafile::kRealizePalette, {});
    return DeviceContext::RealizePalette();
}

RasterOp2 MetafileRecorder::SetRop2(RasterOp2 op) {
    Record(metafile::kSetRop2, {uint16_t(op)});
    return DeviceContext::SetRop2(op);
}

BackgroundMode MetafileRecorder::SetBkMode(BackgroundMode mode) {
    Record(metafile::kSetBkMode, {uint16_t(mode)});
    return DeviceContext::SetBkMode(mode);
}

ColorRef MetafileRecorder::SetBkColor(ColorRef color) {
    Words words;
    AddColor(words, color);
    Record(metafile::kSetBkColor, words);
    return DeviceContext::SetBkColor(color);
}

ColorRef MetafileRecorder::SetTextColor(ColorRef color) {
    Words words;
    AddColor(words, color);
    Record(metafile::kSetTextColor, words);
    return DeviceContext::SetTextColor(color);
}

uint32_t MetafileRecorder::SetTextAlign(uint32_t flags) {
    // Only the low 16 bits fit into the record, while the base class gets all of them.
    Record(metafile::kSetTextAlign, {uint16_t(flags)});
    return DeviceContext::SetTextAlign(flags);
}

FillMode MetafileRecorder::SetPolyFillMode(FillMode mode) {
    Record(metafile::kSetPolyFillMode, {uint16_t(mode)});
    return DeviceContext::SetPolyFillMode(mode);
}

MapMode MetafileRecorder::SetMapMode(MapMode mode) {
    Record(metafile::kSetMapMode, {uint16_t(mode)});
    return DeviceContext::SetMapMode(mode);
}

bool MetafileRecorder::SetWindowExt(int cx, int cy, Point* previous) {
    // The y value is written first, as the player expects. Here and in the other mapping calls &&
    // stops the base class from changing its state when the record was refused. The record holds
    // clamped values, the base class the full ones.
    return Record(metafile::kSetWindowExt, {W(cy), W(cx)}) && DeviceContext::SetWindowExt(cx, cy, previous);
}

bool MetafileRecorder::SetViewportExt(int cx, int cy, Point* previous) {
    return Record(metafile::kSetViewportExt, {W(cy), W(cx)}) &&
           DeviceContext::SetViewportExt(cx, cy, previous);
}

bool MetafileRecorder::SetWindowOrg(int x, int y, Point* previous) {
    return Record(metafile::kSetWindowOrg, {W(y), W(x)}) && DeviceContext::SetWindowOrg(x, y, previous);
}

bool MetafileRecorder::SetViewportOrg(int x, int y, Point* previous) {
    return Record(metafile::kSetViewportOrg, {W(y), W(x)}) && DeviceContext::SetViewportOrg(x, y, previous);
}

bool MetafileRecorder::OffsetWindowOrg(int dx, int dy, Point* previous) {
    return Record(metafile::kOffsetWindowOrg, {W(dy), W(dx)}) &&
           DeviceContext::OffsetWindowOrg(dx, dy, previous);
}

bool MetafileRecorder::OffsetViewportOrg(int dx, int dy, Point* previous) {
    return Record(metafile::kOffsetViewportOrg, {W(dy), W(dx)}) &&
           DeviceContext::OffsetViewportOrg(dx, dy, previous);
}

RegionKind MetafileRecorder::IntersectClipRect(int left, int top, int right, int bottom) {
    // The corners go out in reverse, bottom first. A refused record leaves the clip region of the
    // base class alone and reports an error.
    if (!Record(metafile::kIntersectClipRect, {W(bottom), W(right), W(top), W(left)})) {
        return RegionKind::Error;
    }
    return DeviceContext::IntersectClipRect(left, top, right, bottom);
}

RegionKind MetafileRecorder::ExcludeClipRect(int left, int top, int right, int bottom) {
    if (!Record(metafile::kExcludeClipRect, {W(bottom), W(right), W(top), W(left)})) {
        return RegionKind::Error;
    }
    return DeviceContext::ExcludeClipRect(left, top, right, bottom);
}

int MetafileRecorder::SaveDC() {
    // After Close nothing is saved, and 0 signals the failure.
    return Record(metafile::kSaveDc, {}) ? DeviceContext::SaveDC() : 0;
}

bool MetafileRecorder::RestoreDC(int saved) {
    return Record(metafile::kRestoreDc, {W(saved)}) && DeviceContext::RestoreDC(saved);
}

// ---- drawing ----

Point MetafileRecorder::MoveTo(int x, int y) {
    // The base class keeps the current position, which PolylineTo later needs as its first point.
    Record(metafile::kMoveTo, {W(y), W(x)});
    return DeviceContext::MoveTo(x, y);
}

bool MetafileRecorder::LineTo(int x, int y) {
    return Record(metafile::kLineTo, {W(y), W(x)}) && DeviceContext::LineTo(x, y);
}

namespace {

bool PointWords(const Point* points, size_t count, Words* words) {
    // A count above 0x7FFF is refused, as it would be negative when read as a signed 16-bit
    // number. In that case nothing has been added to the words.
    if (points == nullptr || count > 0x7FFF) {
        return false;
    }
    words->push_back(uint16_t(count));
    for (size_t i = 0; i < count; ++i) {
        // Point lists store x before y, unlike the single coordinates in other records.
        words->push_back(W(points[i].x));
        words->push_back(W(points[i].y));
    }
    return true;
}

} // namespace

bool MetafileRecorder::Polyline(const Point* points, size_t count) {
    Words words;
    return count >= 2 && PointWords(points, count, &words) && Record(metafile::kPolyline, words);
}

bool MetafileRecorder::PolylineTo(const Point* points, size_t count) {
    // The limit is one lower than for Polyline, because the current position is added in front.
    // The list then has at most 0x7FFF points, so PointWords cannot refuse it and its result needs
    // no test.
    if (points == nullptr || count < 1 || count >= 0x7FFF) {
        return false;
    }
    // A polyline from the current position, which then moves to its end.
    std::vector<Point> line{GetCurrentPosition()};
    line.insert(line.end(), points, points + count);
    Words words;
    PointWords(line.data(), line.size(), &words);
    // With 2 points given, this writes a polyline of 3 and then a move to the last one, so the
    // player ends at the same position as the base class does.
    return Record(metafile::kPolyline, words) &&
           Record(metafile::kMoveTo, {W(points[count - 1].y), W(points[count - 1].x)}) &&
           DeviceContext::PolylineTo(points, count);
}

bool MetafileRecorder::Polygon(const Point* points, size_t count) {
    Words words;
    return count >= 2 && PointWords(points, count, &words) && Record(metafile::kPolygon, words);
}

bool MetafileRecorder::PolyPolygon(const Point* points, const int* counts, size_t polygonCount) {
    if (points == nullptr || counts == nullptr || polygonCount == 0 || polygonCount > 0x7FFF) {
        return false;
    }
    Words words{uint16_t(polygonCount)};
    size_t total = 0;
    for (size_t i = 0; i < polygonCount; ++i) {
        // Each polygon needs at least 2 points. Testing every count before it is added also keeps
        // negative values out of the total, which decides how many points are read.
        if (counts[i] < 2 || counts[i] > 0x7FFF) {
            return false;
        }
        words.push_back(uint16_t(counts[i]));
        total += size_t(counts[i]);
    }
    if (total > 0x7FFF) {
        return false;
    }
    // All counts come before the first point, so the player can find where the points start from
    // the number of polygons alone.
    for (size_t i = 0; i < total; ++i) {
        words.push_back(W(points[i].x));
        words.push_back(W(points[i].y));
    }
    return Record(metafile::kPolyPolygon, words);
}

bool MetafileRecorder::Rectangle(int left, int top, int right, int bottom) {
    return Record(metafile::kRectangle, {W(bottom), W(right), W(top), W(left)});
}

bool MetafileRecorder::Ellipse(int left, int top, int right, int bottom) {
    return Record(metafile::kEllipse, {W(bottom), W(right), W(top), W(left)});
}

bool MetafileRecorder::Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    // All eight values are written last to first. The player turns them around again with its
    // index 7 - i.
    return Record(metafile::kArc, {W(ye), W(xe), W(ys), W(xs), W(bottom), W(right), W(top), W(left)});
}

bool MetafileRecorder::Chord(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return Record(metafile::kChord, {W(ye), W(xe), W(ys), W(xs), W(bottom), W(right), W(top), W(left)});
}

bool MetafileRecorder::Pie(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    return Record(metafile::kPie, {W(ye), W(xe), W(ys), W(xs), W(bottom), W(right), W(top), W(left)});
}

ColorRef MetafileRecorder::SetPixel(int x, int y, ColorRef color) {
    Words words;
    AddColor(words, color);
    words.push_back(W(y));
    words.push_back(W(x));
    // A metafile has no pixel to read back, so the resolved colour is returned as if it had been
    // set. kInvalidColor reports that nothing was recorded.
    return Record(metafile::kSetPixel, words) ? ResolveColor(color) : kInvalidColor;
}

bool MetafileRecorder::PatBlt(int x, int y, int width, int height, RasterOp3 rop) {
    // This record has no room for a source bitmap, so an operation that reads one is refused.
    if (RasterOp3UsesSource(rop)) {
        return false;
    }
    Words words;
    AddRop(words, rop);
    for (int v : {height, width, y, x}) {
        words.push_back(W(v));
    }
    return Record(metafile::kPatBlt, words);
}

bool MetafileRecorder::FillRect(const Rect& rect, const Brush* brush) {
    if (brush == nullptr) {
        return false;
    }
    // PatBlt paints with the selected brush, so the given one has to be selected around the call.
    // The lambda runs at most once and before this function returns, which makes capturing by
    // reference sound.
    return RecordTemporaryBrush(
        *brush, [&] { return PatBlt(rect.left, rect.top, rect.Width(), rect.Height(), kPatCopy); });
}

bool MetafileRecorder::InvertRect(const Rect& rect) {
    // Inverting needs no brush, so nothing is selected around the call.
    return PatBlt(rect.left, rect.top, rect.Width(), rect.Height(), kDstInvert);
}

bool MetafileRecorder::StretchBlt(int x, int y, int width, int height, const DeviceContext* source, int xSrc,
                                  int ySrc, int srcWidth, int srcHeight, RasterOp3 rop) {
    // An operation that ignores the source becomes a plain pattern blit, and source may then be
    // null.
    if (!RasterOp3UsesSource(rop)) {
        return PatBlt(x, y, width, height, rop);
    }
    if (source == nullptr || source->SourceImage() == nullptr) {
        return false;
    }
    // The source area in the source's pixels, copied into a DIB.
    Point a = source->LogicalToDevice(Point{xSrc, ySrc});
    Point b = source->LogicalToDevice(Point{xSrc + srcWidth, ySrc + srcHeight});
    // A QRect made from two points includes the second one, hence the - 1: corners at 10 and 20
    // give pixels 10 to 19, a width of 10. The & cuts off what lies outside the image.
    QRect area = QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)),
                       QPoint(std::max(a.x, b.x) - 1, std::max(a.y, b.y) - 1)) &
                 source->SourceImage()->rect();
    // No source pixel is left to copy, which counts as success without a record.
    if (area.isEmpty()) {
        return true;
    }
    Bitmap bitmap(area.width(), area.height(), false);
    // The copy is brought to Format_RGB32, the layout Bitmap uses for its pixels.
    bitmap.Image() = source->SourceImage()->copy(area).convertToFormat(QImage::Format_RGB32);
    std::vector<uint8_t> dib = WritePackedDib(bitmap, 24);
    if (dib.empty()) {
        return false;
    }
    Words words;
    AddRop(words, rop);
    // The order must match words 2 to 9 of kDibStretchBlt in the player. The source position is 0,
    // 0 because the DIB holds just the copied area.
    for (int v : {area.height(), area.width(), 0, 0, height, width, y, x}) {
        words.push_back(W(v));
    }
    AddBytes(words, dib.data(), dib.size());
    return Record(metafile::kDibStretchBlt, words);
}

int MetafileRecorder::StretchDIBits(int x, int y, int width, int height, int xSrc, int ySrc, int srcWidth,
                                    int srcHeight, const uint8_t* packedDib, size_t size, RasterOp3 rop) {
    // The DIB is checked before it is recorded, since the player refuses a whole metafile over one
    // bad bitmap.
    if (CheckPackedDib(packedDib, size) != DibError::None) {
        return 0;
    }
    Words words;
    AddRop(words, rop);
    words.push_back(0); // RGB colours
    // The one word before these values moves them to words 3 to 10, and the DIB starts at word 11,
    // where the player looks for it.
    for (int v : {srcHeight, srcWidth, ySrc, xSrc, height, width, y, x}) {
        words.push_back(W(v));
    }
    AddBytes(words, packedDib, size);
    // The number of source rows stands for the rows copied; its sign is dropped because a negative
    // height only mirrors the image. 0 means that nothing was recorded.
    return Record(metafile::kStretchDib, words) ? std::abs(srcHeight) : 0;
}

bool MetafileRecorder::TextOut(int x, int y, const char* text, size_t count) {
    // A null text is accepted only with a count of 0.
    if ((text == nullptr && count > 0) || count > 0x7FFF) {
        return false;
    }
    Words words{uint16_t(count)};
    AddBytes(words, reinterpret_cast<const uint8_t*>(text), count);
    // The position follows the text, so the player has to compute its place from the padded length
    // of the text.
    words.push_back(W(y));
    words.push_back(W(x));
    if (!Record(metafile::kTextOut, words)) {
        return false;
    }
    // The current position moves as it does on a device.
    if ((GetTextAlign() & kTextAlignUpdateCp) != 0) {
        DeviceContext::TextOut(x, y, text, count);
    }
    return true;
}

bool MetafileRecorder::ExtTextOut(int x, int y, uint32_t options, const Rect* rect, const char* text,
                                  size_t count, const int* dx) {
    if ((text == nullptr && count > 0) || count > 0x7FFF) {
        return false;
    }
    // The player takes these two bits as the sign that four rectangle words follow. They are
    // therefore cleared when there is no rectangle, and a rectangle given without either of them
    // is not written.
    uint32_t withRect = rect != nullptr ? options & (kEtoOpaque | kEtoClipped) : 0;
    Words words{W(y), W(x), uint16_t(count), uint16_t(withRect | (options & ~(kEtoOpaque | kEtoClipped)))};
    if (withRect != 0) {
        // Written left first, not reversed, as the player reads it.
        for (int v : {rect->left, rect->top, rect->right, rect->bottom}) {
            words.push_back(W(v));
        }
    }
    AddBytes(words, reinterpret_cast<const uint8_t*>(text), count);
    // One advance per character follows the padded text. With a null dx none are written, and the
    // player then passes null as well.
    for (size_t i = 0; dx != nullptr && i < count; ++i) {
        words.push_back(W(dx[i]));
    }
    if (!Record(metafile::kExtTextOut, words)) {
        return false;
    }
    if ((GetTextAlign() & kTextAlignUpdateCp) != 0) {
        DeviceContext::ExtTextOut(x, y, options, rect, text, count, dx);
    }
    return true;
}

// Puts a placeable header in front of a finished metafile, whose bytes are appended unchanged.
std::vector<uint8_t> AddPlaceableHeader(const std::vector<uint8_t>& bits, const Rect& bounds,
                                        uint16_t unitsPerInch) {
    std::vector<uint8_t> out;
    AddU32(out, metafile::kPlaceableKey);
    AddU16(out, 0);
    for (int v : {bounds.left, bounds.top, bounds.right, bounds.bottom}) {
        AddU16(out, W(v));
    }
    AddU16(out, unitsPerInch);
    AddU32(out, 0);
    uint16_t checksum = 0;
    // At this point out holds 20 bytes, and the checksum is the XOR of those ten words. It has to
    // be computed after the last field and before it is appended itself, because ReadHeaders
    // compares the same ten words with the word at offset 20.
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        checksum ^= uint16_t(out[i] | (out[i + 1] << 8));
    }
    AddU16(out, checksum);
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

} // namespace platform
