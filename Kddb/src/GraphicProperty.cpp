// Graphic properties by id and by name: the nineteen standard properties, the conversion of values
// between VT types, and the forwarding of every other id to the graphic's regen method.
#include "kddb/GraphicProperty.h"
#include "Frame.h"
#include "GraphicInternal.h"
#include "PropertyTypes.h"
#include "StyleInternal.h"
#include "kddb/App.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"

#include "platform/BString.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

using namespace kddb;

namespace {

// Answers property requests by number or name along two paths: ids from 1 to PROP_STANDARD_COUNT
// are served from a table and the graphic's getters and setters, while other ids go to the
// function table of its regen method. Values travel as raw memory tagged with a VT code, and
// standard ones pass through one conversion routine. Numeric types have an indeterminate pattern;
// on a tree-bound graphic it means that the value is inherited, so a read follows it to a child of
// the tree and a write stores it when both values agree. A guard stops a method and the engine
// from calling each other endlessly.
struct StandardProperty {
    const char* name;
    uint16_t vt;
};

// The position is the id less one, so the order must match the PROP_ constants: PenColor at index
// 0 is id 1 and Layer at index 10 is id 11. The VT code is the type in which ReadStandard and
// WriteStandard handle the value.
constexpr StandardProperty kStandard[PROP_STANDARD_COUNT] = {
    {"PenColor", VT_UI4},      {"PenWidth", VT_R8},      {"PenScale", VT_R8},   {"PenStyle", VT_UI2},
    {"BrushColor", VT_UI4},    {"BrushScale", VT_R8},    {"BrushAngle", VT_R8}, {"BrushStyle", VT_UI2},
    {"TextStyle", VT_UI2},     {"ScaleSystem", VT_UI1},  {"Layer", VT_UI2},     {"Info", VT_BSTR},
    {"TextFont", VT_BSTR},     {"TextFormat", VT_UI2},   {"TextSize", VT_R8},   {"HatchCross", VT_UI2},
    {"BrushDrawMode", VT_UI2}, {"PenAlignment", VT_UI2}, {"StyleTree", VT_UI2},
};

// Id 0 is outside the range, so a true result also guarantees that id - 1 is a valid index into
// kStandard.
bool IsStandard(uint32_t id) {
    return id >= 1 && id <= PROP_STANDARD_COUNT;
}

// Room for one value of any type.
union Value {
    // The members share their first bytes, so a value can be read as a number or as raw bits.
    // Values are zeroed before a shorter type is copied in, which keeps the unused bytes defined.
    int16_t i2;
    int32_t i4;
    double r8;
    float r4;
    uint8_t ui1;
    uint16_t ui2;
    uint32_t ui4;
    const char* text;
};

// ---- the way to a graphic's method ----

App* CurrentApp() {
    return AppGetCurrentApp();
}

// The App of a drawing, or the current one for a drawing that has none.
App* AppOf(Drawing* drawing) {
    return drawing && drawing->app ? drawing->app : CurrentApp();
}

// The current App is looked up at the time of each call, so the constant table below never holds a
// stale one.
int32_t ForwardGetIDsOfNames(Graphic* g, const char** names, int32_t count, uint32_t locale, int32_t* ids) {
    return RegenMethodGetIDsOfNames(CurrentApp(), g->regenMethod, g, names, count, locale, ids);
}
int32_t ForwardGetProperty(Graphic* g, uint32_t id, uint16_t vt, void* value) {
    return RegenMethodGetProperty(CurrentApp(), g->regenMethod, g, id, vt, value);
}
int32_t ForwardSetProperty(Graphic* g, uint32_t id, uint16_t vt, void* value) {
    return RegenMethodSetProperty(CurrentApp(), g->regenMethod, g, id, vt, value);
}
int32_t ForwardPropertyCount(Graphic* g) {
    return RegenMethodPropertyCount(CurrentApp(), g->regenMethod, g);
}
int32_t ForwardPropertyName(Graphic* g, uint32_t id, char* buffer, int32_t length) {
    return RegenMethodGetPropertyName(CurrentApp(), g->regenMethod, g, id, buffer, length);
}
int32_t ForwardPropertyType(Graphic* g, uint32_t id) {
    return RegenMethodGetPropertyType(CurrentApp(), g->regenMethod, g, id);
}
// The two calls for defaults receive a drawing and therefore use its App, unlike the property
// calls above, which use the current one.
int32_t ForwardSetDefaults(Graphic* g, Drawing* drawing) {
    return RegenMethodSetDefaults(AppOf(drawing), g->regenMethod, g, drawing);
}
int32_t ForwardUpdateDefaults(Graphic* g, Drawing* drawing) {
    return RegenMethodUpdateDefaults(AppOf(drawing), g->regenMethod, g, drawing);
}

// The method calls of the property services go through the current App.
const GraphicVtbl kForwarders = {
    nullptr,
    ForwardGetIDsOfNames,
    ForwardGetProperty,
    ForwardSetProperty,
    ForwardPropertyCount,
    ForwardPropertyName,
    ForwardPropertyType,
    nullptr,
    ForwardSetDefaults,
    ForwardUpdateDefaults,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// A graphic with regen method 0 has no table, which callers take to mean that it has only the
// standard properties.
const GraphicVtbl* StandardTable(const Graphic* graphic) {
    return graphic && graphic->regenMethod ? &kForwarders : nullptr;
}

int32_t StandardBaseId(const Graphic* graphic) {
    return graphic ? RegenMethodGetBaseID(CurrentApp(), graphic->regenMethod) : 0;
}

// Both members must stay non-null, because MethodTableOf and MethodBaseIdOf call them without a
// test; SetMethodAccess keeps this rule.
MethodAccess g_access{StandardTable, StandardBaseId};

// A plug-in forwards the ids and names it does not own to the engine, which would hand them back to
// it: a call that is already under way for the same graphic is not made a second time.
enum class Operation { Names, Get, Set, Count, Name, Type };

// The key is the pair of graphic and operation, so a Get made during a Set of the same graphic
// still goes through, while a second Get inside the first is refused. The object must be tested
// after construction, as a refused guard does not stop anything by itself.
class DispatchGuard {
public:
    DispatchGuard(const Graphic* graphic, Operation operation) : entry_{graphic, operation} {
        entered_ = std::find(Active().begin(), Active().end(), entry_) == Active().end();
        if (entered_) {
            Active().push_back(entry_);
        }
    }
    ~DispatchGuard() {
        // Only a guard that added an entry removes one. Guards are scoped objects and end in
        // reverse order, so the last entry is the one this guard added.
        if (entered_) {
            Active().pop_back();
        }
    }
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;
    explicit operator bool() const { return entered_; }

private:
    using Entry = std::pair<const Graphic*, Operation>;
    static std::vector<Entry>& Active() {
        // The list is shared by all the guards, which is how a nested call finds the entry of the
        // outer one.
        static std::vector<Entry> active;
        return active;
    }
    Entry entry_;
    bool entered_ = false;
};

// Tests the method number before asking the access function, so a replacement set through
// SetMethodAccess is not consulted here for a graphic without a method.
const GraphicVtbl* MethodOf(const Graphic* graphic) {
    return graphic && graphic->regenMethod ? MethodTableOf(graphic) : nullptr;
}

// The first child of the graphic's tree root that carries the graphic's method, or null.
Graphic* InheritedMethodChild(const Graphic* graphic) {
    if (!GraphicGetStyleTree(graphic)) {
        return nullptr;
    }
    // The search runs over the parent of the style source, so the child found may be the source
    // itself or a sibling, and can even be the graphic that asked.
    Graphic* source = StyleSourceOf(graphic);
    return source ? StyleTreeMethodChild(ParentGraphic(source), graphic->regenMethod) : nullptr;
}

// ---- conversion ----

bool Convertible(uint16_t vt) {
    // VT_R4 and VT_BSTR are left out: Convert deals with strings before it gets here and refuses
    // VT_R4, even when both sides have that type.
    switch (vt) {
    case VT_I2:
    case VT_I4:
    case VT_R8:
    case VT_BOOL:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
        return true;
    default:
        return false;
    }
}

// VT_BOOL takes four bytes here, not the two of an OLE VARIANT_BOOL, and so falls under the
// default. VT_R8 would too, so callers must handle doubles before asking for a width.
int WidthOf(uint16_t vt) {
    switch (vt) {
    case VT_UI1:
        return 8;
    case VT_I2:
    case VT_UI2:
        return 16;
    default:
        return 32;
    }
}

bool IsSigned(uint16_t vt) {
    return vt == VT_I2 || vt == VT_I4 || vt == VT_BOOL;
}

// The raw bits of an integer value, zero-extended, and its value with the sign of its type.
uint32_t RawBits(uint16_t vt, const Value& v) {
    switch (WidthOf(vt)) {
    case 8:
        return v.ui1;
    case 16:
        return v.ui2;
    default:
        return v.ui4;
    }
}

// The type decides how equal bits are read: 0xFFFE is -2 as VT_I2 but 65534 as VT_UI2. The 64-bit
// result holds both the signed and the unsigned 32-bit range.
int64_t SignedValue(uint16_t vt, const Value& v) {
    if (vt == VT_I2) {
        return v.i2;
    }
    if (vt == VT_I4 || vt == VT_BOOL) {
        return v.i4;
    }
    return RawBits(vt, v);
}

// Cuts the bits to the target's width without a range check, which Convert has to make first.
// Copying only PropertyValueSize bytes leaves the memory behind a short target alone and needs no
// alignment.
void StoreBits(uint16_t vt, uint32_t bits, void* target) {
    Value out{};
    switch (WidthOf(vt)) {
    case 8:
        out.ui1 = static_cast<uint8_t>(bits);
        break;
    case 16:
        out.ui2 = static_cast<uint16_t>(bits);
        break;
    default:
        out.ui4 = bits;
        break;
    }
    std::memcpy(target, &out, PropertyValueSize(vt));
}

// Returns 1 when the target was written and 0 when the conversion is refused, in which case the
// target keeps its old contents. Steps run from special to general: strings, equal types,
// indeterminate values, doubles, then integers by width.
int32_t Convert(uint16_t sourceVt, const void* source, uint16_t targetVt, void* target) {
    if (!source || !target) {
        return 0;
    }
    if (sourceVt == VT_BSTR || targetVt == VT_BSTR) {
        if (sourceVt != targetVt) {
            return 0;
        }
        // Only the pointer is copied, so source and target then refer to the same characters and
        // no new string has to be freed.
        std::memcpy(target, source, sizeof(const char*));
        return 1;
    }
    // A signed byte is handled as an unsigned one, so -2 as VT_I1 becomes 254 in a wider type.
    uint16_t from = sourceVt == VT_I1 ? static_cast<uint16_t>(VT_UI1) : sourceVt;
    uint16_t to = targetVt == VT_I1 ? static_cast<uint16_t>(VT_UI1) : targetVt;
    if (!Convertible(from) || !Convertible(to)) {
        return 0;
    }
    Value in{};
    std::memcpy(&in, source, PropertyValueSize(from));
    // Equal types are copied bit for bit, which also carries an indeterminate pattern over
    // unchanged.
    if (from == to) {
        std::memcpy(target, &in, PropertyValueSize(to));
        return 1;
    }
    // This has to come before the range checks: 0xFFFF as VT_UI2 must become 0xFFFFFFFF in a
    // VT_UI4, not the number 65535, and infinity in a VT_R8 would otherwise be refused.
    if (PropertyValueIsIndeterminate(from, &in) < 0) {
        PropertyValueSetIndeterminate(to, target);
        return 1;
    }
    if (from == VT_R8) {
        double d = in.r8;
        double low = 0.0;
        double high = 0.0;
        switch (to) {
        case VT_UI1:
            high = 255.0;
            break;
        case VT_I2:
        case VT_UI2:
            high = 65535.0;
            break;
        case VT_UI4:
            high = 4294967295.0;
            break;
        default: // VT_I4, VT_BOOL
            // The lower limit stops one short of the smallest 32-bit integer, because that bit
            // pattern marks an indeterminate VT_I4.
            low = -2147483647.0;
            high = 2147483647.0;
            break;
        }
        // The limits apply before the fraction is dropped: 255.5 is refused for VT_UI1, while
        // 254.9 passes and becomes 254. Casting a double outside the target's range is undefined
        // in C++, so the casts below depend on this test.
        if (!(d >= low && d <= high)) {
            return 0;
        }
        double whole = std::trunc(d);
        // Signed targets go through int32_t first, since casting a negative double straight to an
        // unsigned type is undefined; -3.7 becomes -3 and then 0xFFFFFFFD.
        uint32_t bits = to == VT_I4 || to == VT_BOOL ? static_cast<uint32_t>(static_cast<int32_t>(whole))
                                                     : static_cast<uint32_t>(whole);
        StoreBits(to, bits, target);
        return 1;
    }
    uint32_t bits = RawBits(from, in);
    if (to == VT_R8) {
        // A signed source keeps its sign, so 0xFFFE gives -2.0 from VT_I2 and 65534.0 from VT_UI2.
        double d = IsSigned(from) ? static_cast<double>(SignedValue(from, in)) : static_cast<double>(bits);
        std::memcpy(target, &d, sizeof d);
        return 1;
    }
    int fromWidth = WidthOf(from);
    switch (WidthOf(to)) {
    case 32:
        bits = static_cast<uint32_t>(SignedValue(from, in)); // sign- or zero-extended by the source
        break;
    case 16:
        // Narrowing looks at the raw bits, so 70000 is refused and so is a negative 32-bit number,
        // whose high bits are set. Between two 16-bit types the bits pass unchanged, and an 8-bit
        // source always fits.
        if (fromWidth == 32 && bits > 0xFFFFu) {
            return 0;
        }
        break;
    default:
        // As an example, 300 is 0x12C and is refused, while 200 is stored as 0xC8.
        if (fromWidth != 8 && bits > 0xFFu) {
            return 0;
        }
        break;
    }
    StoreBits(to, bits, target);
    return 1;
}

// ---- the standard properties ----

bool IsTextGraphic(const Graphic* graphic) {
    return graphic->kind == GK_TEXT;
}

// Reads a standard value (not a text) in its own type.
Value ReadStandard(Graphic* g, uint32_t id) {
    // Starting from zero gives an unknown id a defined result. The text style, format and size of
    // a graphic that is not a text also read as zero.
    Value v{};
    bool text = IsTextGraphic(g);
    switch (id) {
    case PROP_PEN_COLOR:
        v.ui4 = GraphicGetPenColor(g);
        break;
    case PROP_PEN_WIDTH:
        v.r8 = GraphicGetPenWidth(g);
        break;
    case PROP_PEN_SCALE:
        v.r8 = GraphicGetPenScale(g);
        break;
    case PROP_PEN_STYLE:
        v.ui2 = GraphicGetPenStyle(g);
        break;
    case PROP_BRUSH_COLOR:
        v.ui4 = GraphicGetBrushColor(g);
        break;
    case PROP_BRUSH_SCALE:
        v.r8 = GraphicGetBrushScale(g);
        break;
    case PROP_BRUSH_ANGLE:
        v.r8 = GraphicGetBrushAngle(g);
        break;
    case PROP_BRUSH_STYLE:
        v.ui2 = GraphicGetBrushStyle(g);
        break;
    case PROP_TEXT_STYLE:
        v.ui2 = text ? GraphicGetTextStyle(g) : 0;
        break;
    case PROP_SCALE_SYSTEM:
        v.ui1 = GraphicGetScaleSystem(g);
        break;
    case PROP_LAYER:
        v.ui2 = GraphicGetLayer(g);
        break;
    case PROP_TEXT_FORMAT:
        v.ui2 = text ? GraphicGetTextFormat(g) : 0;
        break;
    case PROP_TEXT_SIZE:
        v.r8 = text ? GraphicGetTextHeight(g) : 0.0;
        break;
    case PROP_HATCH_CROSS:
        // Only the low byte of this getter's result is reported, as with the two properties that
        // follow it.
        v.ui2 = GraphicGetHatchCross(g) & 0xFFu;
        break;
    case PROP_BRUSH_DRAW_MODE:
        v.ui2 = GraphicGetBrushWinding(g) & 0xFFu;
        break;
    case PROP_PEN_ALIGNMENT:
        v.ui2 = GraphicGetPenAlignment(g) & 0xFFu;
        break;
    case PROP_STYLE_TREE:
        v.ui2 = GraphicGetStyleTree(g);
        break;
    default:
        break;
    }
    return v;
}

// No conversion is offered for texts, so the caller must ask for VT_BSTR. The result is the text's
// length, which means that an empty text gives 0 just as a refusal does.
int32_t ReadText(Graphic* g, uint32_t id, uint16_t vt, void* value) {
    if (vt != VT_BSTR || !value) {
        return 0;
    }
    auto read = [&](char* buffer, int32_t length) {
        return id == PROP_INFO ? GraphicGetInfoString(g, buffer, length)
                               : GraphicGetTextFont(g, buffer, length);
    };
    // The first read has no buffer and serves only to learn the length, so that the string can be
    // sized before the second read fills it.
    int32_t length = read(nullptr, 0);
    auto* string = static_cast<KDBSTR*>(value);
    BStringLen(string, static_cast<uint32_t>(length));
    // Checks that the string really has the needed size before anything is written into it; a
    // failed or short allocation ends here.
    if (!*string || platform::BStrLen(*string) < static_cast<uint32_t>(length)) {
        return 0;
    }
    // The extra character is for the terminating zero, which a BSTR has room for beyond its
    // counted length.
    read(*string, length + 1);
    return length;
}

// Writes a standard value given in its own type; false when it is refused.
bool WriteStandard(Graphic* g, uint32_t id, const Value& v) {
    bool text = IsTextGraphic(g);
    switch (id) {
    case PROP_PEN_COLOR:
        GraphicSetPenColor(g, v.ui4);
        break;
    case PROP_PEN_WIDTH:
        GraphicSetPenWidth(g, v.r8);
        break;
    case PROP_PEN_SCALE:
        GraphicSetPenScale(g, v.r8);
        break;
    case PROP_PEN_STYLE:
        GraphicSetPenStyle(g, v.ui2);
        break;
    case PROP_BRUSH_COLOR:
        GraphicSetBrushColor(g, v.ui4);
        break;
    case PROP_BRUSH_SCALE:
        GraphicSetBrushScale(g, v.r8);
        break;
    case PROP_BRUSH_ANGLE:
        GraphicSetBrushAngle(g, v.r8);
        break;
    case PROP_BRUSH_STYLE:
        GraphicSetBrushStyle(g, v.ui2);
        break;
    case PROP_TEXT_STYLE:
        // A text-only property on another kind of graphic is ignored but still counts as accepted,
        // so GraphicSetProperty marks the graphic dirty and returns 1. Text format and text size
        // follow the same rule.
        if (text) {
            GraphicSetTextStyle(g, v.ui2);
        }
        break;
    case PROP_SCALE_SYSTEM:
        // Scale systems run from 0 to 2; this is the one standard value whose range is checked
        // here.
        if (v.ui1 > 2) {
            return false;
        }
        GraphicSetScaleSystem(g, v.ui1);
        break;
    case PROP_LAYER:
        GraphicSetLayer(g, v.ui2);
        break;
    case PROP_INFO:
        // For a text the info string is its content, so it goes through the text's own replacement
        // routine.
        if (text) {
            TextReplaceString(g, v.text);
        } else {
            GraphicSetInfoString(g, v.text);
        }
        break;
    case PROP_TEXT_FONT:
        GraphicSetTextFont(g, v.text);
        break;
    case PROP_TEXT_FORMAT:
        if (text) {
            GraphicSetTextFormat(g, v.ui2);
        }
        break;
    case PROP_TEXT_SIZE:
        if (text) {
            GraphicSetTextHeight(g, v.r8);
        }
        break;
    case PROP_HATCH_CROSS:
        GraphicSetHatchCross(g, v.ui2);
        break;
    case PROP_BRUSH_DRAW_MODE:
        GraphicSetBrushWinding(g, v.ui2);
        break;
    case PROP_PEN_ALIGNMENT:
        GraphicSetPenAlignment(g, v.ui2);
        break;
    case PROP_STYLE_TREE:
        GraphicSetStyleTree(g, v.ui2);
        break;
    default:
        return false;
    }
    return true;
}

} // namespace

namespace kddb {

// A result of 0 means an unsupported type, and callers use it as that test. No size exceeds the
// eight bytes of the largest numeric member of Value, so a copy into the union fits.
uint32_t PropertyValueSize(uint16_t vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
        return 2;
    case VT_I4:
    case VT_R4:
    case VT_BOOL:
    case VT_UI4:
        return 4;
    case VT_R8:
        return 8;
    case VT_BSTR:
        return sizeof(const char*);
    default:
        return 0;
    }
}

// Returns -1 for indeterminate and 1 for an ordinary value, never 0, so GraphicGetProperty can
// pass the answer on as a success code. A null pointer, a string or an unsupported type also
// counts as ordinary.
int16_t PropertyValueIsIndeterminate(uint16_t vt, const void* value) {
    if (!value || vt == VT_BSTR || PropertyValueSize(vt) == 0) {
        return 1;
    }
    Value v{};
    std::memcpy(&v, value, PropertyValueSize(vt));
    bool indeterminate = false;
    switch (vt) {
    case VT_I2:
        indeterminate = v.ui2 == 0x8000u;
        break;
    case VT_I4:
        indeterminate = v.ui4 == 0x80000000u;
        break;
    case VT_R4:
        // The bits are compared instead of the number, so only this exact pattern matches.
        indeterminate = v.ui4 == 0x7F7FFFFFu;
        break;
    case VT_R8:
        // The negated comparison is true for NaN as well as for positive infinity, while negative
        // infinity counts as an ordinary value.
        indeterminate = !(v.r8 < HUGE_VAL);
        break;
    case VT_BOOL:
        indeterminate = v.ui4 == 2u;
        break;
    case VT_I1:
    case VT_UI1:
        indeterminate = v.ui1 == 0xFFu;
        break;
    case VT_UI2:
        indeterminate = v.ui2 == 0xFFFFu;
        break;
    case VT_UI4:
        indeterminate = v.ui4 == 0xFFFFFFFFu;
        break;
    default:
        break;
    }
    return indeterminate ? -1 : 1;
}

// Writes the pattern that PropertyValueIsIndeterminate recognises, so the two switches must change
// together. Strings and unsupported types have no such pattern and are left untouched.
void PropertyValueSetIndeterminate(uint16_t vt, void* value) {
    if (!value || vt == VT_BSTR) {
        return;
    }
    Value v{};
    switch (vt) {
    case VT_I2:
        v.ui2 = 0x8000u;
        break;
    case VT_I4:
        v.ui4 = 0x80000000u;
        break;
    case VT_R4:
        v.ui4 = 0x7F7FFFFFu;
        break;
    case VT_R8:
        v.r8 = HUGE_VAL;
        break;
    case VT_BOOL:
        v.ui4 = 2u;
        break;
    case VT_I1:
    case VT_UI1:
        v.ui1 = 0xFFu;
        break;
    case VT_UI2:
        v.ui2 = 0xFFFFu;
        break;
    case VT_UI4:
        v.ui4 = 0xFFFFFFFFu;
        break;
    default:
        return;
    }
    std::memcpy(value, &v, PropertyValueSize(vt));
}

// Floating-point values go through the comparison functions, whose 0 means equal, and the other
// types must match byte for byte. Strings are never equal here, not even to themselves, because
// only their pointers would be compared.
bool PropertyValueEquals(uint16_t vt, const void* a, const void* b) {
    uint32_t size = PropertyValueSize(vt);
    if (!a || !b || size == 0 || vt == VT_BSTR) {
        return false;
    }
    Value x{};
    Value y{};
    std::memcpy(&x, a, size);
    std::memcpy(&y, b, size);
    switch (vt) {
    case VT_R4:
        return FloatVsFloat(&x.r4, &y.r4) == 0;
    case VT_R8:
        return DoubleVsDouble(&x.r8, &y.r8) == 0;
    default:
        return std::memcmp(&x, &y, size) == 0;
    }
}

// Returns the old pair so that a caller can put it back later. Each null member falls back to its
// standard function on its own, so passing an empty MethodAccess restores the standard behaviour.
MethodAccess SetMethodAccess(MethodAccess access) {
    MethodAccess previous = g_access;
    g_access.table = access.table ? access.table : StandardTable;
    g_access.baseId = access.baseId ? access.baseId : StandardBaseId;
    return previous;
}

const GraphicVtbl* MethodTableOf(const Graphic* graphic) {
    return g_access.table(graphic);
}

int32_t MethodBaseIdOf(const Graphic* graphic) {
    return g_access.baseId(graphic);
}

} // namespace kddb

KDDB_API int32_t GraphicGetIDsOfNames(Graphic* graphic, const char** names, int32_t count, uint32_t locale,
                                      int32_t* ids) {
    if (!names || !ids || count < 1) {
        return 0;
    }
    // Every id starts as -1, so names that are not resolved stay recognisable; the array must have
    // room for count entries.
    std::fill(ids, ids + count, -1);
    if (names[0]) {
        for (uint32_t i = 0; i < PROP_STANDARD_COUNT; ++i) {
            // Only the first name is looked up and case is ignored, so "pencolor" gives id 1.
            // Standard names win over a method's names, and they resolve even for a null graphic.
            if (strcasecmp(names[0], kStandard[i].name) == 0) {
                ids[0] = static_cast<int32_t>(i + 1);
                return 1;
            }
        }
    }
    const GraphicVtbl* table = MethodOf(graphic);
    DispatchGuard guard(graphic, Operation::Names);
    if (!table || !table->GetIDsOfNames || !guard) {
        return 0;
    }
    return table->GetIDsOfNames(graphic, names, count, locale, ids) ? 1 : 0;
}

KDDB_API int32_t GraphicPropertyType(Graphic* graphic, uint32_t id) {
    if (IsStandard(id)) {
        return kStandard[id - 1].vt;
    }
    // Id 0 never reaches the method. It gives 0, as does a graphic without a method.
    const GraphicVtbl* table = id != 0 ? MethodOf(graphic) : nullptr;
    DispatchGuard guard(graphic, Operation::Type);
    return table && table->PropertyType && guard ? table->PropertyType(graphic, id) : 0;
}

KDDB_API int32_t GraphicPropertyCount(Graphic* graphic) {
    const GraphicVtbl* table = MethodOf(graphic);
    DispatchGuard guard(graphic, Operation::Count);
    // A method that asks for the count from within its own count gets the standard ones only,
    // because the guard makes its share 0; without that the two would call each other forever. A
    // negative answer counts as none.
    int32_t own = table && table->PropertyCount && guard ? table->PropertyCount(graphic) : 0;
    return PROP_STANDARD_COUNT + std::max(own, 0);
}

KDDB_API int32_t GraphicPropertyName(Graphic* graphic, uint32_t id, char* buffer, int32_t length) {
    if (IsStandard(id)) {
        return CopyCut(kStandard[id - 1].name, buffer, length);
    }
    const GraphicVtbl* table = MethodOf(graphic);
    DispatchGuard guard(graphic, Operation::Name);
    return table && table->PropertyName && guard ? table->PropertyName(graphic, id, buffer, length) : 0;
}

// Returns 0 on failure, 1 for a value and -1 for an indeterminate one, except that standard texts
// return their length and an inherited value returns the result of the child's method.
KDDB_API int32_t GraphicGetProperty(Graphic* graphic, uint32_t id, uint16_t vt, void* value) {
    if (!graphic || !value) {
        return 0;
    }
    if (IsStandard(id)) {
        if (id == PROP_INFO || id == PROP_TEXT_FONT) {
            return ReadText(graphic, id, vt, value);
        }
        Value own = ReadStandard(graphic, id);
        return GraphicGetPropertyConvertType(kStandard[id - 1].vt, &own, vt, value);
    }
    const GraphicVtbl* table = MethodOf(graphic);
    int32_t result = 0;
    {
        // The inner scope ends this guard before the inherited value is fetched, so the graphic is
        // no longer marked as being read when the child is asked.
        DispatchGuard guard(graphic, Operation::Get);
        if (!table || !table->GetProperty || !guard) {
            return 0;
        }
        result = table->GetProperty(graphic, id, vt, value);
    }
    // A value the method could not give is no value.
    if (!result) {
        return 0;
    }
    int16_t state = PropertyValueIsIndeterminate(vt, value);
    // Without a style tree there is nothing to inherit from, so the indeterminate state itself is
    // returned as -1. With a tree, a value that cannot be fetched from a child gives 0.
    if (state < 0 && GraphicGetStyleTree(graphic)) {
        Graphic* child = InheritedMethodChild(graphic);
        const GraphicVtbl* childTable = child ? MethodTableOf(child) : nullptr;
        if (!childTable || !childTable->GetProperty) {
            return 0;
        }
        DispatchGuard guard(child, Operation::Get);
        return guard ? childTable->GetProperty(child, id, vt, value) : 0;
    }
    return state;
}

KDDB_API int32_t GraphicSetProperty(Graphic* graphic, uint32_t id, uint16_t vt, void* value) {
    if (!graphic) {
        return 0;
    }
    if (IsStandard(id)) {
        Value own{};
        uint16_t ownVt = kStandard[id - 1].vt;
        if (ownVt == VT_BSTR) {
            if (vt != VT_BSTR) {
                return 0;
            }
            // For a text, value is the character pointer itself and not a pointer to it, unlike
            // the VT_BSTR target of GraphicGetProperty. Null is passed on to the setter.
            own.text = static_cast<const char*>(value);
        } else if (!GraphicSetPropertyConvertType(vt, value, ownVt, &own)) {
            return 0;
        }
        if (!WriteStandard(graphic, id, own)) {
            return 0;
        }
        GraphicSetDirty(graphic, 1);
        return 1;
    }
    const GraphicVtbl* table = MethodOf(graphic);
    if (!table || !table->SetProperty) {
        // The graphic is marked for regeneration even though there is no method to take the value.
        GraphicSetDirty(graphic, 1);
        return 0;
    }
    // The value of a tree-bound graphic that equals its tree's becomes indeterminate, so that the
    // graphic keeps inheriting; it is changed in a copy, never in the caller's buffer.
    Value copy{};
    void* pass = value;
    uint32_t size = PropertyValueSize(vt);
    if (value && size && vt != VT_BSTR && GraphicGetStyleTree(graphic)) {
        std::memcpy(&copy, value, size);
        pass = &copy;
        // A value that arrives indeterminate needs no comparison. It is still rewritten below,
        // which turns a NaN into the standard infinity.
        bool inherit = PropertyValueIsIndeterminate(vt, &copy) < 0;
        Graphic* child = InheritedMethodChild(graphic);
        // The graphic can itself be the child that the tree search finds. Comparing it with its
        // own value would turn an unchanged value into an inherited one, with nothing left to
        // inherit from.
        if (!inherit && child && child != graphic) {
            const GraphicVtbl* childTable = MethodTableOf(child);
            Value inherited{};
            DispatchGuard guard(child, Operation::Get);
            // The order matters: the inherited value is compared only after the child's method has
            // reported success. If the tree holds 2.5 and the caller sets 2.5, the method receives
            // the indeterminate pattern instead.
            inherit = guard && childTable && childTable->GetProperty &&
                      childTable->GetProperty(child, id, vt, &inherited) &&
                      PropertyValueEquals(vt, &copy, &inherited);
        }
        if (inherit) {
            PropertyValueSetIndeterminate(vt, &copy);
        }
        table = MethodOf(graphic); // the lookup of the child may have reused a shared table
    }
    int32_t result = 0;
    {
        DispatchGuard guard(graphic, Operation::Set);
        if (table && table->SetProperty && guard) {
            result = table->SetProperty(graphic, id, vt, pass);
        }
    }
    // The mark is set whatever the method answered, so a refused value also leads to a
    // regeneration.
    GraphicSetDirty(graphic, 1);
    return result;
}

KDDB_API int32_t GraphicGetPropertyConvertType(uint16_t sourceVt, const void* source, uint16_t targetVt,
                                               void* target) {
    return Convert(sourceVt, source, targetVt, target);
}

KDDB_API int32_t GraphicSetPropertyConvertType(uint16_t sourceVt, const void* source, uint16_t targetVt,
                                               void* target) {
    return Convert(sourceVt, source, targetVt, target);
}
