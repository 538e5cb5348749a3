/*
 * Edits the pen of the selected graphics: colour, width, dash scale, line style, alignment and
 * whether the width is in world or device units. DoDataExchange moves values between properties,
 * members and controls, and SetPreviewProperties sends control values straight to the preview. The
 * width depends on the scaling choice, which decides how its text is read and written, so
 * scaleSystem_ has to be settled before the width list is filled or the width exchanged.
 */
#include "EngineSupport.h"
#include "ExchangeSupport.h"
#include "kdprop/PageSupport.h"
#include "kdprop/ColorControl.h"
#include "kdprop/DataExchange.h"
#include "kdprop/EntityPages.h"
#include "kdprop/FontControls.h"
#include "kdprop/GraphicPropertySheet.h"
#include "kdprop/PropLibrary.h"
#include "kdprop/UnitExchange.h"

#include "kddb/Drawing.h"
#include "kddb/DrawingScale.h"
#include "kddb/Graphic.h"
#include "kddb/LineStyle.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/UnitText.h"

#include "platform/Controls.h"
#include "platform/UiText.h"

namespace {

constexpr int kWidth = 103;
constexpr int kDashScale = 104;
constexpr int kScaling = 109;
constexpr int kAlignment = 110;
constexpr int kStyleLabel = 112;
constexpr int kColour = 32005;
constexpr int kStyles = 32021;
constexpr uint16_t kVarLuPaper3 = 20534;
constexpr uint16_t kMillimetres = 0;
// The reciprocal of 25.4, the factor WidthToText uses; the two must stay inverse or a width would
// drift each time it is shown and read back.
constexpr double kInchesPerMillimetre = 0.03937007874015748;
constexpr unsigned char kWorld = 0;
constexpr unsigned char kDevice = 2;
// Stands for graphics that differ in scaling. It has no item in the combo, where it shows as no
// selection.
constexpr unsigned char kMixedScaling = 255;

// The width scaling of the combo's choice: item 0 World, item 1 Device, none mixed.
unsigned char ScalingOf(const ui::ComboBox* combo) {
    const int selected = combo->GetCurSel();
    return selected == 0 ? kWorld : selected == 1 ? kDevice : kMixedScaling;
}

} // namespace

CLinePage::CLinePage() : CGraphicPropertyPage(kIdPenPage, 0) {}

Table* CLinePage::LineStyles() {
    // Looked up on first use and kept for the life of the page.
    if (lineStyles_ == nullptr)
        lineStyles_ = LineStyleGetHandle(kdprop::PageDrawing(this));
    return lineStyles_;
}

bool CLinePage::OnInitDialog() {
    if (auto* scaling = dynamic_cast<ui::ComboBox*>(GetDlgItem(kScaling))) {
        // The order of these two strings is what ScalingOf relies on: item 0 is World and item 1
        // is Device. The lists are filled before the base call so that their items exist when
        // values are first selected.
        scaling->AddString(kdprop::EngineString(28762).substr(0, 63));
        scaling->AddString(kdprop::EngineString(28761).substr(0, 63));
    }
    kdprop::FillAttributeControl(this, kStyles, LineStyles(), 0);
    kdprop::FillAttributeControl(this, kColour, kdprop::ColourTable(), static_cast<int32_t>(kColorNone));
    return CGraphicPropertyPage::OnInitDialog();
}

void CLinePage::DoDataExchange(ui::DataExchange* dx) {
    // The member is one byte with 255 for mixed, while the property exchange uses a word with its
    // own indeterminate value, so the two are translated here and back again below.
    unsigned short scaling = scaleSystem_ == kMixedScaling ? kIndeterminateWord : scaleSystem_;
    DDP_Text(dx, kScaling, scaling, "ScaleSystem");
    auto* scalingCombo = kdprop::ControlAs<ui::ComboBox>(dx, kScaling, "a combo box");
    if (dx->IsSaving())
        scaling = ScalingOf(scalingCombo) == kMixedScaling ? kIndeterminateWord : ScalingOf(scalingCombo);
    else
        scalingCombo->SetCurSel(scaling == kWorld ? 0 : scaling == kDevice ? 1 : -1);
    scaleSystem_ = scaling == kIndeterminateWord ? kMixedScaling : static_cast<unsigned char>(scaling);

    DDP_Text(dx, kColour, penColor_, "PenColor");
    DDX_CBTableColor(1, dx, kColour, penColor_);

    // Only when loading, and before the width is exchanged, so that the width finds its entry
    // among the listed ones. On saving, the list has to stay as the user left it.
    if (!dx->IsSaving())
        FillWidthList(dx, scaleSystem_);
    DDP_Text(dx, kWidth, penWidth_, "PenWidth");
    ExchangeWidth(1, dx, penWidth_, scaleSystem_);
    // HUGE_VAL marks graphics with different widths and must not be range checked.
    if (!kdprop::IsHugeValue(penWidth_))
        DDV_MinMaxDouble(1, dx, penWidth_, 0, 1e38);

    DDP_Text(dx, kDashScale, penScale_, "PenScale");
    kdprop::DDX_TextIndeterminate(1, dx, kDashScale, penScale_);
    if (!kdprop::IsHugeValue(penScale_))
        DDV_MinMaxDouble(1, dx, penScale_, 1e-7, 1e7);

    DDP_Text(dx, kStyles, penStyle_, "PenStyle");
    DDX_ConvertLStyle(1, dx, penStyle_);

    DDP_Check(dx, kAlignment, penAlignment_, "PenAlignment");
    DDX_Check(1, dx, kAlignment, penAlignment_);
    // Has to come last: when saving, the DDP calls above name variables that get their control
    // values only afterwards, so the property writes wait for this call. The local scaling must
    // stay in scope until then.
    DDP_PostProcessing(dx);
}

// World text is read in the drawing's units. Any other mode, mixed included, is read as a device
// width: 12.7 millimetres becomes 0.5 inches. A device text that can't be parsed leaves width
// unchanged.
bool CLinePage::TextToWidth(const std::string& text, int unitMode, double& width) {
    Drawing* drawing = kdprop::PageDrawing(this);
    if (unitMode == kWorld)
        return DrawingStdTextToNumeric(drawing, text.c_str(), &width, 0) != 0;
    // A device width is typed in the third paper unit and kept in inches.
    double millimetres = 0.0;
    if (!UnitsTextToNumericEx(DrawingGetTable(drawing, "_DrawingDefaults_"), kVarLuPaper3, kMillimetres,
                              text.c_str(), &millimetres))
        return false;
    width = millimetres * kInchesPerMillimetre;
    return true;
}

// The reverse of TextToWidth: a device width of 0.5 inches is converted from 12.7 millimetres to
// the paper unit. On failure text is still overwritten with whatever the buffer holds.
bool CLinePage::WidthToText(double width, int unitMode, std::string& text) {
    Drawing* drawing = kdprop::PageDrawing(this);
    char buffer[256] = "";
    const int done = unitMode == kWorld
                         ? DrawingStdNumericToText(drawing, width, buffer, sizeof buffer, 0)
                         : UnitsNumericToTextEx(DrawingGetTable(drawing, "_DrawingDefaults_"), kMillimetres,
                                                kVarLuPaper3, width * 25.4, buffer, sizeof buffer, nullptr, 1);
    text = buffer;
    return done != 0;
}

int CLinePage::ExchangeWidth(int flag, ui::DataExchange* dx, double& width, int unitMode) {
    auto* combo = kdprop::ControlAs<ui::ComboBox>(dx, kWidth, "a combo box");
    if (dx->IsSaving()) {
        // The chosen item's text is preferred; with no selection the typed text is read instead.
        const int selected = combo->GetCurSel();
        const std::string text = selected >= 0 ? combo->GetLBText(selected) : ui::GetWindowText(combo);
        // The indeterminate text counts as success and leaves width as the caller set it.
        if (IsIndeterminateText(text.c_str()))
            return 1;
        // Read into a local so that text that fails to parse does not disturb the caller's width.
        double read = 0.0;
        if (!TextToWidth(text, unitMode, read))
            return kdprop::FailQuietly(flag, dx);
        width = read;
        return 1;
    }
    std::string text = kIndeterminateText;
    if (!kdprop::IsHugeValue(width) && !WidthToText(width, unitMode, text))
        return kdprop::FailQuietly(flag, dx);
    // A width that is not in the list is added, so the current value can be selected whatever it
    // is, and one that is there is not added twice.
    int at = combo->FindStringExact(-1, text);
    if (at == ui::kCbErr)
        at = combo->AddString(text);
    combo->SetCurSel(at);
    return 1;
}

void CLinePage::FillWidthList(ui::DataExchange* dx, int unitMode) {
    Drawing* drawing = kdprop::PageDrawing(this);
    Table* variables = DrawingGetTable(drawing, "_DrawingDefaults_");
    App* app = DrawingGetApp(drawing);
    if (app == nullptr || variables == nullptr)
        return;
    // Its own exchange in the loading direction, because adding an entry is a side effect of
    // ExchangeWidth when it loads.
    ui::DataExchange load(*dx->Window(), false);
    CUnitListReader reader;
    for (const char* item = reader.GetFirst(app, variables, "PenWidths", kVarLuPaper3); item != nullptr;
         item = reader.GetNext()) {
        double width = 0.0;
        // Each entry is parsed and then formatted again, so entries that come out as the same text
        // appear once and unreadable ones are skipped. This also selects each entry in passing;
        // the callers exchange the real width afterwards.
        if (TextToWidth(item, unitMode, width))
            ExchangeWidth(0, &load, width, unitMode);
    }
}

void CLinePage::OnScaleSystemChange() {
    auto* combo = dynamic_cast<ui::ComboBox*>(GetDlgItem(kScaling));
    auto* widths = dynamic_cast<ui::ComboBox*>(GetDlgItem(kWidth));
    if (combo == nullptr || widths == nullptr)
        return;
    const unsigned char chosen = ScalingOf(combo);
    // Choosing the same item again must not rebuild the list, as that would throw away a width the
    // user has typed.
    if (chosen == scaleSystem_)
        return;
    // The old entries are texts in the previous units and would be misread under the new choice.
    widths->ResetContent();
    scaleSystem_ = chosen;
    // The graphics' width again, in the new units.
    ui::DataExchange load(*this, false);
    kdprop::PreviewStep([&] {
        FillWidthList(&load, chosen);
        DDP_Text(&load, kWidth, penWidth_, "PenWidth");
        ExchangeWidth(1, &load, penWidth_, chosen);
    });
}

// Exchanges the style with the list, then shows its name beside it. The special values are sorted
// out before the table is asked for a name, and all ones in either 16 or 32 bits means differing
// styles.
int CLinePage::DDX_ConvertLStyle(int flag, ui::DataExchange* dx, unsigned& style) {
    if (!DDX_LBTableIndex(flag, dx, kStyles, style))
        return 0;
    std::string label;
    if (style == 0) {
        label = "Undefined";
    } else if (style == kAttrByBlock) {
        label = kdprop::EngineString(28754);
    } else if (style == kAttrByLayer) {
        label = kdprop::EngineString(28755);
    } else if (style == 0xFFFF || style == 0xFFFFFFFFu) {
        label = kdprop::kIndeterminateWord;
    } else {
        char name[128] = "";
        TableEntryGetName(LineStyles(), static_cast<TableEntryID>(style), name, sizeof name);
        label = name;
    }
    // styleLabel_ holds the text last shown, so the control is set only when the name changes.
    if (label != styleLabel_) {
        styleLabel_ = label;
        SetDlgItemText(kStyleLabel, label);
    }
    return 1;
}

Graphic* CLinePage::CreatePreviewGraphic() {
    Graphic* outline = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (outline == nullptr)
        return nullptr;
    // The first corner is repeated at the end to close the outline.
    static constexpr double kRectangle[][2] = {{0.1, 0.2}, {0.1, 0.8}, {0.9, 0.8}, {0.9, 0.2}, {0.1, 0.2}};
    for (const auto& corner : kRectangle)
        kdprop::AddVertex(outline, corner[0], corner[1], 0, true);
    // Two pen-up corners make the preview's extents the unit square.
    if (Graphic* corners = GraphicNewEx(GK_GROUP, nullptr, 0)) {
        // Without these points the extents would be those of the rectangle alone, 0.1 to 0.9
        // across and 0.2 to 0.8 up, and its margin in the preview would be lost.
        kdprop::AddVertex(corners, 0, 0, 0, false);
        kdprop::AddVertex(corners, 1, 1, 0, false);
        kdprop::SetGraphicFlag(corners, GF_PREVIEW, true);
        GraphicAdd(outline, corners);
    }
    return outline;
}

// With all nonzero each control is read, otherwise only those the user changed. Colour, width,
// scale and style are read into locals and passed on as preview properties, so penColor_,
// penWidth_, penScale_ and penStyle_ keep their values until DoDataExchange saves.
void CLinePage::SetPreviewProperties(int all) {
    if (preview_ == nullptr)
        return;
    ui::DataExchange dx(*this, true);
    auto wanted = [&](int id) { return all != 0 || GetControlStatus(static_cast<unsigned>(id)) != 0; };
    using kdprop::PreviewStep;
    if (wanted(kColour))
        PreviewStep([&] {
            unsigned long colour = kColorIndeterminate;
            DDX_CBTableColor(0, &dx, kColour, colour);
            SetPropText("PenColor", colour, 1);
        });
    if (wanted(kWidth))
        PreviewStep([&] {
            double width = 0.0;
            // The same limits as in DoDataExchange, tested here without the DDV call: a typed -1
            // simply leaves the preview's width alone, and the range check reports it on saving.
            if (ExchangeWidth(0, &dx, width, scaleSystem_) && !kdprop::IsHugeValue(width) && width >= 0 && width <= 1e38)
                SetPropText("PenWidth", width, 1);
        });
    if (wanted(kDashScale))
        PreviewStep([&] {
            double scale = 0.0;
            if (DDX_Text(0, &dx, kDashScale, scale) && !kdprop::IsHugeValue(scale) && scale >= 1e-7 && scale <= 1e7)
                SetPropText("PenScale", scale, 1);
        });
    if (wanted(kStyles))
        PreviewStep([&] {
            unsigned style = penStyle_;
            if (DDX_ConvertLStyle(0, &dx, style))
                SetPropText("PenStyle", style, 1);
        });
    if (wanted(kScaling))
        PreviewStep([&] {
            const unsigned char scaling = ScalingOf(kdprop::ControlAs<ui::ComboBox>(&dx, kScaling, "a combo box"));
            // Without a selection there is no single scaling to show, so the preview keeps the one
            // it has.
            if (scaling != kMixedScaling)
                SetPropText("ScaleSystem", scaling, 1);
        });
    if (wanted(kAlignment))
        PreviewStep([&] {
            int state = 0;
            DDX_Check(0, &dx, kAlignment, state);
            state = kdprop::PreviewCheckState(this, kAlignment, state, all, lastAlignment_);
            SetPropCheck("PenAlignment", state, 1);
        });
    GraphicSetBrushStyle(preview_, 0);
    if (CGraphicPropertySheet* sheet = GetGraphicSheet())
        sheet->UpdatePreview(1);
}

const ui::CommandMap* CLinePage::GetCommandMap() const {
    static const ui::CommandEntry kEntries[] = {
        ui::OnCommand<&CLinePage::OnScaleSystemChange>(kScaling, ui::kCbnSelChange),
    };
    // Chained to the base class's map so that its commands still work. Both statics are built on
    // the first call and shared by all pages of this class.
    static const ui::CommandMap kMap{CGraphicPropertyPage::GetCommandMap(), kEntries};
    return &kMap;
}
