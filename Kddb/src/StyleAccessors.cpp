// The getters and setters of every style value of a graphic, with the inheritance from its style
// tree's source graphic.
#include "GraphicInternal.h"
#include "StyleInternal.h"
#include "kddb/Text.h"
#include "TextInternal.h"
#include "kddb/DisplayList.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Style.h"

#include "platform/Font.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The lowest bit of three two-bit fields in Graphic::flags: they take bits 17-18, 19-20 and 23-24.
// BitsOf and StoreBits rely on this width of two when they mask with 3.
constexpr int kHatchCrossShift = 17;
constexpr int kBrushWindingShift = 19;
constexpr int kPenAlignmentShift = 23;
// Counted without the terminator, so a full info text just fits the 256-byte buffers of
// prGraphicGetInfoBuffer and GraphicWriteDefaults.
constexpr std::size_t kInfoLimit = 255;
// Also without the terminator: a face of 127 characters fits the 128-byte buffer that
// GraphicSetProperties reads names into.
constexpr std::size_t kFaceLimit = 127;
constexpr const char kFallbackFace[] = "MS Sans Serif";

// FLT_MAX in a float style field means "inherit". DoubleVsDouble takes pointers to doubles, hence
// the two local copies; 0 is its answer for equal.
bool IsFloatMarker(float value) {
    double widened = value;
    double marker = FLT_MAX;
    return DoubleVsDouble(&widened, &marker) == 0;
}

// A double as a float field: out-of-range and undefined values become the marker (or its negative).
float ToFloatField(double value) {
    // NaN needs its own test because every comparison with it is false. The range tests come
    // before the cast, since casting a double beyond the float range is undefined: 1e39 gives
    // FLT_MAX and so reads as "inherit", while -1e39 gives -FLT_MAX, an ordinary value.
    if (std::isnan(value) || value >= FLT_MAX) {
        return FLT_MAX;
    }
    if (value <= -FLT_MAX) {
        return -FLT_MAX;
    }
    return static_cast<float>(value);
}

// The graphic's own value wins unless it is the marker; then the source's field is returned as it
// stands, with no further lookup. A caller can therefore still receive the marker, either because
// there is no source or because the source holds it too. A null graphic gives 0.
template <typename T> T Pick(const Graphic* graphic, T Graphic::*field, T marker) {
    if (!graphic) {
        return 0;
    }
    if (graphic->*field == marker) {
        if (const Graphic* source = kddb::StyleSourceOf(graphic)) {
            return source->*field;
        }
    }
    return graphic->*field;
}

// A graphic bound to a tree may hold only the source's value or the marker. With a source colour
// of 5, setting 5 on the graphic stores 5, but setting 7 stores the marker and the getter goes on
// answering 5.
template <typename T> void Store(Graphic* graphic, T Graphic::*field, T value, T marker) {
    if (!graphic) {
        return;
    }
    const Graphic* source = kddb::StyleSourceOf(graphic);
    // The source itself must take any value: this is how a tree's value changes. Without the test
    // for source == graphic, a new value would differ from the old one and be replaced by the
    // marker.
    bool own = !source || source == graphic || source->*field == value;
    graphic->*field = own ? value : marker;
}

// The same lookup as Pick, but the marker is recognised through IsFloatMarker; FLT_MAX comes back
// when neither the graphic nor its source has a value.
double PickFloat(const Graphic* graphic, float Graphic::*field) {
    if (!graphic) {
        return 0.0;
    }
    if (IsFloatMarker(graphic->*field)) {
        if (const Graphic* source = kddb::StyleSourceOf(graphic)) {
            return source->*field;
        }
    }
    return graphic->*field;
}

// Whether a bound graphic keeps the value itself: it is the source, or the value is the source's.
bool KeepsFloat(const Graphic* graphic, const Graphic* source, double value, double sourceValue) {
    // The comparison is reached only with a source other than the graphic, so the 0.0 that callers
    // pass when there is no source has no effect.
    return !source || source == graphic || DoubleVsDouble(&value, &sourceValue) == 0;
}

// The marker can be stored in two ways: the tree's rule refuses the value, or the value is kept
// but ToFloatField maps it to FLT_MAX. Passing FLT_MAX is thus a way to make the field inherit.
void StoreFloat(Graphic* graphic, float Graphic::*field, double value) {
    if (!graphic) {
        return;
    }
    const Graphic* source = kddb::StyleSourceOf(graphic);
    double sourceValue = source ? source->*field : 0.0;
    graphic->*field = KeepsFloat(graphic, source, value, sourceValue) ? ToFloatField(value) : FLT_MAX;
}

// Answers 0 to 3. The graphic must not be null; PickBits and StoreBits test that first.
uint8_t BitsOf(const Graphic* graphic, int shift) {
    return static_cast<uint8_t>((graphic->flags >> shift) & 3u);
}

// Follows Pick for the values packed in flags, including the single step to the source.
uint8_t PickBits(const Graphic* graphic, int shift) {
    if (!graphic) {
        return 0;
    }
    uint8_t bits = BitsOf(graphic, shift);
    if (bits == STYLE_INHERIT_BITS) {
        if (const Graphic* source = kddb::StyleSourceOf(graphic)) {
            return BitsOf(source, shift);
        }
    }
    return bits;
}

// Applies the rule of Store to a two-bit field. Higher bits of the value are dropped first, so 5
// is stored as 1, and the comparison with the source uses the reduced value.
void StoreBits(Graphic* graphic, int shift, uint32_t value) {
    if (!graphic) {
        return;
    }
    uint32_t bits = value & 3u;
    const Graphic* source = kddb::StyleSourceOf(graphic);
    if (source && source != graphic && BitsOf(source, shift) != bits) {
        bits = STYLE_INHERIT_BITS;
    }
    // Clears just the two bits and sets them anew, leaving the other flags alone: winding 2 with
    // shift 19 clears bits 19 and 20, then sets bit 20.
    graphic->flags = (graphic->flags & ~(3u << shift)) | (bits << shift);
}

// Stores an interned text id in a text field, keeping the tree's rule: a bound graphic that is not
// the source keeps only the source's id.
void StoreTextId(Graphic* graphic, uint16_t Graphic::*field, TableEntryID id) {
    // The caller hands over one use of the id and has already released the field's old id, so the
    // field can simply be overwritten. The graphic must not be null.
    const Graphic* source = kddb::StyleSourceOf(graphic);
    if (source && source != graphic && id != source->*field) {
        // The refused text gives back the use that InfoTableReplace took for it; otherwise its
        // count would never come down. The marker that replaces it has no count.
        kddb::InfoTableRelease(id);
        id = kddb::kInfoIndeterminate;
    }
    graphic->*field = id;
}

} // namespace

KDDB_API uint16_t GraphicGetLayer(const Graphic* graphic) {
    return Pick<uint16_t>(graphic, &Graphic::layer, STYLE_INHERIT_ID);
}

KDDB_API void GraphicSetLayer(Graphic* graphic, uint16_t layer) {
    Store<uint16_t>(graphic, &Graphic::layer, layer, STYLE_INHERIT_ID);
    // Must follow the store, because it copies the layer field, which may now hold the marker
    // instead of the requested layer.
    kddb::GraphicLayerChanged(graphic);
}

KDDB_API uint16_t GraphicGetPenStyle(const Graphic* graphic) {
    return Pick<uint16_t>(graphic, &Graphic::penStyle, STYLE_INHERIT_ID);
}

KDDB_API void GraphicSetPenStyle(Graphic* graphic, uint16_t style) {
    Store<uint16_t>(graphic, &Graphic::penStyle, style, STYLE_INHERIT_ID);
}

KDDB_API uint16_t GraphicGetBrushStyle(const Graphic* graphic) {
    return Pick<uint16_t>(graphic, &Graphic::brushStyle, STYLE_INHERIT_ID);
}

KDDB_API void GraphicSetBrushStyle(Graphic* graphic, uint16_t style) {
    Store<uint16_t>(graphic, &Graphic::brushStyle, style, STYLE_INHERIT_ID);
}

KDDB_API uint16_t GraphicGetTextStyle(const Graphic* graphic) {
    return Pick<uint16_t>(graphic, &Graphic::textStyle, STYLE_INHERIT_ID);
}

KDDB_API void GraphicSetTextStyle(Graphic* graphic, uint16_t style) {
    Store<uint16_t>(graphic, &Graphic::textStyle, style, STYLE_INHERIT_ID);
}

KDDB_API uint16_t GraphicGetTextFormat(const Graphic* graphic) {
    return Pick<uint16_t>(graphic, &Graphic::textFormat, STYLE_INHERIT_ID);
}

KDDB_API void GraphicSetTextFormat(Graphic* graphic, uint16_t format) {
    Store<uint16_t>(graphic, &Graphic::textFormat, format, STYLE_INHERIT_ID);
}

// Takes a non-const graphic because the measured height is written back to the field, and
// measuring may repair the box.
KDDB_API double GraphicGetTextHeight(Graphic* graphic) {
    if (!graphic) {
        return 0.0;
    }
    // The inherited case returns before the write below; storing the source's height here would
    // turn an inheriting field into one with its own value.
    if (IsFloatMarker(graphic->textLineHeight)) {
        if (const Graphic* source = kddb::StyleSourceOf(graphic)) {
            return kddb::TextLineHeightOf(source);
        }
    }
    double height = kddb::TextLineHeightOf(graphic);
    // Brings the field in step with the measured box, so that readers of the raw field, such as
    // GraphicGetOwnStyles, see the same height. For graphics other than texts the height came from
    // this field anyway.
    graphic->textLineHeight = ToFloatField(height);
    return height;
}

KDDB_API void GraphicSetTextHeight(Graphic* graphic, double height) {
    if (!graphic) {
        return;
    }
    const Graphic* source = kddb::StyleSourceOf(graphic);
    // The tree's rule compares with the source's measured line height, not with its raw field,
    // which may lag behind its box.
    double sourceHeight = source ? kddb::TextLineHeightOf(source) : 0.0;
    graphic->textLineHeight =
        KeepsFloat(graphic, source, height, sourceHeight) ? ToFloatField(height) : FLT_MAX;
    // The box is scaled only for a real height; the marker would ask for a height of about 3.4e38.
    // The rounded float is passed on, so box and field agree.
    if (!IsFloatMarker(graphic->textLineHeight) && graphic->kind == GK_TEXT) {
        kddb::TextResizeToLineHeight(graphic, graphic->textLineHeight);
    }
}

KDDB_API uint8_t GraphicGetScaleSystem(const Graphic* graphic) {
    return Pick<uint8_t>(graphic, &Graphic::scaleSystem, STYLE_INHERIT_SCALE_SYSTEM);
}

// Answers the effective system, which may differ from the requested one: if the source has 2 and
// the graphic is bound to it, asking for 3 stores the marker and answers 2.
KDDB_API uint8_t GraphicSetScaleSystem(Graphic* graphic, uint8_t system) {
    Store<uint8_t>(graphic, &Graphic::scaleSystem, system, STYLE_INHERIT_SCALE_SYSTEM);
    return GraphicGetScaleSystem(graphic);
}

KDDB_API double GraphicGetPenScale(const Graphic* graphic) {
    return PickFloat(graphic, &Graphic::penScale);
}

KDDB_API void GraphicSetPenScale(Graphic* graphic, double scale) {
    StoreFloat(graphic, &Graphic::penScale, scale);
}

// May answer FLT_MAX when no width is found; GraphicResolvedStyles turns that into 0 for callers
// that need a usable number.
KDDB_API double GraphicGetPenWidth(const Graphic* graphic) {
    return PickFloat(graphic, &Graphic::penWidth);
}

KDDB_API void GraphicSetPenWidth(Graphic* graphic, double width) {
    StoreFloat(graphic, &Graphic::penWidth, width);
}

KDDB_API double GraphicGetBrushScale(const Graphic* graphic) {
    return PickFloat(graphic, &Graphic::brushScale);
}

KDDB_API void GraphicSetBrushScale(Graphic* graphic, double scale) {
    StoreFloat(graphic, &Graphic::brushScale, scale);
}

KDDB_API double GraphicGetBrushAngle(const Graphic* graphic) {
    return PickFloat(graphic, &Graphic::brushAngle);
}

KDDB_API void GraphicSetBrushAngle(Graphic* graphic, double angle) {
    StoreFloat(graphic, &Graphic::brushAngle, angle);
}

KDDB_API uint32_t GraphicGetPenColor(const Graphic* graphic) {
    return Pick<uint32_t>(graphic, &Graphic::penColor, STYLE_INHERIT_COLOR);
}

KDDB_API void GraphicSetPenColor(Graphic* graphic, uint32_t color) {
    Store<uint32_t>(graphic, &Graphic::penColor, color, STYLE_INHERIT_COLOR);
}

KDDB_API uint32_t GraphicGetBrushColor(const Graphic* graphic) {
    return Pick<uint32_t>(graphic, &Graphic::brushColor, STYLE_INHERIT_COLOR);
}

KDDB_API void GraphicSetBrushColor(Graphic* graphic, uint32_t color) {
    Store<uint32_t>(graphic, &Graphic::brushColor, color, STYLE_INHERIT_COLOR);
}

KDDB_API uint8_t GraphicGetHatchCross(const Graphic* graphic) {
    return PickBits(graphic, kHatchCrossShift);
}

KDDB_API void GraphicSetHatchCross(Graphic* graphic, uint32_t value) {
    StoreBits(graphic, kHatchCrossShift, value);
}

KDDB_API uint8_t GraphicGetBrushWinding(const Graphic* graphic) {
    return PickBits(graphic, kBrushWindingShift);
}

KDDB_API void GraphicSetBrushWinding(Graphic* graphic, uint32_t value) {
    StoreBits(graphic, kBrushWindingShift, value);
}

KDDB_API uint8_t GraphicGetPenAlignment(const Graphic* graphic) {
    return PickBits(graphic, kPenAlignmentShift);
}

KDDB_API void GraphicSetPenAlignment(Graphic* graphic, uint32_t value) {
    StoreBits(graphic, kPenAlignmentShift, value);
}

KDDB_API int32_t GraphicGetInfoString(const Graphic* graphic, char* buffer, int32_t length) {
    if (!graphic) {
        // Id 0 stands for the default text, here "", so a null graphic reads as having no info
        // text.
        return kddb::InfoTableGetText(0, buffer, length, "");
    }
    return kddb::InfoTableGetText(Pick<uint16_t>(graphic, &Graphic::infoText, STYLE_INHERIT_ID), buffer,
                                  length, "");
}

KDDB_API void GraphicSetInfoString(Graphic* graphic, const char* text) {
    if (!graphic) {
        return;
    }
    // A long text is cut in a copy of our own; the caller's text stays as it is.
    std::string cut;
    // The string lives outside this block because text may point into it until InfoTableReplace
    // has run.
    if (text && std::strlen(text) > kInfoLimit) {
        cut.assign(text, kInfoLimit);
        text = cut.c_str();
    }
    // InfoTableReplace releases the old id and takes a use of the new one; StoreTextId must follow
    // at once, as the field still holds the released id. A null text stores 0 unless the tree's
    // rule refuses it, and a text starting with the byte 0xFF makes the field inherit.
    StoreTextId(graphic, &Graphic::infoText, kddb::InfoTableReplace(graphic->infoText, text, ""));
}

KDDB_API int32_t GraphicGetTextFont(const Graphic* graphic, char* buffer, int32_t length) {
    // A null graphic uses id 0, which reads as the default face.
    TableEntryID id = graphic ? Pick<uint16_t>(graphic, &Graphic::textFont, STYLE_INHERIT_ID) : 0;
    return kddb::InfoTableGetText(id, buffer, length, kddb::kDefaultFace);
}

KDDB_API void GraphicSetTextFont(Graphic* graphic, const char* face) {
    if (!graphic) {
        return;
    }
    std::string name;
    if (face) {
        // The face is cut in a copy, and the TrueType test below sees the cut name. The cast in
        // that test is needed because a signed char holding 0xFF would compare as -1 and never
        // match.
        name.assign(face, std::min(std::strlen(face), kFaceLimit));
        // The indeterminate face of the property pages is kept as it is.
        if (static_cast<unsigned char>(name[0]) != 0xFF && !platform::IsTrueTypeFace(name)) {
            name = kFallbackFace;
        }
    }
    // A null face is passed on as null and gives id 0, the default face, without going through the
    // TrueType test.
    TableEntryID id =
        kddb::InfoTableReplace(graphic->textFont, face ? name.c_str() : nullptr, kddb::kDefaultFace);
    StoreTextId(graphic, &Graphic::textFont, id);
}

namespace {

// The source a graphic answers through with its own binding set aside: a child of a drawing's
// default tree (or of its defaults graphic) still answers through the default tree.
const Graphic* SourceAsideOwnBinding(const Graphic* graphic) {
    // The same condition as the first branch of StyleSourceOf, so the call below can only answer
    // through the default tree. A graphic bound by its own styleTree field gets null.
    if (!(graphic->flags & GF_OWN_STYLE_TREE) && kddb::GraphicGetDefaultsDrawing(graphic)) {
        return kddb::StyleSourceOf(graphic);
    }
    return nullptr;
}

// Unlike Pick, this leaves the marker in place for a graphic bound by its own field, and the text
// then reads as the single byte 0xFF.
TableEntryID OwnTextId(const Graphic* graphic, uint16_t Graphic::*field) {
    TableEntryID id = graphic->*field;
    if (id == STYLE_INHERIT_ID) {
        if (const Graphic* source = SourceAsideOwnBinding(graphic)) {
            id = source->*field;
        }
    }
    return id;
}

} // namespace

// Gives the raw fields, markers included, where the getters above resolve them. The output is
// zeroed before the null test, so it is defined even when the answer is 0. The text ids are copied
// without taking a use: they hold only as long as the graphic keeps them.
KDDB_API int32_t GraphicGetOwnStyles(const Graphic* graphic, GraphicStyleValues* values) {
    if (!values) {
        return 0;
    }
    *values = GraphicStyleValues{};
    if (!graphic) {
        return 0;
    }
    values->styleTree = graphic->styleTree;
    values->layer = graphic->layer;
    values->penStyle = graphic->penStyle;
    values->brushStyle = graphic->brushStyle;
    values->textStyle = graphic->textStyle;
    values->textFormat = graphic->textFormat;
    values->textFontId = graphic->textFont;
    values->infoTextId = graphic->infoText;
    values->scaleSystem = graphic->scaleSystem;
    values->penColor = graphic->penColor;
    values->brushColor = graphic->brushColor;
    values->penScale = graphic->penScale;
    values->penWidth = graphic->penWidth;
    values->brushScale = graphic->brushScale;
    values->brushAngle = graphic->brushAngle;
    values->textLineHeight = graphic->textLineHeight;
    return 1;
}

KDDB_API int32_t GraphicGetOwnInfoString(const Graphic* graphic, char* buffer, int32_t length) {
    return kddb::InfoTableGetText(graphic ? OwnTextId(graphic, &Graphic::infoText) : 0, buffer, length, "");
}

KDDB_API int32_t GraphicGetOwnTextFont(const Graphic* graphic, char* buffer, int32_t length) {
    return kddb::InfoTableGetText(graphic ? OwnTextId(graphic, &Graphic::textFont) : 0, buffer, length,
                                  kddb::kDefaultFace);
}

KDDB_API char* prGraphicGetInfoBuffer(const Graphic* graphic) {
    // One buffer serves all calls, so a result lasts only until the next call; copy it to keep it.
    static char buffer[256];
    buffer[0] = '\0';
    TableEntryID id = graphic ? Pick<uint16_t>(graphic, &Graphic::infoText, STYLE_INHERIT_ID) : 0;
    // Both the default id and the indeterminate one leave the buffer empty, so callers never see
    // the 0xFF byte of an inherited text that could not be resolved.
    if (id != 0 && id != kddb::kInfoIndeterminate) {
        kddb::InfoTableGetText(id, buffer, sizeof buffer, "");
    }
    return buffer;
}

namespace kddb {

// Accepts a null graphic, because the getters answer 0 for it.
EffectiveStyles GraphicResolvedStyles(const Graphic* graphic) {
    EffectiveStyles styles{};
    double width = GraphicGetPenWidth(graphic);
    // A plain comparison is enough here: FLT_MAX widens to double exactly.
    styles.penWidth = width >= FLT_MAX ? 0.0 : width;
    uint8_t system = GraphicGetScaleSystem(graphic);
    styles.scaleSystem = system == STYLE_INHERIT_SCALE_SYSTEM ? 0 : system;
    uint16_t brush = GraphicGetBrushStyle(graphic);
    styles.brushStyle = brush == STYLE_INHERIT_ID ? 0 : brush;
    return styles;
}

void GraphicLayerChanged(Graphic* graphic) {
    if (graphic && graphic->displayEntry) {
        DisplayEntrySetLayer(graphic->displayEntry, static_cast<int16_t>(graphic->layer));
    }
}

void GraphicCopyStyles(Graphic* graphic, const Graphic* source) {
    if (!graphic || !source) {
        return;
    }
    GraphicSetStyles(graphic, source); // keeps the use counts of the interned texts
}

void GraphicReleaseStyleTexts(Graphic* graphic) {
    if (!graphic) {
        return;
    }
    InfoTableRelease(graphic->infoText);
    InfoTableRelease(graphic->textFont);
    // With the ids at 0, a second call releases nothing, and later reads find the default texts.
    graphic->infoText = 0;
    graphic->textFont = 0;
}

// The text family's box routines, for texts; other kinds keep the stored field.
double TextLineHeightOf(const Graphic* text) {
    // Only a text with exactly six vertices is measured by its box; any other text answers its
    // stored field, which may be the marker. The const_cast is needed for the repair.
    if (text->kind == GK_TEXT && text->vertexCount == 6) {
        return TextGetLineHeight(const_cast<Graphic*>(text)); // may repair the box
    }
    return text->textLineHeight;
}

void TextResizeToLineHeight(Graphic* text, double height) {
    if (text->kind == GK_TEXT) {
        TextSetLineHeight(text, height, 1);
    }
}

void TextReplaceString(Graphic* text, const char* string) {
    if (text->kind == GK_TEXT) {
        TextSetText(text, string);
    }
}

void TextPlaceDefault(Graphic* text, const char* string, double height) {
    // Stored before the box is built, so a text that has no vertex yet still keeps its height.
    text->textLineHeight = ToFloatField(height);
    if (text->kind == GK_TEXT && text->firstVertex) {
        // A copy, so that the anchor does not point into the vertices of the very text that
        // TextSetVWHAEx is working on.
        Vertex anchor = *text->firstVertex;
        TextSetVWHAEx(text, &anchor, 0, height, 0, string);
    }
}

} // namespace kddb
