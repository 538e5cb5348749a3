/*
 * Holds the in-memory values of a reference grid and moves them to and from the drawing's variable
 * table. A kind selects a block of variable ids, and reading and writing both go through that same
 * mapping, so the two stay symmetrical. Reading overwrites only what the table supplies, so
 * defaults or earlier values set beforehand serve as fallbacks. Angles are radians in memory and
 * degrees in the table, converted at this boundary.
 */
#include "Model/GridSettings.h"

#include <cmath>

#include "kddb/Drawing.h"
#include "kddb/KddbRecords.h"
#include "kddb/LineStyle.h"
#include "kddb/Variables.h"

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr uint16_t kGridTypeVariable = 20599;

// The variables of one kind, in the order of the engine's table.
struct GridVariables {
    uint16_t style, step, frequencyX, frequencyY, offset, minorX, minorY, divisionsX, divisionsY, colourMajor,
        colourMinor, origin, baseAngle;
};

// Numbers the fields consecutively from the first id of the kind's block, so the order of the
// pointer array is the mapping itself: moving an entry would read and write the wrong variables.
// For polar, style is 20613, step 20614 and baseAngle 20625, just before the isometric block at
// 20626. Any kind other than polar or isometric gets the orthogonal block.
GridVariables VariablesOfKind(int32_t kind) {
    const uint16_t first = kind == kGridPolar ? 20613 : kind == kGridIsometric ? 20626 : 20600;
    GridVariables ids{};
    uint16_t* fields[] = {&ids.style,      &ids.step,       &ids.frequencyX,  &ids.frequencyY, &ids.offset,
                          &ids.minorX,     &ids.minorY,     &ids.divisionsX,  &ids.divisionsY, &ids.colourMajor,
                          &ids.colourMinor, &ids.origin,    &ids.baseAngle};
    uint16_t id = first;
    for (uint16_t* field : fields)
        *field = id++;
    return ids;
}

Table* VariablesOf(Drawing* drawing) {
    return drawing != nullptr ? DrawingGetTable(drawing, "_DrawingDefaults_") : nullptr;
}

// Leaves the caller's value untouched when the table call returns 0, so a field keeps what it held
// before.
void ReadInt(Table* table, uint16_t id, int32_t* value) {
    int32_t read = 0;
    if (TableGetIntVar(table, id, &read) != 0)
        *value = read;
}

void ReadPair(Table* table, uint16_t id, double* x, double* y) {
    Vertex v{};
    if (TableGetVertexVar(table, id, &v) != 0) {
        *x = v.x;
        *y = v.y;
    }
}

void WritePair(Table* table, uint16_t id, double x, double y) {
    Vertex v{};
    v.flags = VF_DEFAULT;
    v.x = x;
    v.y = y;
    TableSetVertexVar(table, id, &v);
}

} // namespace

// Fields are copied by hand, and the copy constructor relies on this too, so a new field must be
// added here or copies will lack it.
CGridSettings& CGridSettings::operator=(const CGridSettings& other) {
    kind = other.kind;
    style = other.style;
    reserved1 = other.reserved1;
    minorModeX = other.minorModeX;
    minorModeY = other.minorModeY;
    divisionsX = other.divisionsX;
    divisionsY = other.divisionsY;
    majorColour = other.majorColour;
    majorLineStyle = other.majorLineStyle;
    minorColour = other.minorColour;
    minorLineStyle = other.minorLineStyle;
    reserved2 = other.reserved2;
    originX = other.originX;
    originY = other.originY;
    baseAngle = other.baseAngle;
    stepX = other.stepX;
    stepY = other.stepY;
    offsetX = other.offsetX;
    offsetY = other.offsetY;
    skewAngle = other.skewAngle;
    skewTangent = std::tan(other.skewAngle);
    frequencyX = other.frequencyX;
    frequencyY = other.frequencyY;
    return *this;
}

void CGridSettings::SetDefaults(Drawing* drawing) {
    kind = kGridOrthogonal;
    style = kGridMarkers;
    reserved1 = 0;
    minorModeX = kGridSubdivide;
    minorModeY = kGridSubdivide;
    divisionsX = 4;
    divisionsY = 4;
    majorColour = 0xFF0000;
    minorColour = 0x00FF00;
    uint16_t lineStyle = 1;
    if (Table* styles = drawing != nullptr ? LineStyleGetHandle(drawing) : nullptr)
        if (TableEntryID continuous = LineStyleGetID(styles, "CONTINUOUS"); continuous != 0)
            lineStyle = static_cast<uint16_t>(continuous);
    majorLineStyle = lineStyle;
    minorLineStyle = lineStyle;
    reserved2 = 0;
    originX = originY = 0;
    baseAngle = 0;
    stepX = stepY = 1;
    offsetX = offsetY = 0;
    skewAngle = skewTangent = 0;
    frequencyX = frequencyY = 1;
}

void CGridSettings::ReadFromDrawing(Drawing* drawing, int32_t readKind) {
    Table* table = VariablesOf(drawing);
    if (table == nullptr)
        return;
    if (readKind == kGridKindFromDrawing) {
        // Stays orthogonal if the kind variable cannot be read.
        int32_t stored = kGridOrthogonal;
        TableGetIntVar(table, kGridTypeVariable, &stored);
        readKind = stored;
    }
    kind = readKind;
    const GridVariables ids = VariablesOfKind(kind);
    ReadInt(table, ids.frequencyX, &frequencyX);
    ReadInt(table, ids.frequencyY, &frequencyY);
    // Keeps the frequency at 1 or more, whether it came from the table or was already held; a
    // stored 0 becomes 1.
    if (frequencyX < 1)
        frequencyX = 1;
    if (frequencyY < 1)
        frequencyY = 1;
    ReadInt(table, ids.minorX, &minorModeX);
    ReadInt(table, ids.minorY, &minorModeY);
    ReadInt(table, ids.divisionsX, &divisionsX);
    ReadInt(table, ids.divisionsY, &divisionsY);
    const double angular = kind == kGridPolar ? kDegree : 1.0;
    // The current offset is turned into table units first, so a failed read converts back to about
    // the same value. For polar, a stored 15 becomes about 0.2618 radians.
    double x = offsetX / angular, y = offsetY;
    ReadPair(table, ids.offset, &x, &y);
    offsetX = x * angular;
    offsetY = y;
    ReadPair(table, ids.origin, &originX, &originY);
    // The base angle is in degrees for every kind, unlike the x values, which are angular only for
    // polar.
    double degrees = 0;
    if (TableGetNumericVar(table, ids.baseAngle, &degrees) != 0)
        baseAngle = degrees * kDegree;
    ReadInt(table, ids.colourMinor, &minorColour);
    ReadInt(table, ids.colourMajor, &majorColour);
    // x and y still hold the offset, so they must be reloaded from the step before the next read.
    x = stepX / angular;
    y = stepY;
    ReadPair(table, ids.step, &x, &y);
    stepX = x * angular;
    stepY = y;
    ReadInt(table, ids.style, &style);
}

// Only the set of the current kind is written, leaving those of the other kinds alone. The skew
// angle is neither written here nor read back.
void CGridSettings::WriteToDrawing(Drawing* drawing) const {
    Table* table = VariablesOf(drawing);
    if (table == nullptr)
        return;
    TableSetIntVar(table, kGridTypeVariable, kind);
    const GridVariables ids = VariablesOfKind(kind);
    // The inverse of the factor used when reading: a polar stepX of about 0.5236 radians is stored
    // as 30.
    const double angular = kind == kGridPolar ? 1 / kDegree : 1.0;
    TableSetIntVar(table, ids.frequencyX, frequencyX);
    TableSetIntVar(table, ids.frequencyY, frequencyY);
    TableSetIntVar(table, ids.minorX, minorModeX);
    TableSetIntVar(table, ids.minorY, minorModeY);
    TableSetIntVar(table, ids.divisionsX, divisionsX);
    TableSetIntVar(table, ids.divisionsY, divisionsY);
    WritePair(table, ids.offset, offsetX * angular, offsetY);
    WritePair(table, ids.origin, originX, originY);
    TableSetNumericVar(table, ids.baseAngle, baseAngle / kDegree);
    TableSetIntVar(table, ids.colourMinor, minorColour);
    TableSetIntVar(table, ids.colourMajor, majorColour);
    WritePair(table, ids.step, stepX * angular, stepY);
    TableSetIntVar(table, ids.style, style);
}
