/*
 * Holds the format values of one or more dimensions, moves them to and from the dialog controls,
 * and feeds a scaled copy of them to a preview. Take loads the first dimension and then merges the
 * others, marking differing values as mixed. DoDataExchange passes the fields through the controls
 * in both directions, while SetPreviewProperties reads the controls into locals and leaves the
 * edited fields alone. The preview has a fixed size, so real sizes are mapped through limits that
 * ComputeLimits derives from the values taken first.
 */
#include "DimFormatPage.h"

#include "DimProperties.h"

#include "erg/PointMath.h"
#include "erg/SheetPages.h"

#include "kdprop/DataExchange.h"
#include "kdprop/GraphicPropertySheet.h"
#include "kdprop/PageSupport.h"
#include "kdprop/UnitExchange.h"

#include "kddb/Arc.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Variables.h"

#include "platform/Controls.h"
#include "platform/Resources.h"
#include "platform/UiText.h"

#include <QCheckBox>
#include <QWidget>

#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

constexpr int kArrow1 = 114;
constexpr int kArrow2 = 116;
constexpr int kSize = 118;
constexpr int kTickLabel = 119;
constexpr int kTick = 120;
constexpr int kFontFace = 32022;
constexpr int kHeight = 32001;
// The first of three consecutive radio buttons; the preview code also asks for the status of the
// next two ids.
constexpr int kOnLine = 162;
constexpr int kAdjustLabel = 109;
constexpr int kAdjust = 110;
constexpr int kHorizontal = 161;
constexpr int kInside = 111;
constexpr int kAssociative = 121;
// The index of the last entry in the arrow lists, which hold 11 names. Only this style makes use
// of the tick length control.
constexpr unsigned short kTickStyle = 10;
constexpr unsigned short kMixed = kIndeterminateWord;
// The lower bound for text height and arrow size, which keeps zero out. The tick length has its
// own lower bound of 0.
constexpr double kLeast = 1e-7;
constexpr double kMost = 1e38;
constexpr const char kIndeterminateText[] = "Indeterminate";

using erg::Point;

bool Mixed(double value) {
    return kdprop::IsHugeValue(value);
}

// A limit of twice (or factor times) the value, or the fallback for a mixed or zero value.
double LimitOf(double value, double factor, double fallback) {
    // Zero needs the fallback because the limits serve as divisors in the preview mapping. A
    // height of 0.18 with factor 2 gives 0.36.
    return Mixed(value) || value == 0.0 ? fallback : factor * std::fabs(value);
}

// The fixed-size sample maps a value in [least, limit] to [0.01, 0.175].
double SampleSize(double value, double limit) {
    // Values above the limit are held at the largest sample size. With a limit of 0.36, a value of
    // 0.18 lies halfway and gives about 0.0925.
    if (value > limit) {
        return 0.175;
    }
    return (value - kLeast) / (limit - kLeast) * 0.165 + 0.01;
}

void Enable(ui::Dialog* page, int id, bool on) {
    if (QWidget* control = page->GetDlgItem(id)) {
        control->setEnabled(on);
    }
}

// Builds a path whose first "moves" vertices are pen-up and the rest pen-down. With 3 moves, the
// first two points draw nothing and the third starts the outline. The caller owns the result,
// which is null if the graphic cannot be made.
Graphic* NewPath(const std::vector<Point>& points, std::size_t moves) {
    Graphic* path = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (!path) {
        return nullptr;
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        const uint16_t flags =
            i < moves ? static_cast<uint16_t>(VF_DEFAULT & ~VF_PEN_DOWN) : static_cast<uint16_t>(VF_DEFAULT);
        const Vertex v = erg::AsVertex(points[i], flags);
        GraphicVertexAdd(path, &v);
    }
    return path;
}

Graphic* NewCircle(double x, double y, double radius, uint32_t pen, uint32_t brush) {
    Graphic* circle = GraphicNewEx(GK_ARC, nullptr, 1);
    if (circle) {
        ArcSetXYRSE(circle, x, y, 0, radius, 0, 0);
        GraphicSetPenColor(circle, pen);
        GraphicSetBrushColor(circle, brush);
        GraphicSetBrushStyle(circle, 1);
    }
    return circle;
}

struct Sample {
    const char* method;
    std::vector<Point> dimension;
    std::vector<Point> part;
};

// Finds the sample for a method name, ignoring case, and returns null for an unknown one. The
// result points into a static table, so it stays valid and must not be freed.
const Sample* SampleOf(const char* method) {
    static const std::vector<Sample> kSamples = {
        {"KDW25DIMLIN",
         {{0.35, 0.35}, {0.2, 0.4}, {0.35, 0.35}, {0.45, 0.65}, {0.45, 0.65}, {0.45, 0.65}},
         {{0.04, 0.04}, {1.06, 0.04}, {0.05, 0.05}, {0.05, 0.45}, {0.2, 0.4}, {0.15, 0.25}, {0.3, 0.2}, {0.35, 0.35},
          {0.8, 0.2}, {1.05, 0.2}, {1.05, 0.05}, {0.05, 0.05}}},
        {"KDW25DIMANG",
         {{0.325, 0.125}, {0.2, 0.5}, {0.575, 0.25}, {0.5, 0.65}, {0.5, 0.65}, {0.5, 0.65}},
         {{0.04, 0.04}, {1.06, 0.04}, {0.05, 0.05}, {0.05, 0.5}, {0.2, 0.5}, {0.325, 0.125}, {0.575, 0.25},
          {1.05, 0.25}, {1.05, 0.05}, {0.05, 0.05}}},
        {"KDW25DIMDAT",
         {{0, 0}, {0.2, 0.45}, {0.6, 0.6}},
         {{0.04, 0.04}, {1.06, 0.04}, {0.05, 0.05}, {0.05, 0.65}, {0.25, 0.65}, {0.25, 0.55}, {0.2, 0.45},
          {0.25, 0.35}, {0.25, 0.25}, {1.05, 0.25}, {1.05, 0.05}, {0.05, 0.05}}},
        {"KDW25DIMLEAD",
         {{0, 0}, {0, 0}, {0.2, 0.2}, {0.45, 0.45}, {0.525, 0.45}},
         {{0.04, 0.04}, {1.06, 0.04}, {0.05, 0.05}, {0.05, 0.65}, {0.35, 0.65}, {0.35, 0.25}, {1.05, 0.25},
          {1.05, 0.05}, {0.05, 0.05}}},
        {"KDW25DIMRAD",
         {{0.425, 0.375}, {0.65, 0.3}, {0.65, 0.6}, {0.65, 0.6}, {0.65, 0.6}},
         {{0.04, 0.02}, {1.06, 0.04}, {0.05, 0.025}, {0.05, 0.5}, {0.2, 0.45}, {0.8, 0.25}, {1.05, 0.25},
          {1.05, 0.025}, {0.05, 0.025}}},
    };
    // Diameter dimensions have no entry of their own and borrow the radius sample; the method id
    // set on the preview still makes them regenerate as diameters.
    const char* key = strcasecmp(method, "KDW25DIMDIA") == 0 ? "KDW25DIMRAD" : method;
    for (const Sample& sample : kSamples) {
        if (strcasecmp(sample.method, key) == 0) {
            return &sample;
        }
    }
    return nullptr;
}

} // namespace

CDimensionFormatPage::CDimensionFormatPage() : CGraphicPropertyPage(kDialogId, 0) {}

CDimensionFormatPage::~CDimensionFormatPage() = default;

// Call it first without merge, to set the baseline, the method id and the limits, then with merge
// for each further dimension. A merge returns before the limits are computed, so the preview scale
// stays that of the first dimension.
void CDimensionFormatPage::Take(Graphic* dimension, bool merge) {
    kddim::DimensionProperties& props = kddim::DimProps();
    auto word = [&](uint32_t id, unsigned short fallback) {
        return static_cast<unsigned short>(props.GetInt(dimension, id, fallback));
    };
    const double height = props.GetR8(dimension, kddim::kDimTxt, 0.18);
    const double tvp = props.GetR8(dimension, kddim::kDimTvp, 0.0);
    const double asz = props.GetR8(dimension, kddim::kDimAsz, 0.18);
    const double dle = props.GetR8(dimension, kddim::kDimDle, 0.0);
    const unsigned short words[] = {word(kddim::kDimTih, 1), word(kddim::kDimToh, 1), word(kddim::kDimTad, 0),
                                    word(kddim::kDimTix, 0), word(kddim::kDimBlk1, 1), word(kddim::kDimBlk2, 1),
                                    word(kddim::kDimAso, 1)};
    // Paired with words by index, so both arrays must keep the same order and the length 7 used in
    // the loops.
    unsigned short* fields[] = {&tih_, &toh_, &tad_, &tix_, &blk1_, &blk2_, &aso_};
    if (merge) {
        for (auto [field, value] : {std::pair{&textHeight_, height}, {&tvp_, tvp}, {&asz_, asz}, {&dle_, dle}}) {
            // Once a field is mixed it stays mixed, even if later dimensions agree with each
            // other. Heights 0.18, 0.25 and 0.18 end as HUGE_VAL.
            if (!Mixed(*field) && DoubleVsDouble(field, &value) != 0) {
                *field = HUGE_VAL;
            }
        }
        for (int i = 0; i < 7; ++i) {
            erg::MergeValue(*fields[i], words[i], kMixed);
        }
        return;
    }
    methodId_ = GraphicGetFields(dimension)->regenMethod;
    textHeight_ = height;
    tvp_ = tvp;
    asz_ = asz;
    dle_ = dle;
    for (int i = 0; i < 7; ++i) {
        *fields[i] = words[i];
    }
    ComputeLimits();
}

// Sets the top of the preview range for each size, so that the current value falls inside it and
// there is room to show a larger one. The limits do not follow later typing; otherwise an edited
// size would be rescaled against itself and the sample would hardly change.
void CDimensionFormatPage::ComputeLimits() {
    textHeightLimit_ = LimitOf(textHeight_, 2.0, 0.175);
    // The vertical adjustment can be negative, so its range is symmetric: 0.5 gives -1 to 1. Zero
    // would give an empty range and a division by zero in the preview, hence the fixed -2 to 2.
    if (Mixed(tvp_) || tvp_ == 0.0) {
        tvpLower_ = -2.0;
        tvpUpper_ = 2.0;
    } else {
        tvpLower_ = -2.0 * std::fabs(tvp_);
        tvpUpper_ = 2.0 * std::fabs(tvp_);
    }
    aszLimit_ = LimitOf(asz_, 2.0, 0.175);
    dleLimit_ = LimitOf(dle_, 1.7, 0.1);
    limitsStale_ = 0;
}

bool CDimensionFormatPage::OnInitDialog() {
    for (int id : {kArrow1, kArrow2}) {
        if (auto* list = dynamic_cast<ui::ComboBox*>(GetDlgItem(id))) {
            // The names are added in style order because ExchangeArrow uses the list index as the
            // style number: 4200 becomes index 0 and 4210 becomes index 10, which is kTickStyle.
            for (unsigned name = 4200; name <= 4210; ++name) {
                list->AddString(platform::LoadStringText("KDDIM32", name).substr(0, 63));
            }
        }
    }
    Drawing* drawing = kdprop::PageDrawing(this);
    Table* defaults = drawing ? DrawingGetTable(drawing, "_DrawingDefaults_") : nullptr;
    kdprop::FillAttributeControl(this, kFontFace, defaults, 0);
    kdprop::FillAttributeControl(this, kHeight, defaults, 0);
    const bool result = CGraphicPropertyPage::OnInitDialog();
    if (QWidget* height = GetDlgItem(kHeight)) {
        height->setVisible(true);
        height->setEnabled(true);
    }
    CGraphicPropertySheet* sheet = GetGraphicSheet();
    if (sheet && (sheet->GetGraphicFlags() & GF_SELECTED)) {
        // Associativity is set for new dimensions only, through the defaults.
        if (QWidget* associative = GetDlgItem(kAssociative)) {
            associative->setVisible(false);
            associative->setEnabled(false);
        }
    }
    return result;
}

// The adjustment applies only to text on the line (position 0), so a mixed position disables it
// too. The tick length is enabled when at least one of the two arrows has the tick style.
void CDimensionFormatPage::EnableControls(unsigned short position, unsigned short first, unsigned short second) {
    Enable(this, kAdjustLabel, position == 0);
    Enable(this, kAdjust, position == 0);
    const bool tick = first == kTickStyle || second == kTickStyle;
    Enable(this, kTickLabel, tick);
    Enable(this, kTick, tick);
}

int CDimensionFormatPage::ExchangeArrow(int flag, ui::DataExchange* dx, int id, unsigned short& style) {
    auto* list = dynamic_cast<ui::ComboBox*>(GetDlgItem(id));
    if (!list) {
        return 0;
    }
    if (dx->IsSaving()) {
        const int index = list->GetCurSel();
        // With no selection the index is negative and the style is kept, so arrows that were mixed
        // and not chosen anew remain mixed on saving.
        if (index >= 0) {
            style = static_cast<unsigned short>(index);
        }
    } else {
        list->SetCurSel(style == kMixed ? -1 : style);
    }
    (void)flag;
    return 1;
}

// Runs in both directions: loading fills the controls from the fields, saving fills the fields
// from the controls. Mixed values skip the range checks, since HUGE_VAL would fail them.
void CDimensionFormatPage::DoDataExchange(ui::DataExchange* dx) {
    const double heightBefore = textHeight_;
    DDP_Text(dx, kHeight, textHeight_, "$DIMTXT");
    // Dimensions of different heights show no height; an untouched height stays so.
    if (!(dx->IsSaving() && Mixed(textHeight_) && GetControlStatus(kHeight) == 0)) {
        DDX_CBFontSize(1, dx, kHeight, textHeight_);
        // The range check is skipped only if the height was mixed before and still is. A definite
        // height that turns into HUGE_VAL is therefore still checked.
        if (!Mixed(textHeight_) || !Mixed(heightBefore)) {
            DDV_MinMaxDouble(1, dx, textHeight_, kLeast, kMost);
        }
    }

    DDP_Text(dx, kFontFace, font_, "TextFont");
    DDX_CBString(1, dx, kFontFace, font_);

    DDP_Check(dx, kHorizontal, tih_, "$DIMTIH");
    DDP_Check(dx, kHorizontal, toh_, "$DIMTOH");
    // One box stands for both text directions. It shows mixed if either value is mixed, and
    // otherwise set if either is set. On saving, the box state goes to both fields, so they leave
    // here equal.
    unsigned short horizontal = (tih_ == kMixed || toh_ == kMixed) ? kMixed : (tih_ || toh_) ? 1 : 0;
    DDX_Check(1, dx, kHorizontal, horizontal);
    if (dx->IsSaving()) {
        tih_ = toh_ = horizontal;
    }

    DDP_Radio(dx, kOnLine, tad_, "$DIMTAD");
    DDX_Radio(1, dx, kOnLine, tad_);

    DDP_Text(dx, kAdjust, tvp_, "$DIMTVP");
    // A mixed adjustment is shown as a word, not a number. On saving, the same word is turned back
    // into HUGE_VAL before the numeric exchange could try to parse it.
    if (dx->IsSaving() && ui::GetWindowText(GetDlgItem(kAdjust)) == kIndeterminateText) {
        tvp_ = HUGE_VAL;
    } else if (!dx->IsSaving() && Mixed(tvp_)) {
        ui::SetWindowText(GetDlgItem(kAdjust), kIndeterminateText);
    } else {
        DDX_Text(1, dx, kAdjust, tvp_);
    }
    if (!Mixed(tvp_)) {
        DDV_MinMaxDouble(1, dx, tvp_, -kMost, kMost);
    }

    DDP_Check(dx, kInside, tix_, "$DIMTIX");
    DDX_Check(1, dx, kInside, tix_);

    DDP_Text(dx, kArrow1, blk1_, "$DIMBLK1");
    ExchangeArrow(1, dx, kArrow1, blk1_);
    DDP_Text(dx, kArrow2, blk2_, "$DIMBLK2");
    ExchangeArrow(1, dx, kArrow2, blk2_);

    Drawing* drawing = kdprop::PageDrawing(this);
    DDP_Text(dx, kSize, asz_, "$DIMASZ");
    erg::DDX_TextLinearOrMixed(1, dx, kSize, asz_, drawing);
    if (!Mixed(asz_)) {
        DDV_MinMaxDouble(1, dx, asz_, kLeast, kMost);
    }
    DDP_Text(dx, kTick, dle_, "$DIMDLE");
    erg::DDX_TextLinearOrMixed(1, dx, kTick, dle_, drawing);
    if (!Mixed(dle_)) {
        DDV_MinMaxDouble(1, dx, dle_, 0.0, kMost);
    }
    // Called after the position and both arrows have been exchanged, so the enabled controls match
    // the new values in either direction.
    EnableControls(tad_, blk1_, blk2_);

    DDP_Check(dx, kAssociative, aso_, "$DIMASO");
    DDX_Check(1, dx, kAssociative, aso_);

    // Stays at the end, after every DDP call and the DDX call that fills its field.
    DDP_PostProcessing(dx);
}

// Builds a sample dimension with a filled part as its child, and a circle for leaders, radii and
// diameters. It returns null if the method has no name or no sample, or if either path cannot be
// made. Only the dimension is returned, as the other graphics hang below it.
Graphic* CDimensionFormatPage::CreatePreviewGraphic() {
    CGraphicPropertySheet* sheet = GetGraphicSheet();
    App* app = sheet ? sheet->GetApp() : nullptr;
    char name[64] = "";
    if (!app || !RegenMethodName(app, methodId_, name, sizeof name)) {
        return nullptr;
    }
    const Sample* sample = SampleOf(name);
    if (!sample) {
        return nullptr;
    }
    Graphic* dimension = NewPath(sample->dimension, 0);
    Graphic* part = NewPath(sample->part, 3);
    if (!dimension || !part) {
        // Nothing has been added to the dimension yet, so whichever of the two was made must be
        // freed on its own.
        GraphicDispose(&dimension);
        GraphicDispose(&part);
        return nullptr;
    }
    GraphicGetFields(dimension)->regenMethod = methodId_;
    // Marked dirty because the sample has only its defining vertices so far; the lines and text
    // come from the regen of its method.
    GraphicSetDirty(dimension, 1);
    GraphicGetFields(part)->closed = 1;
    GraphicSetPenColor(part, 0);
    GraphicSetBrushColor(part, 0xC0C000);
    GraphicSetBrushStyle(part, 1);
    prGraphicSetFlags(part, prGraphicGetFlags(part) | GF_PREVIEW);
    GraphicAdd(dimension, part);
    if (strcasecmp(name, "KDW25DIMLEAD") == 0) {
        static const char kText[] = "2D Hole";
        // The dimension gets its own allocated copy of the text, with the closing zero included: 8
        // bytes. If the allocation fails, the sample simply has no text data.
        if (void* block = KDDBNew(sizeof kText)) {
            std::memcpy(block, kText, sizeof kText);
            GraphicGetFields(dimension)->data = block;
            GraphicGetFields(dimension)->dataSize = sizeof kText;
        }
        if (Graphic* circle = NewCircle(0.2, 0.2, 0.1, 0, 0xFFFFFF)) {
            GraphicAdd(dimension, circle);
        }
    } else if (strcasecmp(name, "KDW25DIMRAD") == 0 || strcasecmp(name, "KDW25DIMDIA") == 0) {
        // The radius is the distance from the sample's vertex 0 (0.425, 0.375) to its vertex 1
        // (0.65, 0.3): 0.225 squared plus 0.075 squared is 0.05625. Changing either point means
        // changing this number.
        if (Graphic* circle = NewCircle(0.425, 0.375, std::sqrt(0.05625), 0x80, 0xC0C0C0)) {
            GraphicAdd(dimension, circle);
        }
    }
    return dimension;
}

// Sends the control values to the preview: all of them if "all" is set, otherwise only those whose
// control has a status other than 0. Invalid or mixed entries are passed over, so the sample keeps
// its last usable value.
void CDimensionFormatPage::SetPreviewProperties(int all) {
    if (limitsStale_) {
        ComputeLimits();
    }
    if (!preview_) {
        return;
    }
    // Opened in the saving direction, so the exchanges below read from the controls. Their targets
    // are locals, which keeps the page's fields unchanged until a real exchange.
    ui::DataExchange dx(*this, true);
    auto wanted = [&](int id) { return all != 0 || GetControlStatus(static_cast<unsigned>(id)) != 0; };
    using kdprop::PreviewStep;
    if (wanted(kHeight)) {
        PreviewStep([&] {
            // Starts as HUGE_VAL, which fails the range test, so a control that yields no number
            // sends nothing to the preview.
            double height = HUGE_VAL;
            if (DDX_CBFontSize(0, &dx, kHeight, height) && height >= kLeast && height <= kMost) {
                SetPropText("$DIMTXT", SampleSize(height, textHeightLimit_), 1);
            }
        });
    }
    if (wanted(kFontFace)) {
        PreviewStep([&] {
            std::string face;
            if (DDX_CBString(0, &dx, kFontFace, face)) {
                SetPropText("TextFont", face, 1);
            }
        });
    }
    // Read even if the radio buttons are untouched, because the adjustment and the enabling of
    // controls below depend on the current position.
    unsigned short position = tad_;
    PreviewStep([&] { DDX_Radio(0, &dx, kOnLine, position); });
    if (wanted(kOnLine) || wanted(kOnLine + 1) || wanted(kOnLine + 2)) {
        SetPropRadio("$DIMTAD", position, 1);
    }
    if (wanted(kHorizontal)) {
        PreviewStep([&] {
            unsigned short state = 0;
            DDX_Check(0, &dx, kHorizontal, state);
            if (state == kMixed) {
                // The sample shows a definite state: the mixed box is cleared.
                state = 0;
                if (auto* box = dynamic_cast<QCheckBox*>(GetDlgItem(kHorizontal))) {
                    box->setCheckState(Qt::Unchecked);
                }
            }
            SetPropCheck("$DIMTIH", state, 1);
            SetPropCheck("$DIMTOH", state, 1);
        });
    }
    if (position == 0 && wanted(kAdjust)) {
        PreviewStep([&] {
            if (ui::GetWindowText(GetDlgItem(kAdjust)) == kIndeterminateText) {
                return;
            }
            double v = 0;
            if (DDX_Text(0, &dx, kAdjust, v) && v >= -kMost && v <= kMost) {
                // Maps the adjustment range to -2 to 2 and holds values outside it at the ends.
                // With limits -1 and 1, 0.5 becomes 1.5 / 2 * 4 - 2 = 1.
                double shown = v > tvpUpper_ ? 2.0 : v < tvpLower_ ? -2.0 : (v - tvpLower_) / (tvpUpper_ - tvpLower_) * 4.0 - 2.0;
                SetPropText("$DIMTVP", shown, 1);
            }
        });
    }
    if (wanted(kInside)) {
        SetPropCheck("$DIMTIX", erg::PreviewCheck(this, kInside, tix_, all, lastInside_), 1);
    }
    // The list selection wins over the field. Without a selection the field's style is used, and
    // if that is mixed, nothing is sent for that arrow.
    unsigned short first = blk1_, second = blk2_;
    if (auto* list = dynamic_cast<ui::ComboBox*>(GetDlgItem(kArrow1)); list && list->GetCurSel() >= 0) {
        first = static_cast<unsigned short>(list->GetCurSel());
    }
    if (auto* list = dynamic_cast<ui::ComboBox*>(GetDlgItem(kArrow2)); list && list->GetCurSel() >= 0) {
        second = static_cast<unsigned short>(list->GetCurSel());
    }
    if (wanted(kArrow1) && first != kMixed) {
        SetPropText("$DIMBLK1", first, 1);
    }
    if (wanted(kArrow2) && second != kMixed) {
        SetPropText("$DIMBLK2", second, 1);
    }
    EnableControls(position, first, second);
    if (wanted(kSize)) {
        PreviewStep([&] {
            double v = HUGE_VAL;
            if (erg::DDX_TextLinearOrMixed(0, &dx, kSize, v, kdprop::PageDrawing(this)) && v >= kLeast && v <= kMost) {
                SetPropText("$DIMASZ", SampleSize(v, aszLimit_), 1);
            }
        });
    }
    if ((first == kTickStyle || second == kTickStyle) && wanted(kTick)) {
        PreviewStep([&] {
            double v = HUGE_VAL;
            if (erg::DDX_TextLinearOrMixed(0, &dx, kTick, v, kdprop::PageDrawing(this)) && v >= 0 && v <= kMost) {
                // Scaled straight from zero, without the 0.01 minimum of SampleSize, so a length
                // of 0 stays 0. A stored 0.5 gives the limit 0.85, so 0.5 is shown as about 0.059.
                SetPropText("$DIMDLE", v < dleLimit_ ? v / dleLimit_ * 0.1 : 0.1, 1);
            }
        });
    }
    if (wanted(kAssociative)) {
        SetPropCheck("$DIMASO", erg::PreviewCheck(this, kAssociative, aso_, all, lastAssociative_), 1);
    }
    // Comes last, so that the sample is redrawn once with all the new properties in place.
    if (CGraphicPropertySheet* sheet = GetGraphicSheet()) {
        sheet->UpdatePreview(all ? 0 : 1);
    }
}
