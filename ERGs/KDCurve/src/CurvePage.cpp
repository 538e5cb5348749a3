#include "CurvePage.h"

#include "CurveMethod.h"

#include "erg/SheetPages.h"

#include "kdprop/DataExchange.h"
#include "kdprop/PageSupport.h"

#include "kddb/Graphic.h"

#include "platform/Controls.h"

namespace {

constexpr int kSegments = 101;
constexpr int kSegmentSteps = 102;
constexpr int kFrameBox = 103;
constexpr int kSplineButton = 104;

// The preview's control points.
constexpr erg::Point kPreviewPoints[] = {
    {0.00329452, 0.00908898}, {0.846706, 0.534619}, {0.441663, 1.09347}, {0.00585808, 0.542309}};

} // namespace

CCurvePage::CCurvePage() : CGraphicPropertyPage(kDialogId, 0) {}

CCurvePage::~CCurvePage() = default;

void CCurvePage::Take(Graphic* curve, bool merge) {
    const uint32_t ids[3] = {kdcurve::kSegments, kdcurve::kFrame, kdcurve::kCurveType};
    unsigned short* fields[3] = {&segments_, &frame_, &type_};
    for (int i = 0; i < 3; ++i) {
        unsigned short value = 0;
        if (!kdcurve::CurveProps().Get(curve, ids[i], erg::VT_UI2, &value)) {
            value = 0;
        }
        if (merge) {
            erg::MergeValue(*fields[i], value, kIndeterminateWord);
        } else {
            *fields[i] = value;
        }
    }
}

bool CCurvePage::OnInitDialog() {
    if (auto* steps = dynamic_cast<ui::UpDown*>(GetDlgItem(kSegmentSteps))) {
        steps->SetRange(kdcurve::kLeastSegments, kdcurve::kMostSegments);
    }
    return CGraphicPropertyPage::OnInitDialog();
}

void CCurvePage::DoDataExchange(ui::DataExchange* dx) {
    DDP_Text(dx, kSegments, segments_, "$SPLINESEGS");
    erg::DDX_TextOrMixed(1, dx, kSegments, segments_);
    if (segments_ != kIndeterminateWord) {
        DDV_MinMaxUI2(1, dx, segments_, kdcurve::kLeastSegments, kdcurve::kMostSegments);
    }
    DDP_Check(dx, kFrameBox, frame_, "$SPLFRAME");
    DDX_Check(1, dx, kFrameBox, frame_);
    DDP_Radio(dx, kSplineButton, type_, "$SPLINETYPE");
    DDX_Radio(1, dx, kSplineButton, type_);
    DDP_PostProcessing(dx);
}

bool CCurvePage::OnSetActive() {
    if (!CGraphicPropertyPage::OnSetActive()) {
        return false;
    }
    erg::PreviewPenFromPage(this);
    return true;
}

Graphic* CCurvePage::CreatePreviewGraphic() {
    const auto& p = kPreviewPoints;
    Graphic* curve = erg::NewPreviewEntity(this, "KDW30CURVE", {p[0], p[1], p[2], p[3]});
    if (!curve) {
        return nullptr;
    }
    erg::AddExtentMoves(curve, {{-0.1, -0.1}, {1.1, 1.1}});
    for (const erg::Point& point : kPreviewPoints) {
        erg::AddMarkerSquare(curve, point);
    }
    return curve;
}

void CCurvePage::SetPreviewProperties(int all) {
    if (!preview_) {
        return;
    }
    ui::DataExchange dx(*this, true);
    auto wanted = [&](int id) { return all != 0 || GetControlStatus(static_cast<unsigned>(id)) != 0; };
    if (wanted(kSegments)) {
        kdprop::PreviewStep([&] {
            unsigned short segments = segments_;
            if (erg::DDX_TextOrMixed(0, &dx, kSegments, segments) &&
                (segments == kIndeterminateWord ||
                 DDV_MinMaxUI2(0, &dx, segments, kdcurve::kLeastSegments, kdcurve::kMostSegments))) {
                SetPropText("$SPLINESEGS", segments, 1);
            }
        });
    }
    if (wanted(kFrameBox)) {
        kdprop::PreviewStep([&] {
            unsigned short state = 0;
            if (DDX_Check(0, &dx, kFrameBox, state)) {
                SetPropCheck("$SPLFRAME", erg::PreviewCheck(this, kFrameBox, state, all, shownFrame_), 1);
            }
        });
    }
    if (wanted(kSplineButton)) {
        kdprop::PreviewStep([&] {
            unsigned short type = type_;
            if (DDX_Radio(0, &dx, kSplineButton, type)) {
                SetPropRadio("$SPLINETYPE", type, 1);
            }
        });
    }
    if (CGraphicPropertySheet* sheet = GetGraphicSheet()) {
        sheet->UpdatePreview(1);
    }
}
