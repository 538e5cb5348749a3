// Small pieces the creation tools of this folder share: vertices added to and moved in a graphic
// under construction, the engine's out-of-memory report, the regen method of a custom entity by
// name, the tool's drawing variables and the property styles of the plug-ins' entities.
#pragma once

#include <cstdint>

#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"
#include "Tools/Core/Tool.h"

namespace drawtools {

inline bool OutOfMemory() {
    return KDDBResult(1) == RESULT_OUT_OF_MEMORY;
}

// A copy of a vertex at (x, y, 0) appended to the graphic; null when memory ran out.
inline Vertex* AddVertex(Graphic* graphic, double x, double y) {
    Vertex* v = VertexNewEx(x, y, 0);
    if (!v)
        return nullptr;
    Vertex* added = GraphicVertexAdd(graphic, v);
    VertexDispose(&v);
    return added;
}

inline void Move(Vertex* v, double x, double y) {
    VertexSet(v, x, y, v->z);
}

// The id of the loaded regen method of that name in the current App; 0 when it is not loaded.
inline uint16_t RegenMethodNamed(const char* name) {
    App* app = AppGetCurrentApp();
    return app ? static_cast<uint16_t>(RegenMethodFromName(app, name)) : 0;
}

inline Table* DrawingVariables(Drawing* drawing) {
    return drawing ? DrawingGetTable(drawing, "_DrawingDefaults_") : nullptr;
}

// Variable ids of the drawing variables the tools keep.
enum : uint16_t {
    kVarPolySides = 20639,
    kVarExternalJustify = 20643,
    kVarSplineType = 20646,
    kVarPointType = 20648,
    kVarTextFormat = 20661,
};

// Writes a drawing variable that the entities of a method take when their properties are filled,
// and fills the method's entry of the drawing's current default style tree from the variables again:
// new graphics take their method's properties from that entry.
inline void WriteEntityVariable(Drawing* drawing, uint16_t variableId, int value, uint16_t method) {
    if (!drawing)
        return;
    TableSetIntVar(DrawingVariables(drawing), variableId, value);
    App* app = AppGetCurrentApp();
    Graphic* tree = DrawingGetDefaultTree(drawing);
    if (!app || !tree || !method)
        return;
    Graphic* cursor = nullptr;
    for (Graphic* g = GraphicFirst(tree, &cursor, 0, 0xFFFFFFFFu); g; g = GraphicNext(tree, &cursor, 0, 0xFFFFFFFFu)) {
        if (GraphicGetFields(g)->regenMethod == method) {
            RegenMethodSetDefaults(app, method, g, drawing);
            break;
        }
    }
}

inline const PropertyStyleDescriptor kDoubleLineStyle{"DoubleLine Properties", GK_GROUP};
inline const PropertyStyleDescriptor kCurveStyle{"Curve Properties", GK_GROUP};
inline const PropertyStyleDescriptor kPointStyle{"Point Properties", GK_GROUP};
inline const PropertyStyleDescriptor kTextStyle{"Text Properties", GK_TEXT};

} // namespace drawtools
