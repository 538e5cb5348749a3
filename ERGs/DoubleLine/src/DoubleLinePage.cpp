/*
 * Carries the separation, alignment and end caps of double lines between the entities, the dialog
 * controls and a preview. Take fills the page's fields from a line, and DoDataExchange passes them
 * to and from the controls. CreatePreviewGraphic builds a sample corner, and SetPreviewProperties
 * reads the controls again and sets the sample's properties from them. Between these steps a field
 * may hold HUGE_VAL or kIndeterminateWord, which marks a value that differs among the lines taken.
 */
#include "DoubleLinePage.h"

#include "DoubleLineMethod.h"

#include "erg/SheetPages.h"

#include "kdprop/DataExchange.h"
#include "kdprop/PageSupport.h"

#include "kddb/Graphic.h"
#include "kddb/LineStyle.h"
#include "kddb/Style.h"

#include <cmath>

namespace {

constexpr int kSeparation = 1001;
constexpr int kStartCapBox = 1002;
constexpr int kEndCapBox = 1003;
constexpr int kCenter = 1005;
// The positive lower limit keeps zero and negative separations from being accepted.
constexpr double kLeastSeparation = 1e-7;
constexpr double kMostSeparation = 1e38;
constexpr double kPreviewSeparation = 0.45;

// The dashed style of construction lines, made in the drawing when it has none.
uint16_t AuxiliaryStyle(Drawing* drawing) {
    Table* styles = LineStyleGetHandle(drawing);
    if (!styles) {
        return 0;
    }
    TableEntryID id = LineStyleGetID(styles, "$AUXILIARY");
    if (!id) {
        const double pattern[] = {0.05, -0.05};
        id = LineStyleNew(styles, "$AUXILIARY", 0, 0, 2, pattern);
    }
    return static_cast<uint16_t>(id);
}

} // namespace

CDoubleLinePage::CDoubleLinePage() : CGraphicPropertyPage(kDialogId, 0) {}

CDoubleLinePage::~CDoubleLinePage() = default;

// The first line has to be taken with merge false. Otherwise the fields' initial values, such as
// the separation 10.0, would be merged as if they came from a line.
void CDoubleLinePage::Take(Graphic* line, bool merge) {
    kddbl::DoubleLineProperties& props = kddbl::DoubleLineProps();
    const double separation = props.GetR8(line, kddbl::kLineWidth, 0.1);
    unsigned short values[3] = {0, 0, 0};
    const uint32_t ids[3] = {kddbl::kAlignment, kddbl::kStartCap, kddbl::kEndCap};
    for (int i = 0; i < 3; ++i) {
        if (!props.Get(line, ids[i], erg::VT_UI2, &values[i])) {
            // A value that cannot be read counts as 0, meaning centred or without a cap.
            values[i] = 0;
        }
    }
    if (merge) {
        erg::MergeValue(separation_, separation, HUGE_VAL);
        erg::MergeValue(alignment_, values[0], kIndeterminateWord);
        erg::MergeValue(startCap_, values[1], kIndeterminateWord);
        erg::MergeValue(endCap_, values[2], kIndeterminateWord);
    } else {
        separation_ = separation;
        alignment_ = values[0];
        startCap_ = values[1];
        endCap_ = values[2];
    }
}

void CDoubleLinePage::DoDataExchange(ui::DataExchange* dx) {
    DDP_Text(dx, kSeparation, separation_, "$DLINEWID");
    erg::DDX_TextLinearOrMixed(1, dx, kSeparation, separation_, kdprop::PageDrawing(this));
    // A mixed separation skips the range check, because HUGE_VAL lies above the upper limit and
    // would be refused although the user typed nothing wrong.
    if (separation_ != HUGE_VAL) {
        DDV_MinMaxDouble(1, dx, separation_, kLeastSeparation, kMostSeparation);
    }
    // The group is addressed by its first button, and alignment_ holds the position of the chosen
    // one.
    DDP_Radio(dx, kCenter, alignment_, "$DLINEALG");
    DDX_Radio(1, dx, kCenter, alignment_);
    DDP_Check(dx, kStartCapBox, startCap_, "$DLINECS");
    DDX_Check(1, dx, kStartCapBox, startCap_);
    DDP_Check(dx, kEndCapBox, endCap_, "$DLINECE");
    DDX_Check(1, dx, kEndCapBox, endCap_);
    DDP_PostProcessing(dx);
}

bool CDoubleLinePage::OnSetActive() {
    if (!CGraphicPropertyPage::OnSetActive()) {
        return false;
    }
    erg::PreviewPenFromPage(this);
    return true;
}

Graphic* CDoubleLinePage::CreatePreviewGraphic() {
    Graphic* line = erg::NewPreviewEntity(this, "KDW25DBLLINE", {{0, 1}, {0, 0}, {1, 0}}, 1);
    if (!line) {
        return nullptr;
    }
    // The reference line, dashed, then the moves that fix the extents.
    if (Graphic* reference = erg::NewPreviewPath({{0, 1}, {0, 0}, {1, 0}}, 1)) {
        // The lower corner leaves room for the widest case: with alignment 2 the whole separation
        // of 0.45 falls on the right, so the mitred corner at the origin reaches (-0.45, -0.45).
        erg::AddExtentMoves(line, {{-0.5, -0.5}, {1.25, 1.25}}, reference);
        GraphicSetPenStyle(reference, AuxiliaryStyle(kdprop::PageDrawing(this)));
        GraphicSetScaleSystem(reference, 2);
        GraphicSetPenColor(reference, 255);
        GraphicAdd(line, reference);
    }
    for (const erg::Point& p : {erg::Point{0, 0}, erg::Point{0, 1}, erg::Point{1, 0}}) {
        erg::AddMarkerSquare(line, p);
    }
    return line;
}

void CDoubleLinePage::SetPreviewProperties(int all) {
    if (!preview_) {
        return;
    }
    ui::DataExchange dx(*this, true);
    auto wanted = [&](int id) { return all != 0 || GetControlStatus(static_cast<unsigned>(id)) != 0; };
    // The preview gets a constant separation whatever the user enters, as the note on the page
    // says.
    SetPropText("$DLINEWID", kPreviewSeparation, 1);
    if (wanted(kCenter)) {
        kdprop::PreviewStep([&] {
            // Reading into a local copy leaves alignment_ as it is until the regular data
            // exchange.
            unsigned short alignment = alignment_;
            if (DDX_Radio(0, &dx, kCenter, alignment)) {
                SetPropText("$DLINEALG", alignment, 1);
            }
        });
    }
    const struct {
        int id;
        const char* name;
        unsigned short& shown;
    } boxes[] = {{kStartCapBox, "$DLINECS", shownStartCap_}, {kEndCapBox, "$DLINECE", shownEndCap_}};
    for (const auto& box : boxes) {
        if (!wanted(box.id)) {
            continue;
        }
        kdprop::PreviewStep([&] {
            unsigned short state = 0;
            // The property is set only when the control could be read.
            if (DDX_Check(0, &dx, box.id, state)) {
                SetPropCheck(box.name, erg::PreviewCheck(this, box.id, state, all, box.shown), 1);
            }
        });
    }
    if (CGraphicPropertySheet* sheet = GetGraphicSheet()) {
        sheet->UpdatePreview(1);
    }
}
