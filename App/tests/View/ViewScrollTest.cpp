// Scrolling and sizing of the drawing view: the 0..32000 mapping, the scroll codes, the arrow keys,
// the first world window from the saved view variables and the scroll bars' visibility.
#include "ViewTesting.h"

namespace {

using kdwtest::ViewTest;

// Ids of the four numeric variables that the test of an unusable saved window sets to 0, which
// leaves a window with no width and no height.
constexpr uint16_t kVpXMin = 20582;
constexpr uint16_t kVpXMax = 20583;
constexpr uint16_t kVpYMin = 20584;
constexpr uint16_t kVpYMax = 20585;

// Works from the window the fixture starts with, and rebuilds unit, page and thumb position from
// the world coordinates to compare them with the bars.
TEST_F(ViewTest, TheScrollBarsMapTheAreaAroundPaperAndWindowOntoTheFixedRange) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(view->GetPaperWorldRect(&x1, &y1, &x2, &y2));
    EXPECT_DOUBLE_EQ(view->ScrollReferenceX(), (x1 + x2) / 2);
    EXPECT_DOUBLE_EQ(view->ScrollReferenceY(), (y1 + y2) / 2);
    const Window w = World();
    // Seven times the window about its centre, reference included: the unit is twice the larger
    // reach from the reference.
    EXPECT_NEAR(view->ScrollUnitX(), 2 * (std::fabs(w.cx() - view->ScrollReferenceX()) + 3 * (w.x2 - w.x1)), 1e-6);
    QScrollBar* bar = view->HorizontalBar();
    ASSERT_TRUE(bar->isVisibleTo(view));
    // The page is the window's share of the unit, cut to a whole number: with the window centred
    // on the reference the unit is 6 widths, so the page is 32000 / 6 = 5333 and the maximum
    // 26667.
    const int page = static_cast<int>((w.x2 - w.x1) / view->ScrollUnitX() * kScrollRange);
    EXPECT_EQ(bar->pageStep(), page);
    // A scroll bar's value is the thumb's leading edge, so the maximum leaves room for one page
    // and the far edge stops at the end of the range.
    EXPECT_EQ(bar->maximum(), kScrollRange - page);
    // Centred on the reference: the thumb's middle is at 16000.
    const double p = (w.cx() - view->ScrollReferenceX()) / view->ScrollUnitX() * kScrollRange + kScrollRange / 2;
    // Half a page is taken off the centre before the one cut to int; using the already cut page
    // could give a value one lower or higher.
    EXPECT_EQ(bar->value(), static_cast<int>(p - (w.x2 - w.x1) / view->ScrollUnitX() * kScrollRange / 2));
    // Home puts the window's centre on the reference, the thumb's middle on 16000; world y grows
    // upwards, the vertical bar downwards.
    view->OnScroll(0x7F7F, 0, true);
    // The value may lose up to 1 and half the page up to 0.5 by cutting to int, hence the
    // tolerance of 2.
    EXPECT_NEAR(bar->value() + bar->pageStep() / 2.0, 16000, 2);
    EXPECT_NEAR(view->VerticalBar()->value() + view->VerticalBar()->pageStep() / 2.0, 16000, 2);
    // Line up raises the world centre, so the vertical thumb must move to a smaller value, by more
    // than the rounding allowed above.
    view->OnScroll(0x00FF, 0, true);
    EXPECT_LT(view->VerticalBar()->value() + view->VerticalBar()->pageStep() / 2.0, 16000 - 2);
}

// One scroll code with the shift of the window's centre it must cause: the window part and the
// unit part are added, and positive dy is upwards in the world.
struct ScrollCase {
    const char* name;
    // The low byte acts on the horizontal axis and the high byte on the vertical one; 0xFF in a
    // byte leaves that axis alone.
    unsigned code;
    int thumb;
    double dxWindows; // in window widths
    double dyWindows;
    double dxUnits; // in scroll units
    double dyUnits;
    // The answer expected from OnScroll, which is false when neither axis moves.
    bool moves;
};

// Line steps are an eighth of a window, page steps a half, and the ends lie half a unit from the
// present centre. The thumb drag's end carries 30000 to show that the position is ignored with
// that code.
const ScrollCase kScrollCases[] = {
    {"line left", 0xFF00, 0, -1.0 / 8, 0, 0, 0, true},
    {"line right", 0xFF01, 0, 1.0 / 8, 0, 0, 0, true},
    {"page left", 0xFF02, 0, -0.5, 0, 0, 0, true},
    {"page right", 0xFF03, 0, 0.5, 0, 0, 0, true},
    {"line up", 0x00FF, 0, 0, 1.0 / 8, 0, 0, true},
    {"line down", 0x01FF, 0, 0, -1.0 / 8, 0, 0, true},
    {"page up", 0x02FF, 0, 0, 0.5, 0, 0, true},
    {"page down", 0x03FF, 0, 0, -0.5, 0, 0, true},
    {"left end", 0xFF06, 0, 0, 0, -0.5, 0, true},
    {"right end", 0xFF07, 0, 0, 0, 0.5, 0, true},
    {"top end", 0x06FF, 0, 0, 0, 0, 0.5, true},
    {"bottom end", 0x07FF, 0, 0, 0, 0, -0.5, true},
    {"end of a thumb drag", 0xFF04, 30000, 0, 0, 0, 0, false},
    {"no move on either axis", 0xFFFF, 0, 0, 0, 0, 0, false},
};

// GoogleTest finds this by the argument's namespace and prints the label in failures instead of
// the struct's bytes.
void PrintTo(const ScrollCase& c, std::ostream* os) {
    *os << c.name;
}

// Each case runs on a freshly set up view, so the shift of one code does not add to the next.
class ScrollCodes : public ViewTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollCodes, MoveTheWindowCentre) {
    const ScrollCase& c = GetParam();
    const Window w = World();
    // The units are read before scrolling, because they depend on the centre's distance from the
    // reference and may change with the move.
    const double ux = view->ScrollUnitX(), uy = view->ScrollUnitY();
    EXPECT_EQ(view->OnScroll(c.code, c.thumb, true), c.moves);
    const Window n = World();
    // A ten-thousandth of the window's width, far below the smallest step tested, an eighth of a
    // window.
    const double tol = (w.x2 - w.x1) * 1e-4;
    EXPECT_NEAR(n.cx() - w.cx(), c.dxWindows * (w.x2 - w.x1) + c.dxUnits * ux, tol);
    EXPECT_NEAR(n.cy() - w.cy(), c.dyWindows * (w.y2 - w.y1) + c.dyUnits * uy, tol);
    EXPECT_NEAR(n.x2 - n.x1, w.x2 - w.x1, tol) << "scrolling keeps the zoom";
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollCodes, ::testing::ValuesIn(kScrollCases),
                         [](const ::testing::TestParamInfo<ScrollCase>& info) {
                             // The labels contain spaces, which GoogleTest does not accept in test
                             // names, so they go through CaseName.
                             return kdwtest::CaseName(info.param.name);
                         });

TEST_F(ViewTest, ThumbTrackAndHomeGoByTheReference) {
    view->ZoomIn();
    const double rx = view->ScrollReferenceX(), ry = view->ScrollReferenceY();
    const double ux = view->ScrollUnitX();
    // A thumb at 32000 puts the centre a quarter of the unit from the reference, 16000 on it.
    EXPECT_TRUE(view->OnScroll(0xFF05, 32000, true));
    EXPECT_NEAR(World().cx(), rx + 0.25 * ux, ux * 1e-5);
    EXPECT_TRUE(view->OnScroll(0xFF05, 16000, true));
    EXPECT_NEAR(World().cx(), rx, ux * 1e-5);
    // Half a window right and half a window down give Home an offset to remove on both axes; after
    // the thumb at 16000 the x centre was already on the reference.
    view->OnScroll(0xFF03, 0, true);
    view->OnScroll(0x03FF, 0, true);
    EXPECT_TRUE(view->OnScroll(0x7F7F, 0, true));
    EXPECT_NEAR(World().cx(), rx, ux * 1e-5);
    EXPECT_NEAR(World().cy(), ry, ux * 1e-5);
    // Without the do-scroll flag the answer is whether it would move; nothing moves.
    const Window before = World();
    EXPECT_TRUE(view->OnScroll(0xFF01, 0, false));
    EXPECT_DOUBLE_EQ(World().cx(), before.cx());
}

TEST_F(ViewTest, ArrowKeysScrollByAnEighthAndHomeCentresOnThePages) {
    struct Key {
        Qt::Key key;
        double dx, dy;
    };
    // Zooming to the paper before each key gives all four the same start, so no shift carries over
    // to the next key.
    for (const Key k : {Key{Qt::Key_Left, -1.0 / 8, 0}, Key{Qt::Key_Right, 1.0 / 8, 0}, Key{Qt::Key_Up, 0, 1.0 / 8},
                        Key{Qt::Key_Down, 0, -1.0 / 8}}) {
        view->ZoomToPaper();
        const Window w = World();
        QTest::keyClick(view, k.key);
        EXPECT_NEAR(World().cx() - w.cx(), k.dx * (w.x2 - w.x1), 1e-3) << k.key;
        EXPECT_NEAR(World().cy() - w.cy(), k.dy * (w.y2 - w.y1), 1e-3) << k.key;
    }
    // A page to the right first, so that Home has a horizontal offset to take away.
    view->OnScroll(0xFF03, 0, true);
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_NEAR(World().cx(), view->ScrollReferenceX(), 1e-3);
}

TEST_F(ViewTest, WithoutScrollBarsTheArrowKeysStillScroll) {
    // With the variable at 0 the redraw hides both bars, and the client area must then fill the
    // whole widget.
    app->SetSysInt(var::kScrollBars, 0);
    view->RedrawView(true);
    EXPECT_FALSE(view->HorizontalBar()->isVisibleTo(view));
    EXPECT_FALSE(view->VerticalBar()->isVisibleTo(view));
    EXPECT_EQ(view->ClientRect().size(), view->size());
    const Window w = World();
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_NEAR(World().cx() - w.cx(), (w.x2 - w.x1) / 8, 1e-3);
}

TEST_F(ViewTest, AWindowTooSmallForBothBarsShowsNone) {
    // Qt does not resize a widget below its minimum size, so the minimum is lifted before asking
    // for 12 by 12.
    view->setMinimumSize(0, 0);
    view->resize(12, 12);
    EXPECT_FALSE(view->HorizontalBar()->isVisibleTo(view));
    EXPECT_FALSE(view->VerticalBar()->isVisibleTo(view));
}

TEST_F(ViewTest, ASavedDrawingOpensShowingTheWindowItWasSavedWith) {
    AddLine(0, 0, 100, 100);
    AddLine(40, 40, 60, 45);
    // A factor below 1 zooms in, so the saved window differs clearly from one that shows the whole
    // paper.
    view->ZoomAbout(50, 42, 0.05);
    view->RedrawView(true);
    const Window saved = World();
    ASSERT_TRUE(doc->DoSave(folder.File("view.kdw"), true));
    doc->OnCloseDocument();
    Settle();
    auto* reopened = dynamic_cast<CKD25Doc*>(app->OpenDocumentFile(folder.File("view.kdw")));
    ASSERT_NE(reopened, nullptr);
    Settle();
    // World() reads through the fixture's view pointer, which must be set to the reopened
    // document's view first.
    view = dynamic_cast<CKD25View*>(app->GetActiveView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsViewportReady());
    // The window keeps its top left corner and shows all of the saved one at one scale.
    const Window w = World();
    const double tol = (saved.x2 - saved.x1) * 1e-3;
    // World y grows upwards, so the top left corner is x1 with y2. The other two edges may lie
    // further out, since one scale for both axes can show more than was saved.
    EXPECT_NEAR(w.x1, saved.x1, tol);
    EXPECT_NEAR(w.y2, saved.y2, tol);
    EXPECT_GE(w.x2, saved.x2 - tol);
    EXPECT_LE(w.y1, saved.y1 + tol);
    // The edge checks alone would also pass for a much larger window; this bound rules that out.
    EXPECT_LT(w.x2 - w.x1, 4 * (saved.x2 - saved.x1));
}

TEST_F(ViewTest, ASavedWindowThatIsNotValidGivesTheDrawingsExtents) {
    AddLine(1000, 1000, 1100, 1050);
    ASSERT_TRUE(doc->DoSave(folder.File("extents.kdw"), true));
    // The file's view variables say nothing usable.
    Table* variables = doc->GetVariableTable();
    // With all four at 0 the window's edges coincide, so it cannot be shown and the extents must
    // be used.
    for (const uint16_t id : {kVpXMin, kVpXMax, kVpYMin, kVpYMax})
        TableSetNumericVar(variables, id, 0);
    ASSERT_TRUE(doc->DoSave(folder.File("extents.kdw"), true));
    doc->OnCloseDocument();
    Settle();
    ASSERT_NE(app->OpenDocumentFile(folder.File("extents.kdw")), nullptr);
    Settle();
    view = dynamic_cast<CKD25View*>(app->GetActiveView());
    ASSERT_NE(view, nullptr);
    const Window w = World();
    EXPECT_LE(w.x1, 1000);
    EXPECT_LE(w.y1, 1000);
    EXPECT_GE(w.x2, 1100);
    EXPECT_GE(w.y2, 1050);
    // The line is 100 wide; a window under three times that has been fitted to the line, not
    // merely placed around it.
    EXPECT_LT(w.x2 - w.x1, 300);
}

TEST_F(ViewTest, ExtentsPreviousViewAndZoomLimits) {
    AddLine(500, 500, 520, 510);
    frame->SendMessage(ui::kWmCommand, ui::MakeWParam(38057, 0), 0); // Extents
    const Window extents = World();
    EXPECT_TRUE(extents.x1 <= 500 && extents.x2 >= 520 && extents.y1 <= 500 && extents.y2 >= 510);
    // Three times the line's width of 20, so the view is really fitted to the drawing.
    EXPECT_LT(extents.x2 - extents.x1, 60);
    frame->SendMessage(ui::kWmCommand, ui::MakeWParam(38059, 0), 0); // Full View
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(view->GetPaperWorldRect(&x1, &y1, &x2, &y2));
    const Window paper = World();
    EXPECT_TRUE(paper.x1 <= x1 && paper.x2 >= x2 && paper.y1 <= y1 && paper.y2 >= y2);
    // Steps back over Full View only, so the window found must be the one Extents gave.
    frame->SendMessage(ui::kWmCommand, ui::MakeWParam(38061, 0), 0); // Previous View
    const Window w = World();
    EXPECT_NEAR(w.x1, extents.x1, 1e-3);
    EXPECT_NEAR(w.x2, extents.x2, 1e-3);
    // Zooming out beyond half a million papers is refused with a beep.
    platform::DefaultHeadlessHost().ClearCalls();
    // A refused factor comes back as 1, which leaves the zoom as it is; a factor within the
    // limits, like 0.5 below, comes back unchanged and adds no beep to the one counted.
    EXPECT_DOUBLE_EQ(view->ClampZoomFactor(1e9), 1.0);
    EXPECT_EQ(platform::DefaultHeadlessHost().CallsNamed("Beep").size(), 1u);
    EXPECT_DOUBLE_EQ(view->ClampZoomFactor(0.5), 0.5);
}

} // namespace
