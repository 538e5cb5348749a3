// Small geometric functions the creation and editing tools share, the arc setters that honour the
// drawing's angular direction, the arrow glyph of drag feedback. Only x and y are used; a function
// that makes a vertex answers a new vertex the caller disposes, or null with the engine's last
// result 2 (no solution) or 1 (out of memory).
#pragma once

#include "kddb/KddbRecords.h"

// a x + b y + c = 0 through P1 and P2 (positive to the left of P1 -> P2); 0 when the points coincide.
int LineCoefficients(const Vertex* p1, const Vertex* p2, double* a, double* b, double* c);
Vertex* IntersectLines(const Vertex* p1, const Vertex* p2, const Vertex* p3, const Vertex* p4);
// 0 degenerate, 1 neither segment straddles the other's line, 2 one does, 3 both (they cross).
int ClassifySegmentPair(const Vertex* a, const Vertex* b, const Vertex* c, const Vertex* d);
// A or B, whichever is farther from P (B on a tie).
Vertex* FartherEnd(const Vertex* p, Vertex** a, Vertex** b);
Vertex* EndOnPickSide(const Vertex* a, const Vertex* b, Vertex** c, Vertex** d, double px, double py,
                      const Vertex* p);
int ChooseCornerEnds(double px, double py, const Vertex* p, Vertex* a, Vertex* b, Vertex* c, Vertex* d,
                     Vertex** endAB, Vertex** endCD);
// The index of the first segment from a vertex equal to V1 to the next, equal to V2; -1 when none.
int FindSegmentIndex(Graphic* graphic, const Vertex* v1, const Vertex* v2);
double CosAngleAtVertex(const Vertex* p, const Vertex* q, const Vertex* r);
double Cross2D(const Vertex* a, const Vertex* o, const Vertex* b);
Vertex* FootOfPerpendicular(const Vertex* a, const Vertex* b, const Vertex* p);

Vertex* EllipsePointTowards(Graphic* arc, const Vertex* p);
Vertex* EllipsePointAtAngle(Graphic* arc, double angle);
Vertex* EllipseNormalAt(Graphic* arc, const Vertex* p);
int EllipseTangentLine(Graphic* arc, const Vertex* p, double* a, double* b, double* c);
int IsAngleOnArc(Graphic* arc, double angle);
int IsPointOnArcSweep(Graphic* arc, const Vertex* point);
double EllipseParamToAngle(Graphic* arc, double t);

// The engine's arc setters with start and end exchanged when the drawing's $ANGDIR is clockwise.
int ArcSetXYRSEDirected(Graphic* arc, double x, double y, double z, double radius, double start, double end,
                        Drawing* drawing);
int ArcSetXYRRSEDirected(Graphic* arc, double x, double y, double z, double major, double minor, double start,
                         double end, Drawing* drawing);
int ArcSetXYRRSERotDirected(Graphic* arc, double x, double y, double z, double major, double minor,
                            double start, double end, double rotation, Drawing* drawing);

// A group of a tick, a shaft and a filled head: one unit long along +x from the origin.
Graphic* BuildArrowMarker(double tickLength, double headHalfAngle, double headLength);
