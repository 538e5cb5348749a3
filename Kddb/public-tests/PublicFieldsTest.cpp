// What a host and a plug-in do through the public headers alone: install the App's callbacks,
// keep a property record in a kind-14 child, read and write a graphic's method id and closed flag,
// and read and write a drawing's own fields.
#include "TempFolder.h"
#include "kddb/App.h"
#include "kddb/AppCallbacks.h"
#include "kddb/Drawing.h"
#include "kddb/Geometry.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"

#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_changed;

int32_t RecordChange(const VariableChangeNotice* notice) {
    g_changed.push_back(static_cast<const char*>(notice->data));
    return 0;
}

TEST(PublicFields, AHostInstallsTheAppCallbacks) {
    kdwtest::TempFolder program;
    platform::SetProgramFolder(program.Path());
    App* app = AppNewEx(nullptr, nullptr, nullptr, nullptr, "Zandorin", 3);
    ASSERT_NE(app, nullptr);
    AppCallbacks* callbacks = AppGetCallbacks(app);
    ASSERT_NE(callbacks, nullptr);
    EXPECT_EQ(callbacks->progressStart, nullptr);
    EXPECT_EQ(callbacks->variableChanged, nullptr);
    EXPECT_EQ(callbacks->oleGraphicOp, nullptr);
    callbacks->variableChanged = RecordChange;
    g_changed.clear();
    // A "$" variable of the App's system table changes: the engine reports it to the host.
    ASSERT_EQ(TableSetStringVarEx(AppGetTable(app, "_SystemDefaults_"), "$APERTURE", "7"), 1);
    EXPECT_EQ(g_changed, (std::vector<std::string>{"7"}));
    EXPECT_EQ(AppGetCallbacks(nullptr), nullptr);
    AppDispose(&app);
}

TEST(PublicFields, APluginKeepsItsRecordInAKind14ChildAndReadsTheMethodId) {
    Drawing* drawing = DrawingNew();
    ASSERT_NE(drawing, nullptr);
    DrawingFields* drawingFields = DrawingGetFields(drawing);
    ASSERT_NE(drawingFields, nullptr);
    EXPECT_EQ(drawingFields->modified, 0);
    EXPECT_EQ(drawingFields->dimensioningMode, 0);
    EXPECT_EQ(drawingFields->lastLinearDimension, nullptr);
    Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
    DrawingSetGraphic(drawing, root);
    drawingFields->modified = 0;

    Graphic* entity = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicFields* fields = GraphicGetFields(entity);
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->kind, GK_GROUP);
    EXPECT_EQ(fields->regenMethod, 0);
    fields->regenMethod = 7;
    // The property record lives in a kind-14 child, in an engine block the child owns.
    Graphic* record = GraphicNewEx(GK_DATA, nullptr, 0);
    GraphicFields* recordFields = GraphicGetFields(record);
    EXPECT_EQ(recordFields->data, nullptr);
    EXPECT_NE(recordFields->flags & GF_UNLIMITED, 0u);
    const char properties[] = "width=2.5";
    recordFields->data = KDDBNew(sizeof properties);
    ASSERT_NE(recordFields->data, nullptr);
    std::memcpy(recordFields->data, properties, sizeof properties);
    recordFields->dataSize = sizeof properties;
    GraphicAdd(entity, record);
    GraphicAdd(root, entity);
    EXPECT_EQ(drawingFields->modified, 1);
    drawingFields->lastLinearDimension = entity;
    drawingFields->dimensioningMode = 2;

    Graphic* cursor = nullptr;
    Graphic* found = GraphicFirst(entity, &cursor, 0, GF_UNLIMITED);
    ASSERT_EQ(found, record);
    EXPECT_EQ(GraphicGetFields(found)->dataSize, sizeof properties);
    EXPECT_STREQ(static_cast<const char*>(GraphicGetFields(found)->data), properties);
    // The method id travels with the styles.
    Graphic* copy = GraphicNewEx(GK_GROUP, entity, 0);
    EXPECT_EQ(GraphicGetFields(copy)->regenMethod, 7);
    GraphicDispose(&copy);

    // The closed flag makes a vertex ring an outline.
    Graphic* square = GraphicNewEx(GK_GROUP, nullptr, 0);
    for (auto [x, y] : {std::pair{0.0, 0.0}, {4.0, 0.0}, {4.0, 4.0}, {0.0, 4.0}, {0.0, 0.0}}) {
        Vertex v{};
        v.flags = VF_DEFAULT;
        v.x = x;
        v.y = y;
        GraphicVertexAdd(square, &v);
    }
    Vertex centre{};
    centre.x = centre.y = 2;
    EXPECT_EQ(VertexInPolyline(&centre, square), 0);
    GraphicGetFields(square)->closed = 1;
    EXPECT_EQ(VertexInPolyline(&centre, square), 1);
    GraphicDispose(&square);
    EXPECT_EQ(GraphicGetFields(nullptr), nullptr);
    EXPECT_EQ(DrawingGetFields(nullptr), nullptr);
    DrawingDispose(&drawing); // frees the record with its child
}

} // namespace
