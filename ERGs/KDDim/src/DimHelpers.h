// What the dimension regens share: making and finding their generated children, the geometric
// helpers that place and hide the children's vertices, the arrowhead builder, and the value text.
#pragma once

#include "DimGeometry.h"

#include "kddb/KddbTypes.h"

#include <initializer_list>
#include <string>

namespace kddim {

class DimTextBlock;

// Vertex flags of the helpers.
enum : uint16_t {
    kChildLineSet = 0x10 | 0x20 | 0x40,
    kChildLineClear = VF_PEN_DOWN | 0x80,
};

// A new generated child of the dimension (kind 11 lines, 2 arcs, 6 texts), or null.
Graphic* DimNewChild(Graphic* dimension, uint8_t kind);
// A new generated line child with count vertices at the origin, carrying the child-line flags,
// every vertex after the first pen-down; null when it cannot be made.
Graphic* DimNewLine(Graphic* dimension, uint32_t count);

// The tolerance texts a regen shows: the upper one while show is set, the lower one too when the
// plus and minus tolerances differ; new generated children, or null.
void DimNewTolerances(Graphic* dimension, uint32_t show, double plus, double minus, Graphic*& upper,
                      Graphic*& lower);
// Marks the extents of the dimension and of each of its children (null ones skipped) for
// recomputation.
void DimMarkExtentsDirty(Graphic* dimension, std::initializer_list<Graphic*> children);
// Gives every vertex of the graphic the child-line flags.
void DimSetChildVertexFlagsOfAll(Graphic* graphic);

// The text's place from the text point the user may have moved and the placed text point of the
// last regen: both follow the automatic point when they are equal; otherwise the placed point does
// and the text stays at the text point. The place of the text.
Point DimTextPlace(Vertex* textPoint, Vertex* placedPoint, const Point& automatic);

// 1 when the point lies inside the text graphic's box (an odd number of the fan's triangles hold
// it); 0 when either is missing, the graphic is no text or has fewer than 5 vertices.
int DimPointInTextBox(const Vertex* point, Graphic* text);
// 1 as soon as one of the graphic's vertices lies inside the text's box.
int DimAnyVertexInTextBox(Graphic* graphic, Graphic* text);
// The child keeps its vertices and draws nothing: no pen-down bits, no brush.
void DimHidePolyline(Graphic* graphic);
// Deletes and frees the first vertices while the graphic has more than count.
void DimTrimVertices(Graphic* graphic, uint32_t count);
// The flags of a generated line's vertex: 0x01 and 0x80 cleared, 0x10, 0x20 and 0x40 set.
void DimSetChildVertexFlags(Vertex* vertex);
// Places the two-vertex line from p moved by offset towards q to q moved on by extension; a line
// whose offset passes its end collapses to its start. Returns 1.
int DimSetExtensionLine(Graphic* line, const Point& p, const Point& q, double offset, double extension);
// Exchanges the coordinates of two vertices; 0 when either is missing.
int DimSwapVertices(Vertex* a, Vertex* b);
// The angle a chord of the length subtends in a circle of the radius; 0 when the chord does not fit.
double DimChordAngle(double radius, double chord);
// The vertex at distance d from the centre in direction t (x and y; z unchanged).
void DimSetPolarPoint(Vertex* vertex, const Point& centre, double distance, double angle);
// The value rounded to the step (halves upwards); the step is snapped for fractional units.
double DimRoundValue(double value, double step, Table* variables);
// The step snapped to the drawing's fraction (1 / 2^precision) in fractional linear systems.
double DimSnapStepToFraction(Table* variables, double step);
// Gives every vertex of the generated graphics of the tree the flag 0x10.
void DimMarkGenerated(Graphic* graphic);

// Arrowheads: the style numbers of $DIMBLK1 and $DIMBLK2.
enum ArrowStyle : uint32_t {
    kArrowNone = 0,
    kArrowFilled15 = 1,
    kArrowOpen15 = 2,
    kArrowClosed15 = 3,
    kArrowFilled30 = 4,
    kArrowOpen30 = 5,
    kArrowClosed30 = 6,
    kArrowFilled45 = 7,
    kArrowOpen45 = 8,
    kArrowClosed45 = 9,
    kArrowTick = 10,
};
constexpr bool IsFilledArrow(uint32_t style) {
    return style == kArrowFilled15 || style == kArrowFilled30 || style == kArrowFilled45;
}
constexpr bool IsTickOrNone(uint32_t style) {
    return style == kArrowTick || style == kArrowNone;
}
// The length an arrowhead of the style takes from the line: the size, 0 for no arrowhead.
constexpr double DimArrowAllowance(double size, uint32_t style) {
    return style != kArrowNone ? size : 0.0;
}
// Gives the graphic exactly count vertices (surplus taken from the front), all at the point, with
// 0x01, 0x40 and 0x80 cleared and 0x10 and 0x20 set; returns count.
uint32_t DimSetAllVertices(Graphic* graphic, uint32_t count, const Point& point);
// Builds the arrowhead of the style at the tip, pointing from the tail; with sizeCheck an
// arrowhead longer than two thirds of the line is reduced to its tip. Returns the point where the
// dimension line should end.
Point DimBuildArrowhead(Graphic* arrowhead, const Point& tail, const Point& tip, double size, uint32_t style,
                        double tickExtension, int sizeCheck);
// Paints an arrowhead's pen and brush in the colour.
void DimColourArrowhead(Graphic* arrowhead, uint32_t colour);
// Keeps the arrowhead built with the style out of the text: a filled one goes whole when it
// touches the text box, any other loses the parts inside it.
void DimClipArrowhead(DimTextBlock& block, Graphic* arrowhead, uint32_t style);

// The value text of a dimension.
enum class ValueKind { Linear, Angular };
// The shown number: a length times $DIMLFAC, an angle (radians) in degrees, rounded with $DIMRND.
double DimShownValue(Graphic* dimension, double measured, ValueKind kind);
// The text the dimension shows: its own text when it has one, else the prefix and the shown
// number as $DIMAUN selects (the degree sign after an angle in plain numbers).
std::string DimValueText(Graphic* dimension, double shown, ValueKind kind, const char* prefix = "");

} // namespace kddim
