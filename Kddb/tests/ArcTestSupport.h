// Graphics for the geometry tests: arcs with their data block, polylines and text boxes.
#pragma once

#include "ArcInternal.h"
#include "Records.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Vertex.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace kddb::test {

struct GraphicDeleter {
    void operator()(Graphic* g) const { GraphicDispose(&g); }
};
using GraphicPtr = std::unique_ptr<Graphic, GraphicDeleter>;

// An arc graphic without vertices; it gets its data block here while the graphic core does not
// make one yet.
inline GraphicPtr NewArc() {
    Graphic* g = GraphicNewEx(GK_ARC, nullptr, 0);
    if (g && !g->data) {
        g->data = KDDBNew(ArcDataSize());
        g->dataSize = ArcDataSize();
    }
    return GraphicPtr(g);
}

// An arc from its control vertices: centre, start, end and second axis.
inline GraphicPtr ArcFromVertices(std::pair<double, double> c, std::pair<double, double> s,
                                  std::pair<double, double> e, std::pair<double, double> b) {
    GraphicPtr arc = NewArc();
    for (auto [x, y] : {c, s, e, b}) {
        Vertex v{};
        v.flags = VF_DEFAULT;
        v.x = x;
        v.y = y;
        GraphicVertexAdd(arc.get(), &v);
    }
    return arc;
}

// A kind-11 polyline through the points (closed flag as given).
inline GraphicPtr Polyline(std::initializer_list<std::pair<double, double>> points, bool closed) {
    GraphicPtr g(GraphicNewEx(GK_GROUP, nullptr, 0));
    for (auto [x, y] : points) {
        Vertex v{};
        v.flags = VF_DEFAULT;
        v.x = x;
        v.y = y;
        GraphicVertexAdd(g.get(), &v);
    }
    g->closed = closed ? 1 : 0;
    return g;
}

// A text graphic whose box runs from (x1, y1) to (x2, y2), anchored at its lower left corner.
inline GraphicPtr TextBox(double x1, double y1, double x2, double y2) {
    GraphicPtr text(GraphicNewEx(GK_TEXT, nullptr, 1));
    const double xs[6] = {x1, x1, x2, x2, x1, x1};
    const double ys[6] = {y1, y1, y1, y2, y2, y1};
    int i = 0;
    for (Vertex* v = text->firstVertex; v && i < 6; v = RingNext(text.get(), v), ++i) {
        VertexSet(v, xs[i], ys[i], 0);
    }
    return text;
}

inline Vertex Point(double x, double y, uint16_t flags = VF_DEFAULT) {
    Vertex v{};
    v.flags = flags;
    v.x = x;
    v.y = y;
    return v;
}

} // namespace kddb::test
