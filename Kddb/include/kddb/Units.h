// The units service: a drawing's unit settings, kept in its variable table, and the conversions of
// angles, distances and vertices between internal values (drawing units, radians) and user units.
// Every operation takes the drawing's variable table first; the service keeps no state of its own.
#pragma once

#include "kddb/KddbTypes.h"

// Linear unit systems ($LUNITS).
enum : uint16_t {
    LU_SCIENTIFIC = 1,
    LU_DECIMAL = 2,
    LU_ENGINEERING = 3,
    LU_ARCHITECTURAL = 4,
    LU_FRACTIONAL = 5,
};

// Angular unit systems ($AUNITS).
enum : uint16_t {
    AU_DEGREES = 0,
    AU_DMS = 1,
    AU_GRADS = 2,
    AU_RADIANS = 3,
    AU_BEARINGS = 4,
};

// The variables of the unit settings.
enum : uint16_t {
    kVarAngDir = 20522,
    kVarAngBase = 20523,
    kVarAUnits = 20524,
    kVarAUPrec = 20525,
    kVarLUnits = 20528,
    kVarLUPrec = 20529,
    kVarLUnitSys = 20530,
    kVarLUName = 20531,
    kVarGDSpace = 20536,
    kVarLUFactors = 20595,
    kVarLUOrigin = 20596,
    kVarAUName = 20597,
};

// Settings. Setters return 1 on success, 0 on failure, unless said otherwise.
KDDB_API uint16_t UnitsGetLinearSystem(Table* table);
KDDB_API int32_t UnitsSetLinearSystem(Table* table, int32_t system);
KDDB_API int32_t UnitsGetLinearPrec(Table* table);
KDDB_API uint16_t UnitsGetMeasureSystem(Table* table);
KDDB_API uint16_t UnitsSetMeasureSystem(Table* table, uint16_t value);
KDDB_API uint16_t UnitsGetAngularSystem(Table* table);
KDDB_API uint16_t UnitsSetAngularSystem(Table* table, uint16_t system);
KDDB_API int32_t UnitsGetAngularPrec(Table* table);
KDDB_API int32_t UnitsGetAngularDirection(Table* table);
// Any nonzero direction stores 1 (clockwise).
KDDB_API int32_t UnitsSetAngularDirection(Table* table, int32_t direction);
// The base angle in degrees.
KDDB_API double UnitsGetAngularOffset(Table* table);
// Returns the offset now stored.
KDDB_API double UnitsSetAngularOffset(Table* table, double degrees);
// Names: the getters copy into the buffer and return the length copied; the setters return the
// length of the stored text, 0 on failure.
KDDB_API int32_t UnitsGetAngularUnit(Table* table, char* buffer, int32_t length);
KDDB_API int32_t UnitsSetAngularUnit(Table* table, const char* text);
KDDB_API int32_t UnitsGetLinearUnit(Table* table, char* buffer, int32_t length);
KDDB_API int32_t UnitsSetLinearUnit(Table* table, const char* text);
KDDB_API int32_t UnitsGetLinearFactors(Table* table, Vertex* factors);
KDDB_API int32_t UnitsSetLinearFactors(Table* table, const Vertex* factors);
KDDB_API int32_t UnitsGetLinearOrigin(Table* table, Vertex* origin);
KDDB_API int32_t UnitsSetLinearOrigin(Table* table, const Vertex* origin);

// The unit name held by a string variable (0 = $LUNAME); returns its length.
KDDB_API int32_t UnitsGetDefaultUnit(Table* table, uint16_t variableId, char* buffer, int32_t length);
// The millimetres of the unit named by a variable (0 = $LUNAME); 1 when found with a value above 0,
// else 0 with the value 1.0.
KDDB_API int32_t UnitsGetLUnitValue(Table* table, uint16_t variableId, double* value);
// The millimetres of $LUNAME's unit, 1.0 when it has none.
KDDB_API double UnitsGetLinearUnitInMm(Table* table);

// Conversions between internal and user values.
KDDB_API double UnitsAngleIToU(Table* table, double radians, int32_t relative);
KDDB_API double UnitsAngleUToI(Table* table, double value, int32_t relative);
// The axis letter 'X' or 'x' uses the x factor, any other the y factor; results are never negative.
KDDB_API double UnitsDistanceIToU(Table* table, double distance, int32_t axis);
KDDB_API double UnitsDistanceUToI(Table* table, double distance, int32_t axis);
KDDB_API void UnitsVertexIToU(Table* table, const Vertex* in, Vertex* out);
KDDB_API void UnitsVertexUToI(Table* table, const Vertex* in, Vertex* out);
