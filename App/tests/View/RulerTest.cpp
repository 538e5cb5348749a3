// The rulers of the drawing frames: their place in the frame, the tick spacing in the three families
// of units, labels, the reversed vertical ruler, the cursor mark, the corner button that switches
// the coordinate space, $RULERS and the Rulers command.
#include <QAbstractButton>

#include <cmath>

#include "ViewTesting.h"
#include "kddb/Units.h"
#include "View/CoordSpaceButton.h"
#include "View/KD25Frame.h"
#include "View/Ruler.h"

namespace {

using kdwtest::ViewTest;

class RulerTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        horizontal = view->GetRuler(kIdHorizontalRuler);
        vertical = view->GetRuler(kIdVerticalRuler);
        ASSERT_NE(horizontal, nullptr);
        ASSERT_NE(vertical, nullptr);
        variables = doc->GetVariableTable();
        ASSERT_NE(variables, nullptr);
    }
    // The linear system and the drawing's unit.
    void SetUnits(int system, const char* unit) {
        UnitsSetLinearSystem(variables, system);
        TableSetStringVar(variables, var::kLUName, unit);
    }
    // A view of that many pixels per drawing unit about the point.
    void Zoom(double pixelsPerUnit, double cx = 0, double cy = 0) {
        const QRect client = view->ClientRect();
        const double hw = client.width() / pixelsPerUnit / 2;
        const double hh = client.height() / pixelsPerUnit / 2;
        ASSERT_TRUE(ViewportSetExtentsEx(view->GetViewport(), cx - hw, cy - hh, 0, cx + hw, cy + hh, 0,
                                         VIEWPORT_EQUAL_SCALES));
        view->RedrawView(true);
    }
    std::vector<RulerTick> MajorTicks(const CRuler* ruler) const {
        std::vector<RulerTick> majors;
        for (const RulerTick& tick : ruler->Ticks()) {
            if (tick.major)
                majors.push_back(tick);
        }
        return majors;
    }
    uint32_t RulerPixel(const CRuler* ruler, QPoint p) const {
        const QRgb rgb = ruler->Image().pixel(p);
        return static_cast<uint32_t>(qRed(rgb)) | static_cast<uint32_t>(qGreen(rgb)) << 8 |
               static_cast<uint32_t>(qBlue(rgb)) << 16;
    }

    CRuler* horizontal = nullptr;
    CRuler* vertical = nullptr;
    Table* variables = nullptr;
};

TEST_F(RulerTest, TheHorizontalRulerSpansTheCornerAndTheViewTakesTheRest) {
    QWidget* drawingFrame = view->GetParentFrame();
    const int w = drawingFrame->width();
    const int h = drawingFrame->height();
    EXPECT_EQ(horizontal->geometry(), QRect(0, 0, w, 16));
    EXPECT_EQ(vertical->geometry(), QRect(0, 16, 16, h - 16));
    EXPECT_EQ(view->geometry(), QRect(16, 16, w - 16, h - 16));
    EXPECT_TRUE(horizontal->IsHorizontal());
    EXPECT_FALSE(vertical->IsHorizontal());
    EXPECT_EQ(horizontal->BarStyle(), 0x40002800u | kRulerVisible | 0x0100u | kRulerClipSiblings);
    EXPECT_EQ(vertical->BarStyle(), 0x40001400u | kRulerVisible | 0x0200u | kRulerClipSiblings);
    EXPECT_EQ(horizontal->CalcFixedLayout(), QSize(32767, 16));
    EXPECT_EQ(vertical->CalcFixedLayout(), QSize(16, 32767));
    // The corner button sits at the ruler's start, over the vertical ruler's column.
    ASSERT_NE(horizontal->CornerButton(), nullptr);
    EXPECT_EQ(horizontal->CornerButton()->geometry(), QRect(0, 0, 15, 19));
    EXPECT_EQ(vertical->CornerButton(), nullptr);
    // A ruler's 0 is where the view's drawing 0 is.
    SetUnits(2, "mm");
    Zoom(50, 3, 2);
    const QPoint origin = view->WorldToWindow(0, 0);
    bool zeroSeen = false;
    for (const RulerTick& tick : MajorTicks(horizontal)) {
        if (std::fabs(tick.value) < 1e-9) {
            EXPECT_NEAR(tick.position, origin.x() + 16, 1);
            zeroSeen = true;
        }
    }
    EXPECT_TRUE(zeroSeen);
}

// ---- tick spacing ----

struct SpacingCase {
    const char* description;
    int system;
    const char* unit;
    double pixelsPerUnit;
    bool powerOfTwo;
    double minor;
    int ticks;
    std::vector<int> lengths; // of one major division, from its major tick
};

TEST_F(RulerTest, TheTickSpacingOfEachFamilyOfUnits) {
    const SpacingCase cases[] = {
        // 15 pixels cover 0.3 units: e = -1, a tick every 0.1, longer marks every 5 ticks.
        {"decimal, 15 px over 0.3 units", 2, "mm", 50, false, 0.1, 10, {14, 4, 4, 4, 4, 6, 4, 4, 4, 4}},
        // 10 pixels cover 0.2 inch: e = -2, a tick every quarter inch, 8 ticks to two inches.
        {"architectural, 10 px over 0.2 inch", 4, "in", 50, true, 0.25, 8, {14, 4, 6, 4, 8, 4, 6, 4}},
        {"fractional, 10 px over 0.2 inch", 5, "in", 50, true, 0.25, 8, {14, 4, 6, 4, 8, 4, 6, 4}},
        // Zoomed out so far that e would be 2: inches by fours, tens or twelves to a label.
        {"fractional far out", 5, "in", 2, true, 4, 10, {14, 4, 4, 4, 4, 6, 4, 4, 4, 4}},
        {"architectural far out", 4, "in", 2, true, 4, 12, {14, 4, 4, 6, 4, 4, 6, 4, 4, 6, 4, 4}},
        // Engineering at 15 px per 1.5 inch: e = 0, twelve inch ticks to a foot.
        {"engineering at a foot", 3, "in", 10, false, 1, 12, {14, 4, 4, 6, 4, 4, 6, 4, 4, 6, 4, 4}},
        // A drawing in feet counts in inches: 10 px over 0.02 feet are 0.24 inch, e = -2.
        {"architectural in feet", 4, "ft", 500, true, 0.25 / 12, 8, {14, 4, 6, 4, 8, 4, 6, 4}},
        {"scientific", 1, "mm", 5, false, 1, 10, {14, 4, 4, 4, 4, 6, 4, 4, 4, 4}},
    };
    for (const SpacingCase& c : cases) {
        SCOPED_TRACE(c.description);
        SetUnits(c.system, c.unit);
        Zoom(c.pixelsPerUnit);
        EXPECT_EQ(horizontal->IsPowerOfTwo(), c.powerOfTwo);
        EXPECT_EQ(horizontal->IsScientific(), c.system == 1);
        EXPECT_NEAR(horizontal->MinorSpacing(), c.minor, c.minor * 1e-9);
        EXPECT_EQ(horizontal->TicksPerMajor(), c.ticks);
        EXPECT_NEAR(horizontal->MinorSpacingPixels(), c.minor * c.pixelsPerUnit, 1e-6);
        const std::vector<RulerTick> ticks = horizontal->Ticks();
        ASSERT_GT(ticks.size(), 2 * c.lengths.size());
        ASSERT_TRUE(ticks.front().major);
        for (std::size_t i = 0; i < 2 * c.lengths.size(); ++i)
            EXPECT_EQ(ticks[i].length, c.lengths[i % c.lengths.size()]) << "tick " << i;
        // The ticks run one major division before the ruler's start to 100 pixels beyond its end.
        EXPECT_LE(ticks.front().position, 0);
        EXPECT_GT(ticks.back().position, horizontal->width());
        EXPECT_LE(ticks.back().position, horizontal->width() + 100);
    }
}

TEST_F(RulerTest, FeetAndInchesFarOutLabelAtLeastEveryFoot) {
    // 15 pixels cover F inches: the tick is 6 x 10^k inches times 1, 2 or 4, never under a foot.
    const struct {
        double inches;
        double minor;
    } cases[] = {{4, 12}, {20, 12}, {50, 24}, {100, 60}, {300, 240}, {1000, 600}};
    SetUnits(3, "in");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inches);
        Zoom(15 / c.inches);
        EXPECT_FALSE(horizontal->IsPowerOfTwo());
        EXPECT_NEAR(horizontal->MinorSpacing(), c.minor, 1e-6);
        EXPECT_EQ(horizontal->TicksPerMajor(), 10);
    }
    // In feet the same spacing is in feet: 15 pixels over 100 inches.
    SetUnits(3, "ft");
    Zoom(15 / (100 / 12.0));
    EXPECT_NEAR(horizontal->MinorSpacing(), 5, 1e-9);
}

// ---- labels ----

TEST_F(RulerTest, LabelsAreWholeUnitsWithTheUnitsName) {
    SetUnits(2, "mm");
    Zoom(50, 3, 2);
    EXPECT_EQ(horizontal->LabelPrecision(), 0);
    const std::vector<RulerTick> majors = MajorTicks(horizontal);
    ASSERT_GE(majors.size(), 3u);
    for (std::size_t i = 1; i < majors.size(); ++i) {
        EXPECT_NEAR(majors[i].value - majors[i - 1].value, 1.0, 1e-9);
        EXPECT_NEAR(majors[i].position - majors[i - 1].position, 50, 1);
    }
    EXPECT_EQ(horizontal->FormatLabel(3), "3 mm");
    EXPECT_EQ(horizontal->FormatLabel(-2.0000000001), "-2 mm");
    // Finer: labels every 0.1 unit show one decimal.
    Zoom(500);
    EXPECT_NEAR(horizontal->MinorSpacing(), 0.01, 1e-12);
    EXPECT_EQ(horizontal->LabelPrecision(), 1);
    EXPECT_EQ(horizontal->FormatLabel(0.3), "0.3 mm");
    // Architectural labels (power of two) are feet and inches with the inch mark, no unit's name.
    SetUnits(4, "in");
    Zoom(2);
    EXPECT_EQ(horizontal->FormatLabel(48), "4'-0\"");
    // Two-inch labels of the quarter-inch ticks: whole inches.
    Zoom(50);
    EXPECT_EQ(horizontal->LabelPrecision(), 0);
    EXPECT_EQ(horizontal->FormatLabel(2), "2\"");
}

TEST_F(RulerTest, TheVerticalRulerRunsFromLargeToSmall) {
    SetUnits(2, "mm");
    Zoom(50, 3, 2);
    const std::vector<RulerTick> ticks = vertical->Ticks();
    ASSERT_GT(ticks.size(), 20u);
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        EXPECT_GT(ticks[i].position, ticks[i - 1].position);
        EXPECT_LT(ticks[i].value, ticks[i - 1].value);
    }
    // Each major tick sits where the view shows its value.
    for (const RulerTick& tick : MajorTicks(vertical)) {
        const QPoint at = view->WorldToWindow(0, tick.value);
        EXPECT_NEAR(tick.position, at.y(), 1) << tick.value;
    }
}

// ---- painting ----

TEST_F(RulerTest, ARulerPaintsItsTicksAndLabels) {
    SetUnits(2, "mm");
    Zoom(50, 3, 2);
    const QImage& image = horizontal->Image();
    ASSERT_EQ(image.size(), horizontal->size());
    // A major tick is a black line from the bottom edge up; a minor one is short.
    for (const RulerTick& tick : horizontal->Ticks()) {
        if (tick.position < 20 || tick.position > horizontal->width() - 20)
            continue;
        EXPECT_EQ(RulerPixel(horizontal, QPoint(tick.position, 14)), 0u) << tick.position;
        EXPECT_EQ(RulerPixel(horizontal, QPoint(tick.position, 16 - tick.length + 1)), 0u) << tick.position;
        if (!tick.major) {
            EXPECT_NE(RulerPixel(horizontal, QPoint(tick.position, 16 - tick.length - 1)), 0u) << tick.position;
        }
    }
    // A label is written beside a major tick.
    const std::vector<RulerTick> majors = MajorTicks(horizontal);
    ASSERT_GE(majors.size(), 3u);
    const RulerTick label = majors[2];
    int dark = 0;
    for (int x = label.position + 2; x < label.position + 20; ++x)
        for (int y = 2; y < 12; ++y)
            dark += qGray(horizontal->Image().pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 5);
}

TEST_F(RulerTest, TheCursorMarkFollowsTheMouseAndDrawingItTwiceErasesIt) {
    Settle();
    const QPoint a(200, 150);
    const QPoint b(260, 190);
    const uint32_t before = RulerPixel(horizontal, QPoint(a.x() + 16, 8));
    const uint32_t beforeV = RulerPixel(vertical, QPoint(8, a.y()));
    QTest::mouseMove(view, a);
    EXPECT_TRUE(horizontal->HasCursorMark());
    EXPECT_EQ(horizontal->CursorPosition().x(), a.x() + 16);
    EXPECT_EQ(vertical->CursorPosition().y(), a.y());
    const uint32_t marked = RulerPixel(horizontal, QPoint(a.x() + 16, 8));
    EXPECT_NE(marked, before);
    EXPECT_EQ(marked, ~(0xFF00FFu ^ before) & 0xFFFFFFu) << "NOTXOR with magenta";
    EXPECT_NE(RulerPixel(vertical, QPoint(8, a.y())), beforeV);
    // The next move erases the old mark.
    QTest::mouseMove(view, b);
    EXPECT_EQ(RulerPixel(horizontal, QPoint(a.x() + 16, 8)), before);
    EXPECT_EQ(RulerPixel(vertical, QPoint(8, a.y())), beforeV);
    EXPECT_NE(RulerPixel(horizontal, QPoint(b.x() + 16, 8)), RulerPixel(horizontal, QPoint(b.x() + 17, 8)));
    // A move along the vertical ruler only leaves the horizontal one's mark alone.
    const QImage still = horizontal->Image();
    QTest::mouseMove(view, QPoint(b.x(), b.y() + 30));
    EXPECT_EQ(horizontal->Image(), still);
    EXPECT_EQ(horizontal->CursorPosition().y(), b.y() + 30 + 16);
    // A repaint draws the mark again where it is.
    horizontal->Update();
    EXPECT_NE(RulerPixel(horizontal, QPoint(b.x() + 16, 8)), RulerPixel(horizontal, QPoint(b.x() + 17, 8)));
}

// ---- coordinate space ----

TEST_F(RulerTest, TheCornerButtonSwitchesToPaperSpaceAndRelabelsBothRulers) {
    SetUnits(2, "in");
    TableSetStringVar(variables, 20532, "mm"); // $LUPAPER1
    Zoom(50, 3, 2);
    ASSERT_EQ(doc->GetCoordSpace(), 0);
    CCoordSpaceButton* button = horizontal->CornerButton();
    const QImage model = button->CurrentImage();
    ASSERT_FALSE(model.isNull());
    EXPECT_EQ(horizontal->FormatLabel(1).substr(1), " in");
    EXPECT_NEAR(horizontal->MinorSpacing(), 0.1, 1e-12);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(doc->GetCoordSpace(), 1);
    EXPECT_TRUE(view->hasFocus());
    EXPECT_NE(button->CurrentImage(), model);
    EXPECT_FALSE(button->CurrentImage().isNull());
    EXPECT_NE(button->Render(), QImage());
    // In paper space the values are millimetres of paper: 15 pixels make 7.62 of them.
    EXPECT_NEAR(horizontal->MinorSpacing(), 10, 1e-12);
    EXPECT_NEAR(vertical->MinorSpacing(), 10, 1e-12);
    EXPECT_EQ(horizontal->FormatLabel(10), "10 mm");
    EXPECT_EQ(vertical->FormatLabel(10), "10 mm");
    const std::vector<RulerTick> majors = MajorTicks(horizontal);
    ASSERT_GE(majors.size(), 2u);
    EXPECT_NEAR(majors[1].position - majors[0].position, 50 / 25.4 * 100, 1);
    // And back.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(doc->GetCoordSpace(), 0);
    EXPECT_EQ(button->CurrentImage(), model);
    EXPECT_NEAR(horizontal->MinorSpacing(), 0.1, 1e-12);
}

// ---- showing and hiding ----

TEST_F(RulerTest, RulersZeroHidesTheRulersOfEveryFrame) {
    doc->SetModifiedFlag(true); // a new drawing does not replace it
    ui::FrameWnd* second = app->DrawingTemplate()->CreateNewFrame(doc, view->GetParentFrame());
    ASSERT_NE(second, nullptr);
    app->DrawingTemplate()->InitialUpdateFrame(second, doc, true);
    CKD25Doc* other = app->NewDrawing(0);
    ASSERT_NE(other, nullptr);
    other->SetModifiedFlag(true);
    Settle();
    std::vector<CKD25View*> views;
    for (ui::Document* d : {static_cast<ui::Document*>(doc), static_cast<ui::Document*>(other)})
        for (ui::View* v : d->Views())
            views.push_back(dynamic_cast<CKD25View*>(v));
    ASSERT_EQ(views.size(), 3u);
    frame->OnWindowTileVert(); // every window in sight
    Settle();
    ASSERT_TRUE(app->SetSysInt(var::kRulers, 0));
    Settle();
    for (CKD25View* v : views) {
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(v->GetRuler(kIdHorizontalRuler)->isHidden());
        EXPECT_TRUE(v->GetRuler(kIdVerticalRuler)->isHidden());
        EXPECT_EQ(v->geometry(), v->GetParentFrame()->rect()) << "the view takes the whole frame";
        EXPECT_EQ(v->ShowRulers(false), 0) << "nothing to change";
    }
    // A frame made now makes its rulers hidden.
    CKD25Doc* third = app->NewDrawing(0);
    ASSERT_NE(third, nullptr);
    other->SetModifiedFlag(true);
    auto* thirdView = dynamic_cast<CKD25View*>(third->Views().front());
    EXPECT_TRUE(thirdView->GetRuler(kIdHorizontalRuler)->isHidden());
    ASSERT_TRUE(app->SetSysInt(var::kRulers, 1));
    Settle();
    EXPECT_FALSE(thirdView->GetRuler(kIdHorizontalRuler)->isHidden());
    for (CKD25View* v : views) {
        EXPECT_FALSE(v->GetRuler(kIdHorizontalRuler)->isHidden());
        EXPECT_EQ(v->geometry(), v->GetParentFrame()->rect().adjusted(16, 16, 0, 0));
    }
    // Without any drawing a change does nothing and does not fail.
    for (CKD25Doc* d : {doc, other, third})
        d->SetModifiedFlag(false);
    app->DrawingTemplate()->CloseAllDocuments(false);
    Settle();
    EXPECT_TRUE(app->SetSysInt(var::kRulers, 0));
    EXPECT_TRUE(app->SetSysInt(var::kRulers, 1));
}

TEST_F(RulerTest, TheRulersCommandTogglesTheVariableAndIsCheckedWhileItIsSet) {
    const auto checked = [&] {
        ui::CmdUI state(38015);
        EXPECT_TRUE(frame->OnCmdMsg(38015, ui::kCnUpdateCommandUI, &state));
        EXPECT_TRUE(state.IsEnabled());
        return state.Checked();
    };
    EXPECT_EQ(SysInt(var::kRulers), 1);
    EXPECT_EQ(checked(), 1);
    frame->SendMessage(ui::kWmCommand, ui::MakeWParam(38015, 0), 0);
    EXPECT_EQ(SysInt(var::kRulers), 0);
    EXPECT_EQ(checked(), 0);
    EXPECT_TRUE(horizontal->isHidden());
    frame->SendMessage(ui::kWmCommand, ui::MakeWParam(38015, 0), 0);
    EXPECT_EQ(SysInt(var::kRulers), 1);
    EXPECT_EQ(checked(), 1);
    EXPECT_FALSE(horizontal->isHidden());
    EXPECT_TRUE(kdwtest::MessageTexts().empty());
}

TEST_F(RulerTest, RulersNeedAParentAndAViewOfADrawing) {
    CRuler lone;
    EXPECT_FALSE(lone.Create(nullptr, 0x40002800, kIdHorizontalRuler));
    EXPECT_EQ(app->CreateRulers(nullptr, nullptr), 0);
    // A ruler in a window without a drawing view shows nothing of its own.
    QWidget host;
    CRuler* ruler = new CRuler;
    ASSERT_TRUE(ruler->Create(&host, 0x40002800 | kRulerVisible, kIdHorizontalRuler));
    ruler->resize(200, 16);
    ruler->Update();
    EXPECT_EQ(ruler->GetView(), nullptr);
    EXPECT_TRUE(ruler->Ticks().empty());
    ruler->TrackCursor(ruler->mapToGlobal(QPoint(50, 5)));
    EXPECT_FALSE(ruler->HasCursorMark());
    EXPECT_EQ(ruler->FormatLabel(2), "2");
}

} // namespace
