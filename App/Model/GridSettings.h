// The settings of a drawing's reference grid, kept in the drawing's variables with one set of
// variables per kind (orthogonal, isometric, polar). For the polar kind the x values belong to the
// angle (radians here, degrees in the variables) and the y values to the radius.
#pragma once

#include <cstdint>

#include "kddb/KddbTypes.h"

enum GridKind : int32_t { kGridOrthogonal = 0, kGridIsometric = 1, kGridPolar = 2 };
// ReadFromDrawing with this kind reads the kind from $GRIDTYPE.
inline constexpr int32_t kGridKindFromDrawing = 3;

enum GridStyle : int32_t { kGridDots = 0, kGridMarkers = 1, kGridLines = 2 };

// Minor modes per axis.
enum GridMinorMode : int32_t { kGridNoMinor = 0, kGridSubdivide = 1, kGridOffsetLines = 2 };

class CGridSettings {
public:
    CGridSettings() { SetDefaults(); }
    CGridSettings(const CGridSettings& other) { *this = other; }
    // Copies every field; the skew tangent is made anew from the skew angle.
    CGridSettings& operator=(const CGridSettings& other);

    // The defaults; with a drawing the line styles are its "CONTINUOUS" style, else 1.
    void SetDefaults(Drawing* drawing = nullptr);
    // Reads the set of the kind (kGridKindFromDrawing: the kind in $GRIDTYPE); nothing without a drawing.
    void ReadFromDrawing(Drawing* drawing, int32_t readKind);
    // Writes $GRIDTYPE and the set of the kind (angles in degrees); line styles are not written.
    void WriteToDrawing(Drawing* drawing) const;

    int32_t kind;
    int32_t style;
    int32_t reserved1;
    int32_t minorModeX;
    int32_t minorModeY;
    int32_t divisionsX;
    int32_t divisionsY;
    int32_t majorColour;
    uint16_t majorLineStyle;
    int32_t minorColour;
    uint16_t minorLineStyle;
    int32_t reserved2;
    double originX;
    double originY;
    double baseAngle; // radians
    double stepX;
    double stepY;
    double offsetX;
    double offsetY;
    double skewAngle;
    double skewTangent;
    int32_t frequencyX;
    int32_t frequencyY;
};
