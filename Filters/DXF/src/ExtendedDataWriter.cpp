// The extended-data encoding of custom entities on export.
#include "ExtendedDataWriter.h"

#include "DxfRecords.h"

#include "Records.h"
#include "kddb/BrushStyle.h"
#include "kddb/Drawing.h"
#include "kddb/EED.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Vertex.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace dxf {

namespace {

// Written as the 1001 item ahead of a section; DxfForm puts "ACAD" in its place in the text form.
constexpr const char* kApplication = "KDAD";
constexpr uint16_t kTypeReal = 5;   // VT_R8
constexpr uint16_t kTypeShort = 18; // VT_UI2

// The names serve twice: each is written as the 1000 item that opens a section, and StartSection
// also looks up the regeneration method by it. Changing one therefore changes both the output and
// the property lookup. An unknown letter gives null, which StartSection refuses before anything is
// written.
const char* SectionName(char letter) {
    switch (letter) {
    case 'A':
        return "KDW25DIMLEAD";
    case 'C':
        return "KDW30CURVE";
    case 'G':
        return "ACAD_KDW25GROUP";
    case 'H':
        return "KDW25BRUSH";
    case 'L':
        return "KDW25DBLLINE";
    case 'P':
        return "KDW30POINT";
    default:
        return nullptr;
    }
}

// Tells by code alone that an item's stored data is a Vertex, which ItemPoint and DxfForm rely on
// before they cast it. AddItem is narrower and takes only 1010 to 1013.
bool IsPoint(uint16_t code) {
    return (code >= 1010 && code <= 1013) || (code >= 1020 && code <= 1023) || (code >= 1030 && code <= 1033);
}

} // namespace

ExtendedDataWriter::ExtendedDataWriter(App* app, Drawing* drawing) : app_(app), drawing_(drawing) {}

ExtendedDataWriter::~ExtendedDataWriter() {
    Dispose();
}

// Drops the pending sequence and any walk over it. items_ points into the data of pending_ and
// walkTable_ may be the same table, so both are cleared along with the graphic and are never freed
// on their own. Calling it again does nothing more.
void ExtendedDataWriter::Dispose() {
    if (pending_) {
        GraphicDispose(&pending_);
    }
    pending_ = nullptr;
    items_ = nullptr;
    walkTable_ = nullptr;
    walking_ = false;
    cursor_ = 0;
    current_ = 0;
}

// Disposing first also ends a walk in progress, so the next NextItem starts at the first item of
// the new sequence. When the table is missing, the half-made graphic goes too, and items_ is set
// only while pending_ is.
bool ExtendedDataWriter::Begin() {
    Dispose();
    pending_ = GraphicNewEx(GK_EED, nullptr, 1);
    items_ = pending_ ? static_cast<Table*>(pending_->data) : nullptr;
    if (!items_) {
        Dispose();
        return false;
    }
    return true;
}

// The code decides how value is read, so the pointer must match it: a double for 1040 to 1042, an
// int32_t for 1070 and 1071. Passing a float or a uint16_t there would read past the variable. A
// null value or a call before Begin adds nothing.
bool ExtendedDataWriter::AddItem(uint16_t code, const void* value) {
    if (!items_ || !value) {
        return false;
    }
    if (code >= 1000 && code <= 1005) {
        // 1002 is split off from the string codes because its value points to a single character
        // without a terminator, such as the local '{' in WriteBrush.
        if (code == 1002) {
            return EEDNew(items_, code, EEDFromPtr(code, value, nullptr, EED_BINARY)) != 0;
        }
        return AddText(code, static_cast<const char*>(value));
    }
    if (code >= 1040 && code <= 1042) {
        // The engine item is built from a float, so about seven significant digits survive:
        // 1234.56789 is kept as roughly 1234.5679.
        const auto narrow = static_cast<float>(*static_cast<const double*>(value));
        return EEDNew(items_, code, EEDFromPtr(code, &narrow, nullptr, EED_BINARY)) != 0;
    }
    if (code == 1070 || code == 1071) {
        return AddInteger(code, *static_cast<const int32_t*>(value));
    }
    if (code >= 1010 && code <= 1013) {
        Vertex* copy = VertexNewFromEx(static_cast<const Vertex*>(value));
        if (!copy) {
            return false;
        }
        // The table holds the copy once EEDNew succeeds; only when it fails is the copy still ours
        // to free.
        if (!EEDNew(items_, code, copy)) {
            VertexDispose(&copy);
            return false;
        }
        return true;
    }
    return false;
}

bool ExtendedDataWriter::AddText(uint16_t code, const char* text) {
    void* stored = EEDFromPtr(code, text, nullptr, EED_BINARY);
    if (!stored) {
        return false;
    }
    // As with points, the stored text belongs to the table only after EEDNew accepts it, so a
    // refused one is freed here.
    if (!EEDNew(items_, code, stored)) {
        KDDBDispose(stored);
        return false;
    }
    return true;
}

bool ExtendedDataWriter::AddInteger(uint16_t code, int32_t value) {
    return EEDNew(items_, code, EEDFromPtr(code, &value, nullptr, EED_BINARY)) != 0;
}

bool ExtendedDataWriter::AddReal(double value) {
    return AddItem(1040, &value);
}

bool ExtendedDataWriter::AddPoint(const Vertex& vertex) {
    return AddItem(1010, &vertex);
}

// Property numbers count from the method's own base: with a base of 100, number 2 asks for id 102.
// The type in vt must agree with the variable behind value, kTypeReal with a double and kTypeShort
// with a uint16_t.
bool ExtendedDataWriter::Property(TableEntryID method, Graphic* graphic, uint32_t number, uint16_t vt, void* value) {
    const auto id = static_cast<uint32_t>(RegenMethodGetBaseID(app_, method)) + number;
    return RegenMethodGetProperty(app_, method, graphic, id, vt, value) != 0;
}

// Writes a fixed order of items: info string, closed flag, pen colour, scale, width, line style
// name, layer name, vertex count, then flags and point for each vertex. A reader can tell the
// items apart only by position, as codes repeat, so the order must not change. The && chain stops
// at the first item that fails.
bool ExtendedDataWriter::WriteGraphicBlock(Graphic* graphic) {
    char info[256] = "";
    GraphicGetInfoString(graphic, info, sizeof info);
    char style[32] = "";
    LineStyleGetName(LineStyleGetHandle(drawing_), GraphicGetPenStyle(graphic), style, sizeof style);
    char layer[64] = "";
    LayerGetName(drawing_, GraphicGetLayer(graphic), layer, sizeof layer);
    // Counted over the same range, 0 to 0xFFFF, that the loop below walks, so the number announced
    // matches the pairs that follow. Three vertices give 1071 with 3 and then six items.
    const auto count = static_cast<int32_t>(GraphicVertexCount(graphic, 0, 0xFFFF));
    bool ok = AddText(1000, info) && AddInteger(1070, graphic->closed ? 1 : 0) &&
              AddInteger(1071, static_cast<int32_t>(GraphicGetPenColor(graphic))) &&
              AddReal(GraphicGetPenScale(graphic)) && AddReal(GraphicGetPenWidth(graphic)) &&
              AddText(1000, style) && AddText(1000, layer) && AddInteger(1071, count);
    Vertex* cursor = nullptr;
    for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF); ok && v;
         v = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF)) {
        ok = AddInteger(1071, v->flags) && AddPoint(*v);
    }
    return ok;
}

// Writes a complete section with its own name and braces, which is why both StartSection and
// AppendBrushSection can use it as it is. The 1001 item is left to the caller. On failure the
// items already added stay in the sequence.
bool ExtendedDataWriter::WriteBrush(Graphic* graphic) {
    Table* brushes = DrawingGetTable(drawing_, "_BrushStyles_");
    const uint16_t style = GraphicGetBrushStyle(graphic);
    char name[32] = "";
    BrushStyleGetName(brushes, style, name, 31);
    const char open = '{';
    const char close = '}';
    if (!AddText(1000, SectionName('H')) || !AddItem(1002, &open) || !AddText(1000, name)) {
        return false;
    }
    const uint16_t flags = BrushStyleGetFlags(brushes, style);
    const auto colour = static_cast<int32_t>(GraphicGetBrushColor(graphic));
    const int32_t winding = GraphicGetBrushWinding(graphic);
    bool ok = true;
    // The brush style decides how many items follow its name. Style 1, or flags 2, gives colour
    // and winding; flags 3 adds the cross setting, scale and angle in degrees; other styles give
    // the winding alone. Style 1 is tested first, so it takes the short form whatever its flags
    // are.
    if (style == 1 || ((flags & 0x2) && !(flags & 0x1))) {
        ok = AddInteger(1071, colour) && AddInteger(1070, winding);
    } else if ((flags & 0x2) && (flags & 0x1)) {
        ok = AddInteger(1071, colour) && AddInteger(1070, winding) &&
             AddInteger(1070, GraphicGetHatchCross(graphic)) && AddReal(GraphicGetBrushScale(graphic)) &&
             AddReal(GraphicGetBrushAngle(graphic) * kRadiansToDegrees);
    } else {
        ok = AddInteger(1070, winding);
    }
    return ok && AddItem(1002, &close);
}

bool ExtendedDataWriter::StartSection(char letter, Graphic* graphic) {
    if (!Begin()) {
        return false;
    }
    // No application name is written here, so the caller fills the sequence from its first item
    // through AddItem. The graphic may be null in this case only.
    if (letter == 0) {
        return true;
    }
    const char* section = SectionName(letter);
    if (!section || !graphic) {
        return false;
    }
    if (!AddText(1001, kApplication)) {
        return false;
    }
    // The brush section writes its own name and braces, so it has to leave before the shared
    // opening below, or they would appear twice.
    if (letter == 'H') {
        return WriteBrush(graphic);
    }
    const char open = '{';
    const char close = '}';
    if (!AddText(1000, section) || !AddItem(1002, &open)) {
        return false;
    }
    // The section name is also the name of the regeneration method whose properties are read
    // below. The results of Property are not checked, so a property that cannot be read is
    // expected to leave the zero its variable starts with.
    const TableEntryID method = RegenMethodFromName(app_, section);
    switch (letter) {
    case 'L': {
        double width = 0.0;
        uint16_t alignment = 0, startCap = 0, endCap = 0;
        Property(method, graphic, 1, kTypeReal, &width);
        Property(method, graphic, 2, kTypeShort, &alignment);
        Property(method, graphic, 3, kTypeShort, &startCap);
        Property(method, graphic, 4, kTypeShort, &endCap);
        if (!AddReal(width) || !AddInteger(1070, alignment) || !AddInteger(1070, startCap) ||
            !AddInteger(1070, endCap) || !WriteGraphicBlock(graphic)) {
            return false;
        }
        Graphic* cursor = nullptr;
        for (Graphic* child = GraphicFirst(graphic, &cursor, 0, GF_NORMAL); child;
             child = GraphicNext(graphic, &cursor, 0, GF_NORMAL)) {
            // Kept children are graphics of their own: not the generated form, nor the property
            // record or extended data the entity carries.
            const bool kept = !(prGraphicGetFlags(child) & GF_GENERATED) && child->kind != GK_DATA && child->kind != GK_EED;
            // Each kept child is announced by a 1070 item of 2, and a 3 ends the list. Two kept
            // children give 2, block, 2, block, 3; none gives just the 3. A reader needs no count
            // in advance.
            if (kept && (!AddInteger(1070, 2) || !WriteGraphicBlock(child))) {
                return false;
            }
        }
        if (!AddInteger(1070, 3)) {
            return false;
        }
        break;
    }
    case 'C': {
        uint16_t segments = 0, frame = 0, kind = 0;
        Property(method, graphic, 1, kTypeShort, &segments);
        Property(method, graphic, 2, kTypeShort, &frame);
        Property(method, graphic, 3, kTypeShort, &kind);
        if (!AddInteger(1070, segments) || !AddInteger(1070, frame) || !AddInteger(1070, kind) ||
            !WriteGraphicBlock(graphic)) {
            return false;
        }
        break;
    }
    case 'P': {
        uint16_t type = 0;
        double size = 0.0;
        Property(method, graphic, 1, kTypeShort, &type);
        Property(method, graphic, 2, kTypeReal, &size);
        if (!AddInteger(1070, type) || !AddReal(size) || !WriteGraphicBlock(graphic)) {
            return false;
        }
        break;
    }
    case 'A': {
        // Data that is null counts as size 0 and then no text item follows.
        const auto size = static_cast<int32_t>(graphic->data ? graphic->dataSize : 0);
        if (!AddInteger(1070, size)) {
            return false;
        }
        if (size > 0) {
            // The text stops at the first zero byte or at the data size, so data without a
            // terminator is not read past its end. The size written before it is that of the whole
            // data: 10 bytes holding "abc" and zeros give 1070 with 10 and then "abc".
            std::string text(static_cast<const char*>(graphic->data), strnlen(static_cast<const char*>(graphic->data),
                                                                               static_cast<std::size_t>(size)));
            if (!AddText(1000, text.c_str())) {
                return false;
            }
        }
        if (!WriteGraphicBlock(graphic)) {
            return false;
        }
        break;
    }
    case 'G': {
        char info[256] = "";
        GraphicGetInfoString(graphic, info, sizeof info);
        // An empty info string is left out altogether, so the group section may hold nothing
        // between its braces.
        if (info[0] != '\0' && !AddText(1000, info)) {
            return false;
        }
        break;
    }
    default:
        return false;
    }
    // Reached by each section except the brush fill, and it balances the brace opened before the
    // switch.
    return AddItem(1002, &close);
}

bool ExtendedDataWriter::StartEmptyBrushSection(char letter) {
    if (!Begin() || !AddText(1001, kApplication)) {
        return false;
    }
    if (letter != 'H') {
        return false;
    }
    const char open = '{';
    const char close = '}';
    return AddText(1000, SectionName('H')) && AddItem(1002, &open) && AddItem(1002, &close);
}

// Adds no second 1001 item, so the brush section stands under the application name already
// written. It needs a sequence that was begun and does not start one itself.
bool ExtendedDataWriter::AppendBrushSection(Graphic* graphic) {
    return items_ && graphic && WriteBrush(graphic);
}

// The first call picks the table and later calls continue in it, so the graphic matters only when
// a walk starts. A caller should walk on to the false answer: that resets the state and lets the
// next call begin anew. Code and size are left untouched when the answer is false.
bool ExtendedDataWriter::NextItem(Graphic* graphic, uint16_t* code, uint32_t* size, bool dispose) {
    if (!walking_) {
        walkTable_ = items_;
        // The pending sequence has precedence; the graphic's own extended data is searched only
        // when there is none.
        if (!walkTable_ && graphic) {
            Graphic* cursor = nullptr;
            for (Graphic* child = GraphicFirst(graphic, &cursor, 0, GF_NORMAL); child;
                 child = GraphicNext(graphic, &cursor, 0, GF_NORMAL)) {
                if (child->kind == GK_EED) {
                    walkTable_ = static_cast<Table*>(child->data);
                    break;
                }
            }
        }
        if (!walkTable_) {
            return false;
        }
        current_ = TableEntryFirst(walkTable_, &cursor_);
        walking_ = true;
    } else {
        current_ = TableEntryNext(walkTable_, &cursor_);
    }
    if (!current_) {
        walking_ = false;
        walkTable_ = nullptr;
        cursor_ = 0;
        // Only the pending sequence is given up here. Extended data found in a graphic still
        // belongs to that graphic and stays.
        if (dispose && pending_) {
            Dispose();
        }
        return false;
    }
    *code = EEDGetGroup(walkTable_, current_);
    *size = EEDGetSize(walkTable_, current_);
    return true;
}

// Works on the item NextItem last stopped at, so it gives 0 before a walk and after its end. The
// codes 1000 to 1005 are fetched as text, except 1004, which goes out in binary form like the
// numbers.
int32_t ExtendedDataWriter::ItemValue(void* destination, int32_t size) const {
    if (!walkTable_ || !current_ || !destination) {
        return 0;
    }
    const uint16_t code = EEDGetGroup(walkTable_, current_);
    const void* value = TableEntryGetData(walkTable_, current_);
    return EEDToPtr(code, destination, value, size, (code >= 1000 && code <= 1005 && code != 1004) ? EED_TEXT : EED_BINARY);
}

// The pointer leads into the table and is not a copy, so it must not be used after the sequence is
// disposed of.
const Vertex* ExtendedDataWriter::ItemPoint() const {
    if (!walkTable_ || !current_ || !IsPoint(EEDGetGroup(walkTable_, current_))) {
        return nullptr;
    }
    return static_cast<const Vertex*>(TableEntryGetData(walkTable_, current_));
}

std::string ExtendedDataWriter::DxfForm(int decimals) const {
    std::string out;
    if (!items_) {
        return out;
    }
    auto line = [&out](int code, const std::string& value) {
        char number[8];
        std::snprintf(number, sizeof number, "%4d", code);
        out += number;
        out += "\n";
        out += value;
        out += "\n";
    };
    auto real = [decimals](double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        return std::string(text);
    };
    // A cursor of its own keeps this pass from disturbing a NextItem walk that is under way.
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(items_, &cursor); id; id = TableEntryNext(items_, &cursor)) {
        const uint16_t code = EEDGetGroup(items_, id);
        const void* value = TableEntryGetData(items_, id);
        if (code == 1001) {
            line(1001, "ACAD");
        } else if (code >= 1000 && code <= 1005) {
            char text[256] = "";
            EEDToPtr(code, text, value, sizeof text, EED_TEXT);
            line(code, text);
        } else if (code >= 1040 && code <= 1042) {
            // The items hold single precision, so the value is fetched into a float and widened
            // only for printing. Reading it straight into a double would misread the bytes.
            float narrow = 0.0f;
            EEDToPtr(code, &narrow, value, sizeof narrow, EED_BINARY);
            line(code, real(static_cast<double>(narrow)));
        } else if (code == 1070 || code == 1071) {
            int32_t integer = 0;
            EEDToPtr(code, &integer, value, sizeof integer, EED_BINARY);
            line(code, std::to_string(integer));
        } else if (IsPoint(code)) {
            const auto* point = static_cast<const Vertex*>(value);
            // The last digit picks the point's family and the tens are rebuilt from it: 1011 and
            // 1021 both give base 1011, so x goes out as 1011, y as 1021 and z as 1031.
            const int base = 1010 + code % 10;
            line(base, real(point->x));
            line(base + 10, real(point->y));
            if (std::fabs(point->z) > 1e-7) {
                line(base + 20, real(point->z));
            }
        }
    }
    return out;
}

} // namespace dxf
