// Properties of graphics by id and by name, each value typed by its VT code. Ids 1 to 19 are the
// standard style properties; 0 and every id from 20 up belong to the graphic's regen method. The
// six services here are also positions 2 to 7 of the engine's own method table.
#pragma once

#include "kddb/KddbTypes.h"

// The standard property ids.
enum : uint32_t {
    PROP_PEN_COLOR = 1,
    PROP_PEN_WIDTH = 2,
    PROP_PEN_SCALE = 3,
    PROP_PEN_STYLE = 4,
    PROP_BRUSH_COLOR = 5,
    PROP_BRUSH_SCALE = 6,
    PROP_BRUSH_ANGLE = 7,
    PROP_BRUSH_STYLE = 8,
    PROP_TEXT_STYLE = 9,
    PROP_SCALE_SYSTEM = 10,
    PROP_LAYER = 11,
    PROP_INFO = 12,
    PROP_TEXT_FONT = 13,
    PROP_TEXT_FORMAT = 14,
    PROP_TEXT_SIZE = 15,
    PROP_HATCH_CROSS = 16,
    PROP_BRUSH_DRAW_MODE = 17,
    PROP_PEN_ALIGNMENT = 18,
    PROP_STYLE_TREE = 19,
    PROP_STANDARD_COUNT = 19,
};

// Sets the first count ids to -1 and resolves the first name (without regard to case); 1 when it
// was resolved, else 0.
KDDB_API int32_t GraphicGetIDsOfNames(Graphic* graphic, const char** names, int32_t count, uint32_t locale,
                                      int32_t* ids);
// The VT code of the property, 0 when neither the standard table nor the method has the id.
KDDB_API int32_t GraphicPropertyType(Graphic* graphic, uint32_t id);
// 19 and the number of the method's own properties.
KDDB_API int32_t GraphicPropertyCount(Graphic* graphic);
// Copies the name (at most length - 1 characters) and answers the length copied; 0 when unknown.
KDDB_API int32_t GraphicPropertyName(Graphic* graphic, uint32_t id, char* buffer, int32_t length);
// Reads the value converted to the wanted VT; nonzero on success. For VT_BSTR the value is a
// pointer to the caller's KDBSTR, which is sized to the text.
KDDB_API int32_t GraphicGetProperty(Graphic* graphic, uint32_t id, uint16_t vt, void* value);
// Writes a value of the given VT (for VT_BSTR the pointer is the 8-bit text itself) and marks the
// graphic for regeneration; 0 when the value cannot be taken.
KDDB_API int32_t GraphicSetProperty(Graphic* graphic, uint32_t id, uint16_t vt, void* value);
// Converts a value between VT types; 1 when converted, 0 for an unsupported pair or a value out of
// the target's range (the target is then unchanged). The two are the same conversion.
KDDB_API int32_t GraphicGetPropertyConvertType(uint16_t sourceVt, const void* source, uint16_t targetVt,
                                               void* target);
KDDB_API int32_t GraphicSetPropertyConvertType(uint16_t sourceVt, const void* source, uint16_t targetVt,
                                               void* target);
