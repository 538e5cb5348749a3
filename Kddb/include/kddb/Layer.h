// Layers: entries of a drawing's _Layers_ table. ID 0 is the pseudo layer "UNDEFINED".
#pragma once

#include "kddb/KddbTypes.h"

// Layer flags.
enum : uint16_t {
    LAYER_VISIBLE = 0x1,
    LAYER_FROZEN = 0x2,
    LAYER_READONLY = 0x4,
};

// The data block of a layer entry (12 bytes).
struct LayerData {
    uint16_t flags;
    uint32_t color;
    TableEntryID lineStyle;
    uint16_t order;
};

KDDB_API TableEntryID LayerNew(Drawing* drawing, const char* name, int32_t visible, int32_t frozen,
                               int32_t readOnly, uint32_t color, TableEntryID lineStyle, uint16_t order);
KDDB_API int32_t LayerDispose(Drawing* drawing, TableEntryID id);
KDDB_API Table* LayerGetHandle(Drawing* drawing);
KDDB_API int32_t LayerGetName(Drawing* drawing, TableEntryID id, char* buffer, int32_t length);
KDDB_API TableEntryID LayerSetName(Drawing* drawing, TableEntryID id, const char* name);
KDDB_API TableEntryID LayerGetID(Drawing* drawing, const char* name);
KDDB_API uint16_t LayerGetVisible(Drawing* drawing, TableEntryID id);
KDDB_API uint16_t LayerGetFrozen(Drawing* drawing, TableEntryID id);
KDDB_API uint16_t LayerGetReadOnly(Drawing* drawing, TableEntryID id);
KDDB_API TableEntryID LayerSetVisible(Drawing* drawing, TableEntryID id, int32_t on);
KDDB_API TableEntryID LayerSetFrozen(Drawing* drawing, TableEntryID id, int32_t on);
KDDB_API TableEntryID LayerSetReadOnly(Drawing* drawing, TableEntryID id, int32_t on);
KDDB_API uint32_t LayerGetColor(Drawing* drawing, TableEntryID id);
KDDB_API TableEntryID LayerSetColor(Drawing* drawing, TableEntryID id, uint32_t color);
KDDB_API TableEntryID LayerGetType(Drawing* drawing, TableEntryID id);
KDDB_API TableEntryID LayerSetType(Drawing* drawing, TableEntryID id, TableEntryID lineStyle);
KDDB_API uint16_t LayerGetOrder(Drawing* drawing, TableEntryID id);
KDDB_API TableEntryID LayerSetOrder(Drawing* drawing, TableEntryID id, uint16_t order);
// 1 when the graphic's layer hides it (not visible, or frozen; with the second also read-only).
KDDB_API int32_t LayersGetInvisibleOrFrozen(const Graphic* graphic);
KDDB_API int32_t LayersGetInvisibleOrFrozenOrReadOnly(const Graphic* graphic);
KDDB_API uint32_t LayerDataSize(void);
// A new table owned by the drawing holding copies of every layer ("_Layers_" for a null name).
KDDB_API Table* LayerTableCopy(Drawing* drawing, const char* name);
// Reads a settings-file section of name=flags,colour,line style,order lines; -1 when the file
// cannot be read.
KDDB_API int32_t LayerTableLoadSectionFromINI(Table* layers, const char* iniFile, const char* section);
