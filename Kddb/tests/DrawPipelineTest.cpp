/*
 * Checks drawing from single graphics up to whole redraws: XOR previews, culling, progress, layer
 * order, invalidation, insertions, runs of lines and draw modes. A test fills the fixture's
 * drawing, binds a device context to its viewport of 64 x 64 logical units, and calls
 * GraphicDrawEx2 for one graphic or DrawingRedraw for the tree. It then reads either the calls
 * kept by a recording context or the pixels of a raster image. Many tests give each line its own
 * pen colour, so a colour in the record tells which line was drawn and when. Callbacks that get no
 * context pointer write to globals, which a test resets before it reads them.
 */
#include "kddb/Draw.h"

#include "AppRecord.h"
#include "DrawTestSupport.h"
#include "kddb/Arc.h"
#include "kddb/Block.h"
#include "kddb/Insert.h"
#include "kddb/LineStyle.h"
#include "kddb/Matrix.h"
#include "kddb/OleGraphic.h"
#include "kddb/Text.h"
#include "kddb/Undo.h"

#include "platform/DeviceContext.h"
#include "platform/RecordingContext.h"

#include <QImage>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <vector>

using namespace kddb::test;

namespace {

// The pen colours of the drawing calls, in order, one per run of calls in the same colour.
std::vector<uint32_t> ColourRuns(const platform::RecordingContext& dc) {
    std::vector<uint32_t> runs;
    for (const platform::RecordedCall& call : dc.Calls()) {
        // Moving the pen draws nothing, so the colour selected at that moment must not start a
        // run.
        if (call.name == "MoveTo") {
            continue;
        }
        // Only a change from the previous call opens a new run, so calls in colours 1, 1, 2, 1
        // give 1, 2, 1. A colour that comes back later shows up again, which lets the order tests
        // notice interleaved drawing.
        if (runs.empty() || runs.back() != call.penColor) {
            runs.push_back(call.penColor);
        }
    }
    return runs;
}

// Drops the order and the repeats of ColourRuns, for tests that ask only which lines were drawn.
std::set<uint32_t> Colours(const platform::RecordingContext& dc) {
    std::vector<uint32_t> runs = ColourRuns(dc);
    return {runs.begin(), runs.end()};
}

// An OLE object whose host draws a filled rectangle over the object's box.
int32_t DrawOleBox(int32_t code, void* argument) {
    // Answers the draw request alone; any other operation gets 0. The request carries the graphic
    // and the viewport as integers in its first two words.
    if (code != OLE_OP_DRAW) {
        return 0;
    }
    auto* block = static_cast<OleGraphicOpBlock*>(argument);
    auto* graphic = reinterpret_cast<Graphic*>(block->word[0]);
    auto* viewport = reinterpret_cast<Viewport*>(block->word[1]);
    KddbRect r{};
    ViewportGraphicToLP(viewport, graphic, nullptr, &r);
    // XOR with white flips each colour bit, so a second call over the same box brings the old
    // pixels back. With a copying raster operation the second drawing would leave the box painted.
    viewport->dc->SetRop2(platform::RasterOp2::XorPen);
    viewport->dc->SelectObject(platform::CreateSolidBrush(0x00FFFFFF));
    viewport->dc->Rectangle(r.left, r.top, r.right, r.bottom);
    return 1;
}

class DrawPipelineTest : public DrawingFixture {
public:
    // Makes an insertion of block "B" moved by (dx, dy) and leaves it to the caller to add it to
    // the drawing. The block is created by the first call, from blockContent. Later calls find it
    // by name and ignore that argument, so they can pass nullptr.
    Graphic* Insertion(Graphic* blockContent, double dx, double dy) {
        Table* blocks = BlocksFromDrawing(drawing_);
        TableEntryID id = BlocksFindBlock(blocks, "B");
        if (!id) {
            Graphic* block = GraphicNewEx(GK_GROUP, nullptr, 0);
            GraphicAdd(block, blockContent);
            id = BlocksAddBlock(blocks, "B", block);
        }
        Graphic* insertion = GraphicNewEx(GK_INSERT, nullptr, 0);
        GraphicSetPenColor(insertion, 0);
        Vertex offset{};
        offset.x = dx;
        offset.y = dy;
        Matrix* m = MatrixOffset(nullptr, &offset);
        EXPECT_EQ(InsertSetData(insertion, blocks, id, m), 1);
        MatrixDispose(&m);
        return insertion;
    }
};

// ---- XOR previews ----

struct XorCase {
    const char* name;
    std::function<Graphic*(DrawPipelineTest&)> make;
    bool drawerPending; // drawn by a drawer that may not be linked in yet
};

class XorTest : public DrawPipelineTest,
                public ::testing::WithParamInterface<std::tuple<XorCase, int32_t>> {};

TEST_P(XorTest, DrawingTwiceRestoresThePicture) {
    // The rule under test is p ^ s ^ s = p: whatever the first drawing does to a pixel, an
    // identical second one must undo. A drawer that touches a pixel an odd number of times in one
    // pass still fits the rule, as long as both passes touch the same pixels.
    const auto& [c, mode] = GetParam();
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    for (int y = 0; y < 64; y += 3) {
        for (int x = 0; x < 64; x += 5) {
            // The colours vary with the position, so a drawing that wrote fixed colours instead of
            // combining them with the background could not restore it. The largest values are 60 *
            // 4 = 240 and 63 * 4 = 252, which stay within a colour byte.
            image.setPixel(x, y, qRgb(x * 4, y * 4, 90)); // a background to XOR over
        }
    }
    // copy() gives the reference pixels of its own, so drawing into the image can't change them.
    const QImage before = image.copy();
    platform::RasterContext dc(image);
    Bind(&dc);
    Graphic* graphic = Add(c.make(*this));
    ASSERT_NE(graphic, nullptr);

    GraphicDrawEx2(graphic, nullptr, viewport_, mode, 0);
    // Without this check a graphic that draws nothing would pass, since two empty drawings restore
    // the picture as well. Only the cases marked as pending may be skipped for it; for the others
    // it is a failure.
    if (image == before) {
        if (c.drawerPending) {
            GTEST_SKIP() << c.name << ": its drawer is not linked in yet";
        }
        FAIL() << c.name << " drew nothing";
    }
    GraphicDrawEx2(graphic, nullptr, viewport_, mode, 0);
    int differing = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The comparison adds 1 for each pixel that differs, so a failure reports how many
            // pixels were left changed.
            differing += image.pixel(x, y) != before.pixel(x, y);
        }
    }
    EXPECT_EQ(differing, 0) << c.name << " mode " << mode;
    EXPECT_EQ(ViewportGetAttachCount(viewport_), 0);
}

// The graphics are made by functions and not stored in the table, because the table is built
// before any fixture exists, while some cases need the drawing or the App of the running test.
const XorCase kXorCases[] = {
    {"line", [](DrawPipelineTest&) { return Line(3.5, 4.2, 60.1, 50.7); }, false},
    {"closed polyline",
     [](DrawPipelineTest&) {
         return Polyline({{10, 10}, {50, 12}, {40, 55}, {10, 10}});
     },
     false},
    {"line leaving the view", [](DrawPipelineTest&) { return Line(-30, 20, 90, 41); }, false},
    {"dashed line",
     [](DrawPipelineTest& t) {
         double dashes[] = {5, -3, 0, -3};
         TableEntryID style = LineStyleNew(LineStyleGetHandle(t.drawing_), "DASHDOT", 0, 0, 4, dashes);
         Graphic* g = Line(2, 30, 62, 33);
         GraphicSetPenStyle(g, style);
         return g;
     },
     false},
    {"group with children",
     [](DrawPipelineTest&) {
         Graphic* group = GraphicNewEx(GK_GROUP, nullptr, 0);
         GraphicAdd(group, Line(5, 5, 30, 5));
         GraphicAdd(group, Line(5, 8, 30, 40));
         return group;
     },
     false},
    {"insertion", [](DrawPipelineTest& t) { return t.Insertion(Line(0, 0, 20, 10), 10, 20); }, false},
    {"OLE object",
     [](DrawPipelineTest& t) {
         t.app_->callbacks.oleGraphicOp = DrawOleBox;
         Graphic* ole = GraphicNewEx(GK_OLE, nullptr, 1);
         // The graphic isn't in the drawing yet when this runs, so its data is given the App
         // directly.
         OleGraphicGetData(ole)->app = t.app_;
         OleGraphicSetVertices(ole, 10, 10, 30, 20);
         return ole;
     },
     false},
    {"arc",
     [](DrawPipelineTest&) {
         Graphic* arc = GraphicNewEx(GK_ARC, nullptr, 1);
         ArcSetXYRRSERot(arc, 32, 32, 0, 20, 12, 0.3, 2.5, 0.2);
         GraphicSetPenColor(arc, 0);
         return arc;
     },
     true},
    {"text",
     [](DrawPipelineTest&) {
         Graphic* text = GraphicNewEx(GK_TEXT, nullptr, 1);
         Vertex at{};
         at.x = 5;
         at.y = 30;
         TextSetVWHAEx(text, &at, 50, 12, 0, "Zandorin");
         GraphicSetPenColor(text, 0);
         return text;
     },
     true},
};

// Combines each graphic with both modes, 9 x 2 = 18 tests.
INSTANTIATE_TEST_SUITE_P(DrawKinds, XorTest,
                         ::testing::Combine(::testing::ValuesIn(kXorCases), ::testing::Values(4, 5)),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param).name;
                             // Test names can't contain spaces, so "closed polyline" in mode 4
                             // becomes "closed_polyline_mode4".
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name + "_mode" + std::to_string(std::get<1>(info.param));
                         });

// ---- culling ----

TEST_F(DrawPipelineTest, RedrawOfAWindowDrawsExactlyTheGraphicsMeetingIt) {
    platform::RecordingContext dc;
    Bind(&dc);
    // The fixed seed repeats the same lines on each run with a given library, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0.5, 63.5);
    std::uniform_real_distribution<double> length(2.0, 6.0);
    std::bernoulli_distribution flip;
    struct Placed {
        double x1, y1, x2, y2;
        uint32_t color;
    };
    std::vector<Placed> placed;
    for (uint32_t i = 1; i <= 300; ++i) {
        double x = coordinate(random);
        double y = coordinate(random);
        double dx = flip(random) ? length(random) : -length(random);
        double dy = flip(random) ? length(random) : -length(random);
        // With x kept in 6.5 to 57.5 and a length of at most 6, the far end stays within 0.5 to
        // 63.5; the far y is clamped directly. So each line lies wholly inside the view, which the
        // count after the full redraw relies on.
        x = std::clamp(x, 6.5, 57.5);
        // The index doubles as the pen colour. It starts at 1 and is unique, so the set of
        // recorded colours names exactly the lines that were drawn.
        Placed p{x, y, x + dx, std::clamp(y + dy, 0.5, 63.5), i};
        placed.push_back(p);
        Add(Line(p.x1, p.y1, p.x2, p.y2, p.color));
    }
    // World y points up and logical y down, so a window's y range is mirrored: logical 50 to 64 is
    // world 64 - 64 = 0 to 64 - 50 = 14.
    struct Window {
        KddbRect rect;
        double x1, y1, x2, y2; // the same window in world units
    } windows[] = {
        {{16, 16, 48, 48}, 16, 16, 48, 48},
        {{0, 0, 10, 64}, 0, 0, 10, 64},
        {{40, 50, 64, 64}, 40, 0, 64, 14},
    };
    for (const Window& w : windows) {
        std::set<uint32_t> expected;
        for (const Placed& p : placed) {
            // The boxes are compared, not the lines themselves, and touching edges count as
            // meeting. Min and max are needed because a line may run in either direction. For the
            // last window a line from (37, 13) to (41, 16) is expected although it passes the
            // corner outside: its box reaches x 40 to 41 and y 13 to 14.
            if (std::min(p.x1, p.x2) <= w.x2 && std::max(p.x1, p.x2) >= w.x1 &&
                std::min(p.y1, p.y2) <= w.y2 && std::max(p.y1, p.y2) >= w.y1) {
                expected.insert(p.color);
            }
        }
        // The record of the previous window has to go first, or its colours would be counted for
        // this one.
        dc.Clear();
        DrawingRedraw(drawing_, viewport_, &w.rect, REDRAW_UNSELECTED);
        EXPECT_EQ(Colours(dc), expected) << w.rect.left << "," << w.rect.top;
        EXPECT_FALSE(dc.GetClipRegion().has_value()) << "the clip region is given back";
    }
    dc.Clear();
    DrawingRedraw(drawing_, viewport_, nullptr, REDRAW_UNSELECTED);
    // With no rectangle all 300 lines must appear, which also proves that none of them is lost to
    // culling at the edge of the view.
    EXPECT_EQ(Colours(dc).size(), placed.size());
    EXPECT_EQ(ViewportGetAttachCount(viewport_), 0);
}

TEST_F(DrawPipelineTest, TheCallersClipRegionComesBackAfterARedrawOfARectangle) {
    platform::RecordingContext dc;
    Bind(&dc);
    Add(Line(1, 1, 60, 60));
    // The caller's region is larger than the redrawn rectangle, so both a redraw that left its own
    // narrower clip behind and one that simply removed all clipping would be noticed.
    dc.IntersectClipRect(2, 2, 40, 30);
    const auto before = dc.GetClipRegion();
    KddbRect rect{10, 10, 20, 20};
    DrawingRedraw(drawing_, viewport_, &rect, REDRAW_UNSELECTED);
    EXPECT_EQ(dc.GetClipRegion(), before);
}

// ---- progress ----

struct ProgressLog {
    std::vector<std::pair<int32_t, std::string>> starts;
    std::vector<int32_t> steps;
    int ends = 0;
    // The value -1 matches none of the steps the tests expect, so by default each step is answered
    // with 1 and the redraw goes on.
    int32_t stopAt = -1; // the step whose answer is 0
};
// The progress callbacks have no parameter for a test's own data, so they log here. Assign a fresh
// ProgressLog before each redraw whose log is examined.
ProgressLog g_progress;

int32_t ProgressStart(int32_t total, const char* caption) {
    g_progress.starts.emplace_back(total, caption);
    return 1;
}
uint16_t ProgressStep(int32_t index, const char*) {
    // The step is logged before it is answered, so the step that stops the redraw is part of the
    // list.
    g_progress.steps.push_back(index);
    return index == g_progress.stopAt ? 0 : 1;
}
void ProgressEnd() {
    ++g_progress.ends;
}

TEST_F(DrawPipelineTest, ALongRedrawReportsProgressAndStopsWhenTheStepAnswersZero) {
    platform::RecordingContext dc;
    Bind(&dc);
    app_->callbacks.progressStart = ProgressStart;
    app_->callbacks.progressStep = ProgressStep;
    app_->callbacks.progressEnd = ProgressEnd;
    for (int i = 0; i < 501; ++i) {
        // The lines span x from 1 to 59 + 2 = 61, inside the narrower rectangle below, which ends
        // at 63. So the redraw with a rectangle and the one without must both draw all 501 and
        // report the same steps.
        Add(Line(i % 60 + 1, 1, i % 60 + 2, 30, 1));
    }
    for (bool narrow : {false, true}) {
        g_progress = ProgressLog{};
        dc.Clear();
        KddbRect rect{0, 0, 63, 64};
        DrawingRedraw(drawing_, viewport_, narrow ? &rect : nullptr, REDRAW_UNSELECTED);
        ASSERT_EQ(g_progress.starts.size(), 1u);
        EXPECT_EQ(g_progress.starts[0].first, 501);
        EXPECT_EQ(g_progress.starts[0].second, "Redrawing ..");
        // A step is reported after every 50 graphics: 501 of them give ten steps, and the last
        // single graphic gives none.
        EXPECT_EQ(g_progress.steps, (std::vector<int32_t>{50, 100, 150, 200, 250, 300, 350, 400, 450, 500}));
        EXPECT_EQ(g_progress.ends, 1);
        EXPECT_EQ(dc.Count("Polyline"), 501u);

        g_progress = ProgressLog{};
        g_progress.stopAt = 100;
        dc.Clear();
        DrawingRedraw(drawing_, viewport_, narrow ? &rect : nullptr, REDRAW_UNSELECTED);
        EXPECT_EQ(g_progress.steps, (std::vector<int32_t>{50, 100}));
        // Stopping at step 100 means that exactly 100 graphics have been drawn by then. The end
        // callback must still come once, so that whatever the start opened is closed.
        EXPECT_EQ(dc.Count("Polyline"), 100u);
        EXPECT_EQ(g_progress.ends, 1);
    }
}

TEST_F(DrawPipelineTest, FiveHundredGraphicsReportNoProgress) {
    platform::RecordingContext dc;
    Bind(&dc);
    app_->callbacks.progressStart = ProgressStart;
    g_progress = ProgressLog{};
    // Together with the test of 501 graphics this pins the limit: 500 is the largest count that
    // stays silent.
    for (int i = 0; i < 500; ++i) {
        Add(Line(1, 1, 30, 30));
    }
    DrawingRedraw(drawing_, viewport_, nullptr, REDRAW_UNSELECTED);
    EXPECT_TRUE(g_progress.starts.empty());
}

// ---- layer order and selection ----

TEST_F(DrawPipelineTest, LayersAreDrawnByTheirOrderAndTheSelectionLast) {
    platform::RecordingContext dc;
    Bind(&dc);
    // The last argument is the layer's place in the drawing order. The layers are created as 0, 5,
    // 2 and the lines are added in yet another order, so neither creation nor insertion order
    // gives the expected result by chance.
    TableEntryID zero = LayerNew(drawing_, "A", 1, 0, 0, 0, 0, 0);
    TableEntryID five = LayerNew(drawing_, "B", 1, 0, 0, 0, 0, 5);
    TableEntryID two = LayerNew(drawing_, "C", 1, 0, 0, 0, 0, 2);
    struct Placed {
        TableEntryID layer;
        uint32_t color;
        bool selected;
    } placed[] = {{five, 0x50, false},
                  {zero, 0x01, true},
                  {two, 0x20, false},
                  {zero, 0x00, false},
                  {five, 0x51, false}};
    for (const Placed& p : placed) {
        Graphic* g = Add(Line(1, 1, 40, 40, p.color));
        GraphicSetLayer(g, p.layer);
        if (p.selected) {
            GraphicSetSelected(g, 1);
        }
    }
    const uint32_t selection = kddb::AppDisplayColors().selection;
    // Redraws once without a rectangle and once with the whole view as the rectangle; the order
    // must be the same both ways.
    for (const KddbRect* rect :
         {static_cast<const KddbRect*>(nullptr), static_cast<const KddbRect*>(&viewport_->rect)}) {
        dc.Clear();
        DrawingRedraw(drawing_, viewport_, rect, REDRAW_UNSELECTED);
        // Layer A (0) gives 0x00, C (2) gives 0x20, and B (5) gives 0x50 and 0x51 in the order
        // they were added. The selected line is on the first layer but comes last, in the
        // selection colour instead of its own 0x01.
        EXPECT_EQ(ColourRuns(dc), (std::vector<uint32_t>{0x00, 0x20, 0x50, 0x51, selection}));
    }
    dc.Clear();
    DrawingRedraw(drawing_, viewport_, nullptr, REDRAW_SELECTION_ONLY);
    EXPECT_EQ(ColourRuns(dc), (std::vector<uint32_t>{0x01})) << "only the selection, in its own colour";
}

TEST_F(DrawPipelineTest, APartOfTheDrawingKeepsTheLayerOrderAndTheSelectionLast) {
    platform::RecordingContext dc;
    Bind(&dc);
    TableEntryID five = LayerNew(drawing_, "B", 1, 0, 0, 0, 0, 5);
    TableEntryID two = LayerNew(drawing_, "C", 1, 0, 0, 0, 0, 2);
    TableEntryID hidden = LayerNew(drawing_, "H", 0, 0, 0, 0, 0, 0);
    // Far outside the view: the view shows a part of the drawing, found through the spatial index.
    GraphicSetLayer(Add(Line(5000, 5000, 5010, 5010, 0x70)), two);
    GraphicSetLayer(Add(Line(1, 1, 40, 40, 0x50)), five);
    GraphicSetSelected(Add(Line(1, 1, 40, 40, 0x01)), 1);
    GraphicSetLayer(Add(Line(1, 1, 40, 40, 0x20)), two);
    GraphicSetLayer(Add(Line(1, 1, 40, 40, 0x40)), hidden);
    Add(Line(1, 1, 40, 40, 0x00));
    DrawingRedraw(drawing_, viewport_, &viewport_->rect, REDRAW_UNSELECTED);
    // Two colours must be absent: 0x70 lies outside the view and 0x40 is on the hidden layer.
    EXPECT_EQ(ColourRuns(dc), (std::vector<uint32_t>{0x00, 0x20, 0x50, kddb::AppDisplayColors().selection}));
}

TEST_F(DrawPipelineTest, HiddenLayersAreNotDrawn) {
    platform::RecordingContext dc;
    Bind(&dc);
    // The two layers differ in how they are switched off: the first has 0 as the third argument,
    // the second keeps 1 there and has 1 as the fourth. Either is enough to keep its line from
    // being drawn.
    TableEntryID hidden = LayerNew(drawing_, "H", 0, 0, 0, 0, 0, 0);
    TableEntryID frozen = LayerNew(drawing_, "F", 1, 1, 0, 0, 0, 0);
    GraphicSetLayer(Add(Line(1, 1, 9, 9, 0x11)), hidden);
    GraphicSetLayer(Add(Line(1, 1, 9, 9, 0x22)), frozen);
    Add(Line(1, 1, 9, 9, 0x33));
    DrawingRedraw(drawing_, viewport_, nullptr, REDRAW_UNSELECTED);
    EXPECT_EQ(Colours(dc), (std::set<uint32_t>{0x33}));
}

// ---- invalidation ----

std::vector<std::pair<void*, KddbRect>> g_invalidated;
// Stores a copy of the rectangle, so the log doesn't depend on the caller's storage after the
// call.
void RecordInvalidate(void* window, const KddbRect* rect, int32_t erase) {
    EXPECT_EQ(erase, 1);
    g_invalidated.emplace_back(window, *rect);
}

TEST_F(DrawPipelineTest, ModeThreeInvalidatesTheClippedBoxOnePixelWider) {
    ViewportSetInvalidateProc(RecordInvalidate);
    g_invalidated.clear();
    Graphic* inside = Add(Line(10, 20, 30, 40));
    Graphic* across = Add(Line(50, 10, 100, 30));
    Graphic* outside = Add(Line(100, 100, 120, 120));

    GraphicDrawEx2(inside, nullptr, viewport_, DRAW_MODE_ERASE, 0);
    EXPECT_TRUE(g_invalidated.empty()) << "a viewport without a window invalidates nothing";

    // Only the address of this variable matters: it stands for the window handle and is compared
    // with what the callback receives.
    int window = 0;
    ViewportSetGDIStuff(viewport_, &window, nullptr, 1, 0);
    for (Graphic* g : {inside, across, outside}) {
        GraphicDrawEx2(g, nullptr, viewport_, DRAW_MODE_ERASE, 0);
    }
    Vertex offset{};
    offset.x = -5;
    Matrix* m = MatrixOffset(nullptr, &offset);
    GraphicDrawEx2(inside, m, viewport_, DRAW_MODE_ERASE, 0);
    MatrixDispose(&m);
    // The callback is set without naming a viewport, so it is taken out again and later tests
    // don't write to this log.
    ViewportSetInvalidateProc(nullptr);

    // Four drawings give three entries, because the graphic outside the view has nothing to
    // invalidate.
    ASSERT_EQ(g_invalidated.size(), 3u);
    auto rect = [](const KddbRect& r) { return std::vector<int32_t>{r.left, r.top, r.right, r.bottom}; };
    EXPECT_EQ(g_invalidated[0].first, &window);
    // The line covers x 10 to 30 and logical y 64 - 40 = 24 to 64 - 20 = 44; one pixel more on
    // each side gives 9, 23, 31, 45.
    EXPECT_EQ(rect(g_invalidated[0].second), (std::vector<int32_t>{9, 23, 31, 45}));
    // The box is clipped before it is widened: x 50 to 100 becomes 50 to 64 and then 49 to 65, one
    // past the edge of the view.
    EXPECT_EQ(rect(g_invalidated[1].second), (std::vector<int32_t>{49, 33, 65, 55}));
    // The matrix given to the draw call moves the box by -5 in x, so 10 to 30 becomes 5 to 25 and,
    // widened, 4 to 26.
    EXPECT_EQ(rect(g_invalidated[2].second), (std::vector<int32_t>{4, 23, 26, 45}));
}

TEST_F(DrawPipelineTest, UndoAndRedoInvalidateWhatTheyChangeInTheFirstViewport) {
    int window = 0;
    ViewportSetGDIStuff(viewport_, &window, nullptr, 1, 0);
    // Undo and redo are given only the drawing, so the viewport must be listed there for them to
    // reach it.
    ASSERT_NE(DrawingViewportAdd(drawing_, viewport_), nullptr);
    ViewportSetInvalidateProc(RecordInvalidate);
    g_invalidated.clear();
    // One step adds a line, the next deletes another.
    Graphic* kept = Add(Line(10, 20, 30, 40));
    ASSERT_NE(UndoEngineStartRecord(drawing_, "Delete"), nullptr);
    GraphicSetNormal(kept, 0);
    UndoEngineAddGraphic(drawing_, kept);
    UndoEngineEndRecord(drawing_);
    ASSERT_NE(UndoEngineStartRecord(drawing_, "Line"), nullptr);
    Graphic* added = Add(Line(50, 10, 60, 20));
    UndoEngineAddGraphic(drawing_, added);
    UndoEngineEndRecord(drawing_);

    auto rect = [](const KddbRect& r) { return std::vector<int32_t>{r.left, r.top, r.right, r.bottom}; };
    const std::vector<int32_t> addedBox{49, 43, 61, 55}, keptBox{9, 23, 31, 45};
    for (const bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "undo" : "redo");
        g_invalidated.clear();
        if (undo) {
            UndoEngineUndo(drawing_); // the line goes
            UndoEngineUndo(drawing_); // the deleted one comes back
        } else {
            UndoEngineRedo(drawing_);
            UndoEngineRedo(drawing_);
        }
        ASSERT_EQ(g_invalidated.size(), 2u);
        EXPECT_EQ(g_invalidated[0].first, &window);
        // Undo takes the latest step first and so touches the added line before the deleted one;
        // redo replays the steps from the oldest, which reverses the two boxes.
        EXPECT_EQ(rect(g_invalidated[0].second), undo ? addedBox : keptBox);
        EXPECT_EQ(rect(g_invalidated[1].second), undo ? keptBox : addedBox);
    }
    ViewportSetInvalidateProc(nullptr);
}

// ---- insertions ----

TEST_F(DrawPipelineTest, InsertionsDrawTheirBlockWhereTheyPlaceIt) {
    platform::RecordingContext dc;
    Bind(&dc);
    Add(Insertion(Line(0, 0, 10, 0, 0x77), 5, 10));
    // The block exists by now, so no content is passed; both insertions share the one line.
    Add(Insertion(nullptr, 20, 30));
    DrawingRedraw(drawing_, viewport_, nullptr, REDRAW_UNSELECTED);
    std::vector<std::vector<int>> polylines;
    for (const platform::RecordedCall& call : dc.Calls()) {
        if (call.name == "Polyline") {
            EXPECT_EQ(call.penColor, 0x77u);
            // The first four arguments are the two end points. The block's line from (0, 0) to
            // (10, 0), moved by (5, 10), runs from (5, 10) to (15, 10) in the world, which is y 54
            // in logical units.
            polylines.push_back({call.args.begin(), call.args.begin() + 4});
        }
    }
    // Logical y = 64 - world y.
    EXPECT_EQ(polylines, (std::vector<std::vector<int>>{{5, 54, 15, 54}, {20, 34, 30, 34}}));
}

TEST_F(DrawPipelineTest, ABlockThatInsertsItselfIsDrawnOnce) {
    platform::RecordingContext dc;
    Bind(&dc);
    Table* blocks = BlocksFromDrawing(drawing_);
    Graphic* block = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicAdd(block, Line(0, 0, 10, 0, 0x77));
    TableEntryID id = BlocksAddBlock(blocks, "LOOP", block);
    Graphic* inner = GraphicNewEx(GK_INSERT, nullptr, 0);
    GraphicSetPenColor(inner, 0);
    InsertSetData(inner, blocks, id, nullptr);
    // The block has to be registered before an insertion can refer to its id, so the loop is
    // closed by adding this insertion to the block afterwards.
    GraphicAdd(block, inner);
    Graphic* outer = GraphicNewEx(GK_INSERT, nullptr, 0);
    GraphicSetPenColor(outer, 0);
    InsertSetData(outer, blocks, id, nullptr);
    Add(outer);
    GraphicDrawEx2(outer, nullptr, viewport_, DRAW_MODE_NORMAL, 0);
    // A single line may be drawn by either call, so both are counted. A total of 1 means the
    // block's own line was drawn and the insertion nested in it was not followed.
    EXPECT_EQ(dc.Count("Polyline") + dc.Count("LineTo"), 1u);
}

// ---- runs of lines ----

// Lines in one pen are gathered in runs and drawn together. A graphic that is not drawn as a line of
// the run would be (in the middle of one, with the same pen after it) breaks the run there, and the
// redraw gives the pixels of drawing each graphic alone. Some of these put the state of a graphic
// straight into its record, as the engine's own code leaves it.
struct OddOne {
    const char* name;
    std::function<void(Graphic*)> make; // may be applied again
};

const OddOne kOddOnes[] = {
    {"another colour", [](Graphic* g) { GraphicSetPenColor(g, 0x0000C0); }},
    {"selected", [](Graphic* g) { GraphicSetSelected(g, 1); }},
    {"invisible", [](Graphic* g) { g->flags &= ~uint32_t{GF_VISIBLE}; }},
    {"a stale box",
     [](Graphic* g) {
         // Moves the first vertex while the stored box still belongs to the old place. The odd
         // line first runs from (33, 26) to (36, 28), so the new point (40.25, 9.5) is well
         // outside that box, and only the dirty flag tells that it must be computed again.
         g->firstVertex->x = 40.25;
         g->firstVertex->y = 9.5;
         g->flags |= GF_EXTENTS_DIRTY;
     }},
    {"to be regenerated", [](Graphic* g) { g->flags |= GF_REGEN; }},
    {"aligned", [](Graphic* g) { GraphicSetPenAlignment(g, 1); }},
    {"wide", [](Graphic* g) { GraphicSetPenWidth(g, 3.0); }},
    {"dotted", [](Graphic* g) { GraphicSetPenStyle(g, 0xFFFC); }},
    {"filled",
     [](Graphic* g) {
         // Adds the third corner only while the line still has two vertices, so applying this
         // again doesn't add another.
         if (g->vertexCount == 2) {
             Vertex v{};
             v.x = g->firstVertex->x + 4;
             v.y = g->firstVertex->y + 6;
             v.flags = VF_DEFAULT;
             GraphicVertexAdd(g, &v);
         }
         g->closed = 1;
         GraphicSetBrushStyle(g, 1);
         GraphicSetBrushColor(g, 0x0000A000);
     }},
    {"with a child",
     [](Graphic* g) {
         // The check keeps a second application from adding a second child.
         if (!g->firstChild) {
             GraphicAdd(g, Line(2, 60, 20, 50, 0x00C00000));
         }
     }},
    {"a dot",
     [](Graphic* g) {
         g->firstVertex->next->x = g->firstVertex->x;
         g->firstVertex->next->y = g->firstVertex->y;
         g->flags |= GF_EXTENTS_DIRTY;
     }},
    {"lifting the pen", [](Graphic* g) { g->firstVertex->next->flags &= ~uint16_t{VF_PEN_DOWN}; }},
    {"leaving the view",
     [](Graphic* g) {
         g->firstVertex->next->x = 80;
         g->flags |= GF_EXTENTS_DIRTY;
     }},
};

// GoogleTest finds this function by the parameter's type and prints the name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const OddOne& odd, std::ostream* out) {
    *out << odd.name;
}

class RunTest : public DrawPipelineTest, public ::testing::WithParamInterface<OddOne> {
public:
    // Forty short lines in one pen, the odd one the twentieth.
    void Build() {
        for (int i = 0; i < 40; ++i) {
            // The lines form a grid of 8 columns and 5 rows. The farthest ends are x 55.5 + 5 =
            // 60.5 and y 48 + 2 + 4 = 54, so all forty start inside the view and only the odd one
            // can leave it.
            double x = 3 + (i % 8) * 7.5;
            double y = 4 + (i / 8) * 11.0;
            Graphic* g = Add(Line(x, y, x + 5 - i % 3, y + 2 + i % 5));
            if (i == 20) {
                odd_ = g;
            }
        }
    }
    QImage Image() {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(qRgb(255, 255, 255));
        return image;
    }
    Graphic* odd_ = nullptr;
};

TEST_P(RunTest, TheRunBreaksAtTheOddOne) {
    Build();
    QImage redrawn = Image();
    {
        GetParam().make(odd_);
        platform::RasterContext dc(redrawn);
        Bind(&dc);
        DrawingRedraw(drawing_, viewport_, nullptr, REDRAW_UNSELECTED);
        // The viewport lets go of the context before the context is destroyed at the closing
        // brace.
        Bind(nullptr);
    }
    QImage alone = Image();
    {
        // Applied again so that this picture starts from the same state as the first, even if the
        // redraw has cleared a flag such as the one for the stale box.
        GetParam().make(odd_);
        platform::RasterContext dc(alone);
        Bind(&dc);
        // The selection comes last, as the redraw draws it.
        for (bool selected : {false, true}) {
            // The siblings form a ring, with the last one pointing back to the first, so the walk
            // ends when the next one is the first child again. Waiting for a null pointer would
            // never end.
            for (Graphic* g = root_->firstChild; g;
                 g = g->nextSibling == root_->firstChild ? nullptr : g->nextSibling) {
                if (((g->flags & GF_SELECTED) != 0) == selected) {
                    GraphicDrawEx2(g, nullptr, viewport_, DRAW_MODE_BY_STATE, 0);
                }
            }
        }
        Bind(nullptr);
    }
    EXPECT_TRUE(redrawn == alone);
    // Two blank pictures would also be equal, so the redraw is compared with an untouched image
    // too.
    EXPECT_FALSE(redrawn == Image()) << "something was drawn";
}

INSTANTIATE_TEST_SUITE_P(OddOnes, RunTest, ::testing::ValuesIn(kOddOnes), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
});

// ---- modes and filters ----

TEST_F(DrawPipelineTest, ModeByStateAndTheFlagFilter) {
    platform::RecordingContext dc;
    Bind(&dc);
    Graphic* g = Add(Line(1, 1, 30, 30, 0x123456));
    GraphicDrawEx2(g, nullptr, viewport_, DRAW_MODE_BY_STATE, GF_SELECTED);
    EXPECT_TRUE(dc.Calls().empty()) << "the filter asks for a selected graphic";
    GraphicDrawEx2(g, nullptr, viewport_, DRAW_MODE_BY_STATE, 0);
    GraphicSetSelected(g, 1);
    GraphicDrawEx2(g, nullptr, viewport_, DRAW_MODE_BY_STATE, GF_SELECTED);
    GraphicDrawEx2(g, nullptr, viewport_, int32_t{DRAW_MODE_HIGHLIGHT} | DRAW_MODE_MONOCHROME, 0);
    const kddb::DisplayColors& colors = kddb::AppDisplayColors();
    // The record isn't cleared between the calls, so the three runs show the three drawings in
    // order: the line's own colour, the selection colour once it is selected, and black for
    // monochrome, which wins over the highlight.
    EXPECT_EQ(ColourRuns(dc), (std::vector<uint32_t>{0x123456, colors.selection, 0}));
}

TEST_F(DrawPipelineTest, QuickTextDrawsTheBoxAndLeavesTheTextAsItWas) {
    platform::RecordingContext dc;
    Bind(&dc);
    Graphic* text = Add(GraphicNewEx(GK_TEXT, nullptr, 1));
    Vertex at{};
    at.x = 5;
    at.y = 30;
    TextSetVWHAEx(text, &at, 50, 12, 0, "Zandorin");
    GraphicSetPenColor(text, 0);
    std::vector<uint16_t> flags;
    // The walk is bounded by the vertex count, so it doesn't depend on what the last vertex points
    // to.
    for (Vertex* v = text->firstVertex; flags.size() < text->vertexCount; v = v->next) {
        flags.push_back(v->flags);
    }
    app_->regenDetail = 0x1 | 0x8;
    GraphicDrawEx2(text, nullptr, viewport_, DRAW_MODE_NORMAL, 0);
    // The setting belongs to the App and not to the draw call, so it is put back once the text is
    // drawn.
    app_->regenDetail = 0;
    EXPECT_GE(dc.Count("Polyline"), 1u);
    EXPECT_EQ(dc.Count("TextOut") + dc.Count("ExtTextOut"), 0u);
    std::vector<uint16_t> after;
    for (Vertex* v = text->firstVertex; after.size() < text->vertexCount; v = v->next) {
        after.push_back(v->flags);
    }
    // The flags are compared vertex by vertex with those taken before, so drawing the box may not
    // leave any change in the text's own vertices.
    EXPECT_EQ(after, flags);
}

} // namespace
