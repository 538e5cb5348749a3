// Regions: areas of device pixels for clipping.
#include "platform/GdiObjects.h"

#include <QPolygon>

#include <algorithm>

namespace platform {

namespace {

// Accepts the edges in either order. Right and bottom are exclusive, hence the QSize form: edges 2
// and 5 give 3 pixels, while a QRect built from two corner points would count 4. Equal edges give
// an empty rectangle.
QRect NormalisedRect(int left, int top, int right, int bottom) {
    if (left > right) {
        std::swap(left, right);
    }
    if (top > bottom) {
        std::swap(top, bottom);
    }
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

QPolygon ToPolygon(const std::vector<Point>& points) {
    QPolygon polygon;
    polygon.reserve(qsizetype(points.size()));
    for (const Point& p : points) {
        polygon.append(QPoint(p.x, p.y));
    }
    return polygon;
}

Qt::FillRule ToFillRule(FillMode mode) {
    return mode == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill;
}

} // namespace

RegionKind Region::KindOfArea() const {
    if (region_.isEmpty()) {
        return RegionKind::Null;
    }
    // A single rectangle is simple; an L shape needs at least two and is complex.
    return region_.rectCount() == 1 ? RegionKind::Simple : RegionKind::Complex;
}

Rect Region::Box() const {
    QRect r = region_.boundingRect();
    if (r.isEmpty()) {
        return {};
    }
    // QRect::right() is the last column inside, so the exclusive edge is built from left plus
    // width: columns 2 to 4 give a right edge of 5.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

RegionPtr CreateRectRegion(int left, int top, int right, int bottom) {
    return std::make_shared<Region>(QRegion(NormalisedRect(left, top, right, bottom)));
}

RegionPtr CreateEllipticRegion(int left, int top, int right, int bottom) {
    return std::make_shared<Region>(QRegion(NormalisedRect(left, top, right, bottom), QRegion::Ellipse));
}

RegionPtr CreatePolygonRegion(const std::vector<Point>& points, FillMode mode) {
    // Fewer than three points enclose nothing; the caller gets an empty region, not a null
    // pointer.
    if (points.size() < 3) {
        return std::make_shared<Region>();
    }
    return std::make_shared<Region>(QRegion(ToPolygon(points), ToFillRule(mode)));
}

RegionPtr CreatePolyPolygonRegion(const std::vector<std::vector<Point>>& polygons, FillMode mode) {
    if (mode == FillMode::Alternate) {
        // Alternate filling over all the polygons together: a pixel is inside when an odd number of
        // them covers it.
        QRegion area;
        for (const auto& points : polygons) {
            if (points.size() >= 3) {
                area ^= QRegion(ToPolygon(points), Qt::OddEvenFill);
            }
        }
        return std::make_shared<Region>(area);
    }
    // Winding over all the polygons: build one polygon of all outlines, each closed back to its start
    // and joined through a common point, so that the connecting edges cancel out.
    QPolygon all;
    // The first point of the first usable outline serves as the common point for all of them.
    QPoint anchor;
    bool first = true;
    for (const auto& points : polygons) {
        if (points.size() < 3) {
            continue;
        }
        QPolygon polygon = ToPolygon(points);
        if (first) {
            anchor = polygon.first();
            first = false;
        }
        // A triangle adds six points: the anchor, its three corners, its first corner again and
        // the anchor. The link to the anchor is walked once each way, so its winding adds up to
        // zero. Two overlapping outlines of the same direction give 2 in the overlap, which is
        // inside; opposite directions give 0, a hole.
        all.append(anchor);
        all += polygon;
        all.append(polygon.first());
        all.append(anchor);
    }
    return std::make_shared<Region>(all.size() >= 3 ? QRegion(all, Qt::WindingFill) : QRegion());
}

RegionKind CombineRegion(Region& dest, const Region& a, const Region* b, RegionCombine op) {
    // Only Copy can do without a second region. On an error dest keeps its old area.
    if (op != RegionCombine::Copy && b == nullptr) {
        return RegionKind::Error;
    }
    switch (op) {
    case RegionCombine::And:
        // The operator builds a new region before SetArea stores it, so dest may be the same
        // object as a or b.
        dest.SetArea(a.Area() & b->Area());
        break;
    case RegionCombine::Or:
        dest.SetArea(a.Area() | b->Area());
        break;
    case RegionCombine::Xor:
        dest.SetArea(a.Area() ^ b->Area());
        break;
    case RegionCombine::Diff:
        dest.SetArea(a.Area() - b->Area());
        break;
    case RegionCombine::Copy:
        dest.SetArea(a.Area());
        break;
    default:
        return RegionKind::Error;
    }
    return dest.KindOfArea();
}

} // namespace platform
