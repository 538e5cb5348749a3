/*
 * Checks how a graphic's colour, layer, line style, width and pen scale become the viewport's pen
 * fields and the pen selected in its device. Each test changes the graphic or the viewport's
 * current values, runs the setup, and reads back the viewport, the pen cache or the device. The
 * current colour, layer and line style are input, as the parent's values, and also output, as the
 * resolved ones, so a case that depends on them sets them again before the call.
 */
#include "kddb/PenSetup.h"

#include "AppRecord.h"
#include "Records.h"
#include "TableTestSupport.h"
#include "ViewportInternal.h"
#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/Polyline.h"
#include "kddb/Style.h"

#include "platform/DeviceContext.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cfloat>
#include <string>

using kddb::test::TempFolder;

namespace {

constexpr uint32_t kRed = 0x000000FF;
constexpr uint32_t kGreen = 0x0000FF00;
constexpr uint32_t kParent = 0x00123456;

// Cuts a negative code to 16 bits, so -3 becomes 0xFFFD. The colour cases fill the upper half with
// ones, which gives 0xFFFFFFFD.
uint16_t Code(int32_t code) {
    return static_cast<uint16_t>(code);
}

class PenSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.Write("KDW30.INI", TempFolder::ReadFile(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI"));
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        drawing_ = AppDrawingNew(app_, 1);
        ASSERT_NE(drawing_, nullptr);
        layerL_ = LayerNew(drawing_, "L", 1, 0, 0, kGreen, 0, 0);
        ASSERT_NE(layerL_, 0);
        const double dashes[] = {10.0, -10.0};
        dashed_ = LineStyleNew(LineStyleGetHandle(drawing_), "TESTDASH", 0, 0, 2, dashes);
        const double fine[] = {2.0, -2.0};
        fine_ = LineStyleNew(LineStyleGetHandle(drawing_), "TESTFINE", 0, 0, 2, fine);
        ASSERT_NE(dashed_, 0);
        image_.fill(Qt::white);
        viewport_ = ViewportNewEx();
        ViewportSetDrawing(viewport_, drawing_);
        ViewportSetGDIStuff(viewport_, nullptr, &dc_, 1, 1);
        KddbRect rect{0, 0, 64, 64};
        ViewportSetRect(viewport_, &rect);
        // 64 world units over 64 pixels make one unit one pixel, which is why a pen width of 3.0
        // can be expected to come out as 3 pixels.
        ASSERT_EQ(ViewportSetExtentsEx(viewport_, 0, 0, 0, 64, 64, 0, 0), 1);
        ViewportAttachDC(viewport_);
        graphic_ = GraphicNewEx(GK_GROUP, nullptr, 0);
        GraphicSetPenColor(graphic_, kRed);
        GraphicSetLayer(graphic_, layerL_);
        GraphicSetPenStyle(graphic_, 0);
        GraphicSetPenWidth(graphic_, 0.0);
        GraphicSetPenScale(graphic_, 1.0);
        GraphicSetScaleSystem(graphic_, 0);
    }
    // The graphic was never added to the drawing, so it is disposed of on its own. The viewport
    // leaves the device before it goes, and the drawing goes before the app that made it.
    void TearDown() override {
        GraphicDispose(&graphic_);
        ViewportDetachDC(viewport_);
        ViewportDispose(&viewport_);
        DrawingDispose(&drawing_);
        AppDispose(&app_);
    }
    int32_t Setup(int32_t mode, uint16_t detail = 0) {
        kddb::PenSetupOptions options;
        options.detail = detail;
        return kddb::DrawContextSetupGraphic(options, viewport_, graphic_, mode);
    }

    TempFolder folder_;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    TableEntryID layerL_ = 0;
    TableEntryID dashed_ = 0;
    TableEntryID fine_ = 0;
    QImage image_{64, 64, QImage::Format_RGB32};
    // Built on image_, so it has to be declared after it: members are initialised in the order of
    // declaration.
    platform::RasterContext dc_{image_};
    Viewport* viewport_ = nullptr;
    Graphic* graphic_ = nullptr;
};

TEST_F(PenSetupTest, ColourResolvesFromValueLayerAndParent) {
    const kddb::DisplayColors& colors = kddb::AppDisplayColors();
    TableEntryID layerZero = LayerGetID(drawing_, "0");
    struct Case {
        uint32_t color;
        TableEntryID layer;
        int32_t mode;
        uint32_t expected;
        int32_t rop;
    };
    // In the first five rows the colour comes from the graphic, its layer or the parent. In the
    // last four the mode overrides it: the graphic is red, yet a display colour is expected, and
    // modes 4 and 5 also switch the raster operation to 7.
    const Case cases[] = {
        {kRed, layerL_, 1, kRed, 13},
        {Code(-3) | 0xFFFF0000u, layerL_, 1, kGreen, 13},   // by layer
        {Code(-2) | 0xFFFF0000u, layerL_, 1, kParent, 13},  // by block
        {Code(-4) | 0xFFFF0000u, layerL_, 1, kParent, 13},  // by block
        {Code(-3) | 0xFFFF0000u, layerZero, 1, kGreen, 13}, // layer "0" takes the parent's layer L
        {kRed, layerL_, 2, colors.selection, 13},
        {kRed, layerL_, 4, colors.xorPreview, 7},
        {kRed, layerL_, 5, colors.xorSelected, 7},
        {kRed, layerL_, 6, colors.highlight, 13},
    };
    for (const Case& c : cases) {
        // The previous case left its resolved colour here; without the reset a by-block row would
        // take that instead of kParent.
        viewport_->currentColor = static_cast<int32_t>(kParent);
        viewport_->currentLayer = layerL_;
        GraphicSetPenColor(graphic_, c.color);
        GraphicSetLayer(graphic_, c.layer);
        ASSERT_EQ(Setup(c.mode), 1) << c.mode;
        EXPECT_EQ(viewport_->penColor, c.expected) << std::hex << c.color << " mode " << c.mode;
        EXPECT_EQ(viewport_->currentColor, static_cast<int32_t>(c.expected));
        EXPECT_EQ(viewport_->currentLayer, layerL_);
        EXPECT_EQ(kddb::ViewportPenCache().rop, c.rop);
        EXPECT_EQ(static_cast<int32_t>(dc_.GetRop2()), c.rop);
        ASSERT_NE(dc_.CurrentPen(), nullptr);
        EXPECT_EQ(dc_.CurrentPen()->Color(), c.expected);
    }
    EXPECT_EQ(Setup(3), 0); // erase draws nothing
}

TEST_F(PenSetupTest, ColourFromTheStyleTreeMarkerWithoutTreeTakesTheParents) {
    GraphicSetPenColor(graphic_, 0xFFFFFFFFu);
    viewport_->currentColor = static_cast<int32_t>(kParent);
    ASSERT_EQ(Setup(1), 1);
    EXPECT_EQ(viewport_->penColor, kParent);
}

TEST_F(PenSetupTest, LineStyleResolvesByLayerByBlockAndPixelStyles) {
    LayerSetType(drawing_, layerL_, dashed_);
    struct Case {
        int32_t code;
        TableEntryID parentStyle;
        TableEntryID expectedStyle;
        uint16_t dashes;
        int32_t penStyle;
    };
    const Case cases[] = {
        {static_cast<int32_t>(dashed_), 0, dashed_, 2, 0},
        {-2, 0, dashed_, 2, 0},                        // by layer
        {-3, dashed_, dashed_, 2, 0},                  // by block
        {0, dashed_, dashed_, 2, 0},                   // undefined: the parent's
        {0x7000, 0, ViewportGetCID(viewport_), 0, 0},  // missing: continuous
        {static_cast<int32_t>(fine_), 0, fine_, 0, 2}, // too fine on screen: dot pen
        {-4, 0, Code(-4), 0, 2},
        {-5, 0, Code(-5), 0, 1},
    };
    for (const Case& c : cases) {
        viewport_->currentLineStyle = c.parentStyle;
        GraphicSetPenStyle(graphic_, Code(c.code));
        ASSERT_EQ(Setup(1), 1);
        EXPECT_EQ(viewport_->currentLineStyle, c.expectedStyle) << c.code;
        EXPECT_EQ(viewport_->dashCount, c.dashes) << c.code;
        EXPECT_EQ(viewport_->penStyle, c.penStyle) << c.code;
        // fine_ does not count as styled, although its pattern gives way to a dot pen. The pixel
        // styles -4 and -5 do count, with no dashes either.
        EXPECT_EQ(viewport_->styled, c.dashes > 0 || c.code == -4 || c.code == -5) << c.code;
    }
    // Left by the last row, code -5, so that row has to stay last: bits 0 to 2 are on in a period
    // of 4, three pixels drawn and one skipped.
    EXPECT_EQ(kddb::ViewportPixelPattern().bits, 7u);
    EXPECT_EQ(kddb::ViewportPixelPattern().period, 4);
}

TEST_F(PenSetupTest, QuickLineStylesUseTheThinDashPen) {
    GraphicSetPenStyle(graphic_, dashed_);
    GraphicSetPenWidth(graphic_, 5.0);
    // Bit 0x2 of detail overrides both settings above: the width of 5.0 comes out as 0 and the
    // dashed style as the continuous one, with device pen style 1 in place of the pattern.
    ASSERT_EQ(Setup(1, 0x2), 1);
    EXPECT_EQ(viewport_->dashCount, 0);
    EXPECT_EQ(viewport_->penStyle, 1);
    EXPECT_EQ(viewport_->penWidth, 0);
    EXPECT_EQ(viewport_->currentLineStyle, ViewportGetCID(viewport_));
}

// At scale 0.5 the table's 10, -10 becomes 5, -5, and dashLength is the sum of the absolute
// lengths, 10. At scale 0 every length would be 0, so no dashes are kept and the line is solid.
TEST_F(PenSetupTest, PatternScalesWithPenScaleAndZeroScaleDrawsSolid) {
    GraphicSetPenStyle(graphic_, dashed_);
    GraphicSetPenScale(graphic_, 0.5);
    ASSERT_EQ(Setup(1), 1);
    ASSERT_EQ(viewport_->dashCount, 2);
    EXPECT_DOUBLE_EQ(viewport_->dashes[0], 5.0);
    EXPECT_DOUBLE_EQ(viewport_->dashLength, 10.0);
    GraphicSetPenScale(graphic_, 0.0);
    ASSERT_EQ(Setup(1), 1);
    EXPECT_EQ(viewport_->dashCount, 0);
}

TEST_F(PenSetupTest, PenWidthBecomesPixelsLimitedByTheWindow) {
    struct Case {
        double width;
        int32_t pixels;
        double half;
    };
    // The width of 1000 is cut to the 64 pixels of the window, and the half width follows the cut
    // value, 32 rather than 500. A wide pen counts as styled even without dashes.
    const Case cases[] = {{0.0, 0, 0.0}, {3.0, 3, 1.5}, {1000.0, 64, 32.0}};
    for (const Case& c : cases) {
        GraphicSetPenWidth(graphic_, c.width);
        ASSERT_EQ(Setup(1), 1);
        EXPECT_EQ(viewport_->penWidth, c.pixels) << c.width;
        EXPECT_NEAR(viewport_->halfPenWidth, c.half, 1e-4) << c.width;
        EXPECT_EQ(viewport_->styled, c.pixels > 0 ? 1 : 0);
        EXPECT_EQ(dc_.CurrentPen()->Width(), c.pixels);
    }
}

TEST_F(PenSetupTest, SelectPenMapsMonochromeAndPaletteColours) {
    struct Case {
        uint32_t color;
        int32_t monochrome;
        int32_t palette;
        uint32_t value;
    };
    const Case cases[] = {
        {kRed, 0, 0, kRed},
        {kRed, 1, 0, 0},
        {0x00FFFFFF, 1, 0, 0x00FFFFFF},
        {kRed, 0, 1, 0x02000000u | kRed},
        {0x01000005u, 0, 1, 0x01000005u}, // a palette index stays one
    };
    for (const Case& c : cases) {
        // The first two rows share kRed, so a cache still holding that colour could keep the old
        // pen and skip the mapping under test. 0xFF000000 equals no colour in the table.
        kddb::ViewportPenCache().color = 0xFF000000u; // force a new pen
        viewport_->penColor = c.color;
        viewport_->paletteRealized = c.palette;
        kddb::ViewportSelectPen(viewport_, c.monochrome);
        EXPECT_EQ(kddb::ViewportPenCache().colorValue, c.value) << std::hex << c.color;
        EXPECT_EQ(dc_.CurrentPen()->Color(), c.value);
    }
    // The flag was set by hand with no palette behind it, so it is cleared before TearDown
    // detaches the device.
    viewport_->paletteRealized = 0;
}

TEST_F(PenSetupTest, SetupDCRescalesThePatternForEachGraphic) {
    GraphicSetPenStyle(graphic_, dashed_);
    GraphicSetPenScale(graphic_, 2.0);
    ASSERT_EQ(ViewportSetupDC(viewport_, graphic_, 1), 1);
    EXPECT_DOUBLE_EQ(viewport_->dashes[0], 20.0);
    GraphicSetPenScale(graphic_, 3.0);
    ASSERT_EQ(ViewportSetupDC(viewport_, graphic_, 1), 1);
    // The second scale applies to the table's 10 and gives 30; applied to the 20 left by the first
    // call it would give 60.
    EXPECT_DOUBLE_EQ(viewport_->dashes[0], 30.0);
    EXPECT_DOUBLE_EQ(viewport_->dashes[1], -30.0);
    EXPECT_EQ(viewport_->styled, 1);
    EXPECT_EQ(viewport_->penColor, kRed);
}

TEST_F(PenSetupTest, SetupDCRefusesWhatIsNotDrawn) {
    EXPECT_EQ(ViewportSetupDC(viewport_, graphic_, 3), 0);
    EXPECT_EQ(ViewportSetupDC(viewport_, nullptr, 1), 0);
    Graphic* data = GraphicNewEx(GK_DATA, nullptr, 0);
    EXPECT_EQ(ViewportSetupDC(viewport_, data, 1), 0);
    GraphicDispose(&data);
    Viewport* detached = ViewportNewEx();
    EXPECT_EQ(ViewportSetupDC(detached, graphic_, 1), 0);
    ViewportDispose(&detached);
    // Mode 0 keeps the raster operation and draws in colour 0.
    ASSERT_EQ(Setup(4), 1);
    // Setup(4) has just put raster operation 7 in the device, so reading 7 afterwards, and not 13,
    // shows that mode 0 left it alone.
    ASSERT_EQ(ViewportSetupDC(viewport_, graphic_, 0), 1);
    EXPECT_EQ(viewport_->penColor, 0u);
    EXPECT_EQ(static_cast<int32_t>(dc_.GetRop2()), 7);
}

} // namespace
