// What the style accessors, the style trees and the properties by id share: interned texts, the
// source of a graphic's style tree, the value helpers of the property types and the way to a
// graphic's regen method.
#pragma once

#include "GraphicHooks.h"
#include "Records.h"

struct GraphicVtbl;

namespace kddb {

// ---- interned texts ----

inline constexpr TableEntryID kInfoIndeterminate = 0xFFFF;
inline constexpr const char kDefaultFace[] = "Times New Roman";

// Interns the text and releases the old id: null, "" and the default text give 0, a text that
// begins with the byte 0xFF gives 0xFFFF; out of memory gives 0.
TableEntryID InfoTableReplace(TableEntryID oldId, const char* text, const char* defaultText);
// Copies the text of the id (0: the default text, 0xFFFF: the one byte 0xFF) cut to length - 1
// characters; answers the full length.
int32_t InfoTableGetText(TableEntryID id, char* buffer, int32_t length, const char* defaultText);
// One more use of an interned text, and the release of one (both do nothing for 0 and 0xFFFF).
void InfoTableAddUse(TableEntryID id);
void InfoTableRelease(TableEntryID id);
// The number of uses of an id (0 when there is no such text) and of interned texts.
int32_t InfoTableUseCount(TableEntryID id);
uint16_t InfoTableCount();
// "InfoTable:\n" and one line "%4d %s\n" per interned text, cut to fit; answers the length copied.
// This is the text of AppGetInfoTable.
int32_t InfoTableReport(char* buffer, int32_t size);

// Brings the layer copy in a top-level graphic's display-list entry up to date with the graphic's
// layer field (which holds the inherit marker, -1 in the entry, for a layer from the style tree).
// Every change of the field calls it.
void GraphicLayerChanged(Graphic* graphic);

// Copies every style value of the source into the graphic (GraphicSetStyles) and keeps the use
// counts of the interned info text and font face in step.
void GraphicCopyStyles(Graphic* graphic, const Graphic* source);
// Gives up the graphic's uses of interned texts (before it is freed); its ids become 0.
void GraphicReleaseStyleTexts(Graphic* graphic);

// ---- style trees ----

// The drawing when the graphic is a direct child of the drawing's default tree or of its defaults
// graphic, else null.
Drawing* GraphicGetDefaultsDrawing(const Graphic* graphic);
// The _PropertyTrees_ id of the drawing's default tree, 0 when it is not there.
TableEntryID DrawingGetDefaultTreeID(Drawing* drawing);
// The root graphic of a style tree of the graphic's drawing (or of the given drawing), or null.
Graphic* StyleTreeRoot(Drawing* drawing, TableEntryID treeId);
// The source of the graphic's effective style tree (the first live child of its root), or null.
Graphic* StyleSourceOf(const Graphic* graphic);
// The first child of any flags of the tree root that carries the method id, or null.
Graphic* StyleTreeMethodChild(Graphic* root, uint16_t method);
// Writes the drawing's current-property variables from the graphic.
void GraphicWriteDefaults(Graphic* graphic, Drawing* drawing);

// The style values that boxes depend on, resolved through the style tree; a value that is still
// an inherit marker reads as 0. This is what the graphic core's GraphicEffectiveStyles asks for.
EffectiveStyles GraphicResolvedStyles(const Graphic* graphic);

// ---- the text family ----
// What the accessors need of text graphics. Until texts have their box routines these keep the
// line height in the graphic's own field and leave box and string alone.
double TextLineHeightOf(const Graphic* text);              // the line height of the box
void TextResizeToLineHeight(Graphic* text, double height); // scales the whole box to the height
void TextReplaceString(Graphic* text, const char* string); // keeps the line height
void TextPlaceDefault(Graphic* text, const char* string, double height);

// ---- property values ----

// The width of a value of the VT type in its buffer (a text pointer for VT_BSTR); 0 for others.
uint32_t PropertyValueSize(uint16_t vt);
// -1 when the value is the type's indeterminate value, 1 otherwise and for types without one.
int16_t PropertyValueIsIndeterminate(uint16_t vt, const void* value);
void PropertyValueSetIndeterminate(uint16_t vt, void* value);
bool PropertyValueEquals(uint16_t vt, const void* a, const void* b);

// ---- regen methods ----

// How the property services reach the method of a graphic: the method's entry points, and the
// base of its property ids. The standard way goes through the current App; tests put a fake here.
struct MethodAccess {
    const GraphicVtbl* (*table)(const Graphic* graphic); // null: no method or not loaded
    int32_t (*baseId)(const Graphic* graphic);
};
// Installs the access (null members restore the standard ones); answers the previous one.
MethodAccess SetMethodAccess(MethodAccess access);
const GraphicVtbl* MethodTableOf(const Graphic* graphic);
int32_t MethodBaseIdOf(const Graphic* graphic);

} // namespace kddb
