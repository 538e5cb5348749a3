// The layer, line-style, brush-style and style-name pickers, the samples they draw through the
// engine, and the control factory of the window classes "KDComboBox" and "KDListBox".
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "AttributeSupport.h"
#include "EngineSupport.h"
#include "kdprop/ColorControl.h"
#include "kdprop/ComboControl.h"
#include "kdprop/FontControls.h"

#include "kddb/Block.h"
#include "kddb/BrushStyle.h"
#include "kddb/Draw.h"
#include "kddb/Extents.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/Style.h"
#include "kddb/Viewport.h"

#include "platform/DeviceContext.h"
#include "platform/UiResources.h"

using kdprop::DrawClippedText;
using kdprop::DrawFramedLabel;
using kdprop::EngineString;
using kdprop::FrameRectangle;

namespace {

// Numbers of engine texts, fetched through EngineString when an item brings no label of its own or
// a fill method builds the item of a pseudo value.
constexpr uint32_t kLabelByBlock = 28754;
constexpr uint32_t kLabelByLayer = 28755;
constexpr uint32_t kLabelNone = 28760;
constexpr platform::ColorRef kBlack = platform::Rgb(0, 0, 0);
constexpr platform::ColorRef kWhite = platform::Rgb(255, 255, 255);
// Compared with the full 32-bit layer colour in CLayerControl::DrawItem. Once the top byte is
// masked off it would read as the ordinary colour 0xFFFFFE, so the test has to come before the
// mask.
constexpr platform::ColorRef kNoLayerColour = 0xFFFFFFFEu;
// The layer icons: loaded in this order, drawn by their place in it.
constexpr const char* kLayerIcons[] = {"105", "106", "104"};
// Positions in kLayerIcons, counted from 0: position 1 is resource "106" and position 2 is "104".
// Reordering that array means changing these two as well.
constexpr int kReadOnlyIcon = 1;
constexpr int kVisibleIcon = 2;
constexpr int kIconSize = 16;

// A rectangle narrower or lower than twice the inset comes back with its sides crossed: 3 pixels
// wide and shrunk by 2 gives a width of -1. StyleSample::Draw therefore tests the result before
// using it.
platform::Rect Shrunk(const platform::Rect& rect, int by) {
    return {rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
}

// In a combo box the same DrawItem paints the dropped items and the closed box; this state bit
// tells them apart, and DrawFocus uses it to leave the closed box without a focus rectangle.
bool IsClosedBox(const ui::DrawItemInfo& info) {
    return (info.state & ui::kOdsComboBoxEdit) != 0;
}

// The selection of a line or brush picker: a 2-pixel frame just inside the item in the highlight
// colour, or in the window colour when the item is not selected.
void DrawSelectionFrame(const QWidget* control, const ui::DrawItemInfo& info, const platform::Rect& rect) {
    // Painting the frame in the window colour wipes out an earlier highlight, so a selection
    // change needs only this frame and not the sample again.
    const bool selected = (info.state & ui::kOdsSelected) != 0;
    FrameRectangle(*info.dc, rect, selected ? ui::SysColorHighlight(control) : ui::SysColorWindow(control), 2);
}

// The focus rectangle of a list item or an item of a dropped list.
void DrawFocus(const ui::DrawItemInfo& info) {
    if ((info.state & ui::kOdsFocus) != 0 && !IsClosedBox(info))
        ui::DrawFocusRect(*info.dc, info.rect);
}

// An action that does not redraw the whole item: the selection frame or the focus rectangle only.
bool DrawPartialAction(const QWidget* control, const ui::DrawItemInfo& info, const platform::Rect& frame) {
    // A true result means the action is dealt with and the caller must return without painting.
    // False asks for the whole item, which also covers any selection or focus bit sent along with
    // the full redraw.
    if ((info.action & ui::kOdaDrawEntire) != 0)
        return false;
    // Selection and focus are tested separately because one call can carry both bits. The frame
    // passed in has to be the one the full redraw uses, or pixels of the old frame would stay
    // behind.
    if ((info.action & ui::kOdaSelect) != 0)
        DrawSelectionFrame(control, info, frame);
    if ((info.action & ui::kOdaFocus) != 0)
        ui::DrawFocusRect(*info.dc, info.rect);
    return true;
}

void FillRect(platform::DeviceContext& dc, const platform::Rect& rect, platform::ColorRef colour) {
    // The local pointer owns the brush, keeps it alive during the fill and releases it on return.
    const platform::BrushPtr brush = platform::CreateSolidBrush(colour);
    dc.FillRect(rect, brush.get());
}

// The label of a pseudo value when the item has none of its own.
std::string PseudoLabel(uint32_t value, const std::string& label) {
    if (!label.empty())
        return label;
    // Any value other than by-block and by-layer gets the "none" text, so callers must sort out
    // real style ids first.
    return EngineString(value == kAttrByBlock ? kLabelByBlock : value == kAttrByLayer ? kLabelByLayer : kLabelNone);
}

// One item of a line-style picker.
void DrawLineStyleItem(StyleSample& sample, const ui::DrawItemInfo& info, uint32_t value, const std::string& label,
                       Table* table, bool list) {
    // Pseudo values are handled before the sample is drawn, because the cast to 16 bits further
    // down would turn them into something that looks like a style id.
    if (value == kAttrNone || value == kAttrIndeterminate)
        return;
    if (value == kAttrByLayer || value == kAttrByBlock) {
        // In a list the label frame sits 2 pixels inside the item, clear of the selection frame:
        // an item from (0, 0) to (100, 22) gets a frame from (2, 2) to (98, 20) with the text at
        // (6, 4). In a combo it has the item's own outline, which the 2-pixel selection frame then
        // covers.
        const platform::Rect frame = list ? Shrunk(info.rect, 2) : info.rect;
        DrawFramedLabel(*info.dc, frame, info.rect.left + (list ? 6 : 4), info.rect.top + (list ? 4 : 1),
                        PseudoLabel(value, label));
        return;
    }
    if (table != nullptr)
        sample.DrawLineStyle(*info.dc, info.rect, table, static_cast<uint16_t>(value));
}

// One item of a brush-style picker.
void DrawBrushStyleItem(StyleSample& sample, const ui::DrawItemInfo& info, uint32_t value, const std::string& label,
                        Table* table) {
    // Here "none" is a choice of its own and is drawn as a framed label, while by-layer draws
    // nothing; in DrawLineStyleItem it is the other way round.
    if (value == kAttrNone) {
        DrawFramedLabel(*info.dc, info.rect, info.rect.left + 4, info.rect.top + 1, PseudoLabel(value, label));
        return;
    }
    if (value == kAttrIndeterminate || value == kAttrByLayer)
        return;
    if (table != nullptr)
        sample.DrawBrushStyle(*info.dc, info.rect, table, static_cast<uint16_t>(value));
}

// The property style a property tree belongs to: the text its block graphic holds.
std::string TreeStyleName(Table* trees, TableEntryID id) {
    GraphicFields* fields = GraphicGetFields(BlockGetGraphic(trees, id));
    // A block without graphic fields or data yields an empty string, which CStyleNameControl takes
    // as "no style" and stops.
    if (fields == nullptr || fields->data == nullptr || fields->dataSize == 0)
        return {};
    const auto* text = static_cast<const char*>(fields->data);
    // The length is bounded by the stored data size, so text without a closing zero is not read
    // past its end, and text with one is cut there.
    return std::string(text, strnlen(text, fields->dataSize));
}

} // namespace

// ---- samples ----

StyleSample::~StyleSample() {
    // Bind attached the sample to a drawing that it does not own, so the sample is detached before
    // it is disposed of.
    if (sample_ != nullptr) {
        GraphicAttach(sample_, nullptr);
        GraphicDispose(&sample_);
    }
    if (viewport_ != nullptr)
        ViewportDispose(&viewport_);
}

void StyleSample::Make(Shape shape, int width) {
    // Set before anything is created, so it holds even if the group cannot be made. The drawing
    // methods then rely on sample_ being null and not on this flag.
    made_ = true;
    shape_ = shape;
    sample_ = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (sample_ == nullptr)
        return; // no samples: labels and frames still draw
    using kdprop::AddVertex;
    switch (shape) {
    case Shape::ComboLine: {
        // The product is divided in integers before it becomes a double: a width of 200 gives 10,
        // so the line runs from 0.1 to 9.9, and a width of 150 gives 7. The width is the control's
        // at the moment the sample is made and is not followed afterwards.
        const double s = width * 16 / 320;
        AddVertex(sample_, 0.01 * s, 0.5, 0, false);
        AddVertex(sample_, 0.99 * s, 0.5, 0, true);
        break;
    }
    case Shape::ListLine: {
        // Integer division again: a width of 136 gives 6 and a width of 100 gives 4. The pen-up
        // moves to (0, 0) and (s, 1) stretch the extents to s by 1, while the visible line runs at
        // half height from 0.01 s to 0.99 s.
        const double s = width * 6 / 136;
        AddVertex(sample_, 0, 0, 0, false);
        AddVertex(sample_, 0.01 * s, 0.5, 0, false);
        AddVertex(sample_, 0.99 * s, 0.5, 0, true);
        AddVertex(sample_, s, 1, 0, false);
        break;
    }
    case Shape::ComboSquare:
    case Shape::ListOutline: {
        // The outline walks round the square; pen-up moves to two corners make the extents whole.
        const double right = shape == Shape::ComboSquare ? 0.99 : 3.99;
        const double corner = shape == Shape::ComboSquare ? 1.0 : 4.0;
        AddVertex(sample_, 0.01, 0.01, 0, true);
        AddVertex(sample_, 0.01, 0.99, 0, true);
        AddVertex(sample_, 0, 1, 0, false);
        AddVertex(sample_, 0.01, 0.99, 0, false);
        AddVertex(sample_, right, 0.99, 0, true);
        AddVertex(sample_, right, 0.01, 0, true);
        AddVertex(sample_, corner, 0, 0, false);
        AddVertex(sample_, right, 0.01, 0, false);
        AddVertex(sample_, 0.01, 0.01, 0, true);
        GraphicGetFields(sample_)->closed = 1;
        break;
    }
    }
    GraphicSetPenColor(sample_, 0);
    GraphicSetScaleSystem(sample_, 0);
    // Made last and possibly null; Draw tests both the sample and the viewport.
    viewport_ = ViewportNewEx();
}

// The fill methods call this before BeginFill, so the sample and its viewport follow the table
// just passed even when BeginFill refuses the value.
void StyleSample::Bind(Table* table) {
    Drawing* drawing = kdprop::TableOwnerDrawing(table);
    if (sample_ != nullptr)
        GraphicAttach(sample_, drawing);
    if (viewport_ != nullptr)
        ViewportSetDrawing(viewport_, drawing);
}

void StyleSample::Draw(platform::DeviceContext& dc, const platform::Rect& rect) {
    if (sample_ == nullptr || viewport_ == nullptr)
        return;
    // Two pixels on each side are left to the selection frame, so a 100 by 22 item keeps 96 by 18
    // for the sample. An item too small for that gets no sample.
    const platform::Rect inner = Shrunk(rect, 2);
    if (inner.IsEmpty())
        return;
    const KddbRect device{inner.left, inner.top, inner.right, inner.bottom};
    // The viewport outlives the call but the device context belongs to the caller, so context, map
    // mode and target rectangle are set again for each item.
    ViewportSetGDIStuff(viewport_, nullptr, &dc, static_cast<int32_t>(dc.GetMapMode()), 1);
    ViewportSetRect(viewport_, &device);
    // Style, scale or vertices may have changed since the last item, so the extents are marked for
    // recalculation before the viewport is fitted to them. Nothing is drawn if the viewport does
    // not accept them.
    GraphicSetExtentsDirty(sample_, 1);
    if (ViewportSetExtents(viewport_, GraphicGetExtentsSel(sample_, 0), VIEWPORT_FIT_ASPECT | VIEWPORT_EQUAL_SCALES))
        GraphicDrawEx2(sample_, nullptr, viewport_, DRAW_MODE_BY_STATE, GF_NORMAL);
}

void StyleSample::DrawLineStyle(platform::DeviceContext& dc, const platform::Rect& rect, Table* table, uint16_t id) {
    if (sample_ == nullptr)
        return;
    GraphicSetPenStyle(sample_, id);
    double scale = 1.0;
    // A style with fewer than two pattern items has no dashes to fit and keeps the scale 1.
    const uint16_t items = LineStyleGetDLItems(table, id);
    if (items >= 2) {
        // One dash pattern per about fifteen gaps across the sample.
        std::vector<double> dashes(std::max<std::size_t>(items, 8), 0.0);
        LineStyleGetPattern(table, id, dashes.data());
        // The first negative entry, a gap, decides the length; 2.5 stands in when no usable gap is
        // found. A pattern 0.5, -0.25 gives 15 * 0.25 = 3.75, and a sample 6 wide is then scaled
        // by 6 / 3.75 = 1.6. The 1e-7 limit keeps a vanishing gap from blowing up the quotient.
        double length = 2.5;
        for (std::size_t i = 0; i < items; ++i) {
            if (dashes[i] < 0 && std::fabs(15 * dashes[i]) > 1e-7) {
                length = std::fabs(15 * dashes[i]);
                break;
            }
        }
        // The width is read from the extents straight away, so they have to be brought up to date
        // here and not only later in Draw.
        GraphicSetExtentsDirty(sample_, 1);
        const Extents* box = GraphicGetExtentsSel(sample_, 0);
        scale = (ExtentsGetX2(box) - ExtentsGetX1(box)) / length;
    }
    GraphicSetPenScale(sample_, scale);
    Draw(dc, rect);
}

void StyleSample::DrawBrushStyle(platform::DeviceContext& dc, const platform::Rect& rect, Table* table, uint16_t id) {
    if (sample_ == nullptr)
        return;
    if (shape_ == Shape::ComboSquare) {
        // The right side follows the item's aspect.
        const double aspect = rect.Width() / (rect.Height() != 0 ? static_cast<double>(rect.Height()) : 0.01);
        // In the order of vertices 4 to 7 as Make adds them: two corners of the square, the pen-up
        // move to the outer corner, and the way back.
        const double xs[] = {0.99 * aspect, 0.99 * aspect, aspect, 0.99 * aspect};
        for (int i = 0; i < 4; ++i) {
            if (Vertex* vertex = GraphicVertexAt(sample_, 4 + i))
                vertex->x = xs[i];
        }
        GraphicSetExtentsDirty(sample_, 1);
    }
    double scale = 1.0;
    // Only a style with both flag bits set has its scale fitted; the others keep 1, as does a
    // hatch whose spacing is not positive.
    if ((BrushStyleGetFlags(table, id) & 0x3) == 0x3) {
        // A vector hatch: about a thirtieth of the sample's width between its lines.
        const double spacing = kdprop::VectorHatchSpacing(table, id);
        if (spacing > 0.0) {
            const Extents* box = GraphicGetExtentsSel(sample_, 0);
            // With a sample 4 wide and a spacing of 0.15 the divisor is 0.15 * 2 / 3 * 20 = 2, so
            // the hatch is drawn at scale 2.
            scale = std::fabs((ExtentsGetX2(box) - ExtentsGetX1(box)) / (spacing * 2.0 / 3.0 * 20.0));
        }
    }
    GraphicSetBrushColor(sample_, 0);
    GraphicSetBrushStyle(sample_, id);
    GraphicSetBrushScale(sample_, scale);
    GraphicSetDirty(sample_, 1);
    Draw(dc, rect);
}

// ---- layers ----

const ui::RuntimeClass CLayerControl::classCLayerControl{
    "CLayerControl", &CComboControl::classCComboControl, [] { return static_cast<ui::CmdTarget*>(new CLayerControl); }};

CLayerControl::CLayerControl(QWidget* parent, uint32_t style) : CComboControl(kIdLayer, parent, style) {}

void CLayerControl::LoadIcons() {
    // Set first, so an icon that is not found is not searched for again with each item; its image
    // simply stays as it was.
    iconsLoaded_ = true;
    for (int i = 0; i < 3; ++i) {
        const void* data = nullptr;
        std::size_t size = 0;
        if (ui::FindResourceData("ICON", kLayerIcons[i], &data, &size))
            icons_[i].loadFromData(static_cast<const uchar*>(data), static_cast<int>(size));
    }
}

int CLayerControl::MeasureItem(int) {
    // The 16-pixel icons must fit even when the font is smaller than they are.
    return std::max(kIconSize, GetOwnerDrawFixedTextHeight(this));
}

void CLayerControl::DrawItem(const ui::DrawItemInfo& info) {
    if (info.dc == nullptr)
        return;
    if (!iconsLoaded_)
        LoadIcons();
    platform::DeviceContext& dc = *info.dc;
    const bool selected = (info.state & ui::kOdsSelected) != 0;
    // Unlike in the style pickers, a selection change falls through to the full redraw, because
    // background and text colour both depend on it. Only a pure focus change is handled here.
    if ((info.action & ui::kOdaDrawEntire) == 0 && (info.action & ui::kOdaSelect) == 0) {
        if ((info.action & ui::kOdaFocus) != 0)
            ui::DrawFocusRect(dc, info.rect);
        return;
    }
    FillRect(dc, info.rect, selected ? ui::SysColorHighlight(this) : ui::SysColorWindow(this));
    std::string label;
    // A negative item is drawn from the control's current value, with an empty label, since there
    // is no list entry to read. An entry whose value is "none" falls back to the current value
    // too, but keeps its label.
    uint32_t value = info.itemId < 0 ? static_cast<uint32_t>(CurrentValue()) : GetItemValue(info.itemId, &label);
    if (value == kAttrNone)
        value = static_cast<uint32_t>(CurrentValue());
    Drawing* drawing = kdprop::TableOwnerDrawing(BoundTable());
    if (value != kAttrNone && value != kAttrIndeterminate && drawing != nullptr) {
        const auto id = static_cast<TableEntryID>(value);
        // Centres the icon in the height: an item from 0 to 20 puts it at 2.
        const int top = (info.rect.top + info.rect.bottom - kIconSize) / 2;
        if (LayerGetVisible(drawing, id))
            ui::DrawIconImage(dc, info.rect.left, top, icons_[kVisibleIcon]);
        if (LayerGetReadOnly(drawing, id))
            ui::DrawIconImage(dc, info.rect.left + kIconSize, top, icons_[kReadOnlyIcon]);
        platform::ColorRef colour = ui::SysColorHighlightText(this);
        if (!selected) {
            colour = LayerGetColor(drawing, id);
            // A colour that would vanish on the background is shown in black.
            if (colour == kNoLayerColour || (colour & 0x00FFFFFFu) == ui::SysColorWindow(this))
                colour = kBlack;
        }
        // The text starts after the space of two icons whether or not they are drawn, so layer
        // names line up. The mask drops the top byte, leaving the plain colour.
        DrawClippedText(dc, info.rect, info.rect.left + 2 * kIconSize, info.rect.top + 1, label, colour & 0x00FFFFFFu);
    }
    if ((info.state & ui::kOdsFocus) != 0)
        ui::DrawFocusRect(dc, info.rect);
}

// ---- line styles ----

const ui::RuntimeClass CLineStyleControlC::classCLineStyleControlC{
    "CLineStyleControlC", &CComboControl::classCComboControl,
    [] { return static_cast<ui::CmdTarget*>(new CLineStyleControlC(1)); }};

// A nonzero byLayer makes FillFromTable add a by-layer item after the table's entries.
CLineStyleControlC::CLineStyleControlC(int byLayer, QWidget* parent, uint32_t style)
    : CComboControl(kIdLineStyleCombo, parent, style), byLayer_(byLayer) {}

void CLineStyleControlC::FillFromTable(uintptr_t, const PropertyControlValue* value) {
    // The sample is made once, by whichever comes first, a fill or a draw, which is why DrawItem
    // has the same test.
    if (!sample_.Made())
        sample_.Make(StyleSample::Shape::ComboLine, width());
    sample_.Bind(value != nullptr ? value->table : nullptr);
    if (!BeginFill(value))
        return;
    AddEntries();
    if (byLayer_ != 0)
        AddItem(kdprop::AttributeItemText(kAttrByLayer, EngineString(kLabelByLayer).c_str()));
    // Comes after the items have been added, since the value can only be selected once its item is
    // in the list.
    SelectValue(static_cast<uint32_t>(CurrentValue()));
}

int CLineStyleControlC::MeasureItem(int) {
    return GetOwnerDrawFixedTextHeight(this);
}

void CLineStyleControlC::DrawItem(const ui::DrawItemInfo& info) {
    if (info.dc == nullptr || DrawPartialAction(this, info, info.rect))
        return;
    if (!sample_.Made())
        sample_.Make(StyleSample::Shape::ComboLine, width());
    // The order matters: the background would cover the sample, and the selection frame has to lie
    // over the edge of a framed label.
    FillItemBackground(info, ui::SysColorWindow(this), 2);
    std::string label;
    const uint32_t value = info.itemId < 0 ? static_cast<uint32_t>(CurrentValue()) : GetItemValue(info.itemId, &label);
    DrawLineStyleItem(sample_, info, value, label, BoundTable(), false);
    DrawSelectionFrame(this, info, info.rect);
    DrawFocus(info);
}

const ui::RuntimeClass CLineStyleControlL::classCLineStyleControlL{
    "CLineStyleControlL", &CListControl::classCListControl,
    [] { return static_cast<ui::CmdTarget*>(new CLineStyleControlL); }};

CLineStyleControlL::CLineStyleControlL(QWidget* parent, uint32_t style) : CListControl(kIdLineStyleList, parent, style) {
    listHeight_ = 136;
    sampleKind_ = 1;
}

void CLineStyleControlL::FillFromTable(uintptr_t, const PropertyControlValue* value) {
    if (!sample_.Made())
        sample_.Make(StyleSample::Shape::ListLine, width());
    sample_.Bind(value != nullptr ? value->table : nullptr);
    if (!BeginFill(value))
        return;
    AddEntries();
    AddString(kdprop::AttributeItemText(kAttrByLayer, EngineString(kLabelByLayer).c_str()));
    SelectValue(static_cast<uint32_t>(CurrentValue()));
}

int CLineStyleControlL::MeasureItem(int) {
    // A fixed height, independent of the font: 18 pixels are left for the sample inside its
    // 2-pixel border.
    return 22;
}

void CLineStyleControlL::DrawItem(const ui::DrawItemInfo& info) {
    if (info.dc == nullptr || DrawPartialAction(this, info, info.rect))
        return;
    if (!sample_.Made())
        sample_.Make(StyleSample::Shape::ListLine, width());
    FillRect(*info.dc, info.rect, ui::SysColorWindow(this));
    std::string label;
    const uint32_t value = GetItemValue(info.itemId, &label);
    DrawLineStyleItem(sample_, info, value, label, BoundTable(), true);
    DrawSelectionFrame(this, info, info.rect);
    DrawFocus(info);
}

// ---- brush styles ----

const ui::RuntimeClass CBrushStyleControlC::classCBrushStyleControlC{
    "CBrushStyleControlC", &CComboControl::classCComboControl,
    [] { return static_cast<ui::CmdTarget*>(new CBrushStyleControlC); }};

CBrushStyleControlC::CBrushStyleControlC(QWidget* parent, uint32_t style)
    : CComboControl(kIdBrushStyleCombo, parent, style) {}

void CBrushStyleControlC::FillFromTable(uintptr_t, const PropertyControlValue* value) {
    if (!sample_.Made())
        sample_.Make(StyleSample::Shape::ComboSquare, width());
    sample_.Bind(value != nullptr ? value->table : nullptr);
    if (!BeginFill(value))
        return;
    // "None" goes in ahead of the table's entries, and no by-layer item is offered, in keeping
    // with DrawBrushStyleItem, which draws nothing for that value.
    AddItem(kdprop::AttributeItemText(kAttrNone, EngineString(kLabelNone).c_str()));
    AddEntries();
    SelectValue(static_cast<uint32_t>(CurrentValue()));
}

int CBrushStyleControlC::MeasureItem(int) {
    return GetOwnerDrawFixedTextHeight(this);
}

void CBrushStyleControlC::DrawItem(const ui::DrawItemInfo& info) {
    // The frame of the brush combo reaches one pixel further right and two further down.
    const platform::Rect frame{info.rect.left, info.rect.top, info.rect.right + 1, info.rect.bottom + 2};
    if (info.dc == nullptr || DrawPartialAction(this, info, frame))
        return;
    if (!sample_.Made())
        sample_.Make(StyleSample::Shape::ComboSquare, width());
    FillItemBackground(info, ui::SysColorWindow(this), 2);
    std::string label;
    const uint32_t value = info.itemId < 0 ? static_cast<uint32_t>(CurrentValue()) : GetItemValue(info.itemId, &label);
    DrawBrushStyleItem(sample_, info, value, label, BoundTable());
    // The same enlarged frame as in the partial redraw, so that deselecting paints over exactly
    // the pixels that selecting coloured.
    DrawSelectionFrame(this, info, frame);
    DrawFocus(info);
}

const ui::RuntimeClass CBrushStyleControlL::classCBrushStyleControlL{
    "CBrushStyleControlL", &CListControl::classCListControl,
    [] { return static_cast<ui::CmdTarget*>(new CBrushStyleControlL); }};

CBrushStyleControlL::CBrushStyleControlL(QWidget* parent, uint32_t style)
    : CListControl(kIdBrushStyleList, parent, style) {
    listHeight_ = 136;
    sampleKind_ = 2;
}

void CBrushStyleControlL::FillFromTable(uintptr_t, const PropertyControlValue* value) {
    if (!sample_.Made())
        sample_.Make(StyleSample::Shape::ListOutline, width());
    sample_.Bind(value != nullptr ? value->table : nullptr);
    if (!BeginFill(value))
        return;
    AddString(kdprop::AttributeItemText(kAttrNone, EngineString(kLabelNone).c_str()));
    AddEntries();
    SelectValue(static_cast<uint32_t>(CurrentValue()));
}

int CBrushStyleControlL::MeasureItem(int) {
    // The height follows the width of the list: 200 pixels give 60. The lower limit of 1 matters
    // below 4 pixels, where the integer division yields 0.
    return std::max(1, viewport()->width() * 30 / 100);
}

void CBrushStyleControlL::DrawItem(const ui::DrawItemInfo& info) {
    if (info.dc == nullptr || DrawPartialAction(this, info, info.rect))
        return;
    if (!sample_.Made())
        sample_.Make(StyleSample::Shape::ListOutline, width());
    FillRect(*info.dc, info.rect, ui::SysColorWindow(this));
    std::string label;
    const uint32_t value = GetItemValue(info.itemId, &label);
    DrawBrushStyleItem(sample_, info, value, label, BoundTable());
    DrawSelectionFrame(this, info, info.rect);
    DrawFocus(info);
}

// ---- property-style names ----

const ui::RuntimeClass CStyleNameControl::classCStyleNameControl{
    "CStyleNameControl", &CComboControl::classCComboControl,
    [] { return static_cast<ui::CmdTarget*>(new CStyleNameControl); }};

CStyleNameControl::CStyleNameControl(QWidget* parent, uint32_t style) : CComboControl(kIdStyleName, parent, style) {}

void CStyleNameControl::FillFromTable(uintptr_t, const PropertyControlValue* value) {
    BeginFill(value);
    Table* trees = BoundTable();
    // The current value is an entry of the bound table. Its style text is the filter: just the
    // entries holding the same text are listed. Without a current entry or a style text the method
    // stops without adding names or setting a selection.
    const auto current = static_cast<uint32_t>(CurrentValue());
    if (trees == nullptr || current == kAttrNone || current == kAttrIndeterminate)
        return;
    const std::string style = TreeStyleName(trees, static_cast<TableEntryID>(current));
    if (style.empty())
        return;
    std::string currentName;
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(trees, &cursor); id != 0; id = TableEntryNext(trees, &cursor)) {
        if (TreeStyleName(trees, id) != style)
            continue;
        char name[256] = "";
        TableEntryGetName(trees, id, name, sizeof name);
        // A negative index means the item was not added, and the filling ends there; the names
        // already in the list stay.
        if (AddItem(name) < 0)
            break;
        if (id == current)
            currentName = name;
    }
    // Found by its name: in a sorted list the later names move the current one down.
    SetCurSel(currentName.empty() ? -1 : FindStringExact(-1, currentName));
}

int CStyleNameControl::MeasureItem(int) {
    return GetOwnerDrawFixedTextHeight(this);
}

void CStyleNameControl::DrawItem(const ui::DrawItemInfo& info) {
    // The action is not looked at, so each call repaints the whole item. A negative item draws
    // nothing, even for the closed box.
    if (info.dc == nullptr || info.itemId < 0)
        return;
    // Items here are bare names without the hexadecimal value and TAB of the other pickers, so the
    // text is read directly and not through GetItemValue.
    const std::string text = GetLBText(info.itemId);
    if (text.empty())
        return;
    FillItemBackground(info, kWhite, 1);
    DrawFramedLabel(*info.dc, info.rect, info.rect.left + 4, info.rect.top + 1, text);
}

// ---- the control factory ----

QWidget* MakeAttributeCombo(QWidget* parent, unsigned id, uint32_t style) {
    // The control id from the dialog template, not the window class name, decides which picker is
    // made. Pages cast the result to a particular class, so moving an id to another case breaks
    // their lookups.
    switch (id) {
    case 32000:
    case 32022:
        return new CFontFaceControl(parent, style);
    case 32001:
        return new CFontSizeControl(parent, style);
    case 32004:
    case 32017:
    case 32020:
    case 32026:
        return new CLineStyleControlC(1, parent, style);
    case 32005:
    case 32006:
    case 32012:
    case 32013:
    case 32014:
    case 32018:
    case 32019:
    case 32023:
    case 32025:
    case 32027:
        return new CColorControl(1, parent, style);
    case 32007:
        return new CBrushStyleControlC(parent, style);
    case 32008:
        return new CLayerControl(parent, style);
    case 32015:
        return new CStyleNameControl(parent, style);
    default:
        // An id without a control class of its own: a plain combo, owner-drawn items drawn as text.
        return new ui::ComboBox(parent, style);
    }
}

QWidget* MakeAttributeList(QWidget* parent, unsigned id, uint32_t style) {
    // Only these two ids get a picker that draws samples; any other id becomes a plain list box.
    switch (id) {
    case 32021:
        return new CLineStyleControlL(parent, style);
    case 32024:
        return new CBrushStyleControlL(parent, style);
    default:
        return new ui::ListBox(parent, style);
    }
}

namespace {

// The constructor of the one global object registers both window classes during static
// initialisation, so dialog templates can name them without a setup call. The callbacks capture
// nothing and pass on the template's id and style.
struct RegisterClasses {
    RegisterClasses() {
        ui::RegisterControlClass("KDComboBox", [](QWidget* parent, const ui::DialogItem& item) {
            return MakeAttributeCombo(parent, static_cast<unsigned>(item.id), item.style);
        });
        ui::RegisterControlClass("KDListBox", [](QWidget* parent, const ui::DialogItem& item) {
            return MakeAttributeList(parent, static_cast<unsigned>(item.id), item.style);
        });
    }
} g_registerClasses;

} // namespace
