// The metafile player: every header field, record size, parameter count and object index is checked
// against the data before it is used; a metafile is played only after all of it checked.
#include "platform/Dib.h"
#include "platform/Metafile.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Builds the value from single bytes, low byte first, so neither the alignment of the data nor the
// byte order of the host matters: the bytes 34 12 (hex) give 0x1234.
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t U32(const uint8_t* p) {
    // The upper half is widened before the shift, since a uint16_t would be promoted to int and
    // could be shifted into its sign bit.
    return uint32_t(U16(p)) | (uint32_t(U16(p + 2)) << 16);
}

// The parameter words of one record.
struct Params {
    // Points into the caller's metafile and owns nothing. The accessors below do no range checks,
    // so Play must compare words with what a record needs before it reads a parameter.
    const uint8_t* data = nullptr;
    size_t words = 0;
    uint16_t U(size_t i) const { return U16(data + 2 * i); }
    // The cast to int16_t restores the sign: 0xFFFB reads as -5.
    int S(size_t i) const { return int16_t(U(i)); }
    uint32_t Dword(size_t i) const { return uint32_t(U(i)) | (uint32_t(U(i + 1)) << 16); }
    const uint8_t* Bytes(size_t i) const { return data + 2 * i; }
    // Returns 0 when the index is at or past the end. A plain subtraction would wrap around to a
    // huge unsigned size there.
    size_t BytesFrom(size_t i) const { return i < words ? 2 * (words - i) : 0; }
};

// The height of a packed DIB (negative for top-down), or 0 when the header cannot be read.
int DibHeight(const uint8_t* dib, size_t size) {
    if (size < 12) {
        return 0;
    }
    uint32_t headerSize = U32(dib);
    // The 12-byte header form keeps a 16-bit height at offset 6; the longer forms keep a signed
    // 32-bit height at offset 8. The size test above covers both reads.
    if (headerSize == 12) {
        return int16_t(U16(dib + 6));
    }
    return size >= 12 ? int32_t(U32(dib + 8)) : 0;
}

// Holds the object table for one run through the records. With a null dc_ it only checks: object
// records still fill and empty the table, so that later indices can be verified, but nothing is
// drawn or selected.
class Player {
public:
    Player(DeviceContext* dc, size_t objectCount, uint64_t maxDibPixels)
        : dc_(dc), table_(objectCount), maxDibPixels_(maxDibPixels) {}

    MetafileError Play(uint16_t function, const Params& p);

private:
    MetafileError Insert(std::shared_ptr<const GdiObject> object) {
        // A new object takes the lowest empty slot. Create records carry no slot number, so this
        // rule alone decides which index later select and delete records must use.
        // MetafileRecorder picks slots in the same way, and the two have to stay in step.
        auto free = std::find(table_.begin(), table_.end(), nullptr);
        if (free == table_.end()) {
            return MetafileError::ObjectTableFull;
        }
        *free = std::move(object);
        return MetafileError::None;
    }
    MetafileError Object(const Params& p, std::shared_ptr<const GdiObject>* object) {
        if (p.words < 1) {
            return MetafileError::BadParameters;
        }
        size_t index = p.U(0);
        // An index can be wrong in two ways: past the table, or at a slot that was never filled or
        // has been emptied by a delete record. The size test must come first to keep the second
        // access in range.
        if (index >= table_.size() || !table_[index]) {
            return MetafileError::BadObjectIndex;
        }
        *object = table_[index];
        return MetafileError::None;
    }

    DeviceContext* dc_;
    // Sized once from the header's object count and never grown. An empty pointer marks a free
    // slot.
    std::vector<std::shared_ptr<const GdiObject>> table_;
    uint64_t maxDibPixels_;
};

// Minimum parameter words of the records that are played.
size_t MinimumWords(uint16_t function) {
    switch (function) {
    case metafile::kSaveDc:
    case metafile::kRealizePalette:
        return 0;
    case metafile::kSetBkMode:
    case metafile::kSetMapMode:
    case metafile::kSetRop2:
    case metafile::kSetPolyFillMode:
    case metafile::kSetTextAlign:
    case metafile::kRestoreDc:
    case metafile::kSelectObject:
    case metafile::kDeleteObject:
    case metafile::kSelectPalette:
    case metafile::kPolyline:
    case metafile::kPolygon:
    case metafile::kPolyPolygon:
    case metafile::kTextOut:
        return 1;
    case metafile::kSetBkColor:
    case metafile::kSetTextColor:
    case metafile::kSetWindowOrg:
    case metafile::kSetWindowExt:
    case metafile::kSetViewportOrg:
    case metafile::kSetViewportExt:
    case metafile::kOffsetWindowOrg:
    case metafile::kOffsetViewportOrg:
    case metafile::kLineTo:
    case metafile::kMoveTo:
    case metafile::kDibCreatePatternBrush:
    case metafile::kCreatePalette:
        return 2;
    case metafile::kCreateBrushIndirect:
    case metafile::kExcludeClipRect:
    case metafile::kIntersectClipRect:
    case metafile::kEllipse:
    case metafile::kRectangle:
    case metafile::kSetPixel:
    case metafile::kExtTextOut:
        return 4;
    case metafile::kCreatePenIndirect:
        return 5;
    case metafile::kPatBlt:
        return 6;
    case metafile::kArc:
    case metafile::kPie:
    case metafile::kChord:
    case metafile::kDibBitBlt:
        return 8;
    case metafile::kCreateFontIndirect:
        return 9;
    case metafile::kDibStretchBlt:
        return 10;
    case metafile::kStretchDib:
        return 11;
    default:
        return 0;
    }
}

// Works in stages whose order matters: minimum length, object records, checks of variable-length
// parts, the exit for a run without a device, and drawing last. Object records return from the
// first switch in both kinds of run. A new record with a variable part needs its check before the
// null-dc exit, or CheckMetafile will not see the error.
MetafileError Player::Play(uint16_t function, const Params& p) {
    if (p.words < MinimumWords(function)) {
        return MetafileError::BadParameters;
    }
    DeviceContext* dc = dc_;
    switch (function) {
    // ---- objects ----
    case metafile::kCreatePenIndirect: {
        // Only the low four bits choose the style, and values above 5 fall back to a solid pen, so
        // the enum never receives an unknown number. Word 2 is skipped; the colour takes words 3
        // and 4.
        int style = p.U(0) & 0x0F;
        return Insert(CreatePen(style <= 5 ? PenStyle(style) : PenStyle::Solid, p.S(1), p.Dword(3)));
    }
    case metafile::kCreateBrushIndirect: {
        uint16_t style = p.U(0);
        ColorRef color = p.Dword(1);
        if (style == 0) {
            return Insert(CreateSolidBrush(color));
        }
        // Hatch numbers above 5 are lowered to 5, the last style. Styles other than 0 and 2 get
        // the null brush, which still fills a slot and keeps the numbering of later objects right.
        if (style == 2) {
            return Insert(CreateHatchBrush(HatchStyle(std::min<uint16_t>(p.U(3), 5)), color));
        }
        return Insert(GetStockBrush(StockObject::NullBrush));
    }
    case metafile::kDibCreatePatternBrush: {
        BrushPtr brush;
        if (p.U(0) == 5) {
            // The check pass only checks the bitmap; the brush is made when the record is played.
            if (CheckPackedDib(p.Bytes(2), p.BytesFrom(2), std::min(maxDibPixels_, kDibBrushMaxPixels)) !=
                DibError::None) {
                return MetafileError::BadData;
            }
            // Without a device the null brush takes the slot, so the table fills exactly as it
            // will when the record is played. CreateDibPatternBrush is called only with a device
            // and may still fail then.
            brush = dc_ ? CreateDibPatternBrush(p.Bytes(2), p.BytesFrom(2))
                        : GetStockBrush(StockObject::NullBrush);
            if (!brush) {
                return MetafileError::BadData;
            }
        } else {
            brush = GetStockBrush(StockObject::NullBrush); // a device-dependent pattern: not drawn
        }
        return Insert(brush);
    }
    case metafile::kCreatePatternBrush:
        return Insert(GetStockBrush(StockObject::NullBrush));
    case metafile::kCreateFontIndirect: {
        LogFont lf;
        lf.height = p.S(0);
        lf.width = p.S(1);
        lf.escapement = p.S(2);
        lf.orientation = p.S(3);
        lf.weight = p.S(4);
        // The eight byte-sized fields fill words 5 to 8, which the minimum of 9 words guarantees.
        // The face name starts at word 9 and may be missing altogether.
        const uint8_t* b = p.Bytes(5);
        lf.italic = b[0] != 0;
        lf.underline = b[1] != 0;
        lf.strikeOut = b[2] != 0;
        lf.charSet = b[3];
        lf.outPrecision = b[4];
        lf.clipPrecision = b[5];
        lf.quality = b[6];
        lf.pitchAndFamily = b[7];
        const char* face = reinterpret_cast<const char*>(p.Bytes(9));
        size_t available = std::min<size_t>(p.BytesFrom(9), 32);
        // The name may end at a zero byte, after 32 bytes or at the end of the record, whichever
        // comes first. strnlen keeps an unterminated name from being read past the record.
        lf.faceName.assign(face, strnlen(face, available));
        return Insert(CreateFontIndirect(lf));
    }
    case metafile::kCreatePalette: {
        size_t count = p.U(1);
        // Each entry takes two words after the two leading ones, so 3 entries need 8 words. An
        // empty palette is refused.
        if (p.words < 2 + 2 * count || count == 0) {
            return MetafileError::BadParameters;
        }
        std::vector<PaletteEntry> entries(count);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* e = p.Bytes(2 + 2 * i);
            entries[i] = {e[0], e[1], e[2], e[3]};
        }
        return Insert(CreatePalette(entries));
    }
    case metafile::kCreateRegion:
        return Insert(std::make_shared<Region>()); // holds its slot; selecting it does not clip
    case metafile::kDeleteObject: {
        std::shared_ptr<const GdiObject> object;
        MetafileError e = Object(p, &object);
        if (e == MetafileError::None) {
            // Frees the slot for reuse: the next create record gets it unless a lower one is
            // empty. Only the table's own reference is dropped.
            table_[p.U(0)].reset();
        }
        return e;
    }
    case metafile::kSelectObject:
    case metafile::kSelectPalette: {
        std::shared_ptr<const GdiObject> object;
        MetafileError e = Object(p, &object);
        // Without a device the record is finished once its index has proved valid.
        if (e != MetafileError::None || dc == nullptr) {
            return e;
        }
        // The kind of the stored object decides the call, not the record's function, because
        // select records of both types arrive here. A region falls to the default and is ignored.
        switch (object->Kind()) {
        case GdiObjectKind::Pen:
            dc->SelectObject(std::static_pointer_cast<const Pen>(object));
            break;
        case GdiObjectKind::Brush:
            dc->SelectObject(std::static_pointer_cast<const Brush>(object));
            break;
        case GdiObjectKind::Font:
            dc->SelectObject(std::static_pointer_cast<const Font>(object));
            break;
        case GdiObjectKind::Palette:
            dc->SelectPalette(
                std::const_pointer_cast<Palette>(std::static_pointer_cast<const Palette>(object)), false);
            break;
        default:
            break;
        }
        return MetafileError::None;
    }
    default:
        break;
    }

    // Parameter checks of the drawing records, before anything is drawn.
    size_t textWords = 0;
    size_t extRectWords = 0;
    switch (function) {
    case metafile::kPolyline:
    case metafile::kPolygon:
        // One count word and two words per point: 3 points need 7 words.
        if (p.words < 1 + 2 * size_t(p.U(0))) {
            return MetafileError::BadParameters;
        }
        break;
    case metafile::kPolyPolygon: {
        size_t n = p.U(0);
        // The counts themselves must lie inside the record before they can be added up. Only then
        // can the second test ask for the points: counts of 3 and 4 need 1 + 2 + 14 = 17 words.
        if (p.words < 1 + n) {
            return MetafileError::BadParameters;
        }
        size_t total = 0;
        for (size_t i = 0; i < n; ++i) {
            total += p.U(1 + i);
        }
        if (p.words < 1 + n + 2 * total) {
            return MetafileError::BadParameters;
        }
        break;
    }
    case metafile::kTextOut:
        // Text is padded to whole words, so 5 characters take 3. The other three words are the
        // count, y and x.
        textWords = (size_t(p.U(0)) + 1) / 2;
        if (p.words < 3 + textWords) {
            return MetafileError::BadParameters;
        }
        break;
    case metafile::kExtTextOut:
        textWords = (size_t(p.U(2)) + 1) / 2;
        // The four rectangle words exist only when one of these two options is set. Their presence
        // shifts the text and the character advances behind them, so the drawing code below uses
        // the same value.
        extRectWords = (p.U(3) & (kEtoOpaque | kEtoClipped)) != 0 ? 4 : 0;
        if (p.words < 4 + extRectWords + textWords) {
            return MetafileError::BadParameters;
        }
        break;
    case metafile::kDibBitBlt:
    case metafile::kDibStretchBlt:
    case metafile::kStretchDib: {
        // Without a bitmap a blit record holds one reserved word more than its fixed part.
        size_t fixed = function == metafile::kDibBitBlt ? 8 : function == metafile::kDibStretchBlt ? 10 : 11;
        // The exact length tells the two forms apart: a kDibBitBlt record of 9 words has no
        // bitmap, and any other length must hold a valid DIB from word 8 on. A kStretchDib record
        // has no form without a bitmap.
        bool withBitmap = function == metafile::kStretchDib || p.words != fixed + 1;
        if (withBitmap && CheckPackedDib(p.Bytes(fixed), p.BytesFrom(fixed), maxDibPixels_) != DibError::None) {
            return MetafileError::BadData;
        }
        break;
    }
    default:
        break;
    }
    // A check run ends here. The drawing code below reads parameters without further length tests
    // and relies on everything above.
    if (dc == nullptr) {
        return MetafileError::None;
    }

    switch (function) {
    case metafile::kSaveDc:
        dc->SaveDC();
        break;
    case metafile::kRestoreDc:
        // The number is read as signed, because GDI uses negative values to count back from the
        // latest saved state.
        dc->RestoreDC(p.S(0));
        break;
    case metafile::kRealizePalette:
        dc->RealizePalette();
        break;
    case metafile::kSetBkMode:
        dc->SetBkMode(BackgroundMode(p.U(0)));
        break;
    case metafile::kSetMapMode:
        dc->SetMapMode(MapMode(p.U(0)));
        break;
    case metafile::kSetRop2:
        dc->SetRop2(RasterOp2(p.U(0)));
        break;
    case metafile::kSetPolyFillMode:
        dc->SetPolyFillMode(FillMode(p.U(0)));
        break;
    case metafile::kSetTextAlign:
        dc->SetTextAlign(p.U(0));
        break;
    case metafile::kSetBkColor:
        dc->SetBkColor(p.Dword(0));
        break;
    case metafile::kSetTextColor:
        dc->SetTextColor(p.Dword(0));
        break;
    case metafile::kSetWindowOrg:
        // Coordinates are stored last parameter first, so y is word 0 and x is word 1. The same
        // reversal holds for the clip, shape and blit records below.
        dc->SetWindowOrg(p.S(1), p.S(0));
        break;
    case metafile::kSetWindowExt:
        dc->SetWindowExt(p.S(1), p.S(0));
        break;
    case metafile::kSetViewportOrg:
        dc->SetViewportOrg(p.S(1), p.S(0));
        break;
    case metafile::kSetViewportExt:
        dc->SetViewportExt(p.S(1), p.S(0));
        break;
    case metafile::kOffsetWindowOrg:
        dc->OffsetWindowOrg(p.S(1), p.S(0));
        break;
    case metafile::kOffsetViewportOrg:
        dc->OffsetViewportOrg(p.S(1), p.S(0));
        break;
    case metafile::kIntersectClipRect:
        dc->IntersectClipRect(p.S(3), p.S(2), p.S(1), p.S(0));
        break;
    case metafile::kExcludeClipRect:
        dc->ExcludeClipRect(p.S(3), p.S(2), p.S(1), p.S(0));
        break;
    case metafile::kMoveTo:
        dc->MoveTo(p.S(1), p.S(0));
        break;
    case metafile::kLineTo:
        dc->LineTo(p.S(1), p.S(0));
        break;
    case metafile::kPolyline:
    case metafile::kPolygon: {
        std::vector<Point> points(p.U(0));
        for (size_t i = 0; i < points.size(); ++i) {
            // Point lists are the exception to the reversed order: each point stores x before y,
            // starting right after the count.
            points[i] = {p.S(1 + 2 * i), p.S(2 + 2 * i)};
        }
        if (function == metafile::kPolyline) {
            dc->Polyline(points.data(), points.size());
        } else {
            dc->Polygon(points.data(), points.size());
        }
        break;
    }
    case metafile::kPolyPolygon: {
        size_t n = p.U(0);
        std::vector<int> counts(n);
        size_t total = 0;
        for (size_t i = 0; i < n; ++i) {
            counts[i] = p.U(1 + i);
            total += size_t(counts[i]);
        }
        std::vector<Point> points(total);
        for (size_t i = 0; i < total; ++i) {
            // The points follow the count word and all n polygon sizes. With n = 2 the first point
            // is in words 3 and 4.
            points[i] = {p.S(1 + n + 2 * i), p.S(2 + n + 2 * i)};
        }
        dc->PolyPolygon(points.data(), counts.data(), n);
        break;
    }
    case metafile::kRectangle:
        dc->Rectangle(p.S(3), p.S(2), p.S(1), p.S(0));
        break;
    case metafile::kEllipse:
        dc->Ellipse(p.S(3), p.S(2), p.S(1), p.S(0));
        break;
    case metafile::kArc:
    case metafile::kPie:
    case metafile::kChord: {
        int v[8];
        for (int i = 0; i < 8; ++i) {
            v[i] = p.S(size_t(7 - i)); // left, top, right, bottom, xStart, yStart, xEnd, yEnd
        }
        if (function == metafile::kArc) {
            dc->Arc(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        } else if (function == metafile::kPie) {
            dc->Pie(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        } else {
            dc->Chord(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        }
        break;
    }
    case metafile::kSetPixel:
        dc->SetPixel(p.S(3), p.S(2), p.Dword(0));
        break;
    case metafile::kTextOut:
        // The position comes after the padded text: with 5 characters the text takes words 1 to 3,
        // y is word 4 and x is word 5. The count passed on is the true one, without the padding
        // byte.
        dc->TextOut(p.S(2 + textWords), p.S(1 + textWords), reinterpret_cast<const char*>(p.Bytes(1)),
                    p.U(0));
        break;
    case metafile::kExtTextOut: {
        size_t count = p.U(2);
        uint32_t options = p.U(3);
        Rect rect;
        if (extRectWords != 0) {
            // Unlike the rectangles of the shape records, this one is stored in its natural order,
            // left first.
            rect = {p.S(4), p.S(5), p.S(6), p.S(7)};
        }
        size_t dxAt = 4 + extRectWords + textWords;
        std::vector<int> dx;
        // The advances are optional. They are used only when there is one for every character; a
        // shorter tail is ignored and a null pointer is passed instead.
        if (p.words >= dxAt + count) {
            for (size_t i = 0; i < count; ++i) {
                dx.push_back(p.S(dxAt + i));
            }
        }
        dc->ExtTextOut(p.S(1), p.S(0), options, extRectWords != 0 ? &rect : nullptr,
                       reinterpret_cast<const char*>(p.Bytes(4 + extRectWords)), count,
                       dx.empty() ? nullptr : dx.data());
        break;
    }
    case metafile::kPatBlt:
        dc->PatBlt(p.S(5), p.S(4), p.S(3), p.S(2), p.Dword(0));
        break;
    case metafile::kDibBitBlt:
    case metafile::kDibStretchBlt: {
        bool stretch = function == metafile::kDibStretchBlt;
        size_t fixed = stretch ? 10 : 8;
        RasterOp3 rop = p.Dword(0);
        if (p.words == fixed + 1) {
            // No bitmap: the reserved word sits before the destination.
            size_t d = fixed - 3;
            dc->PatBlt(p.S(d + 3), p.S(d + 2), p.S(d + 1), p.S(d), rop);
            break;
        }
        // The plain form has no separate destination size, so its single height and width serve
        // for both sides and the two forms can share one StretchDIBits call.
        int srcHeight = stretch ? p.S(2) : p.S(4);
        int srcWidth = stretch ? p.S(3) : p.S(5);
        int ySrc = stretch ? p.S(4) : p.S(2);
        int xSrc = stretch ? p.S(5) : p.S(3);
        int destHeight = stretch ? p.S(6) : srcHeight;
        int destWidth = stretch ? p.S(7) : srcWidth;
        int yDest = stretch ? p.S(8) : p.S(6);
        int xDest = stretch ? p.S(9) : p.S(7);
        const uint8_t* dib = p.Bytes(fixed);
        size_t dibSize = p.BytesFrom(fixed);
        // The source of a blit counts from the top row; a bottom-up DIB counts from its bottom row.
        int height = DibHeight(dib, dibSize);
        if (height > 0) {
            // For a 100-row bottom-up DIB, 30 rows from row 10 below the top start at 100 - 10 -
            // 30 = 60 above the bottom. Top-down DIBs, with a negative height, keep the value as
            // it is.
            ySrc = height - ySrc - srcHeight;
        }
        dc->StretchDIBits(xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, dib, dibSize,
                          rop);
        break;
    }
    case metafile::kStretchDib:
        // The source row is passed on unconverted, unlike in the two blit records above. Word 2 is
        // skipped.
        dc->StretchDIBits(p.S(10), p.S(9), p.S(8), p.S(7), p.S(6), p.S(5), p.S(4), p.S(3), p.Bytes(11),
                          p.BytesFrom(11), p.Dword(0));
        break;
    default:
        break; // records this system does not act on
    }
    return MetafileError::None;
}

struct Framing {
    size_t first = 0; // offset of the first record
    size_t end = 0;   // end of the records as the header gives it
    MetafileInfo info;
};

// Steps over an optional placeable header, then validates the standard one. On success the record
// range in framing lies wholly inside the data, which the loop in Run depends on for its own
// reads.
MetafileError ReadHeaders(const uint8_t* data, size_t size, Framing* framing) {
    if (data == nullptr) {
        return MetafileError::Truncated;
    }
    MetafileInfo& info = framing->info;
    size_t offset = 0;
    if (size >= 4 && U32(data) == metafile::kPlaceableKey) {
        if (size < metafile::kPlaceableSize) {
            return MetafileError::Truncated;
        }
        uint16_t checksum = 0;
        // XORs the ten words before the checksum, which itself sits at offset 20.
        // AddPlaceableHeader computes it in the same way.
        for (size_t i = 0; i < 20; i += 2) {
            checksum ^= U16(data + i);
        }
        if (checksum != U16(data + 20)) {
            return MetafileError::BadPlaceable;
        }
        info.placeable = true;
        info.bounds = {int16_t(U16(data + 6)), int16_t(U16(data + 8)), int16_t(U16(data + 10)),
                       int16_t(U16(data + 12))};
        info.unitsPerInch = U16(data + 14);
        offset = metafile::kPlaceableSize;
    }
    // The subtraction cannot wrap: offset is either 0 or the placeable size that has just been
    // compared with size.
    if (size - offset < metafile::kHeaderSize) {
        return MetafileError::Truncated;
    }
    const uint8_t* h = data + offset;
    info.type = U16(h);
    info.version = U16(h + 4);
    info.sizeWords = U32(h + 6);
    info.objectCount = U16(h + 10);
    info.maxRecordWords = U32(h + 12);
    if ((info.type != 1 && info.type != 2) || U16(h + 2) != 9 ||
        (info.version != 0x100 && info.version != 0x300)) {
        return MetafileError::BadHeader;
    }
    // Doubled in 64 bits, so a word count above 2^31 cannot wrap to a small number and pass the
    // test. The range must hold at least one minimal record of 6 bytes, and data behind the stated
    // size is tolerated but never read.
    uint64_t bytes = uint64_t(info.sizeWords) * 2;
    if (bytes < metafile::kHeaderSize + 6 || bytes > size - offset) {
        return MetafileError::BadSize;
    }
    framing->first = offset + metafile::kHeaderSize;
    framing->end = offset + size_t(bytes);
    return MetafileError::None;
}

// Walks the records once with a fresh object table, either checking only (dc null) or drawing. It
// stops at the first error.
MetafileError Run(DeviceContext* dc, const uint8_t* data, size_t size,
                  const std::function<bool(uint16_t)>& filter, MetafileInfo* info, uint64_t maxDibPixels) {
    Framing framing;
    MetafileError e = ReadHeaders(data, size, &framing);
    if (e != MetafileError::None) {
        return e;
    }
    Player player(dc, framing.info.objectCount, maxDibPixels);
    size_t pos = framing.first;
    size_t records = 0;
    while (true) {
        // Every record needs 6 bytes for its size and function. Stopping exactly at the end means
        // the end record is absent; 1 to 5 bytes left over mean the data was cut off.
        if (framing.end - pos < 6) {
            return pos == framing.end ? MetafileError::NoEndRecord : MetafileError::Truncated;
        }
        uint32_t words = U32(data + pos);
        uint16_t function = U16(data + pos + 4);
        // A size below 3 words could not even cover the record's own header, and 0 would keep the
        // loop on the same spot forever. The header's largest record size is enforced as well.
        if (words < 3 || uint64_t(words) * 2 > framing.end - pos || words > framing.info.maxRecordWords) {
            return MetafileError::BadRecordSize;
        }
        ++records;
        if (function == metafile::kEof) {
            break;
        }
        Params params{data + pos + 6, size_t(words) - 3};
        // A record turned down by the filter skips Play and all its parameter checks, though its
        // size has been verified. A skipped create record fills no slot, which changes the
        // numbering that later records meet.
        if (!filter || filter(function)) {
            e = player.Play(function, params);
            if (e != MetafileError::None) {
                return e;
            }
        }
        pos += size_t(words) * 2;
    }
    // The caller's info is written only after the end record was reached, so on an error it keeps
    // its former contents. The count includes the end record.
    if (info != nullptr) {
        *info = framing.info;
        info->recordCount = records;
    }
    return MetafileError::None;
}

} // namespace

// Returns string literals, which the caller must not free. The text after the switch answers for
// values outside the enumeration.
const char* MetafileErrorText(MetafileError error) {
    switch (error) {
    case MetafileError::None:
        return "no error";
    case MetafileError::Truncated:
        return "the metafile is truncated";
    case MetafileError::BadHeader:
        return "the metafile header is not valid";
    case MetafileError::BadPlaceable:
        return "the placeable header's checksum is wrong";
    case MetafileError::BadSize:
        return "the metafile's size disagrees with its data";
    case MetafileError::BadRecordSize:
        return "a record has an impossible size";
    case MetafileError::BadParameters:
        return "a record is too short for its parameters";
    case MetafileError::BadObjectIndex:
        return "a record names an object that does not exist";
    case MetafileError::ObjectTableFull:
        return "the metafile makes more objects than its table holds";
    case MetafileError::NoEndRecord:
        return "the metafile has no end record";
    case MetafileError::BadData:
        return "a record holds data that does not hold together";
    }
    return "unknown metafile error";
}

// Passes an empty filter, so no record is exempt from the checks.
MetafileError CheckMetafile(const uint8_t* data, size_t size, MetafileInfo* info, uint64_t maxDibPixels) {
    return Run(nullptr, data, size, {}, info, maxDibPixels);
}

// Runs twice, first without a device, so a malformed record is found before anything is drawn. The
// filter is asked again in the second run and should give the same answers, or the check will have
// covered other records than those played. An error from the second run can leave earlier records
// already drawn.
MetafileError PlayMetafile(DeviceContext& dc, const uint8_t* data, size_t size,
                           const std::function<bool(uint16_t function)>& filter, uint64_t maxDibPixels) {
    MetafileError e = Run(nullptr, data, size, filter, nullptr, maxDibPixels);
    if (e != MetafileError::None) {
        return e;
    }
    return Run(&dc, data, size, filter, nullptr, maxDibPixels);
}

} // namespace platform
