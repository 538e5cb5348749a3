/*
 * Moves the size, symbol and pen colour of edited points through a property page, and mirrors the
 * symbol and colour in a preview. Take loads size_ and type_ from a point, or merges a further
 * point into them; DoDataExchange passes these and colour_ between the members and the controls.
 * SetPreviewProperties reads the controls into locals instead, so updating the preview leaves the
 * members as they were.
 */
#include "PointPage.h"

#include "PointMethod.h"

#include "erg/SheetPages.h"

#include "kdprop/DataExchange.h"
#include "kdprop/GraphicPropertySheet.h"
#include "kdprop/PageSupport.h"
#include "kdprop/UnitExchange.h"

#include "kddb/Style.h"

#include <cmath>

namespace {

constexpr int kSize = 101;
constexpr int kDot = 102;
constexpr int kColour = 32005;
constexpr uint32_t kColorNone = 0xFFFFFFFFu;
constexpr double kPreviewSize = 0.5;

} // namespace

CPointPage::CPointPage() : CGraphicPropertyPage(kDialogId, 0) {}

CPointPage::~CPointPage() = default;

void CPointPage::Take(Graphic* point, bool merge) {
    kdpoint::PointProperties& props = kdpoint::PointProps();
    const double size = props.GetR8(point, kdpoint::kPointSize, 1.0);
    unsigned short type = 0;
    // A failed read falls back to 0, the dot, whatever the call left in type.
    if (!props.Get(point, kdpoint::kPointType, erg::VT_UI2, &type)) {
        type = 0;
    }
    if (merge) {
        erg::MergeValue(size_, size, HUGE_VAL);
        erg::MergeValue(type_, type, kIndeterminateWord);
    } else {
        size_ = size;
        type_ = type;
    }
}

bool CPointPage::OnInitDialog() {
    kdprop::FillAttributeControl(this, kColour, kdprop::ColourTable(), static_cast<int32_t>(kColorNone));
    return CGraphicPropertyPage::OnInitDialog();
}

void CPointPage::DoDataExchange(ui::DataExchange* dx) {
    DDP_Text(dx, kSize, size_, "$POINTSIZE");
    erg::DDX_TextLinearOrMixed(1, dx, kSize, size_, kdprop::PageDrawing(this));
    // HUGE_VAL marks a mixed size. It lies above the upper limit of 10000, so the range check
    // would reject a selection whose sizes the user left alone.
    if (size_ != HUGE_VAL) {
        DDV_MinMaxDouble(1, dx, size_, kdpoint::kLeastPointSize, kdpoint::kMostPointSize);
    }
    DDP_Radio(dx, kDot, type_, "$POINTTYPE");
    DDX_Radio(1, dx, kDot, type_);
    DDP_Text(dx, kColour, colour_, "PenColor");
    DDX_CBTableColor(1, dx, kColour, colour_);
    DDP_PostProcessing(dx);
}

Graphic* CPointPage::CreatePreviewGraphic() {
    Graphic* point = erg::NewPreviewEntity(this, "KDW30POINT", {{0.5, 0.5}});
    if (point) {
        GraphicSetPenColor(point, 0);
        erg::AddExtentMoves(point, {{0, 0}, {1, 1}});
    }
    return point;
}

void CPointPage::SetPreviewProperties(int all) {
    if (!preview_) {
        return;
    }
    ui::DataExchange dx(*this, true);
    auto wanted = [&](int id) { return all != 0 || GetControlStatus(static_cast<unsigned>(id)) != 0; };
    // The preview keeps its own size whatever is typed: 0.5 around (0.5, 0.5) covers 0.25 to 0.75
    // of the unit square that CreatePreviewGraphic marks out.
    SetPropText("$POINTSIZE", kPreviewSize, 1);
    if (wanted(kDot)) {
        kdprop::PreviewStep([&] {
            unsigned short type = type_;
            if (DDX_Radio(0, &dx, kDot, type)) {
                SetPropText("$POINTTYPE", type, 1);
            }
        });
    }
    if (wanted(kColour)) {
        kdprop::PreviewStep([&] {
            unsigned long colour = kIndeterminateULong;
            if (DDX_CBTableColor(0, &dx, kColour, colour)) {
                SetPropText("PenColor", colour, 1);
            }
        });
    }
    if (CGraphicPropertySheet* sheet = GetGraphicSheet()) {
        sheet->UpdatePreview(1);
    }
}
