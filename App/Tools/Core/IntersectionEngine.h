// The intersection engine: the points where two graphics cross, each handed to a callback. Segments,
// circular arcs and ellipses in x and y; groups, polylines and block insertions are walked down to
// them. Nothing is kept between calls; every vertex and copy made during a walk is freed before it
// returns.
#pragma once

#include "kddb/KddbRecords.h"

// Receives one crossing point (valid only during the call) and the user data; 0 ends the walk.
typedef int (*IntersectionCallback)(Vertex* vertex, void* userData);

// The number of points reported; 0 for a null graphic or graphics of two drawings.
int IntersectGraphics(Graphic* graphic1, Graphic* graphic2, IntersectionCallback callback, void* userData,
                      int includeHidden);

// 1 and the point (two doubles) when the finite segments (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4) cross.
int SegmentIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                        double* point);
// 1 and the point where the two infinite lines cross; 0 when they are parallel.
int LineLineIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                         double y4, double* point);
// The real roots of a x^2 + b x + c (a != 0): 0, 1 (a double root, in both outputs) or 2.
int SolveQuadratic(double a, double b, double c, double* root1, double* root2);
// The finite segment against the arc (or ellipse) in its sweep: bit 0 point 1 (two doubles) is a
// crossing, bit 1 point 2 is.
int SegmentArcIntersectionParams(double x1, double y1, double x2, double y2, Graphic* arc, double* point1,
                                 double* point2);

// The line through the first segment of graphic 1 against every segment of graphic 2.
int IntersectSegmentWithPolyline(Graphic* graphic1, Graphic* graphic2, IntersectionCallback callback,
                                 void* userData, int includeHidden);
// Every segment of graphic 1 against every segment of graphic 2.
int IntersectPolylines(Graphic* graphic1, Graphic* graphic2, IntersectionCallback callback, void* userData,
                       int includeHidden);
// Every segment of the polyline against the arc.
int IntersectPolylineArc(Graphic* polyline, Graphic* arc, IntersectionCallback callback, void* userData,
                         int includeHidden);
// The infinite line through the polyline's first segment against the arc.
int IntersectSegmentWithArc(Graphic* polyline, Graphic* arc, IntersectionCallback callback, void* userData,
                            int includeHidden);
// Two arcs, circles or ellipses, by marching along arc 2: at most 4 points, in order along arc 2.
int IntersectArcs(Graphic* arc1, Graphic* arc2, IntersectionCallback callback, void* userData);
// The points of the arc whose tangents pass through (x, y): the count, 0 when the point is inside,
// -1 on failure (engine result 2 for a degenerate arc, 1 out of memory).
int TangentPointsFromPoint(double x, double y, Graphic* arc, IntersectionCallback callback, void* userData);
