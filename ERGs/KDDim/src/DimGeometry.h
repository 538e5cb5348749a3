// Small vector arithmetic for the dimension regens: points as three doubles, read from and written
// to engine vertices.
#pragma once

#include "kddb/KddbRecords.h"
#include "kddb/Vertex.h"

#include <cmath>

namespace kddim {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kTiny = 1e-7;

struct Point {
    double x = 0.0, y = 0.0, z = 0.0;

    Point operator+(const Point& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Point operator-() const { return {-x, -y, -z}; }
    Point operator*(double k) const { return {x * k, y * k, z * k}; }
    Point operator/(double k) const { return {x / k, y / k, z / k}; }
};

inline Point operator*(double k, const Point& p) {
    return p * k;
}

inline Point At(const Vertex* v) {
    return v ? Point{v->x, v->y, v->z} : Point{};
}

// A free vertex at the point (flags as the engine's default), for calls that take vertices.
inline Vertex AsVertex(const Point& p, uint16_t flags = VF_DEFAULT) {
    Vertex v{};
    v.flags = flags;
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    return v;
}

inline void Put(Vertex* v, const Point& p) {
    if (v) {
        VertexSet(v, p.x, p.y, p.z);
    }
}

// The same point in x and y, keeping the vertex's own z.
inline void PutXY(Vertex* v, const Point& p) {
    if (v) {
        VertexSet(v, p.x, p.y, v->z);
    }
}

inline double Dot(const Point& a, const Point& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline double DotXY(const Point& a, const Point& b) {
    return a.x * b.x + a.y * b.y;
}
inline double Length(const Point& p) {
    return std::sqrt(Dot(p, p));
}
inline double LengthXY(const Point& p) {
    return std::hypot(p.x, p.y);
}
inline Point Midpoint(const Point& a, const Point& b) {
    return (a + b) * 0.5;
}

// Vertex flag words: the bits to set and the bits to clear.
inline void SetFlags(Vertex* v, uint16_t set, uint16_t clear) {
    prVertexSetSomeFlags(v, set, static_cast<uint16_t>(clear | set));
}
inline void SetPenDown(Vertex* v, bool down) {
    SetFlags(v, down ? VF_PEN_DOWN : 0, VF_PEN_DOWN);
}

} // namespace kddim
