/*
 * Edits the attributes of text graphics on a property page and tries them out on a preview
 * graphic. DoDataExchange serves loading and saving: a DDP_ call ties a field to its property
 * name, and the DDX_ call after it moves the control's content. SetPreviewProperties reads the
 * same controls again, mostly into the same fields, while the user is still editing. The style
 * list and the effect boxes share textStyle_, so they are always exchanged as one property.
 */
#include "EngineSupport.h"
#include "kdprop/PageSupport.h"
#include "kdprop/ColorControl.h"
#include "kdprop/DataExchange.h"
#include "kdprop/EntityPages.h"
#include "kdprop/FontControls.h"
#include "kdprop/GraphicPropertySheet.h"
#include "kdprop/UnitExchange.h"

#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Text.h"

#include "platform/Controls.h"
#include "platform/UiText.h"

namespace {

constexpr int kFace = 32000;
constexpr int kSize = 32001;
constexpr int kStyle = 32002;
constexpr int kColour = 32023;
// DDX_ChkBoxEffects in UnitExchange.cpp has these ids in its own table, so both lists have to
// change together.
constexpr int kEffects[] = {103, 104, 105, 106, 107};
constexpr int kLeft = 108;
constexpr uint32_t kPreviewText = 28764;

} // namespace

CTextPage::CTextPage() : CGraphicPropertyPage(kIdTextPage, 0) {}

bool CTextPage::OnInitDialog() {
    Drawing* drawing = kdprop::PageDrawing(this);
    kdprop::FillAttributeControl(this, kFace, DrawingGetTable(drawing, "_DrawingDefaults_"), 0);
    kdprop::FillAttributeControl(this, kSize, DrawingGetTable(drawing, "_DrawingDefaults_"), 0);
    // Filled before the base class call because DDX_CBTableColor can only select an item that is
    // already in the list.
    kdprop::FillAttributeControl(this, kColour, kdprop::ColourTable(), static_cast<int32_t>(kColorNone));
    CGraphicPropertyPage::OnInitDialog();
    return true;
}

void CTextPage::DoDataExchange(ui::DataExchange* dx) {
    DDP_Text(dx, kFace, textFont_, "TextFont");
    DDX_CBString(1, dx, kFace, textFont_);
    DDP_Text(dx, kSize, textSize_, "TextSize");
    // Texts of different heights show no height; an untouched size stays so.
    if (!(dx->IsSaving() && kdprop::IsHugeValue(textSize_) && GetControlStatus(kSize) == 0)) {
        DDX_CBFontSize(1, dx, kSize, textSize_);
        if (!kdprop::IsHugeValue(textSize_))
            DDV_FontSize(1, dx, textSize_);
    }
    // In this pair a bit set in the first word means the graphics disagree on it, and the second
    // word holds the values. The style list uses the two lowest bits and the boxes use 0x0004 and
    // up, so neither exchange overwrites the other's part.
    DDP_Bits(dx, kStyle, textStyle_, "TextStyle");
    DDX_CBFontStyle(1, dx, kStyle, textStyle_);
    DDP_Text(dx, kColour, penColor_, "PenColor");
    DDX_CBTableColor(1, dx, kColour, penColor_);
    // Cleared at the end of the function, so the loop is skipped until one exchange has run
    // through.
    if (firstExchange_ == 0) {
        // Any effect box changed queues the one write of the style pair.
        for (int id : kEffects)
            DDP_TextSetAt(dx, id, textStyle_, "TextStyle");
    }
    DDX_ChkBoxEffects(1, dx, textStyle_);
    DDP_Text(dx, kLeft, textFormat_, "TextFormat");
    DDX_Radio(1, dx, kLeft, textFormat_);
    DDP_PostProcessing(dx);
    firstExchange_ = 0;
}

void CTextPage::OnFaceChange() {
    auto* faces = dynamic_cast<ui::ComboBox*>(GetDlgItem(kFace));
    auto* sizes = dynamic_cast<CFontSizeControl*>(GetDlgItem(kSize));
    if (faces == nullptr || sizes == nullptr)
        return;
    const int chosen = faces->GetCurSel();
    const std::string face = chosen >= 0 ? faces->GetLBText(chosen).substr(0, 127) : std::string();
    // Index and text are taken before the refill because they refer to the old list.
    const int keptIndex = sizes->GetCurSel();
    const std::string kept =
        (keptIndex >= 0 ? sizes->GetLBText(keptIndex) : ui::GetWindowText(sizes)).substr(0, 255);
    // The record only points at face and the control, so both must live until the call below
    // returns.
    FontSizeListRecord record{sizes, face.c_str()};
    FillFontDropDown(sizes, reinterpret_cast<intptr_t>(&record));
    // The height typed stays, offered or not.
    int at = keptIndex;
    if (!kept.empty()) {
        at = sizes->FindString(-1, kept);
        if (at == ui::kCbErr) {
            sizes->AddString(kept);
            at = sizes->FindString(-1, kept);
        }
    }
    // With nothing selected and nothing typed, this is still -1 and the list stays unselected.
    sizes->SetCurSel(at);
}

// Returns a new graphic or null; no pointer to it is kept here, so the caller takes it over.
Graphic* CTextPage::CreatePreviewGraphic() {
    Graphic* text = GraphicNewEx(GK_TEXT, nullptr, 1);
    if (text == nullptr)
        return nullptr;
    const std::string sample = kdprop::EngineString(kPreviewText).substr(0, 63);
    const Vertex origin{nullptr, VF_DEFAULT, nullptr, nullptr, nullptr, 0, 0, 0};
    TextSetVWHAEx(text, &origin, 0.0, 2.0, 0.0, sample.c_str());
    TextExternalJustify(text, 0);
    return text;
}

void CTextPage::SetPreviewProperties(int all) {
    if (preview_ == nullptr)
        return;
    // A saving exchange, so the DDX_ calls read the controls. They get flag 0, and a property is
    // set only when they return non-zero.
    ui::DataExchange dx(*this, true);
    auto wanted = [&](int id) { return all != 0 || GetControlStatus(static_cast<unsigned>(id)) != 0; };
    using kdprop::PreviewStep;
    if (wanted(kFace))
        PreviewStep([&] {
            if (DDX_CBString(0, &dx, kFace, textFont_))
                SetPropText("TextFont", textFont_, 1);
        });
    if (wanted(kColour))
        PreviewStep([&] {
            // A local keeps penColor_ as it was. For a blank combo DDX_CBTableColor assigns
            // nothing but returns 1, so the indeterminate value is passed on.
            unsigned long colour = kIndeterminateULong;
            if (DDX_CBTableColor(0, &dx, kColour, colour))
                SetPropText("PenColor", colour, 1);
        });
    bool style = wanted(kStyle);
    for (int id : kEffects)
        style = style || wanted(id);
    if (style)
        PreviewStep([&] {
            if (DDX_CBFontStyle(0, &dx, kStyle, textStyle_) && DDX_ChkBoxEffects(0, &dx, textStyle_))
                SetPropBits("TextStyle", textStyle_, 1);
        });
    if (wanted(kLeft))
        PreviewStep([&] {
            if (DDX_Radio(0, &dx, kLeft, textFormat_))
                SetPropText("TextFormat", textFormat_, 1);
        });
    if (CGraphicPropertySheet* sheet = GetGraphicSheet())
        sheet->UpdatePreview(1);
}

const ui::CommandMap* CTextPage::GetCommandMap() const {
    static const ui::CommandEntry kEntries[] = {
        ui::OnCommand<&CTextPage::OnFaceChange>(kFace, ui::kCbnSelChange),
    };
    static const ui::CommandMap kMap{CGraphicPropertyPage::GetCommandMap(), kEntries};
    return &kMap;
}
