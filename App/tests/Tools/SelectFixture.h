// The Select tool and the editing tools through the tool manager, with the real handling of the
// associates of a moved selection behind the shell.
#pragma once

#include <sstream>

#include "ToolManagerFixture.h"
#include "Tools/Edit/EditToolFactory.h"
#include "Tools/Edit/SelectTool.h"
#include "View/SelectionAssociates.h"
#include "kddb/Drawing.h"
#include "kddb/Link.h"
#include "kddb/Undo.h"

namespace kdwtest {

class SelectFixture : public ToolManagerFixture {
protected:
    void SetUp() override {
        ToolManagerFixture::SetUp();
        manager_->SetToolFactory(CreateEditTool);
        shell_.onTransformSelection = [](Drawing* drawing, const Matrix* matrix, Viewport* viewport, int copy) {
            TransformSelectionWithAssociates(drawing, matrix, viewport, copy);
        };
    }
    CSelectTool* StartSelect() {
        manager_->StartTool(new CSelectTool(), 35999);
        return Select();
    }
    CSelectTool* Select() { return dynamic_cast<CSelectTool*>(manager_->GetCurrentTool()); }
    void StartEdit(int id) { manager_->StartTool(CreateEditTool(id), id); }
    // Press, move with the button down after the drag delay, release.
    void Drag(double x1, double y1, double x2, double y2, unsigned keys = 0) {
        Mouse(kLeftButtonDown, x1, y1, kKeyLeftButton | keys);
        now_ += 300;
        Mouse(kMouseMove, (x1 + x2) / 2, (y1 + y2) / 2, kKeyLeftButton | keys);
        Mouse(kMouseMove, x2, y2, kKeyLeftButton | keys);
        Mouse(kLeftButtonUp, x2, y2, keys);
        now_ += 1000;
    }
    // The world position of the Select tool's handle.
    Point2 HandleAt(int index) {
        Vertex* v = VertexNewEx(0, 0, 0);
        Select()->GetHandle(index)->CopyPosition(v);
        const Point2 p{v->x, v->y};
        VertexDispose(&v);
        return p;
    }
    // A closed square polyline in no tree.
    static Graphic* Square(double x, double y, double size) {
        Graphic* square = GraphicNewEx(GK_GROUP, nullptr, 0);
        for (Point2 q : {Point2{x, y}, Point2{x + size, y}, Point2{x + size, y + size}, Point2{x, y + size},
                         Point2{x, y}}) {
            Vertex* v = VertexNewEx(q.x, q.y, 0);
            GraphicVertexAdd(square, v);
            VertexDispose(&v);
        }
        return square;
    }
    bool Selected(Graphic* graphic) { return (prGraphicGetFlags(graphic) & GF_SELECTED) != 0; }
    void SelectOnly(std::initializer_list<Graphic*> graphics) {
        for (Graphic* g : LiveGraphics())
            GraphicSetSelected(g, 0);
        for (Graphic* g : graphics)
            GraphicSetSelected(g, 1);
    }
    int Modified() { return DrawingGetFields(drawing_)->modified; }
    void ClearModified() { DrawingGetFields(drawing_)->modified = 0; }
    // The live top-level graphics: kind, vertex count, children and a star when selected.
    std::string Describe() {
        std::ostringstream out;
        for (Graphic* g : LiveGraphics()) {
            if (out.tellp() > 0)
                out << ' ';
            out << int(GraphicGetFields(g)->kind) << ':' << GraphicVertexCount(g, 0, 0xFFFF);
            if (const uint32_t children = GraphicCount(g, 0, GF_NORMAL))
                out << '/' << children;
            if (Selected(g))
                out << '*';
        }
        return out.str();
    }
    void ExpectVertices(Graphic* graphic, std::initializer_list<Point2> expected, double tolerance = 1e-9) {
        const std::vector<Point2> got = VerticesOf(graphic);
        ASSERT_EQ(got.size(), expected.size());
        size_t i = 0;
        for (const Point2& p : expected) {
            EXPECT_NEAR(got[i].x, p.x, tolerance) << i;
            EXPECT_NEAR(got[i].y, p.y, tolerance) << i;
            ++i;
        }
    }
    // A link from the subject to the associate, with the associate's link points.
    void Link(Graphic* subject, Graphic* associate) {
        if (!GraphicGetID(subject))
            GraphicSetTreeIDs(subject, drawing_);
        if (!GraphicGetID(associate))
            GraphicSetTreeIDs(associate, drawing_);
        if (!LinkNew(drawing_, subject, associate))
            LinkTableNew(drawing_);
        ASSERT_NE(LinkNew(drawing_, subject, associate), 0);
    }
};

} // namespace kdwtest
