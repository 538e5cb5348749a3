// The tool manager with the dimension plug-in loaded: dimension tools started by command id, their
// committed graphics with their vertices, flags, own text and regenerated value, and $DIMASO.
#pragma once

#include <string>
#include <vector>

#include "ToolManagerFixture.h"
#include "Tools/Core/ToolStrings.h"
#include "Tools/Draw/DimensionTool.h"
#include "kddb/Link.h"
#include "kddb/RegenMethod.h"
#include "kddb/Text.h"
#include "kddb/Variables.h"

namespace kdwtest {

class DimensionToolFixture : public ToolManagerFixture {
protected:
    DimensionToolFixture() { modules_ = {"KDDIM32.so"}; }
    void SetUp() override {
        ToolManagerFixture::SetUp();
        ASSERT_NE(RegenMethodFromName(app_, "KDW25DIMLIN"), 0) << "the dimension plug-in did not load";
        manager_->SetToolFactory([](int id) -> CTool* {
            CTool* tool = CreateDimensionTool(id);
            return tool ? tool : CreateDrawTool(id);
        });
    }
    void StartDimension(int id) {
        CTool* tool = CreateDimensionTool(id);
        ASSERT_NE(tool, nullptr) << id;
        manager_->StartTool(tool, id);
    }
    CDimensionTool* Tool() { return dynamic_cast<CDimensionTool*>(manager_->GetCurrentTool()); }
    void SetAssociative(bool on) {
        ASSERT_TRUE(TableSetIntVar(DrawingGetTable(drawing_, "_DrawingDefaults_"), 20695, on ? 1 : 0));
    }
    uint16_t Method(const char* name) { return RegenMethodFromName(app_, name); }
    // The drawing's live graphics of the method, in order.
    std::vector<Graphic*> Dimensions(const char* method) {
        std::vector<Graphic*> found;
        for (Graphic* g : LiveGraphics()) {
            if (GraphicGetFields(g)->regenMethod == Method(method))
                found.push_back(g);
        }
        return found;
    }
    static std::vector<uint16_t> FlagsOf(Graphic* graphic) {
        std::vector<uint16_t> flags;
        Vertex* cursor = nullptr;
        for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF); v;
             v = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF))
            flags.push_back(v->flags);
        return flags;
    }
    void ExpectPoints(Graphic* graphic, std::initializer_list<Point2> expected, double tolerance = 1e-9) {
        const std::vector<Point2> got = VerticesOf(graphic);
        ASSERT_EQ(got.size(), expected.size());
        size_t i = 0;
        for (const Point2& p : expected) {
            EXPECT_NEAR(got[i].x, p.x, tolerance) << "vertex " << i;
            EXPECT_NEAR(got[i].y, p.y, tolerance) << "vertex " << i;
            ++i;
        }
    }
    static std::string OwnText(Graphic* graphic) {
        const GraphicFields* fields = GraphicGetFields(graphic);
        return fields->data ? std::string(static_cast<const char*>(fields->data)) : std::string("<none>");
    }
    // The value text the regen wrote (the first generated text child), regenerated first.
    static std::string Value(Graphic* dimension) {
        GraphicRegen(dimension);
        Graphic* cursor = nullptr;
        for (Graphic* g = GraphicFirst(dimension, &cursor, 0, GF_GENERATED); g;
             g = GraphicNext(dimension, &cursor, 0, GF_GENERATED)) {
            if (GraphicGetFields(g)->kind == GK_TEXT) {
                char text[256] = {};
                TextGetText(g, text, sizeof text);
                return text;
            }
        }
        return "<no text>";
    }
    // The generated children of the dimension, regenerated first.
    static size_t ChildCount(Graphic* dimension) {
        GraphicRegen(dimension);
        return GraphicCount(dimension, 0, GF_GENERATED);
    }
    bool Linked(Graphic* subject, Graphic* dimension) {
        return LinkGetFirst(drawing_, nullptr, subject, dimension) != 0;
    }
    std::string Caption(int command) { return StringPart(LoadToolString(command), 1); }
    std::string Prompt() { return LoadToolString(static_cast<unsigned>(manager_->GetCurrentTool()->GetPromptId())); }
    // A subject changed through the engine as a tool changes it: a changed copy that keeps its id
    // replaces it and its associates follow; one undo step.
    Graphic* Replace(Graphic* subject, Graphic* copy) {
        EXPECT_NE(UndoEngineStartRecord(drawing_, "Move"), nullptr);
        EXPECT_NE(GraphicInsert(root_, subject, copy), nullptr);
        UndoEngineAddGraphic(drawing_, copy);
        GraphicSetNormal(subject, 0);
        UndoEngineAddGraphic(drawing_, subject);
        LinkUpdateAssociates(drawing_, subject, copy, 0, root_);
        EXPECT_NE(UndoEngineEndRecord(drawing_), 0);
        return copy;
    }
};

} // namespace kdwtest
