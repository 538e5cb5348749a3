/*
 * Edits the brush of a graphic: colour, angle, scale, style and cross hatching, with a live
 * preview. The style list and colour picker are filled first; DoDataExchange then moves each value
 * between its property, a member and its control, checking ranges on the way. For the preview,
 * SetPreviewProperties reads the controls again into local variables and passes usable values on
 * as properties, so the members stay as the last exchange left them. Both paths share the exchange
 * helpers for angle and style, and a huge value or a fixed word stands for "indeterminate"
 * throughout.
 */
#include <cmath>

#include "EngineSupport.h"
#include "kdprop/PageSupport.h"
#include "kdprop/ColorControl.h"
#include "kdprop/DataExchange.h"
#include "kdprop/EntityPages.h"
#include "kdprop/GraphicPropertySheet.h"
#include "kdprop/PropLibrary.h"
#include "kdprop/UnitExchange.h"

#include "kddb/BrushStyle.h"
#include "kddb/Drawing.h"
#include "kddb/DrawingScale.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Units.h"

#include "platform/Controls.h"
#include "platform/Resources.h"
#include "platform/UiText.h"

namespace {

constexpr int kScale = 105;
constexpr int kAngle = 106;
constexpr int kStyleLabel = 112;
constexpr int kCrossed = 113;
constexpr int kKindLabel = 118;
constexpr int kAngleSteps = 119;
// The control factory picks the class by these two ids: 32006 becomes a CColorControl, which
// OnInitDialog casts to, and 32024 a CBrushStyleControlL.
constexpr int kColour = 32006;
constexpr int kStyles = 32024;
constexpr unsigned kIdsBitmap = 109;
constexpr unsigned kIdsVector = 110;
// A style with both bits is a hatch whose line spacing can be fitted in the preview; the vector
// bit alone is enough to enable scale, angle and crossing.
constexpr uint16_t kVectorBit = 0x1;
constexpr uint16_t kHatchBit = 0x2;
constexpr unsigned kSolid = 1;

} // namespace

CBrushPage::CBrushPage() : CGraphicPropertyPage(kIdBrushPage, 0) {}

Table* CBrushPage::BrushStyles() {
    // The table is looked up by name once and kept; a failed lookup leaves null and is tried again
    // on the next call.
    if (brushStyles_ == nullptr)
        brushStyles_ = DrawingGetTable(kdprop::PageDrawing(this), "_BrushStyles_");
    return brushStyles_;
}

bool CBrushPage::OnInitDialog() {
    if (auto* steps = dynamic_cast<ui::UpDown*>(GetDlgItem(kAngleSteps))) {
        // One turn in the drawing's angle unit.
        const uint16_t system = UnitsGetAngularSystem(DrawingGetTable(kdprop::PageDrawing(this), "_DrawingDefaults_"));
        // The upper limit is the last whole step before a full turn: 399 of 400, 6 for radians (a
        // turn is about 6.28), or 359 of 360.
        steps->SetRange(0, system == 2 ? 399 : system == 3 || system > 4 ? 6 : 359);
    }
    if (auto* colours = dynamic_cast<CColorControl*>(GetDlgItem(kColour)))
        colours->SetByPen(1);
    // Both pickers get their items before the base class initialises the page, so that a value to
    // be selected is already in its list.
    kdprop::FillAttributeControl(this, kStyles, BrushStyles(), 0);
    kdprop::FillAttributeControl(this, kColour, kdprop::ColourTable(), static_cast<int32_t>(kColorNone));
    return CGraphicPropertyPage::OnInitDialog();
}

void CBrushPage::DoDataExchange(ui::DataExchange* dx) {
    // Each property line stands before the control line of the same member: on loading, the member
    // must hold the property before the control shows it.
    DDP_Text(dx, kColour, brushColor_, "BrushColor");
    DDX_CBTableColor(1, dx, kColour, brushColor_);
    DDP_Text(dx, kAngle, brushAngle_, "BrushAngle");
    ExchangeAngle(1, dx, brushAngle_);
    // An indeterminate angle is a huge number that no range check would accept, so the check is
    // skipped; the scale below is treated alike.
    if (!kdprop::IsHugeValue(brushAngle_))
        DDV_Radians(1, dx, brushAngle_);
    DDP_Text(dx, kScale, brushScale_, "BrushScale");
    kdprop::DDX_TextIndeterminate(1, dx, kScale, brushScale_);
    if (!kdprop::IsHugeValue(brushScale_))
        DDV_MinMaxDouble(1, dx, brushScale_, 1e-7, 1e7);
    DDP_Text(dx, kStyles, brushStyle_, "BrushStyle");
    DDX_ConvertStyle(1, dx, brushStyle_);
    DDP_Check(dx, kCrossed, hatchCross_, "HatchCross");
    DDX_Check(1, dx, kCrossed, hatchCross_);
    // Stays last, after all fields have been exchanged.
    DDP_PostProcessing(dx);
}

// Returns nonzero on success. On loading it writes the angle as text in the drawing's format; on
// saving it reads the text back, and a failure leaves the caller's angle unchanged.
int CBrushPage::ExchangeAngle(int flag, ui::DataExchange* dx, double& angle) {
    Drawing* drawing = kdprop::PageDrawing(this);
    if (!dx->IsSaving()) {
        QWidget* edit = dx->PrepareEditCtrl(kAngle);
        if (kdprop::IsHugeValue(angle)) {
            ui::SetWindowText(edit, kdprop::kIndeterminateWord);
        } else {
            char text[64] = "";
            DrawingStdAngleToText(drawing, angle, text, sizeof text, 0);
            ui::SetWindowText(edit, text);
        }
        return 1;
    }
    std::string text;
    DDX_Text(flag, dx, kAngle, text);
    // The word has to be recognised before parsing, as it is not an angle. HUGE_VAL is what
    // IsHugeValue finds later.
    if (text == kdprop::kIndeterminateWord) {
        angle = HUGE_VAL;
        return 1;
    }
    dx->PrepareEditCtrl(kAngle);
    double read = 0.0;
    if (DrawingStdTextToAngle(drawing, text.c_str(), &read, 0) == 0)
        return kdprop::FailQuietly(flag, dx); // the page stays, with the field to correct
    angle = read;
    return 1;
}

int CBrushPage::DDX_ConvertStyle(int flag, ui::DataExchange* dx, unsigned& style) {
    // A failed list exchange returns 0 and leaves the label alone. Otherwise the name shown beside
    // the list follows the style in both directions.
    if (!DDX_LBTableIndex(flag, dx, kStyles, style))
        return 0;
    std::string label;
    if (style == 0) {
        label = kdprop::EngineString(28760);
    } else if (style == 0xFFFF || style == 0xFFFFFFFFu) {
        label = kdprop::kIndeterminateWord;
    } else {
        char name[128] = "";
        TableEntryGetName(BrushStyles(), static_cast<TableEntryID>(style), name, sizeof name);
        label = name;
    }
    if (label != styleLabel_) {
        styleLabel_ = label;
        SetDlgItemText(kStyleLabel, label);
    }
    return 1;
}

// Solid allows only a colour, a vector style everything, a style with just the hatch bit again
// only a colour, and style 0 nothing. Solid is tested first, so its flags do not count.
void CBrushPage::EnableFor(unsigned style, uint16_t flags) {
    bool colour = false;
    bool hatch = false;
    if (style == kSolid) {
        colour = true;
    } else if (style != 0 && (flags & kVectorBit) != 0) {
        colour = hatch = true;
    } else if (style != 0 && (flags & kHatchBit) != 0) {
        colour = true;
    }
    if (QWidget* combo = GetDlgItem(kColour))
        combo->setEnabled(colour);
    for (int id : {kScale, kAngle, kAngleSteps, kCrossed}) {
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(hatch);
    }
}

Graphic* CBrushPage::CreatePreviewGraphic() {
    unsigned long penColour = 0;
    GetPropText("PenColor", &penColour, 0);
    // An indeterminate pen colour cannot be drawn, so the outline falls back to colour 0.
    if (penColour == kIndeterminateULong)
        penColour = 0;
    Graphic* outline = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (outline == nullptr)
        return nullptr;
    GraphicSetPenColor(outline, static_cast<uint32_t>(penColour));
    // Two overlapping squares; the pen-up moves to (0, 1) and (1, 0) make the extents the unit square.
    struct Point {
        double x, y;
        bool down;
    };
    static constexpr Point kOutline[] = {
        {0.35, 0.35, true}, {0.05, 0.35, true},  {0.05, 0.95, true}, {0, 1, false},        {0.05, 0.95, false},
        {0.65, 0.95, true}, {0.65, 0.35, true},  {0.35, 0.35, true}, {0.35, 0.65, true},   {0.95, 0.65, true},
        {0.95, 0.05, true}, {1, 0, false},       {0.95, 0.05, false}, {0.35, 0.05, true},  {0.35, 0.35, true},
    };
    for (const Point& p : kOutline)
        kdprop::AddVertex(outline, p.x, p.y, 0, p.down);
    GraphicGetFields(outline)->closed = 1;
    return outline;
}

void CBrushPage::SetPreviewProperties(int all) {
    if (preview_ == nullptr)
        return;
    // Opened in the saving direction, so the exchange calls below read from the controls.
    ui::DataExchange dx(*this, true);
    // With all set, every control counts as changed; otherwise only those whose status says so are
    // read.
    auto wanted = [&](int id) { return all != 0 || GetControlStatus(static_cast<unsigned>(id)) != 0; };
    using kdprop::PreviewStep;
    if (wanted(kColour))
        PreviewStep([&] {
            // Starts as indeterminate, so a colour that cannot be read is not mistaken for colour
            // 0.
            unsigned long colour = kColorIndeterminate;
            DDX_CBTableColor(0, &dx, kColour, colour);
            SetPropText("BrushColor", colour, 1);
        });
    if (wanted(kAngle))
        PreviewStep([&] {
            // Read quietly while typing; an angle out of range is reported at once.
            double angle = 0.0;
            if (ExchangeAngle(0, &dx, angle) && !kdprop::IsHugeValue(angle) && DDV_Radians(1, &dx, angle))
                SetPropText("BrushAngle", angle, 1);
        });
    if (wanted(kScale))
        PreviewStep([&] {
            double scale = 0.0;
            if (DDX_Text(0, &dx, kScale, scale))
                DDV_MinMaxDouble(0, &dx, scale, 1e-7, 1e7);
        });
    if (wanted(kStyles))
        PreviewStep([&] {
            Table* styles = BrushStyles();
            // Starts from the last exchanged style, so the flags still describe that one if the
            // list cannot be read.
            unsigned style = brushStyle_;
            const bool read = DDX_ConvertStyle(0, &dx, style) != 0;
            const uint16_t flags = style != 0 ? BrushStyleGetFlags(styles, static_cast<TableEntryID>(style)) : 0;
            if (read && style != 0xFFFF && style != 0xFFFFFFFFu) {
                if (style != 0 && (flags & (kVectorBit | kHatchBit)) == (kVectorBit | kHatchBit)) {
                    // About twenty hatch lines across the preview, whatever the style's own spacing.
                    double scale = 1.0;
                    const double spacing = kdprop::VectorHatchSpacing(styles, static_cast<uint16_t>(style));
                    if (spacing > 0.0) {
                        const Extents* box = GraphicGetExtentsSel(preview_, 0);
                        scale = std::fabs((ExtentsGetX2(box) - ExtentsGetX1(box)) / (spacing * 20.0));
                    }
                    SetPropText("BrushScale", scale, 1);
                }
                SetPropText("BrushStyle", style, 1);
            }
            auto* list = dynamic_cast<ui::ListBox*>(GetDlgItem(kStyles));
            // Style 0 or a list without a selection disables the dependent controls and clears the
            // kind label.
            if (style != 0 && list != nullptr && list->GetCurSel() != -1) {
                SetDlgItemText(kKindLabel,
                               platform::LoadStringText(kPropModule, (flags & kVectorBit) ? kIdsVector : kIdsBitmap));
                EnableFor(style, flags);
            } else {
                EnableFor(0, 0);
                SetDlgItemText(kKindLabel, "");
            }
        });
    if (wanted(kCrossed))
        PreviewStep([&] {
            int state = 0;
            DDX_Check(0, &dx, kCrossed, state);
            state = kdprop::PreviewCheckState(this, kCrossed, state, all, lastCross_);
            SetPropCheck("HatchCross", state, 1);
        });
    // Set on each pass whatever has changed, and before the sheet redraws, so the outline keeps a
    // zero-width pen.
    GraphicSetPenStyle(preview_, kAttrByBlock);
    GraphicSetPenWidth(preview_, 0.0);
    if (CGraphicPropertySheet* sheet = GetGraphicSheet())
        sheet->UpdatePreview(1);
}
