/*
 * Turns the scale of the drawing view into a bar of ticks and labels kept in image_.
 * ChooseTickSpacing asks the view how much of the drawing a few pixels cover and stores the
 * spacing, the ticks per major division and the label precision. Ticks() reads these to lay out
 * positions, Render() paints them, and paintEvent only copies the result, so a new spacing must be
 * chosen before rendering. GetView() guards these steps: while it returns null the bar is plain
 * background. The cursor mark lives in the same image and is erased by drawing it again, so
 * hasMark_ and cursor_ must match what the image holds.
 */
#include "View/Ruler.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Common/BarStyles.h"
#include "Common/VariableIds.h"
#include "Document/KD25Doc.h"
#include "kddb/Kddb.h"
#include "kddb/KddbRecords.h"
#include "kddb/UnitText.h"
#include "kddb/Units.h"
#include "platform/Controls.h"
#include "platform/FrameWnd.h"
#include "platform/UiIds.h"
#include "View/CoordSpaceButton.h"
#include "View/KD25View.h"

namespace {

constexpr unsigned kCornerButtonId = 101;
constexpr unsigned kModelSpaceBitmap = 998;
constexpr unsigned kPaperSpaceBitmap = 999;
constexpr uint16_t kPaperUnit = 20532; // $LUPAPER1
constexpr double kInchMm = 25.4;
// Lengths up to this count as zero, which keeps them out of the logarithms and the unit factor.
constexpr double kTiny = 1e-7;
constexpr platform::ColorRef kCursorColor = platform::Rgb(255, 0, 255);
// Border bits of the bar style: the bottom edge of the horizontal ruler, the right edge of the
// vertical one.
constexpr uint32_t kHorizontalBorder = 0x0100;
constexpr uint32_t kVerticalBorder = 0x0200;
// Ticks are laid out this far beyond the ruler's far end (a label that starts there still shows).
constexpr int kBeyondEnd = 100;
// The label font: "Arial", 9 pixels, normal weight, default character set, Swiss family.
constexpr int kLabelHeight = -9;
constexpr int kNormalWeight = 400;
constexpr uint8_t kDefaultCharset = 1;
constexpr uint8_t kSwissFamily = 0x20;
// A value's digits after the point: the part of a power that is a whole number up to rounding.
constexpr double kPowerSlack = 1e-9;

// The drawing units table of the view's document.
Table* DrawingUnits(const CKD25View* view) {
    CKD25Doc* document = view != nullptr ? view->GetKdDocument() : nullptr;
    return document != nullptr ? document->GetVariableTable() : nullptr;
}

} // namespace

CRuler::CRuler() : ui::Wnd(this) {
    background_ = platform::CreateSolidBrush(ui::SysColorButtonFace(nullptr));
    // Qt does not clear the background for an opaque widget; the image covers the whole ruler, so
    // paintEvent leaves no stale pixels.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
}

CRuler::~CRuler() = default;

bool CRuler::Create(QWidget* parent, uint32_t style, unsigned id) {
    if (parent == nullptr)
        return false;
    horizontal_ = (style & kBarAlignHorizontal) != 0;
    cursorPen_ = platform::CreatePen(platform::PenStyle::Solid, 1, kCursorColor);
    platform::LogFont font;
    font.height = kLabelHeight;
    font.weight = kNormalWeight;
    font.charSet = kDefaultCharset;
    font.pitchAndFamily = kSwissFamily;
    font.faceName = "Arial";
    // The angle is in tenths of a degree, so 900 is a quarter turn; PaintLabels reads it back to
    // rotate the text.
    if (!horizontal_)
        font.escapement = font.orientation = 900;
    labelFont_ = platform::CreateFontIndirect(font);
    style_ = style | (horizontal_ ? kHorizontalBorder : kVerticalBorder) | kRulerClipSiblings;
    setParent(parent);
    SetDlgCtrlID(static_cast<int>(id));
    thickness_ = kRulerThickness;
    if (horizontal_) {
        button_ = new CCoordSpaceButton(this);
        // Without its bitmaps the button is useless, so creation is undone far enough that the
        // parent is not left with a half-made ruler child.
        if (!button_->LoadBitmaps(kModelSpaceBitmap, kPaperSpaceBitmap)) {
            delete button_;
            button_ = nullptr;
            setParent(nullptr);
            return false;
        }
        ui::SetControlId(button_, kCornerButtonId);
        button_->setGeometry(0, 0, 15, 19);
        button_->show();
    }
    setVisible((style & kRulerVisible) != 0);
    return true;
}

// Looked up afresh on each call, since the frame's view, its viewport or its drawing may come and
// go. A non-null result guarantees a document, which is why UnitVariable and OnCommand use
// GetKdDocument() without a test.
CKD25View* CRuler::GetView() const {
    auto* frame = dynamic_cast<ui::FrameWnd*>(parentWidget());
    auto* view = frame != nullptr ? dynamic_cast<CKD25View*>(frame->ClientView()) : nullptr;
    if (view == nullptr || view->GetViewport() == nullptr || !view->IsViewportReady())
        return nullptr;
    CKD25Doc* document = view->GetKdDocument();
    return document != nullptr && document->GetDrawing() != nullptr ? view : nullptr;
}

Table* CRuler::UnitTable() const {
    return DrawingUnits(GetView());
}

uint16_t CRuler::UnitVariable() const {
    CKD25View* view = GetView();
    return view != nullptr && view->GetKdDocument()->GetCoordSpace() == 1 ? kPaperUnit : var::kLUName;
}

void CRuler::Update() {
    // Render reads the spacing and the label precision, so they are recomputed first; update()
    // then schedules the copy to the screen.
    ChooseTickSpacing();
    Render();
    update();
    if (button_ != nullptr)
        button_->update();
}

QSize CRuler::CalcFixedLayout() const {
    // OnSizeParent uses only the thickness from this size; the length comes from the room that is
    // available.
    return horizontal_ ? QSize(32767, thickness_) : QSize(thickness_, 32767);
}

// The arithmetic fits a layout that places the vertical ruler first. With 800x600 available, the
// vertical one takes x 0-15 from y 16 down and moves the available left to 16; the horizontal one
// then goes back to x 0, takes y 0-15 and moves the available top to 16. In the other order the
// vertical ruler would start at 32. A ruler gets less than its thickness when less is left.
void CRuler::OnSizeParent(QRect& available) {
    if (isHidden() || (style_ & kBarAlignAny) == 0)
        return;
    const QSize fixed = CalcFixedLayout();
    QRect room = available;
    if (horizontal_) {
        room.setLeft(0);
        room.setHeight(std::min(fixed.height(), available.height()));
        available.setTop(available.top() + room.height());
    } else {
        room.setTop(room.top() + thickness_);
        room.setWidth(std::min(fixed.width(), available.width()));
        available.setLeft(available.left() + room.width());
    }
    setGeometry(room);
}

// ---- tick spacing ----

void CRuler::ChooseTickSpacing() {
    powerOfTwo_ = false;
    scientific_ = false;
    CKD25View* view = GetView();
    Table* units = UnitTable();
    // Without a view or units the former spacing and precision stay in force; only the two flags
    // have been reset.
    if (view == nullptr || units == nullptr)
        return;
    const int system = UnitsGetLinearSystem(units);
    // The feet-and-inches systems count in inches.
    double factor = 1.0;
    // factor is the number of inches in one user unit, so factor times a user length is in inches
    // and a spacing in inches divided by factor is back in user units. A unit of 304.8 mm gives
    // 12. It stays 1 when the unit is an inch or has no usable size.
    if (system == LU_ENGINEERING || system == LU_ARCHITECTURAL) {
        double size = 1.0;
        UnitsGetLUnitValue(units, UnitVariable(), &size);
        double inch = kInchMm;
        if (size > kTiny && DoubleVsDouble(&size, &inch) != 0)
            factor = size / kInchMm;
    }
    bool chosen = false;
    if (system == LU_ARCHITECTURAL || system == LU_FRACTIONAL)
        chosen = PowerOfTwoSpacing(factor, system);
    if (system == LU_SCIENTIFIC)
        scientific_ = true;
    // Also the fallback for the architectural and fractional systems when PowerOfTwoSpacing
    // declines.
    if (!chosen)
        DecimalSpacing(factor, system);
    // Derived from the spacing just chosen, so it must follow both spacing methods; Ticks() steps
    // by it and gives no ticks when it is below 1.
    minorPixels_ = view->UserToWindowDistance(minorSpacing_, Axis());
    PrepareLabels();
}

// Takes the power of two nearest, on a logarithmic scale, to what 10 pixels cover, so ticks end up
// about 7 to 14 pixels apart. If 10 pixels cover 0.3 with factor 1, log2 is -1.74, e is -2 and the
// tick is 0.25, with a major tick every 2. Returns false, with the spacing untouched, when the
// length is next to zero or the tick would be finer than 1/512.
bool CRuler::PowerOfTwoSpacing(double factor, int system) {
    const double length = std::fabs(GetView()->WindowToUserDistance(10, Axis()));
    if (!(length > kTiny))
        return false;
    const int e = static_cast<int>(std::floor(std::log2(factor * length) + 0.5));
    if (e < 0) {
        if (e < -9)
            return false;
        ticksPerMajor_ = 8;
    } else {
        // Ticks are whole inches or more here; twelve to a division make a major tick of one inch
        // ticks a foot.
        ticksPerMajor_ = system == LU_ARCHITECTURAL ? 12 : 10;
    }
    powerOfTwo_ = true;
    minorSpacing_ = std::ldexp(1.0, e) / factor;
    return true;
}

// Takes the power of ten nearest to what 15 pixels cover: 0.4 has a log10 of -0.40, so e is 0 and
// the tick is 1. A length next to zero also gives e = 0. The feet-and-inches systems then adjust
// the result, as tens of inches do not add up to feet.
void CRuler::DecimalSpacing(double factor, int system) {
    const double length = std::fabs(GetView()->WindowToUserDistance(15, Axis()));
    const int e = length > kTiny ? static_cast<int>(std::floor(std::log10(factor * length) + 0.5)) : 0;
    minorSpacing_ = std::pow(10.0, e) / factor;
    ticksPerMajor_ = 10;
    if (system != LU_ENGINEERING && system != LU_ARCHITECTURAL)
        return;
    if (e >= 1) {
        // A tick every 6, 12, 24, 60, 120, 240 ... inches, never less than a foot.
        const double inches = factor * length;
        // The largest 6, 60, 600 ... not above the length, then doubled or quadrupled while it
        // still fits. 30 inches give 6, a ratio of 5 and so a step of 24; 4 inches give 0.6, then
        // 2.4, which is raised to 12.
        double step = 6 * std::pow(10.0, std::floor(std::log10(inches / 6)));
        const double ratio = inches / step;
        if (ratio >= 4)
            step *= 4;
        else if (ratio >= 2)
            step *= 2;
        minorSpacing_ = std::max(step, 12.0) / factor;
    } else if (e == 0) {
        // A tick is one inch here, so twelve of them put the major ticks on whole feet.
        ticksPerMajor_ = 12;
    }
}

// Finds the fewest digits that still tell neighbouring major ticks apart, from the major spacing
// alone or, for scientific labels, from the visible range too. An unusable spacing leaves the
// precision at 0.
void CRuler::PrepareLabels() {
    const double major = ticksPerMajor_ * minorSpacing_;
    precision_ = 0;
    if (!(major > 0) || !std::isfinite(major))
        return;
    if (powerOfTwo_) {
        const double p = std::log2(major);
        // For fractions the precision is the exponent of the denominator: a major spacing of 0.25
        // gives 2. The slack stops a rounding error just above a whole number from adding a digit.
        if (p < 0)
            precision_ = static_cast<int>(std::ceil(-p - kPowerSlack));
    } else if (scientific_) {
        // ChooseTickSpacing, the caller, has already made sure that there is a view.
        CKD25View* view = GetView();
        const QRect client = view->ClientRect();
        const int far = horizontal_ ? client.width() : client.height();
        const double largest = std::max(std::fabs(UserAlong(*view, 0)), std::fabs(UserAlong(*view, far)));
        // Counts the decades between the largest visible value and the major spacing, which is
        // what the mantissa must resolve: 5000 with a major spacing of 10 gives 2.69, so 2 digits.
        // The inner max keeps the difference from going negative, also when the largest value is 0
        // and its logarithm minus infinity.
        const double digits = std::max(std::log10(largest), std::log10(major)) - std::log10(major);
        precision_ = std::max(0, static_cast<int>(std::floor(digits + kPowerSlack)));
    } else {
        const double u = std::log10(major);
        if (u < 0)
            precision_ = static_cast<int>(std::ceil(-u - kPowerSlack));
    }
}

std::string CRuler::FormatLabel(double value) const {
    Table* units = UnitTable();
    int system = units != nullptr ? static_cast<int>(UnitsGetLinearSystem(units)) : static_cast<int>(LU_DECIMAL);
    if (!powerOfTwo_) {
        if (system == LU_ARCHITECTURAL)
            system = LU_FRACTIONAL;
        else if (system == LU_ENGINEERING)
            system = LU_DECIMAL;
    }
    // A missing units table has made the system decimal above, so units is not null here. These
    // two systems are written in inches, hence the conversion from user units.
    if (system == LU_ENGINEERING || system == LU_ARCHITECTURAL) {
        double size = 1.0;
        UnitsGetLUnitValue(units, UnitVariable(), &size);
        value = value * size / kInchMm;
    }
    char buffer[64] = {};
    LinearUnitToText(value, system, buffer, sizeof buffer, precision_);
    std::string text = buffer;
    if (text.find('"') == std::string::npos && units != nullptr) {
        char name[64] = {};
        UnitsGetDefaultUnit(units, UnitVariable(), name, sizeof name);
        const std::size_t length = std::strlen(name);
        // The name is added only if the text, the space and the name stay within 63 characters;
        // otherwise the label goes without a unit.
        if (length > 0 && text.size() + 1 + length < sizeof buffer)
            text += ' ' + std::string(name);
    }
    return text;
}

// ---- ticks and painting ----

int CRuler::TickLength(int index, int ticks, int thickness) {
    // A major tick stops two pixels short of the far edge, where PaintTicks draws the shadow and
    // highlight lines.
    if (index == 0)
        return thickness - 2;
    switch (ticks) {
    case 8:
        // Halves stand out over quarters and quarters over eighths: index 4 gives 8, indexes 2 and
        // 6 give 6, odd ones 4.
        return index % 4 == 0 ? 8 : index % 2 == 0 ? 6 : 4;
    case 10:
        return index % 5 == 0 ? 6 : 4;
    case 12:
        return index % 3 == 0 ? 6 : 4;
    default:
        return 4;
    }
}

void CRuler::SpanInView(const CKD25View& view, int* start, int* end) const {
    const QWidget* top = window();
    // Goes through the top-level window because mapFrom needs an ancestor of the view, so the
    // ruler and the view must share that window. The start need not be 0, as the ruler may begin
    // before the view does.
    const QPoint origin = view.mapFrom(top, mapTo(top, QPoint(0, 0)));
    *start = horizontal_ ? origin.x() : origin.y();
    *end = *start + (horizontal_ ? width() : height());
}

double CRuler::UserAlong(const CKD25View& view, int window) const {
    const Vertex user = view.WindowToUser(horizontal_ ? QPoint(window, 0) : QPoint(0, window));
    return horizontal_ ? user.x : user.y;
}

std::vector<RulerTick> CRuler::Ticks() const {
    std::vector<RulerTick> ticks;
    CKD25View* view = GetView();
    if (view == nullptr)
        return ticks;
    int from = 0, to = 0;
    SpanInView(*view, &from, &to);
    double start = UserAlong(*view, from);
    double end = UserAlong(*view, to);
    const int order = DoubleVsDouble(&start, &end);
    // Ticks closer than a pixel would only blacken the ruler (and never end on a huge range).
    if (order == 0 || !(minorPixels_ >= 1.0) || !std::isfinite(minorPixels_) || !(minorSpacing_ > 0))
        return ticks;
    // User values fall along the ruler when the axis runs against the window's, as with Y pointing
    // up; values are then counted down from a first tick above the start.
    const bool reversed = order > 0;
    const double major = ticksPerMajor_ * minorSpacing_;
    // One major division before the visible start.
    const double first = reversed ? std::ceil((start + major) / major) * major
                                  : std::floor((start - major) / major) * major;
    Vertex at{};
    at.x = at.y = first;
    const QPoint window = view->UserToWindow(at);
    const double firstPosition = (horizontal_ ? window.x() : window.y()) - from;
    const int last = to - from + kBeyondEnd;
    // The first tick lies one to two major divisions before the start; anything else is a mapping
    // the ruler cannot follow.
    if (firstPosition < -(2 * ticksPerMajor_ + 1) * minorPixels_ - 2)
        return ticks;
    const int thickness = horizontal_ ? height() : width();
    for (int n = 0;; ++n) {
        // Computed from n each time and rounded only when stored, so fractional pixel spacings do
        // not drift along the ruler.
        const double position = firstPosition + n * minorPixels_;
        if (position > last)
            break;
        const int index = n % ticksPerMajor_;
        const double value = reversed ? first - n * minorSpacing_ : first + n * minorSpacing_;
        ticks.push_back({static_cast<int>(std::lround(position)), TickLength(index, ticksPerMajor_, thickness),
                         index == 0, value});
    }
    return ticks;
}

void CRuler::PaintTicks(platform::DeviceContext& dc, const std::vector<RulerTick>& ticks) {
    const int w = width();
    const int h = height();
    // Done before the view test, so a ruler without a view comes out blank instead of keeping old
    // ticks.
    dc.FillRect({0, 0, w, h}, background_.get());
    if (GetView() == nullptr)
        return;
    // The 3-D edge.
    const platform::PenPtr shadow = platform::CreatePen(platform::PenStyle::Solid, 1, ui::SysColorButtonShadow(this));
    const platform::PenPtr light = platform::CreatePen(platform::PenStyle::Solid, 1, ui::SysColorButtonHighlight(this));
    const platform::PenPtr standard = dc.SelectObject(shadow);
    if (horizontal_) {
        dc.MoveTo(0, h - 1);
        dc.LineTo(w, h - 1);
        dc.MoveTo(0, 0);
        dc.LineTo(w, 0);
        dc.SelectObject(light);
        dc.MoveTo(0, 1);
        dc.LineTo(w, 1);
    } else {
        dc.MoveTo(w - 1, 0);
        dc.LineTo(w - 1, h);
        dc.MoveTo(0, 0);
        dc.LineTo(0, h);
        dc.SelectObject(light);
        dc.MoveTo(1, 0);
        dc.LineTo(1, h);
    }
    // Puts back the context's own pen, which draws the ticks, and so releases the local pens
    // before they go out of scope.
    dc.SelectObject(standard);
    for (const RulerTick& tick : ticks) {
        if (horizontal_) {
            dc.MoveTo(tick.position, h);
            dc.LineTo(tick.position, h - tick.length);
        } else {
            dc.MoveTo(w, tick.position);
            dc.LineTo(w - tick.length, tick.position);
        }
    }
}

void CRuler::PaintLabels(QPainter& painter, const std::vector<RulerTick>& ticks) {
    // The labels are screen text of the label font (hinted and smoothed, which a 9-pixel text
    // needs to be legible), beside each major tick: the vertical ruler's turned to read upwards.
    const platform::LogFont& description = labelFont_->Description();
    QFont font(QString::fromStdString(description.faceName));
    font.setStyleHint(QFont::SansSerif);
    // The font height is negative in the GDI manner, meaning character height, while QFont wants a
    // positive pixel size.
    font.setPixelSize(std::abs(description.height));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int ascent = painter.fontMetrics().ascent();
    for (const RulerTick& tick : ticks) {
        if (!tick.major)
            continue;
        const QString label = QString::fromStdString(FormatLabel(tick.value));
        if (horizontal_) {
            // drawText takes the baseline, so adding the ascent puts the top of the text at row 2,
            // just below the edge lines.
            painter.drawText(QPoint(tick.position + 2, 2 + ascent), label);
        } else {
            painter.save();
            painter.translate(2, tick.position - 2);
            // QPainter turns clockwise in degrees, the font's angle counter-clockwise in tenths:
            // 900 becomes -90. Save and restore keep one label's shift and turn from adding to the
            // next.
            painter.rotate(-description.escapement / 10.0);
            painter.drawText(QPoint(0, ascent), label);
            painter.restore();
        }
    }
}

// Toggles the mark: a first call draws it, a second one at the same place restores the pixels.
// Only the coordinate along the ruler matters.
void CRuler::DrawCursorMark(platform::DeviceContext& dc, QPoint at) {
    const platform::PenPtr pen = dc.SelectObject(cursorPen_);
    const platform::RasterOp2 rop = dc.SetRop2(platform::RasterOp2::NotXorPen);
    if (horizontal_) {
        dc.MoveTo(at.x(), 0);
        dc.LineTo(at.x(), height());
    } else {
        dc.MoveTo(0, at.y());
        dc.LineTo(width(), at.y());
    }
    dc.SetRop2(rop);
    dc.SelectObject(pen);
}

void CRuler::Render() {
    if (width() <= 0 || height() <= 0) {
        image_ = QImage();
        return;
    }
    // A new QImage starts with undefined pixels; PaintTicks fills all of it before anything else
    // is drawn.
    if (image_.size() != size() || image_.format() != QImage::Format_RGB32)
        image_ = QImage(size(), QImage::Format_RGB32);
    const std::vector<RulerTick> ticks = Ticks();
    {
        // The inner scope ends this context before QPainter opens on the same image.
        platform::RasterContext dc(image_);
        PaintTicks(dc, ticks);
    }
    if (!ticks.empty()) {
        QPainter painter(&image_);
        PaintLabels(painter, ticks);
    }
    // The mark comes last, over the finished ticks and labels; anything painted over it later
    // would keep a second drawing from erasing it.
    if (hasMark_) {
        platform::RasterContext dc(image_);
        DrawCursorMark(dc, cursor_);
    }
}

void CRuler::TrackCursor(QPoint screenPoint) {
    if (GetView() == nullptr)
        return;
    const QPoint at = mapFromGlobal(screenPoint);
    // The mark is already in the right place along the ruler, so the image needs no change.
    if (hasMark_ && (horizontal_ ? at.x() == cursor_.x() : at.y() == cursor_.y())) {
        cursor_ = at;
        return;
    }
    // Render draws an existing mark at the old cursor_, so the erasing step below still finds it
    // there.
    if (image_.size() != size())
        Render();
    // A ruler with no area has no image to draw in; the position is kept and the next Render shows
    // the mark.
    if (image_.isNull()) {
        cursor_ = at;
        hasMark_ = true;
        return;
    }
    platform::RasterContext dc(image_);
    // Must run before cursor_ changes, since it erases the mark at the position where it was
    // drawn.
    if (hasMark_)
        DrawCursorMark(dc, cursor_);
    cursor_ = at;
    hasMark_ = true;
    DrawCursorMark(dc, cursor_);
    update();
}

void CRuler::paintEvent(QPaintEvent* event) {
    // Catches a size change that has not been rendered yet, using the spacing last chosen.
    if (image_.size() != size())
        Render();
    if (!image_.isNull())
        QPainter(this).drawImage(event->rect(), image_, event->rect());
}

void CRuler::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (width() > 0 && height() > 0) {
        ChooseTickSpacing();
        Render();
        update();
    }
}

// The low word holds the control id. The button's command counts as handled even when there is no
// view to switch.
bool CRuler::OnCommand(uintptr_t wparam, intptr_t lparam) {
    if (ui::LowWord(wparam) != kCornerButtonId)
        return ui::Wnd::OnCommand(wparam, lparam);
    // The corner button: the drawing switches between model and paper space.
    if (CKD25View* view = GetView()) {
        CKD25Doc* document = view->GetKdDocument();
        document->SetCoordSpace(document->GetCoordSpace() == 0 ? 1 : 0);
        // The click may have taken the keyboard focus, so it is handed back to the drawing view.
        view->setFocus(Qt::OtherFocusReason);
    }
    return true;
}
