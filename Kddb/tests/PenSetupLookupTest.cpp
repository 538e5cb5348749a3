// The pen setup with the layer table and layer "0" that a draw operation looked up once gives the
// same pen, layer, colour and line style as the setup that looks them up for each graphic.
#include "DrawTestSupport.h"
#include "kddb/LineStyle.h"
#include "kddb/PenSetup.h"
#include "kddb/Viewport.h"

#include "platform/RecordingContext.h"

namespace {

using namespace kddb;
using namespace kddb::test;

constexpr uint32_t kLayerColour = 0xFFFFFFFDu;  // -3: the colour of the graphic's layer
constexpr uint32_t kParentColour = 0xFFFFFFFEu; // -2: the parent's
// The codes are not shared between the two kinds: -2 names the layer here, but the parent among
// the colours above.
constexpr uint16_t kLayerLineStyle = 0xFFFE;    // -2: the line style of the graphic's layer

class PenSetupLookupTest : public DrawingFixture {};

// Runs 5 layers, 3 colours, 3 line styles and 3 parent layers against each other, 135
// combinations, and compares two prefilled option sets with the default one in each. The loops
// only ask for agreement; no expected value is spelled out there.
TEST_F(PenSetupLookupTest, ValuesLookedUpOnceGiveWhatEachGraphicLooksUp) {
    platform::RecordingContext dc;
    Bind(&dc);
    ASSERT_EQ(ViewportAttachDC(viewport_), 1);
    Table* lineStyles = LineStyleGetHandle(drawing_);
    const double dashes[] = {10.0, -10.0};
    TableEntryID dashed = LineStyleNew(lineStyles, "LOOKUPDASH", 0, 0, 2, dashes);
    ASSERT_NE(dashed, 0);
    TableEntryID zero = LayerGetID(drawing_, "0");
    ASSERT_NE(zero, 0);
    LayerSetColor(drawing_, zero, 0x00654321);
    TableEntryID layer = LayerNew(drawing_, "L", 1, 0, 0, 0x00123456, dashed, 0);
    ASSERT_NE(layer, 0);
    Drawing* other = AppDrawingNew(app_, 1);
    ASSERT_NE(other, nullptr);

    // Stays at its defaults, so the setup looks up the layer table and layer "0" itself and gives
    // the reference result.
    PenSetupOptions perGraphic;
    PenSetupOptions looked;
    looked.drawing = drawing_;
    looked.layers = LayerGetHandle(drawing_);
    looked.layerZero = zero;
    PenSetupOptions otherDrawing = looked; // another drawing's values: not used for this one
    otherDrawing.drawing = other;

    const uint16_t layers[] = {0, STYLE_INHERIT_ID, zero, layer, 999};
    const uint32_t colours[] = {kLayerColour, kParentColour, 0x00ABCDEF};
    const uint16_t styles[] = {kLayerLineStyle, 0, dashed};
    const TableEntryID parents[] = {0, zero, layer};
    Graphic* g = Add(Line(1, 1, 9, 9));
    for (uint16_t graphicLayer : layers) {
        for (uint32_t colour : colours) {
            for (uint16_t style : styles) {
                for (TableEntryID parent : parents) {
                    GraphicSetLayer(g, graphicLayer);
                    GraphicSetPenColor(g, colour);
                    GraphicSetPenStyle(g, style);
                    // The setup writes the resolved layer, colour and line style back into the
                    // viewport, so it works on a copy. Run twice on one viewport, the second call
                    // would take the results of the first as its parent values.
                    Viewport expected = *viewport_;
                    expected.currentLayer = parent;
                    expected.currentColor = 0x00102030;
                    expected.currentLineStyle = viewport_->continuousId;
                    ASSERT_EQ(DrawContextSetupGraphic(perGraphic, &expected, g, DRAW_MODE_NORMAL), 1);
                    // Both sets must match the reference: looked because it holds this drawing's
                    // own values, otherDrawing because its drawing pointer differs and the setup
                    // has to fall back on its own lookups.
                    for (const PenSetupOptions* options : {&looked, &otherDrawing}) {
                        Viewport seen = *viewport_;
                        seen.currentLayer = parent;
                        seen.currentColor = 0x00102030;
                        seen.currentLineStyle = viewport_->continuousId;
                        ASSERT_EQ(DrawContextSetupGraphic(*options, &seen, g, DRAW_MODE_NORMAL), 1);
                        SCOPED_TRACE(::testing::Message() << "layer " << graphicLayer << " colour " << colour
                                                          << " style " << style << " parent " << parent);
                        EXPECT_EQ(seen.currentLayer, expected.currentLayer);
                        EXPECT_EQ(seen.currentColor, expected.currentColor);
                        EXPECT_EQ(seen.penColor, expected.penColor);
                        EXPECT_EQ(seen.currentLineStyle, expected.currentLineStyle);
                        EXPECT_EQ(seen.dashCount, expected.dashCount);
                        EXPECT_EQ(seen.penStyle, expected.penStyle);
                        EXPECT_EQ(seen.penWidth, expected.penWidth);
                    }
                }
            }
        }
    }
    // The colours the layers give do show: a graphic of layer L takes L's colour.
    GraphicSetLayer(g, layer);
    GraphicSetPenColor(g, kLayerColour);
    GraphicSetPenStyle(g, 0);
    Viewport seen = *viewport_;
    ASSERT_EQ(DrawContextSetupGraphic(looked, &seen, g, DRAW_MODE_NORMAL), 1);
    // The comparisons above would also pass if both setups ignored the layer alike, so here the
    // result is held against a fixed value.
    EXPECT_EQ(seen.penColor, 0x00123456u);
    // dc is local to this body and is gone before the fixture tears down, so the viewport gives it
    // up here.
    ViewportDetachDC(viewport_);
    DrawingDispose(&other);
}

} // namespace
