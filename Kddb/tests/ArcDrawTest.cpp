/*
 * Draws arcs through ArcDraw and checks what reaches the device: recorded calls in two fixtures,
 * real pixels in a third. A test makes a graphic with one of the helpers, then Draw prepares it
 * for a mode, sets the viewport's totallyInside flag and runs ArcDraw. The recorder keeps calls
 * and fills from one draw to the next, so loops over cases empty it before drawing. The two
 * clipping functions are also tested directly or through their effect on the shared scratch
 * graphic.
 */
#include "AppRecord.h"
#include "ArcDrawInternal.h"
#include "DrawFixture.h"
#include "DrawInternal.h"
#include "kddb/Arc.h"
#include "kddb/BrushStyle.h"
#include "kddb/LineStyle.h"
#include "kddb/Matrix.h"
#include "kddb/Vertex.h"

#include "platform/DeviceContext.h"
#include "platform/Dib.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <numbers>

using kddb::test::BrushRecorder;
using kddb::test::DrawFixture;

namespace {

constexpr double kPi = std::numbers::pi;

class ArcDrawTest : public DrawFixture {
protected:
    // The helpers use EXPECT because a gtest ASSERT needs a function returning void. A failed
    // setter is reported, but the graphic is still returned and drawn.
    Graphic* Circle(double cx, double cy, double r) {
        Graphic* arc = Make(GK_ARC);
        EXPECT_EQ(ArcSetXYR(arc, cx, cy, 0, r), 1);
        return arc;
    }
    Graphic* OpenArc(double cx, double cy, double r, double start, double end) {
        Graphic* arc = Make(GK_ARC);
        EXPECT_EQ(ArcSetXYRSE(arc, cx, cy, 0, r, start, end), 1);
        return arc;
    }
    Graphic* Ellipse(double cx, double cy, double xr, double yr, double rotation) {
        Graphic* arc = Make(GK_ARC);
        EXPECT_EQ(ArcSetXYRRSERot(arc, cx, cy, 0, xr, yr, 0, 2 * kPi, rotation), 1);
        return arc;
    }
    // The style is created in the line style table of drawing_, so the graphic must belong to that
    // drawing for the id to mean anything.
    void Dashed(Graphic* graphic) {
        const double dashes[] = {5, -5};
        TableEntryID style = LineStyleNew(LineStyleGetHandle(drawing_), "DASHED", 0, 0, 2, dashes);
        GraphicSetPenStyle(graphic, style);
    }
    // The inside flag is set by hand after Setup, whatever the geometry says. That lets a small
    // circle in the middle of the window take the path of one that is not wholly inside.
    void Draw(Graphic* arc, int32_t mode, int32_t inside, const Matrix* matrix = nullptr) {
        Setup(arc, mode);
        viewport_->totallyInside = inside;
        kddb::ArcDraw(nullptr, arc, matrix, viewport_);
    }
};

class ArcDrawRecordTest : public ArcDrawTest {
protected:
    void SetUp() override { Open(&dc_, 4000); }
    BrushRecorder dc_;
};

TEST(ArcSegmentCountTest, GrowsWithTheSquareRootOfTheSizeInStepsOfFour) {
    // The size is the diameter: radii 100, 1000 and 1100 give 200, 2000 and 2200, hence the 52,
    // 120 and 124 segments used further down. The count has a floor of 20 and a ceiling of
    // 1000000000, and -200 counts like 200.
    const std::pair<double, int64_t> cases[] = {{200, 52}, {2000, 120}, {2200, 124},        {0.1, 20},
                                                {0, 20},   {-200, 52},  {1e300, 1000000000}};
    for (auto [size, count] : cases) {
        EXPECT_EQ(kddb::ArcFullSegmentCount(size), count) << size;
    }
}

TEST_F(ArcDrawRecordTest, ChoosesThePrimitivesOrSegmentsAndCountsTheSegments) {
    struct Case {
        const char* name;
        std::function<Graphic*()> make;
        int32_t inside;
        size_t ellipses, arcs, lineTos, polylines, pixels;
    };
    const size_t kSome = 9999; // any number above 0
    // The lambdas postpone making the graphic until its turn in the loop. The limit for direct
    // LineTo drawing lies between 120 and 124 segments. A quarter of 52 would be 13, but the open
    // arc is expected to take 14.
    const Case cases[] = {
        {"circle, solid, inside", [&] { return Circle(2000, 2000, 100); }, 1, 1, 0, 0, 0, 0},
        {"circle, dashed",
         [&] {
             Graphic* arc = Circle(2000, 2000, 100);
             Dashed(arc);
             return arc;
         },
         1, 0, 0, kSome, 0, 0},
        {"circle, not wholly inside: N = 52", [&] { return Circle(2000, 2000, 100); }, 0, 0, 0, 52, 0, 0},
        {"quarter arc: 14 segments and the end dot", [&] { return OpenArc(2000, 2000, 100, 0, kPi / 2); }, 0,
         0, 0, 14, 0, 1},
        {"radius 1000: N = 120, still direct", [&] { return Circle(2000, 2000, 1000); }, 0, 0, 0, 120, 0, 0},
        {"radius 1100: N = 124, clipped", [&] { return Circle(2000, 2000, 1100); }, 0, 0, 0, 0, 1, 0},
        {"rotated ellipse", [&] { return Ellipse(2000, 2000, 30, 10, 0.5); }, 1, 0, 0, kSome, 0, 0},
        {"rotated circle", [&] { return Ellipse(2000, 2000, 30, 30, 0.5); }, 1, 1, 0, 0, 0, 0},
        {"open arc, inside", [&] { return OpenArc(2000, 2000, 100, 0, kPi / 2); }, 1, 0, 1, 0, 0, 0},
        {"beyond 8000 logical units", [&] { return Ellipse(2000, 2000, 7000, 1100, 0); }, 1, 0, 0, 0, kSome,
         0},
        {"segments only",
         [&] {
             Graphic* arc = Circle(2000, 2000, 100);
             GraphicSetSegmentsOnly(arc, 1);
             return arc;
         },
         1, 0, 0, kSome, 0, 0},
    };
    // kSome needs no capture because it is a const integer with a constant initializer; a run-time
    // value there would have to be captured.
    auto expectCount = [](size_t actual, size_t expected, const char* what, const char* name) {
        if (expected == kSome) {
            EXPECT_GT(actual, 0u) << what << ": " << name;
        } else {
            EXPECT_EQ(actual, expected) << what << ": " << name;
        }
    };
    for (const Case& c : cases) {
        Graphic* arc = c.make();
        dc_.Clear();
        Draw(arc, DRAW_MODE_NORMAL, c.inside);
        expectCount(dc_.Count("Ellipse"), c.ellipses, "Ellipse", c.name);
        expectCount(dc_.Count("Arc"), c.arcs, "Arc", c.name);
        expectCount(dc_.Count("LineTo"), c.lineTos, "LineTo", c.name);
        expectCount(dc_.Count("Polyline"), c.polylines, "Polyline", c.name);
        expectCount(dc_.Count("SetPixel"), c.pixels, "SetPixel", c.name);
    }
}

TEST_F(ArcDrawRecordTest, PrimitiveBoxesReachOneBeyondTheRightAndBottom) {
    Draw(Circle(2000, 2000, 100), DRAW_MODE_NORMAL, 1);
    ASSERT_EQ(dc_.Count("Ellipse"), 1u);
    // Copied, not referenced, because the box is compared again after Clear. The width follows
    // from 2 * 100 + 1 = 201.
    std::vector<int> box = dc_.Calls().back().args;
    EXPECT_EQ(box[2] - box[0], 201);
    EXPECT_EQ(box[3] - box[1], 201);

    // The quarter from angle 0 to pi / 2 runs from the right point to the top point.
    dc_.Clear();
    Draw(OpenArc(2000, 2000, 100, 0, kPi / 2), DRAW_MODE_NORMAL, 1);
    ASSERT_EQ(dc_.Count("Arc"), 1u);
    std::vector<int> arc = dc_.Calls().back().args;
    // The first four numbers are the box, then come the start point and the end point as x, y
    // pairs. The size is asserted before indexing.
    ASSERT_EQ(arc.size(), 8u);
    EXPECT_EQ(arc[2] - arc[0], 201);
    EXPECT_EQ(arc[4], 2100);   // start: (2100, 2000) in world units
    EXPECT_EQ(arc[7], box[1]); // end: the top of the box
}

TEST_F(ArcDrawRecordTest, WholeTurnBeyondTheDirectCountIsFlattenedIntoOneHundredSegments) {
    Draw(Circle(2000, 2000, 1100), DRAW_MODE_NORMAL, 0);
    ASSERT_EQ(dc_.Count("Polyline"), 1u);
    // 101 points and the extra point of the last pixel.
    EXPECT_EQ(dc_.Calls().back().args.size(), 2u * 102);
}

TEST_F(ArcDrawRecordTest, FillsOnlyCompleteArcsAndNeverInXorPreview) {
    struct Case {
        const char* name;
        std::function<Graphic*()> make;
        int32_t mode;
        int32_t inside;
        const char* figure; // the filled figure, or none
    };
    const Case cases[] = {
        {"circle", [&] { return Circle(2000, 2000, 100); }, DRAW_MODE_NORMAL, 1, "Ellipse"},
        {"circle in XOR preview", [&] { return Circle(2000, 2000, 100); }, DRAW_MODE_XOR, 1, nullptr},
        {"open arc", [&] { return OpenArc(2000, 2000, 100, 0, kPi); }, DRAW_MODE_NORMAL, 1, nullptr},
        {"dashed circle",
         [&] {
             Graphic* arc = Circle(2000, 2000, 100);
             Dashed(arc);
             return arc;
         },
         DRAW_MODE_NORMAL, 1, "Polygon"},
        {"large circle, clipped", [&] { return Circle(2000, 2000, 1100); }, DRAW_MODE_NORMAL, 0, "Polygon"},
        {"selected circle", [&] { return Circle(2000, 2000, 100); }, DRAW_MODE_SELECTED, 1, "Ellipse"},
    };
    for (const Case& c : cases) {
        Graphic* arc = c.make();
        GraphicSetBrushStyle(arc, 1);
        GraphicSetBrushColor(arc, 0x0000FF);
        // Without this the fill of the previous case would still be in the list, and both the
        // empty check and the count of one would fail.
        dc_.fills.clear();
        Draw(arc, c.mode, c.inside);
        if (!c.figure) {
            EXPECT_TRUE(dc_.fills.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(dc_.fills.size(), 1u) << c.name;
        EXPECT_EQ(dc_.fills[0].name, c.figure) << c.name;
        EXPECT_TRUE(dc_.fills[0].nullPen) << c.name;
        // Selection replaces the graphic's own brush color 0x0000FF by 0xFF00FF.
        EXPECT_EQ(dc_.fills[0].brushColor, c.mode == DRAW_MODE_SELECTED ? 0xFF00FFu : 0x0000FFu) << c.name;
    }
}

TEST_F(ArcDrawRecordTest, FlattenedByAMatrixItStillDrawsOnItsLine) {
    // A y factor of 0 about (2000, 2000) presses the circle onto the line y = 2000: (2060, 2080)
    // goes to (2060, 2000). x and z keep their values.
    Vertex factors{};
    factors.x = 1.0;
    factors.y = 0.0;
    factors.z = 1.0;
    Vertex centre{};
    centre.x = centre.y = 2000;
    Matrix* flatten = MatrixScale(nullptr, &factors, &centre);
    struct Case {
        const char* name;
        double radius;
        int32_t inside;
        bool segmentsOnly;
    };
    const Case cases[] = {
        {"stepped on the device", 100, 1, true},
        {"styled path", 100, 0, false},
        {"clipped to the window", 1100, 0, false},
    };
    for (const Case& c : cases) {
        Graphic* arc = Circle(2000, 2000, c.radius);
        GraphicSetSegmentsOnly(arc, c.segmentsOnly ? 1 : 0);
        dc_.Clear();
        Draw(arc, DRAW_MODE_NORMAL, c.inside, flatten);
        size_t points = 0;
        for (const platform::RecordedCall& call : dc_.Calls()) {
            if (call.name != "LineTo" && call.name != "MoveTo" && call.name != "Polyline") {
                continue;
            }
            // Arguments are read in x, y pairs, and points counts the pairs over the whole case.
            for (size_t i = 0; i + 1 < call.args.size(); i += 2, ++points) {
                EXPECT_NEAR(call.args[i], 2000, c.radius + 1) << c.name;
                EXPECT_NEAR(call.args[i + 1], 2000, 2) << c.name;
            }
        }
        // The loop above passes when nothing is drawn, so this check makes sure there was a line
        // to measure.
        EXPECT_GT(points, 1u) << c.name;
    }
    MatrixDispose(&flatten);
}

class ArcClipTest : public ArcDrawTest {
protected:
    void SetUp() override { Open(&dc_, 1000); }
    BrushRecorder dc_;
};

TEST_F(ArcClipTest, ArcLeavingThroughTheBottomIsDrawnAsTwoPiecesJoinedByAJump) {
    // With a window from 0 to 1000, the circle meets the sides at y = 1000 - sqrt(1100² - 500²),
    // about 20, and the edge y = 0 at x about 42 and 958. Only two short corner pieces remain, and
    // the stretch between them dips to y = -100.
    Graphic* arc = Circle(500, 1000, 1100);
    Draw(arc, DRAW_MODE_NORMAL, 0);
    ASSERT_EQ(dc_.Count("Polyline"), 2u);
    for (const platform::RecordedCall& call : dc_.Calls()) {
        if (call.name != "Polyline") {
            continue;
        }
        for (int value : call.args) {
            // One unit of slack on either side allows for rounding at the window edge.
            EXPECT_GE(value, -1);
            EXPECT_LE(value, 1001);
        }
    }
    // The scratch graphic is handed back detached, childless and with every pen-down flag.
    Graphic* scratch = kddb::ScratchGraphic();
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(GraphicGetDrawing(scratch), nullptr);
    EXPECT_EQ(scratch->firstChild, nullptr);
    Vertex* vertex = scratch->firstVertex;
    for (uint32_t i = 0; i < scratch->vertexCount; ++i, vertex = vertex->next) {
        EXPECT_TRUE(vertex->flags & VF_PEN_DOWN) << i;
    }
}

TEST_F(ArcClipTest, NothingIsVisibleOutsideTheWindowOrInADegenerateOne) {
    ArcParams params{};
    ASSERT_EQ(ArcGetCRRSERotF(Circle(5000, 5000, 1100), nullptr, &params), 1);
    // Starting at -1 proves that the function writes 0 itself when nothing is visible.
    int32_t count = -1;
    EXPECT_EQ(kddb::ArcClipToWindow(params, 124, viewport_, &count), 0);
    EXPECT_EQ(count, 0);

    // This circle runs around a window from 0 to 1000 without crossing it, as the corners are
    // about 707 from the centre. The result is still 1, with more than 4 points.
    ASSERT_EQ(ArcGetCRRSERotF(Circle(500, 500, 1100), nullptr, &params), 1);
    EXPECT_EQ(kddb::ArcClipToWindow(params, 124, viewport_, &count), 1);
    EXPECT_GT(count, 4);
    viewport_->worldWindow->x2 = viewport_->worldWindow->x1;
    EXPECT_EQ(kddb::ArcClipToWindow(params, 124, viewport_, &count), 0);
    EXPECT_EQ(count, 0);
}

class ArcDrawRasterTest : public ArcDrawTest {
protected:
    void SetUp() override {
        // The background varies from pixel to pixel, so a leftover of the XOR drawing cannot hide
        // in a uniform color.
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                image_.setPixel(x, y, qRgb(x * 4, 255 - y * 4, (x * y) & 0xFF));
            }
        }
        Open(&dc_, 64);
    }
    QImage image_{64, 64, QImage::Format_RGB32};
    // Built from image_, which must therefore stay declared before it.
    platform::RasterContext dc_{image_};
    kddb::test::TempFolder files_;
};

TEST_F(ArcDrawRasterTest, FilledArcsDrawnTwiceInXorPreviewLeaveThePictureAsItWas) {
    platform::Bitmap pattern(2, 2, false);
    pattern.SetPixel(0, 0, platform::Rgb(0, 0, 255));
    pattern.SetPixel(1, 1, platform::Rgb(0, 255, 0));
    std::vector<uint8_t> bmp = platform::WriteBmpFile(pattern, 24);
    files_.Write("P.BMP", std::string(bmp.begin(), bmp.end()));
    TableEntryID brush = BrushStyleNew(Brushes(), "PATTERN", BRUSH_BITMAP);
    // A named string keeps the characters alive while their address is passed as an integer.
    std::string path = files_.File("P.BMP");
    BrushStyleSetBitmap(Brushes(), brush, reinterpret_cast<intptr_t>(path.c_str()));

    struct Case {
        const char* name;
        std::function<Graphic*()> make;
        int32_t mode;
        int32_t inside;
    };
    const Case cases[] = {
        {"primitives, mode 5", [&] { return Circle(32, 32, 20); }, DRAW_MODE_XOR_SELECTED, 1},
        {"segments, mode 5",
         [&] {
             Graphic* arc = Circle(32, 32, 20);
             Dashed(arc);
             return arc;
         },
         DRAW_MODE_XOR_SELECTED, 1},
        {"cut by the window, mode 5", [&] { return Ellipse(10, 32, 30, 20, 0.3); }, DRAW_MODE_XOR_SELECTED,
         0},
        {"mode 4", [&] { return Circle(32, 32, 20); }, DRAW_MODE_XOR, 1},
    };
    for (const Case& c : cases) {
        Graphic* arc = c.make();
        GraphicSetBrushStyle(arc, brush);
        // A deep copy, so that drawing into image_ cannot change the reference picture.
        QImage before = image_.copy();
        Draw(arc, c.mode, c.inside);
        // The centre shows the fill in mode 5.
        int changed = 0;
        // The block lies within the circles: its farthest corner (20, 26) is about 13.4 from (32,
        // 32), well below the radius 20. Changes there come from the fill and not from the
        // outline.
        for (int y = 26; y < 38; ++y) {
            for (int x = 20; x < 44; ++x) {
                changed += image_.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(changed > 0, c.mode == DRAW_MODE_XOR_SELECTED) << c.name;
        // XOR undoes itself only if the second pass touches the same pixels with the same values,
        // so any difference between the passes leaves a trace.
        Draw(arc, c.mode, c.inside);
        EXPECT_TRUE(image_ == before) << c.name;
    }
}

} // namespace
