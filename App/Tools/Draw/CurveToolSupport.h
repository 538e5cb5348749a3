// Small helpers the arc, circle, ellipse, tangent and construction tools share: engine result tests,
// vertices added to a graphic, arc sweeps and pointer angles, the prompt texts of these tools and
// the factory that makes them by command id.
#pragma once

#include <cmath>
#include <initializer_list>

#include "kddb/KddbRecords.h"

class CTool;

namespace curvetools {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;
inline constexpr double kOneOverTwoPi = 0.15915494309189535;
inline constexpr double kOneOverPi = 0.3183098861837907;

void Beep();
// The engine's last result is out of memory.
bool OutOfMemory();
// The engine's approximate comparison: the two doubles are the same.
bool Same(double a, double b);
// A vertex at (x, y, 0) appended to the graphic; the graphic's own vertex, or null.
Vertex* AddVertex(Graphic* graphic, double x, double y);
void MoveVertex(Vertex* v, double x, double y);
// The id of the list for the step; the last one serves every later step.
int IdForStep(int step, std::initializer_list<int> ids);
// End minus start brought into [0, 2 pi].
double Sweep(double start, double end);
// atan2 of the offset, 0 when both parts are 0.
double AngleOf(double dx, double dy);
// +1, -1, and 0 for a zero.
double Sign(double value);
// An auxiliary two-vertex line from (x1, y1) to (x2, y2); its end vertex into *end. Null when out of memory.
Graphic* NewGuideLine(Drawing* drawing, double x1, double y1, double x2, double y2, Vertex** end);
// Draws the graphic in the draw mode (4 XOR, 1 normal, 2 selected, 3 invalidate) when there is a viewport.
void DrawIn(Viewport* viewport, Graphic* graphic, int mode);
// Registers the prompts and messages of these tools in the editor's string table.
void RegisterCurveToolStrings();

} // namespace curvetools

// The arc, circle, ellipse, tangent-line and construction tools by command id; null for other ids.
CTool* CreateCurveTool(int commandId);
