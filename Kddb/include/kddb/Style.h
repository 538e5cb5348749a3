// Style values of graphics, style trees and the default trees of drawings. Every style value of a
// graphic may hold its inherit marker; the value then comes from the source graphic of the
// graphic's style tree (an entry of the drawing's _PropertyTrees_ whose data is a root group).
#pragma once

#include "kddb/KddbTypes.h"

// Inherit markers of the style fields.
enum : uint32_t {
    STYLE_INHERIT_ID = 0xFFFF,        // layer, line and brush style, font, text style and format, info
    STYLE_INHERIT_COLOR = 0xFFFFFFFF, // pen and brush colour
    STYLE_INHERIT_SCALE_SYSTEM = 255,
    STYLE_INHERIT_BITS = 3, // hatch cross, brush winding, pen alignment
};

// The style accessors. A getter answers the graphic's own value, or its tree source's when its own
// field holds the marker; a setter of a bound graphic stores the marker unless the value equals the
// source's (or the graphic is the source), so that it keeps showing its tree's value.
KDDB_API uint16_t GraphicGetLayer(const Graphic* graphic);
KDDB_API void GraphicSetLayer(Graphic* graphic, uint16_t layer);
KDDB_API uint16_t GraphicGetPenStyle(const Graphic* graphic);
KDDB_API void GraphicSetPenStyle(Graphic* graphic, uint16_t style);
KDDB_API uint16_t GraphicGetBrushStyle(const Graphic* graphic);
KDDB_API void GraphicSetBrushStyle(Graphic* graphic, uint16_t style);
KDDB_API uint16_t GraphicGetTextStyle(const Graphic* graphic);
KDDB_API void GraphicSetTextStyle(Graphic* graphic, uint16_t style);
KDDB_API uint16_t GraphicGetTextFormat(const Graphic* graphic);
KDDB_API void GraphicSetTextFormat(Graphic* graphic, uint16_t format);
// The line height of a text's box (stored in the graphic's field when it is its own).
KDDB_API double GraphicGetTextHeight(Graphic* graphic);
KDDB_API void GraphicSetTextHeight(Graphic* graphic, double height);
KDDB_API uint8_t GraphicGetScaleSystem(const Graphic* graphic);
// Answers the value stored, or the source's value when the marker was stored.
KDDB_API uint8_t GraphicSetScaleSystem(Graphic* graphic, uint8_t system);
KDDB_API double GraphicGetPenScale(const Graphic* graphic);
KDDB_API void GraphicSetPenScale(Graphic* graphic, double scale);
KDDB_API double GraphicGetPenWidth(const Graphic* graphic);
KDDB_API void GraphicSetPenWidth(Graphic* graphic, double width);
KDDB_API double GraphicGetBrushScale(const Graphic* graphic);
KDDB_API void GraphicSetBrushScale(Graphic* graphic, double scale);
KDDB_API double GraphicGetBrushAngle(const Graphic* graphic);
KDDB_API void GraphicSetBrushAngle(Graphic* graphic, double angle);
KDDB_API uint32_t GraphicGetPenColor(const Graphic* graphic);
KDDB_API void GraphicSetPenColor(Graphic* graphic, uint32_t color);
KDDB_API uint32_t GraphicGetBrushColor(const Graphic* graphic);
KDDB_API void GraphicSetBrushColor(Graphic* graphic, uint32_t color);
// The 2-bit fields of the flag word (the low two bits of the value are stored; 3 is the marker).
KDDB_API uint8_t GraphicGetHatchCross(const Graphic* graphic);
KDDB_API void GraphicSetHatchCross(Graphic* graphic, uint32_t value);
KDDB_API uint8_t GraphicGetBrushWinding(const Graphic* graphic);
KDDB_API void GraphicSetBrushWinding(Graphic* graphic, uint32_t value);
KDDB_API uint8_t GraphicGetPenAlignment(const Graphic* graphic);
KDDB_API void GraphicSetPenAlignment(Graphic* graphic, uint32_t value);

// Texts: the getters copy at most length - 1 characters (nothing without a buffer) and answer the
// full length. The font face defaults to "Times New Roman"; a face that is not an installed
// TrueType family becomes "MS Sans Serif". Info texts of 256 characters or more keep 255.
KDDB_API int32_t GraphicGetInfoString(const Graphic* graphic, char* buffer, int32_t length);
KDDB_API void GraphicSetInfoString(Graphic* graphic, const char* text);
KDDB_API int32_t GraphicGetTextFont(const Graphic* graphic, char* buffer, int32_t length);
KDDB_API void GraphicSetTextFont(Graphic* graphic, const char* face);
// The effective info text in one static 256-character buffer (overwritten by the next call).
KDDB_API char* prGraphicGetInfoBuffer(const Graphic* graphic);

// A graphic's own style values: what its fields hold, without looking at its style tree. A value
// the graphic takes from its tree reads as the field's inherit marker (STYLE_INHERIT_ID,
// STYLE_INHERIT_COLOR, STYLE_INHERIT_SCALE_SYSTEM; FLT_MAX for the floating-point values; the 2-bit
// values stay in the flag word). The info text and the font face are interned texts: equal ids
// are equal texts.
struct GraphicStyleValues {
    uint16_t styleTree; // the tree the graphic itself is bound to, as GraphicGetStyleTreeOnly
    uint16_t layer;
    uint16_t penStyle;
    uint16_t brushStyle;
    uint16_t textStyle;
    uint16_t textFormat;
    uint16_t textFontId;
    uint16_t infoTextId;
    uint8_t scaleSystem;
    uint32_t penColor;
    uint32_t brushColor;
    float penScale;
    float penWidth;
    float brushScale;
    float brushAngle;
    float textLineHeight;
};
// Fills the values; 0 (and all zero) for null.
KDDB_API int32_t GraphicGetOwnStyles(const Graphic* graphic, GraphicStyleValues* values);
// The texts of the graphic's own info and font fields, as GraphicGetInfoString and
// GraphicGetTextFont answer them with the graphic's own binding set aside: an inherit marker reads
// as the one byte 0xFF, except in a child of a drawing's default tree, which keeps answering
// through that tree.
KDDB_API int32_t GraphicGetOwnInfoString(const Graphic* graphic, char* buffer, int32_t length);
KDDB_API int32_t GraphicGetOwnTextFont(const Graphic* graphic, char* buffer, int32_t length);

// Style trees
// The effective tree: the drawing's default tree for its defaults graphic and the default tree's
// children (unless they carry GF_OWN_STYLE_TREE), else the graphic's own field (0 = none).
KDDB_API uint16_t GraphicGetStyleTree(const Graphic* graphic);
// The tree the graphic itself is bound to (its own field), whatever tree it answers through.
KDDB_API uint16_t GraphicGetStyleTreeOnly(const Graphic* graphic);
// Binds the graphic to the tree (0: to none) and changes nothing else: its values stay as they
// are, own values and inherit markers alike. This is how a stored binding is restored.
KDDB_API void GraphicSetStyleTreeOnly(Graphic* graphic, uint16_t treeId);
// Binds the graphic to a tree whose name begins with '$', applies any other tree once, or with 0
// resolves the present tree into the graphic's own values and unbinds it. Inside a default tree it
// installs the tree as the drawing's default tree instead.
KDDB_API void GraphicSetStyleTree(Graphic* graphic, uint16_t treeId);

// Default trees
// A new default tree attached to the drawing: one child of the kind, or one group of the method
// (method nonzero), or, for method -1, also one group per regen method of the current App. With
// apply, the children take the drawing's current-property variables.
KDDB_API Graphic* DrawingNewDefaultTree(Drawing* drawing, uint8_t kind, int32_t method, int32_t apply);
// The default tree, refreshed from the variables when it was marked changed.
KDDB_API Graphic* DrawingGetDefaultTree(Drawing* drawing);
// Installs the tree (null for none), writes the variables from it without reporting them, tells the
// host once (DefaultTreeChangedProc) and answers the previous tree, which the caller then owns.
KDDB_API Graphic* DrawingInsertDefaultTree(Drawing* drawing, Graphic* tree);
// Copies the tree source's styles to the other children and writes the variables from them.
KDDB_API void DrawingUpdateDefaultTree(Drawing* drawing);
// Sets the graphic's style values from the drawing's current-property variables.
KDDB_API void GraphicSetProperties(Graphic* graphic, Drawing* drawing);
// Writes the drawing's current-property variables from the graphic; answers the default tree.
KDDB_API Graphic* GraphicGetProperties(Graphic* graphic, Drawing* drawing);

// Lookups by name in _PropertyStyles_ and _PropertyTrees_, and of a tree by its root graphic.
KDDB_API TableEntryID PropertyStyleGetID(Drawing* drawing, const char* name);
KDDB_API TableEntryID PropertyTreeGetID(Drawing* drawing, const char* name);
KDDB_API TableEntryID PropertyTreeGetIDFromGraphic(Drawing* drawing, const Graphic* root);
