/*
 * Lays out a dimension's value text and up to two tolerance texts as one block, and keeps other
 * graphics clear of it. The block borrows the texts through plain pointers: sizes and corners are
 * read back from them, while the reference point, angle, margins and box live in the object. A
 * caller attaches the texts, fills the tolerances, sets angle and margins and then calls Place,
 * because until then the tolerance texts lie at the reference point and not beside the value. The
 * clipping methods rebuild the box before testing against it, so they follow the latest layout.
 */
#include "DimTextBlock.h"

#include "erg/EntityProperties.h"

#include "kddb/Graphic.h"
#include "kddb/Intersect.h"
#include "kddb/Geometry.h"
#include "kddb/Kddb.h"
#include "kddb/Style.h"
#include "kddb/Text.h"
#include "kddb/UnitText.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <vector>

namespace kddim {

namespace {

constexpr uint16_t kLinearUnitVariable = 20531; // $LUNAME

Vertex* Anchor(Graphic* text) {
    return text ? GraphicVertexAt(text, 0) : nullptr;
}

std::string TextOf(Graphic* text, int32_t size) {
    std::string buffer(static_cast<std::size_t>(size) + 1, '\0');
    TextGetText(text, buffer.data(), size + 1);
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

// The number as the drawing writes lengths, without unit name, in at most size - 1 characters.
std::string NumberText(Graphic* dimension, double value, int32_t size) {
    std::string buffer(static_cast<std::size_t>(size), '\0');
    UnitsNumericToTextEx(erg::DrawingVariables(GraphicGetDrawing(dimension)), kLinearUnitVariable,
                         kLinearUnitVariable, value, buffer.data(), size, nullptr, 0);
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

} // namespace

void SetTextAnchor(Graphic* text, const Point& point) {
    Put(Anchor(text), point);
}

std::string DimOwnText(Graphic* dimension, std::size_t maxLength) {
    const GraphicFields* fields = dimension ? GraphicGetFields(dimension) : nullptr;
    if (!fields || !fields->data || fields->dataSize == 0) {
        return {};
    }
    const char* text = static_cast<const char*>(fields->data);
    // The stored data need not end in a null, so the search stops at dataSize. With 300 bytes, no
    // null among them and maxLength 255, the first 255 bytes are returned.
    std::size_t length = strnlen(text, fields->dataSize);
    return std::string(text, std::min(length, maxLength));
}

void DimTextBlock::Attach(Graphic* dimension, Graphic* main, Graphic* upper, Graphic* lower) {
    dimension_ = dimension;
    main_ = main;
    upper_ = upper;
    lower_ = lower;
    char font[256] = "";
    GraphicGetTextFont(dimension, font, sizeof font);
    for (Graphic* text : {main_, upper_, lower_}) {
        if (text) {
            GraphicSetTextFont(text, font);
        }
    }
    // Reference, angle and margins are set before ComputeBox because it reads all of them.
    reference_ = AsVertex(At(Anchor(main_)));
    angle_ = 0.0;
    margin_ = 0.0;
    trim_ = 0.0;
    ComputeBox();
}

void DimTextBlock::SetMargins(double horizontal, double verticalTrim) {
    // The new margins take effect when ComputeBox next runs; BoxCorner returns the old corners
    // until then.
    margin_ = horizontal;
    trim_ = verticalTrim;
}

// Rewrites each text at its own anchor with its present height. The box is not rebuilt and the
// anchors stay put, so Place must follow to bring the tolerance texts back beside the turned value
// text.
void DimTextBlock::SetAngle(double angle) {
    angle_ = angle;
    for (Graphic* text : {main_, upper_, lower_}) {
        if (!text) {
            continue;
        }
        const Vertex anchor = AsVertex(At(Anchor(text)));
        TextSetVWHAEx(text, &anchor, 0.0, TextGetH(text, nullptr), angle, TextOf(text, 255).c_str());
    }
}

double DimTextBlock::H(Graphic* text) const {
    return text ? TextGetH(text, nullptr) : 0.0;
}

double DimTextBlock::W(Graphic* text) const {
    return text ? TextGetW(text, nullptr) : 0.0;
}

// Takes the larger of the value text and the tolerance column, without margins: a value 10 high
// beside two tolerances of 8 gives 16.
double DimTextBlock::Height() const {
    const double main = H(main_);
    if (upper_ && lower_) {
        const double column = H(upper_) + H(lower_);
        return main > column ? main : column;
    }
    if (upper_) {
        return std::max(main, H(upper_));
    }
    return main;
}

double DimTextBlock::Width() const {
    if (upper_ && lower_) {
        return W(main_) + std::max(W(upper_), W(lower_));
    }
    return W(main_) + W(upper_);
}

void DimTextBlock::Place(const Point* reference, uint16_t code) {
    if (!main_) {
        return;
    }
    double columnWidth = 0.0;
    double columnHeight = 0.0;
    if (upper_ && lower_) {
        columnWidth = std::max(W(upper_), W(lower_));
        columnHeight = H(upper_) + H(lower_);
    } else if (upper_) {
        columnWidth = W(upper_);
        columnHeight = H(upper_);
    }
    // The excess of the column over the value text, 0 when the column is lower. For a value 10
    // high and a column of 16 it is 6.
    const double dh = std::max(columnHeight - H(main_), 0.0);
    if (reference) {
        reference_ = AsVertex(*reference);
    }
    const Point along{std::cos(angle_), std::sin(angle_), 0.0};
    const Point across{-std::sin(angle_), std::cos(angle_), 0.0};
    Point start = At(&reference_);
    // TextExternalJustify centres the value text alone, so the column's width has to be allowed
    // for here. With a value 30 wide and a column of 12, the start moves back 6: the value spans
    // -21 to 9, the column 9 to 21, and the whole is centred on the reference.
    if ((code & 3) == 1) {
        start = start - along * (columnWidth / 2.0);
    } else if ((code & 3) == 2) {
        start = start - along * columnWidth;
    }
    // The column is centred on the value's mid-height and sticks out by dh / 2 at both ends. Bit 8
    // stands the block on the reference, so it is raised by that much; without bits 8 and 4 it
    // hangs below and is lowered.
    if (code & 8) {
        start = start + across * (dh / 2.0);
    } else if (!(code & 4)) {
        start = start - across * (dh / 2.0);
    }
    SetTextAnchor(main_, start);
    TextExternalJustify(main_, code);
    if (upper_) {
        // The middle of the value text's right edge. It can be read only once the value text is
        // anchored and justified, as that moves its corner vertices.
        const Point right = Midpoint(At(GraphicVertexAt(main_, 3)), At(GraphicVertexAt(main_, 4)));
        SetTextAnchor(upper_, right);
        if (lower_) {
            TextExternalJustify(upper_, 8);
            SetTextAnchor(lower_, right);
            TextExternalJustify(lower_, 0);
        } else {
            TextExternalJustify(upper_, 4);
        }
    }
    ComputeBox();
}

void DimTextBlock::MakeTolerances(double plus, double minus, uint32_t show, double factor, double height) {
    if (!show || !main_) {
        return;
    }
    const uint32_t colour = GraphicGetPenColor(main_);
    auto set = [&](Graphic* text, const std::string& string) {
        if (text) {
            TextSetVWHAEx(text, &reference_, 0.0, height * factor, angle_, string.c_str());
            GraphicSetPenColor(text, colour);
        }
    };
    // Different values fill both texts; equal values fill only the upper one and leave the lower
    // untouched. Both are written at the reference point, so they need Place afterwards.
    if (DoubleVsDouble(&plus, &minus) != 0) {
        set(upper_, "+" + NumberText(dimension_, plus, 79));
        set(lower_, "-" + NumberText(dimension_, minus, 78));
    } else {
        set(upper_, "\xB1" + NumberText(dimension_, plus, 79));
    }
}

// Works in axes turned with the text, where the box is a plain minimum and maximum, and then turns
// the corners back. At 90 degrees the point (0, 5) becomes x = 5, y = 0.
void DimTextBlock::ComputeBox() {
    if (!main_) {
        return;
    }
    const double c = std::cos(angle_);
    const double s = std::sin(angle_);
    double left = DBL_MAX, right = -DBL_MAX, bottom = DBL_MAX, top = -DBL_MAX;
    for (Graphic* text : {main_, upper_, lower_}) {
        // A text needs its anchor, vertex 0, and four corners, vertices 1 to 4, to count towards
        // the box.
        if (!text || GraphicVertexCount(text, 0, 0xFFFF) < 5) {
            continue;
        }
        for (int i = 1; i <= 4; ++i) {
            const Point p = At(GraphicVertexAt(text, i));
            const double x = p.x * c + p.y * s;
            const double y = -p.x * s + p.y * c;
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::min(bottom, y);
            top = std::max(top, y);
        }
    }
    // No text supplied corners, so the limits still hold their start values and the previous box
    // is kept.
    if (left > right) {
        return;
    }
    const double h = Height();
    left -= margin_;
    right += margin_;
    bottom -= 0.1 * h;
    top += 0.1 * h;
    // The sign of the trim picks the side: 2 lowers the top by 2, while -2 raises the bottom by 2.
    if (trim_ > 0.0) {
        top -= trim_;
    } else {
        bottom += -trim_;
    }
    const double z = reference_.z;
    auto back = [&](double x, double y) { return Point{x * c - y * s, x * s + y * c, z}; };
    // The fifth corner repeats the first, so the loops over edges i to i + 1 close the box without
    // wrapping the index.
    const Point corners[5] = {back(left, top), back(left, bottom), back(right, bottom), back(right, top),
                              back(left, top)};
    for (int i = 0; i < 5; ++i) {
        box_[i] = AsVertex(corners[i]);
    }
}

int DimTextBlock::ClipSegment(const Point& p, const Point& q, double& t0, double& t1) {
    ComputeBox();
    const Vertex a = AsVertex(p);
    const Vertex b = AsVertex(q);
    t0 = DBL_MAX;
    t1 = -DBL_MAX;
    for (int i = 0; i < 4; ++i) {
        double t = 0.0;
        double u = -1.0;
        const int32_t hit = SegmentsIntersection(&a, &b, &box_[i], &box_[i + 1], &t, &u);
        // A crossing beyond the ends of p to q counts too, as long as it lies on the box edge. A
        // segment from 0 to 10 inside a box from -10 to 20 thus gives t0 = -1 and t1 = 2 and is
        // still reported as covered.
        if (hit || (u >= 0.0 && u <= 1.0)) {
            t0 = std::min(t0, t);
            t1 = std::max(t1, t);
        }
    }
    return t0 <= 1.0 && t1 >= 0.0 ? 1 : 0;
}

int DimTextBlock::ClipArc(const Point& centre, double radius, double start, double end, double& low,
                          double& high) {
    ComputeBox();
    const Vertex c = AsVertex(centre);
    low = DBL_MAX;
    high = -DBL_MAX;
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        double angles[2] = {0.0, 0.0};
        const int32_t n = ArcSegmentIntersection(&c, radius, start, end, &box_[i], &box_[i + 1], &angles[0],
                                                 &angles[1]);
        for (int k = 0; k < n && k < 2; ++k) {
            double angle = angles[k];
            // Angles below the start belong to the next turn. For an arc starting at 350 degrees a
            // crossing at 10 becomes 370, so low and high stay in order along the arc. Without
            // crossings both keep their extreme start values, and the count must be checked first.
            if (angle < start) {
                angle += kTwoPi;
            }
            low = std::min(low, angle);
            high = std::max(high, angle);
        }
        count += n;
    }
    return count;
}

void DimTextBlock::SplitAtBox(Graphic* graphic) {
    if (!graphic) {
        return;
    }
    const uint8_t kind = GraphicGetFields(graphic)->kind;
    if (kind == GK_DATA || kind == GK_EED) {
        return;
    }
    ComputeBox();
    if (kind == GK_GROUP) {
        // The vertices are collected first so that those inserted below are not visited and split
        // again.
        std::vector<Vertex*> ring;
        Vertex* cursor = nullptr;
        for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF); v;
             v = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF)) {
            ring.push_back(v);
        }
        for (std::size_t i = 1; i < ring.size(); ++i) {
            Vertex* from = ring[i - 1];
            Vertex* to = ring[i];
            if (!(to->flags & VF_PEN_DOWN)) {
                continue;
            }
            const Point q = At(from);
            const Point v = At(to);
            double t0 = 0.0, t1 = 0.0;
            ClipSegment(q, v, t0, t1);
            if (!(t1 > t0 && t0 <= 1.0 && t1 >= 0.0)) {
                continue;
            }
            Vertex* after = from;
            // With t0 = 0.4 and t1 = 0.6 on a segment from 0 to 10, the pen draws to 4, moves up
            // to 6 and draws on to 10. A start inside the box needs no entry vertex.
            if (t0 > 0.0) {
                const Vertex entry = AsVertex(q + (v - q) * t0, static_cast<uint16_t>(to->flags | VF_PEN_DOWN));
                after = GraphicVertexInsert(graphic, from, &entry);
                if (!after) {
                    return;
                }
            }
            if (t1 < 1.0) {
                const Vertex exit = AsVertex(q + (v - q) * t1, static_cast<uint16_t>(to->flags & ~VF_PEN_DOWN));
                if (!GraphicVertexInsert(graphic, after, &exit)) {
                    return;
                }
            } else {
                // The segment ends inside the box, so its own end vertex becomes the move.
                SetPenDown(to, false);
            }
        }
    }
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(graphic, &cursor, 0, GF_NORMAL); child;
         child = GraphicNext(graphic, &cursor, 0, GF_NORMAL)) {
        SplitAtBox(child);
    }
}

void DimTextBlock::HideIfOverlapping(Graphic* graphic) {
    if (!graphic) {
        return;
    }
    ComputeBox();
    bool inside = false;
    Vertex* cursor = nullptr;
    for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF); v && !inside;
         v = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF)) {
        // The box is tested as two triangles sharing the diagonal from corner 0 to corner 2. Only
        // vertices are tested, so an edge that merely passes through the box does not hide the
        // graphic.
        inside = VertexInTriangle(v, &box_[0], &box_[1], &box_[2]) || VertexInTriangle(v, &box_[2], &box_[3], &box_[4]);
    }
    if (!inside) {
        return;
    }
    cursor = nullptr;
    for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF); v;
         v = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF)) {
        SetFlags(v, 0, VF_PEN_DOWN | VF_LINK);
    }
    GraphicSetBrushStyle(graphic, 0);
}

} // namespace kddim
