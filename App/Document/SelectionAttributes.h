// The attributes of the selection, for the attribute controls and the text style buttons of the tool
// bars: read as the common value of the selected graphics (or of the drawing's default graphic when
// no selected graphic gives one), and set on the selection as one "Modify" undo step, or on the
// graphics of the drawing's default tree and the drawing's current-attribute variable when nothing
// is selected.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kddb/KddbTypes.h"

// The attribute controls (of the tool bars and of the property pages).
enum : unsigned {
    kFontFaceControl = 32000,
    kFontSizeControl = 32001,
    kLineStyleControl = 32004,
    kPenColorControl = 32005,
    kBrushColorControl = 32006,
    kBrushStyleControl = 32007,
    kLayerControl = 32008,
    kDimensionLineColorControl = 32012,
    kExtensionLineColorControl = 32013,
    kDimensionTextColorControl = 32014,
    kPropertyStyleControl = 32015,
    kMajorGridColorControl = 32018,
    kMinorGridColorControl = 32019,
    kLineStyleListControl = 32021,
    kFontFaceControl2 = 32022,
    kPenColorControl2 = 32023,
    kBrushStyleListControl = 32024,
    kColorControl2 = 32025,
    kDialogLineStyleControl = 32026,
    kDialogColorControl = 32027,
};

// The colour answers for mixed values and for no value at all.
inline constexpr int32_t kSelectionColorMixed = -1;
inline constexpr int32_t kSelectionColorNone = -2;
// The style answers: mixed (all bits of the 16-bit answer), nothing counts, and nothing counts for
// the brush style.
inline constexpr int32_t kStyleMixed = -1;
inline constexpr int32_t kStyleNone = 0;
inline constexpr int32_t kBrushStyleNone = -2;

// The common colour of the selection for a colour control (pen, brush, and the read-only dimension
// line, extension-line and text colours).
int32_t GetSelectionColor(Drawing* drawing, unsigned controlId);

// The font face or text height of a common answer.
struct SelectionStyleText {
    std::string face;
    double height = 0.0;
};
// A style control's answer: the common id (line style, brush style, layer, property style), or 1
// for a common font face or text height (written to `out`); kStyleMixed, or kStyleNone when nothing
// counts (kBrushStyleNone for the brush style).
int32_t GetSelectionStyle(Drawing* drawing, unsigned controlId, SelectionStyleText* out);

// What a change of selected graphics tells its caller before its undo step ends: whether a style
// changed (not only a colour), and whether a font face, text height or text style did.
using SelectionChangeHook = std::function<void(bool styleChanged, bool textChanged)>;

// The viewport (or none) is where the replaced graphics are erased and the new ones drawn. Each
// answers 1 when something was changed, 0 when nothing could be.
int SetSelectionColor(Drawing* drawing, Viewport* viewport, unsigned controlId, uint32_t color,
                      const SelectionChangeHook& hook = {});
// The value is the id of a style control (the brush style 0 is "None"); the face and height are
// those of the font face and text height controls (an empty face or a height that is not positive
// changes nothing).
int SetSelectionStyle(Drawing* drawing, Viewport* viewport, unsigned controlId, int32_t value,
                      const char* face, double height, const SelectionChangeHook& hook = {});

// The text style commands: bold, italic, underline, left, centre, right.
inline constexpr unsigned kFirstTextToggle = 38192;
inline constexpr unsigned kLastTextToggle = 38197;
// 0 off, 1 on, 2 mixed, 3 not applicable (no text selected and no text default).
int GetTextToggleState(Drawing* drawing, unsigned command);
int SetTextToggle(Drawing* drawing, Viewport* viewport, unsigned command, bool on,
                  const SelectionChangeHook& hook = {});
