/*
 * Gives the curve tools their prompt texts, tolerant comparison, angle arithmetic and vertex
 * handling, mostly as thin layers over the engine. Apart from the one-time string registration no
 * state is kept here. OutOfMemory speaks about engine calls made before it, so it belongs directly
 * after the work it is to judge. Helpers that build something return null on failure, and the
 * vertices they hand out belong to the graphic.
 */
#include "Tools/Draw/CurveToolSupport.h"

#include <iterator>
#include <utility>

#include "kddb/Draw.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Vertex.h"
#include "platform/HostServices.h"
#include "platform/Resources.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/Tool.h"
#include "Tools/Core/ToolStrings.h"

namespace curvetools {

namespace {

// Some ids carry the same words, such as 28677 and 28679. Tools look a text up by id, so merging
// such rows would leave an id without its text. The two Finish rows hold a long and a short text
// divided by a newline, and that layout has to stay.
const platform::StringResource kCurveToolStrings[] = {
    {28676, "Define the center point of the arc or circle"},
    {28677, "Define a second point on the arc or circle's circumference"},
    {28678, "Define the first point on the arc or circle"},
    {28679, "Define a second point on the arc or circle's circumference"},
    {28680, "Define a third point on the arc or circle's circumference"},
    {28693, "Define the first point of the construction line"},
    {28694, "Define the second point of the construction line"},
    {28695, "Define the position of the vertical construction line"},
    {28696, "Define the position of the horizontal construction line"},
    {28699, "Define an arc to make tangent to"},
    {28706, "Define the start angle of the arc"},
    {28707, "Define the end angle of the arc"},
    {28708, "Define the MAJOR radius point"},
    {28709, "Define the minor radius"},
    {28710, "Define the first corner of the ellipse box"},
    {28711, "Define the second corner of the ellipse box"},
    {28712, "Define the start point of the arc"},
    {28713, "Define the end point of the arc"},
    {28714, "Define the middle point of the arc"},
    {28725, "Define the center point of the circles"},
    {28726, "Define the radius of the circle"},
    {28735, "Pick an arc"},
    {28736, "Choose the tangent"},
    {28776, "Click next to an arc"},
    {28777, "Resize the circle and click to set the radius"},
    {28778, "Drag the circle and click to set it's position"},
    {28779, "Define start angle"},
    {28780, "Click next to a line"},
    {28781, "Resize the circle and click to set the radius"},
    {28782, "Drag the circle and click to set it's position"},
    {28783, "Define start angle"},
    {28789, " Click next to an arc"},
    {28790, " Resize the tangent and click to set it's length"},
    {28791, " Drag the tangent and click to set it's position"},
    {28797, "Define end angle"},
    {28798, "Define end angle"},
    {28799, "Click next to a line"},
    {28800, "Resize the circle and click to set the radius"},
    {28801, "Drag the circle and click to set it's position"},
    {28802, "Click next to an arc"},
    {28803, "Resize the circle and click to set the radius"},
    {28804, "Drag the circle and click to set it's position"},
    {28807, "Pick first circle/arc"},
    {28808, "Pick second circle/arc"},
    {28809, "Pick third circle/arc"},
    {28812, "Pick first circle/arc"},
    {28813, "Pick second circle/arc"},
    {28814, "Pick third circle/arc"},
    {28815, "Choose starting angle"},
    {28816, "Choose end angle"},
    {28830, "Click on the construction lines or circle to delete"},
    {28935, "This circle has already been picked."},
    {28936, "Tangent circle/arc doesn't have valid tangency points."},
    {28937, "Tangent circle/arc doesn't exist."},
    {37010, "Finish the creation of construction lines\nFinish\n\n"},
    {37034, "Finish the current sequence\nFinish\n\n"},
};

} // namespace

void RegisterCurveToolStrings() {
    // The static's initialiser runs on the first call alone, so any number of callers may ask for
    // registration and the table is still entered once.
    static const bool registered = [] {
        RegisterToolStrings();
        platform::RegisterStringResources(kToolStringModule, kCurveToolStrings, std::size(kCurveToolStrings));
        return true;
    }();
    (void)registered;
}

void Beep() {
    platform::Host().Beep(platform::kMbIconExclamation);
}

bool OutOfMemory() {
    return KDDBResult(1) == RESULT_OUT_OF_MEMORY;
}

// The parameters are copies because the engine's comparison takes addresses; its result of 0 means
// equal.
bool Same(double a, double b) {
    return DoubleVsDouble(&a, &b) == 0;
}

Vertex* AddVertex(Graphic* graphic, double x, double y) {
    Vertex* v = VertexNewEx(x, y, 0);
    if (!v)
        return nullptr;
    Vertex* added = GraphicVertexAdd(graphic, v);
    // The graphic hands back a vertex of its own, so the temporary one is disposed whether or not
    // the add succeeded.
    VertexDispose(&v);
    return added;
}

// Keeps the vertex's z, and ignores a null so that callers need not check whether the vertex
// exists yet.
void MoveVertex(Vertex* v, double x, double y) {
    if (v)
        VertexSet(v, x, y, v->z);
}

int IdForStep(int step, std::initializer_list<int> ids) {
    int id = 0, i = 0;
    for (int value : ids) {
        // The id is stored before the step is compared, which is what makes the last one stick:
        // with ids 10, 20, 30 step 1 gives 20 and step 7 gives 30. An empty list gives 0.
        id = value;
        if (i++ == step)
            break;
    }
    return id;
}

// From 3 pi / 2 to pi / 2 the difference is -pi, and one added turn gives pi. Equal angles give 0,
// while a difference of exactly 2 pi is kept, so a full turn and an empty one stay distinct.
double Sweep(double start, double end) {
    double s = end - start;
    while (s < 0.0)
        s += kTwoPi;
    while (s > kTwoPi)
        s -= kTwoPi;
    return s;
}

double AngleOf(double dx, double dy) {
    // A negative zero passes this test too; atan2(0, -0.0) would otherwise answer pi for an offset
    // of no length.
    return (dx == 0.0 && dy == 0.0) ? 0.0 : std::atan2(dy, dx);
}

double Sign(double value) {
    return value > 0.0 ? 1.0 : (value < 0.0 ? -1.0 : 0.0);
}

Graphic* NewGuideLine(Drawing* drawing, double x1, double y1, double x2, double y2, Vertex** end) {
    *end = nullptr;
    Graphic* line = GraphicNewEx(GK_GROUP, nullptr, 1);
    if (!line)
        return nullptr;
    GraphicAttach(line, drawing);
    SetAuxiliaryPen(line, drawing);
    // The end vertex is asked for only after the first was added, so a failure of either leaves
    // *end null and the half-built line is disposed.
    if (!AddVertex(line, x1, y1) || !(*end = AddVertex(line, x2, y2))) {
        GraphicDispose(&line);
        return nullptr;
    }
    return line;
}

void DrawIn(Viewport* viewport, Graphic* graphic, int mode) {
    if (viewport && graphic)
        GraphicDrawEx2(graphic, nullptr, viewport, mode, 1);
}

} // namespace curvetools
