// Polylines and multilines: the vertices of the open polyline, its closing, elevation, width (a
// filled double line), thickness and polygon meshes; MLINE elements and their styles.
#include "ImportContext.h"

#include "OcsMatrix.h"
#include "TextRules.h"

#include "Records.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/LineStyle.h"
#include "kddb/Matrix.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Vertex.h"

#include <cmath>
#include <vector>

namespace dxf {

namespace {

constexpr double kTiny = 1e-7;
constexpr uint16_t kTypeReal = 5;   // VT_R8
constexpr uint16_t kTypeShort = 18; // VT_UI2
constexpr uint32_t kPenColourOfBrush = static_cast<uint32_t>(-5);

// For a mesh kPolylineClosed closes the M direction and kPolylineClosedN the N direction; for
// other polylines kPolylineClosed joins the end to the start.
enum : int16_t {
    kPolylineClosed = 0x1,
    kPolyline3d = 0x8,
    kPolylineMesh = 0x10,
    kPolylineClosedN = 0x20,
};

// Takes over the coordinates only; the other fields stay zero, so a copied vertex does not carry
// its source's pen flag.
Vertex AsVertex(double x, double y, double z) {
    Vertex v{};
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

} // namespace

// Appends one vertex to the polyline in current_, which grows from record to record until
// ConvertPolyline finishes it. A graphic already in the tree is not an open polyline, so the
// vertex is then ignored without stopping the import.
bool ImportContext::ConvertVertex(const EntityRecord& record, Asks& asks) {
    asks.keepCurrent = true;
    if (!current_ || InTree(current_)) {
        return true; // no open polyline
    }
    const VertexData& data = record.As<VertexData>();
    const double x = data.location.x * unitScale_;
    const double y = data.location.y * unitScale_;
    const double z = (data.location.z + record.elevation) * unitScale_;
    const Vertex here = AsVertex(x, y, z);
    if (vertexSeen_) {
        // A bulge belongs to the segment that starts at its vertex, so the arc can only be made
        // once the next vertex is known. That is why the previous vertex and bulge are remembered.
        if (std::fabs(previousBulge_) > kTiny) {
            AddBulgeArc(current_, previousVertex_, previousBulge_, here);
        }
    } else {
        vertexSeen_ = true;
    }
    previousVertex_ = here;
    previousBulge_ = data.bulge;
    scratch_->flags |= VF_PEN_DOWN;
    AddVertex(current_, x, y, z);
    return true;
}

// Finishes the polyline whose vertices ConvertVertex has collected. The order matters: closing,
// elevation and width work in object coordinates, then the extrusion turns the result into world
// coordinates, and thickness or mesh lines come last.
bool ImportContext::ConvertPolyline(const EntityRecord& record, Asks& asks) {
    if (!current_ || InTree(current_)) {
        current_ = nullptr;
        return true; // a POLYLINE without vertices makes nothing
    }
    const PolylineData& data = record.As<PolylineData>();
    Graphic* polyline = current_;
    const bool mesh = (data.flags & kPolylineMesh) != 0;
    const bool flat = !(data.flags & (kPolyline3d | kPolylineMesh));
    // Closing repeats the first vertex, after an arc if the last one had a bulge: four straight
    // corners become five vertices. A mesh is left out because an extra vertex would upset the
    // count that MakeMesh checks.
    if ((data.flags & kPolylineClosed) && !mesh) {
        if (Vertex* first = GraphicVertexAt(polyline, 0)) {
            const Vertex start = AsVertex(first->x, first->y, first->z);
            if (vertexSeen_ && std::fabs(previousBulge_) > kTiny) {
                AddBulgeArc(polyline, previousVertex_, previousBulge_, start);
            }
            scratch_->flags |= VF_PEN_DOWN;
            AddVertex(polyline, start.x, start.y, start.z);
        }
        polyline->closed = 1;
    }
    const double elevation = data.elevation.z * unitScale_;
    const double startWidth = data.startWidth * unitScale_;
    if (elevation != 0.0) {
        Vertex* cursor = nullptr;
        for (Vertex* v = GraphicVertexFirst(polyline, &cursor, 0, 0xFFFF); v;
             v = GraphicVertexNext(polyline, &cursor, 0, 0xFFFF)) {
            // The elevation replaces the z of the vertices and is not added to it: with a scale of
            // 1, a vertex at z 3 and an elevation of 3 ends at 3, not 6.
            v->z = 0.0;
        }
        MatrixChain chain;
        chain.Offset(0.0, 0.0, elevation);
        if (!chain.Get()) {
            status_ |= kStatusMatrix;
            return false;
        }
        GraphicTransform(polyline, chain.Get(), 0, 1);
    }
    if (std::fabs(startWidth) > kTiny && flat) {
        WidenPolyline(startWidth, std::fabs(record.thickness) <= kTiny);
    }
    // From here on current_ must be used, since WidenPolyline may have disposed of the graphic
    // that the local pointer still names.
    if (!OcsTransform(current_, record.extrusion)) {
        return false;
    }
    if (std::fabs(record.thickness) > kTiny && flat) {
        AddThickness(current_, record.extrusion, record.thickness);
    }
    if (mesh && !MakeMesh(data)) {
        return false;
    }
    // The graphic may still be attached to the drawing by WidenPolyline, so it is detached before
    // it gets its parent.
    Detach(current_);
    GraphicAdd(currentParent_, current_);
    // Cleared so that the first vertex of the next polyline does not get an arc from this one's
    // last vertex.
    vertexSeen_ = false;
    previousBulge_ = 0.0;
    asks.penColour = true;
    asks.penStyle = true;
    return true;
}

// A wide polyline becomes the filled outline that the double-line method makes of it; without the
// method, or when it makes no outline, the double line itself stays.
void ImportContext::WidenPolyline(double width, bool mayFill) {
    Graphic* polyline = current_;
    GraphicAttach(polyline, drawing_);
    const TableEntryID method = RegenMethodFromName(app_, "KDW25DBLLINE");
    polyline->regenMethod = static_cast<uint16_t>(method);
    if (method) {
        // Properties are numbered from the method's base ID. The type passed must match the
        // variable behind the pointer: a double for kTypeReal, a 16-bit word for kTypeShort.
        const auto base = static_cast<uint32_t>(RegenMethodGetBaseID(app_, method));
        uint16_t one = 1;
        RegenMethodSetProperty(app_, method, polyline, base + 1, kTypeReal, &width);
        RegenMethodSetProperty(app_, method, polyline, base + 3, kTypeShort, &one);
        RegenMethodSetProperty(app_, method, polyline, base + 4, kTypeShort, &one);
    }
    // Without a header the polyline is filled as if FILLMODE were 1; one with a thickness is not
    // filled.
    if ((!header_ || header_->Int(kHdrFillmode) == 1) && mayFill) {
        GraphicSetBrushStyle(polyline, 1);
        GraphicSetBrushColor(polyline, kPenColourOfBrush);
    }
    if (!method) {
        return;
    }
    RegenMethodRegen(app_, method, polyline);
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(polyline, &cursor, 0, GF_GENERATED); child;
         child = GraphicNext(polyline, &cursor, 0, GF_GENERATED)) {
        if (child->kind == GK_GROUP) {
            // The outline is taken out of its parent before the parent is disposed, and loses the
            // generated mark so that it stands as a graphic of its own. The walk must end here, as
            // its parent is gone.
            GraphicDelete(polyline, child);
            prGraphicSetFlags(child, prGraphicGetFlags(child) & ~static_cast<uint32_t>(GF_GENERATED));
            GraphicDispose(&polyline);
            current_ = child;
            return;
        }
    }
}

bool ImportContext::MakeMesh(const PolylineData& data) {
    const int m = data.meshM;
    const int n = data.meshN;
    Graphic* polyline = current_;
    const uint32_t count = GraphicVertexCount(polyline, 0, 0xFFFF);
    // The count must be exactly m times n, because the lookup below does not check its index; 3 by
    // 4 needs 12 vertices. The product is taken in 64 bits so that it cannot overflow.
    if (m <= 0 || n <= 0 || static_cast<int64_t>(count) != int64_t{m} * n) {
        status_ |= kStatusMissing;
        return false;
    }
    std::vector<Vertex> points;
    points.reserve(count);
    Vertex* cursor = nullptr;
    for (Vertex* v = GraphicVertexFirst(polyline, &cursor, 0, 0xFFFF); v;
         v = GraphicVertexNext(polyline, &cursor, 0, 0xFFFF)) {
        points.push_back(AsVertex(v->x, v->y, v->z));
    }
    Graphic* mesh = GraphicNewEx(GK_GROUP, polyline, 1);
    if (!mesh) {
        status_ |= kStatusMemory;
        return false;
    }
    const bool closedM = (data.flags & kPolylineClosed) != 0;
    const bool closedN = (data.flags & kPolylineClosedN) != 0;
    auto at = [&](int i, int j) -> const Vertex& { return points[static_cast<std::size_t>(i * n + j)]; };
    auto add = [&](const Vertex& v, bool penDown) {
        if (penDown) {
            scratch_->flags |= VF_PEN_DOWN;
        } else {
            scratch_->flags &= static_cast<uint16_t>(~VF_PEN_DOWN);
        }
        AddVertex(mesh, v.x, v.y, v.z);
    };
    // Draws the grid as one vertex list: each point is joined to its left neighbour and to the one
    // in the row before, with pen-up moves back. An open 2 by 2 mesh with points 0 to 3 gives 0,
    // 1, 2, 0, 2, 3, 1, where the third and fifth are moves, so four edges are drawn.
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            add(at(i, j), j != 0);
            if (i > 0) {
                add(at(i - 1, j), true);
                // The pen returns to the point only if another line starts from it: the next in
                // the row or a closing line.
                if (j < n - 1 || closedN || (i == m - 1 && closedM)) {
                    add(at(i, j), false);
                }
            }
            if (j == n - 1 && closedN) {
                add(at(i, 0), true);
                // The return is skipped only in the last row of a mesh open in M, where nothing
                // more is drawn.
                if (!(i == m - 1 && !closedM)) {
                    add(at(i, j), false);
                }
            }
            if (i == m - 1 && closedM) {
                add(at(0, j), true);
                if (j < n - 1) {
                    add(at(i, j), false);
                }
            }
        }
    }
    // scratch_ is shared by the conversions, so the pen is left down after the moves.
    scratch_->flags |= VF_PEN_DOWN;
    GraphicDispose(&current_);
    current_ = mesh;
    return true;
}

// Builds one graphic per element and gathers them in a group. Until the group has taken them the
// elements belong to this method, and a failure disposes of those made so far.
bool ImportContext::ConvertMline(const EntityRecord& record) {
    const MlineData& data = record.As<MlineData>();
    const int elementCount = data.elementCount > 0 ? data.elementCount : 0;
    std::vector<Graphic*> elements;
    auto fail = [&]() {
        for (Graphic*& element : elements) {
            GraphicDispose(&element);
        }
        status_ |= kStatusMemory;
        return false;
    };
    for (int e = 0; e < elementCount; ++e) {
        Graphic* element = GraphicNewEx(GK_GROUP, nullptr, 1);
        if (!element) {
            return fail();
        }
        elements.push_back(element);
    }
    for (const MlineVertexEntry& vertex : data.vertices) {
        const Point3 p{vertex.vertex.x * unitScale_, vertex.vertex.y * unitScale_, vertex.vertex.z * unitScale_};
        for (std::size_t e = 0; e < elements.size() && e < vertex.elements.size(); ++e) {
            const std::vector<double>& parameters = vertex.elements[e].parameters;
            if (parameters.empty()) {
                continue;
            }
            Graphic* element = elements[e];
            const double offset = parameters[0] * unitScale_;
            // The first parameter is the element's offset along the miter: at (10, 0) with miter
            // (0, 1) and offset 0.5 the element passes through (10, 0.5).
            const Point3 s{p.x + offset * vertex.miter.x, p.y + offset * vertex.miter.y, p.z + offset * vertex.miter.z};
            Vertex* last = GraphicVertexAt(element, static_cast<int32_t>(GraphicVertexCount(element, 0, 0xFFFF)) - 1);
            // A pen-up vertex at the end marks a dash that has begun, so the line is drawn on to
            // this point. After a pen-down end the element is in a gap, and the pen only moves.
            bool down = !last || !(last->flags & VF_PEN_DOWN);
            auto put = [&](double x, double y, double z, bool penDown) {
                if (penDown) {
                    scratch_->flags |= VF_PEN_DOWN;
                } else {
                    scratch_->flags &= static_cast<uint16_t>(~VF_PEN_DOWN);
                }
                AddVertex(element, x, y, z);
            };
            put(s.x, s.y, s.z, down);
            bool penDown = false;
            // The other parameters are distances along the direction where the line starts and
            // stops in turn. With 0, 3, 5 the pen moves to 0, draws to 3 and moves to 5, leaving a
            // gap from 3 to 5 and a dash open for the next vertex.
            for (std::size_t k = 1; k < parameters.size(); ++k) {
                const double along = parameters[k] * unitScale_;
                put(s.x + along * vertex.direction.x, s.y + along * vertex.direction.y,
                    s.z + along * vertex.direction.z, penDown);
                penDown = !penDown;
            }
        }
    }
    scratch_->flags |= VF_PEN_DOWN;
    Graphic* group = GraphicNewEx(GK_GROUP, nullptr, 1);
    if (!group) {
        return fail();
    }
    for (Graphic* element : elements) {
        GraphicAdd(group, element);
    }
    // The group holds the elements now, so the list must no longer name them.
    elements.clear();
    GraphicAdd(currentParent_, group);
    // The styles arrive only at the end of the OBJECTS section, so the group is noted with its
    // style name for ApplyMlineStyles.
    if (!data.style.IsNull() && !data.style.str().empty()) {
        mlines_.push_back({group, data.style.str()});
    }
    current_ = nullptr;
    return true;
}

// Drops the noted multilines that lie in the tree, since the entries are plain pointers. It
// follows parent links, so it must run while the tree still exists.
void ImportContext::ForgetMlinesIn(const Graphic* tree) {
    if (!tree || mlines_.empty()) {
        return;
    }
    std::erase_if(mlines_, [tree](const MlineEntry& entry) {
        for (const Graphic* g = entry.group; g; g = static_cast<const Graphic*>(g->parent)) {
            // Tested before the root flag, so a tree that is itself a root is found too.
            if (g == tree) {
                return true;
            }
            if (prGraphicGetFlags(g) & GF_ROOT) {
                break;
            }
        }
        return false;
    });
}

void ImportContext::ApplyMlineStyles() {
    for (const MlineEntry& entry : mlines_) {
        ApplyMlineStyle(entry.group, entry.style);
    }
    mlines_.clear();
}

void ImportContext::ApplyMlineStyle(Graphic* group, const std::string& name) {
    if (!mlineStyles_) {
        return;
    }
    const MlineStyleRecord* style = nullptr;
    for (const auto& candidate : *mlineStyles_) {
        if (EqualNoCase(candidate->name.str(), name)) {
            style = candidate.get();
            break;
        }
    }
    // Elements are matched to children by position, so a group with a different number of children
    // keeps its look unchanged.
    if (!style || style->elementCount < 0 ||
        GraphicCount(group, 0, GF_NORMAL) != static_cast<uint32_t>(style->elementCount)) {
        return;
    }
    std::vector<Graphic*> children;
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(group, &cursor, 0, GF_NORMAL); child;
         child = GraphicNext(group, &cursor, 0, GF_NORMAL)) {
        children.push_back(child);
    }
    for (std::size_t i = 0; i < children.size() && i < style->elements.size(); ++i) {
        const MlineStyleElement& element = style->elements[i];
        if (!element.lineType.IsNull() && !element.lineType.str().empty()) {
            GraphicSetPenStyle(children[i], LineStyleOf(element.lineType.str(), true));
        }
        GraphicSetPenColor(children[i], ConvertedColour(element.colour));
    }
    if (!(style->flags & 0x1) || children.empty()) {
        return;
    }
    Graphic* fill = GraphicNewEx(GK_GROUP, nullptr, 1);
    if (!fill) {
        status_ |= kStatusMemory;
        return;
    }
    std::vector<Vertex> outline;
    auto collect = [&outline](Graphic* g, bool reverse) {
        std::vector<Vertex> points;
        Vertex* c = nullptr;
        for (Vertex* v = GraphicVertexFirst(g, &c, 0, 0xFFFF); v; v = GraphicVertexNext(g, &c, 0, 0xFFFF)) {
            points.push_back(AsVertex(v->x, v->y, v->z));
        }
        if (reverse) {
            outline.insert(outline.end(), points.rbegin(), points.rend());
        } else {
            outline.insert(outline.end(), points.begin(), points.end());
        }
    };
    // The first element runs forwards and the last backwards, so the ring does not cross itself:
    // A0, A1 and B0, B1 give A0, A1, B1, B0, A0.
    collect(children.front(), false);
    collect(children.back(), true);
    if (!outline.empty()) {
        outline.push_back(outline.front());
    }
    // The outline is added with the pen up, so that it bounds the fill without drawing edges of
    // its own.
    scratch_->flags &= static_cast<uint16_t>(~VF_PEN_DOWN);
    for (const Vertex& v : outline) {
        AddVertex(fill, v.x, v.y, v.z);
    }
    scratch_->flags |= VF_PEN_DOWN;
    fill->closed = 1;
    GraphicSetBrushStyle(fill, 1);
    GraphicSetBrushColor(fill, ConvertedColour(style->fillColour));
    GraphicAdd(group, fill);
    // Moved to the front of the children, so the element lines come after the fill.
    GraphicSetFirstChild(group, fill);
}

} // namespace dxf
