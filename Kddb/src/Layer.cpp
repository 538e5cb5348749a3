// Layers of a drawing: visibility, frozen and read-only switches, colour, line style and order.
#include "Frame.h"
#include "kddb/Layer.h"

#include "AppRecord.h"
#include "GraphicHooks.h"
#include "Records.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Settings.h"
#include "kddb/Table.h"

#include <cstdlib>
#include <cstring>
#include <string>

using kddb::CopyCut;

// Keeps each layer as an entry of the drawing's "_Layers_" table, with a LayerData block as the
// entry's data. Functions fetch the table anew through Layers and the block through DataOf, so no
// pointer is held between calls. LayerNew and the settings loader create entries, the setters
// change single fields, and LayerStateOfGraphic turns a layer's flags into restrictions for the
// graphics on it. The entry's block is allocated here and must be freed here before the entry is
// deleted.
static_assert(sizeof(LayerData) == 12);

namespace {

constexpr const char kUndefined[] = "UNDEFINED";
constexpr TableEntryID kLayerMarker = 0xFFFF; // the layer comes from the style tree

Table* Layers(Drawing* drawing) {
    return DrawingGetTable(drawing, "_Layers_");
}

// Id 0 means no layer and is never looked up; callers treat the null result as a layer with
// default values.
LayerData* DataOf(Drawing* drawing, TableEntryID id) {
    Table* table = Layers(drawing);
    return table && id ? static_cast<LayerData*>(TableEntryGetData(table, id)) : nullptr;
}


// The id is returned even if it has no data and nothing was stored; 0 comes back for a missing
// table or an id of 0.
TableEntryID SetFlag(Drawing* drawing, TableEntryID id, uint16_t bit, int32_t on) {
    if (!Layers(drawing)) {
        return 0;
    }
    if (LayerData* data = DataOf(drawing, id)) {
        data->flags = static_cast<uint16_t>(on ? (data->flags | bit) : (data->flags & ~bit));
    }
    return id;
}

// The field after the n-th comma of the value (n = 0: the value itself), or none.
const char* Field(const char* value, int n) {
    // With "1,255,DASHED,3" and n = 2 this stops at "DASHED,3". The rest of the value stays
    // attached, so a text field still has to be cut at its comma.
    for (; n > 0 && value; --n) {
        value = std::strchr(value, ',');
        if (value) {
            ++value;
        }
    }
    return value;
}

// strtol stops at the next comma, so the field need not be cut first. A missing field reads as 0.
long Number(const char* field) {
    return field ? std::strtol(field, nullptr, 10) : 0;
}

} // namespace

namespace kddb {

uint32_t LayerStateOfGraphic(const Graphic* graphic) {
    if (!graphic || graphic->layer == 0) {
        return 0;
    }
    Drawing* drawing = GraphicGetDrawing(graphic);
    Table* table = Layers(drawing);
    if (!table) {
        return 0;
    }
    // The marker is no entry of the table, so it must be answered before the lookup; such a
    // graphic counts as invisible.
    if (graphic->layer == kLayerMarker) {
        return kLayerInvisible;
    }
    const auto* data = static_cast<const LayerData*>(TableEntryGetData(table, graphic->layer));
    if (!data) {
        return 0;
    }
    uint32_t state = 0;
    // The visible flag is inverted because the state collects restrictions: 0 means shown, not
    // frozen and editable. A graphic whose layer is not found also gets 0 and is not held back.
    state |= (data->flags & LAYER_VISIBLE) ? 0 : kLayerInvisible;
    state |= (data->flags & LAYER_FROZEN) ? kLayerFrozen : 0;
    state |= (data->flags & LAYER_READONLY) ? kLayerReadOnly : 0;
    return state;
}

} // namespace kddb

KDDB_API TableEntryID LayerNew(Drawing* drawing, const char* name, int32_t visible, int32_t frozen,
                               int32_t readOnly, uint32_t color, TableEntryID lineStyle, uint16_t order) {
    Table* table = Layers(drawing);
    if (!table || !name) {
        return 0;
    }
    TableEntryCursor cursor = 0;
    // An existing layer of that name is reused and all its settings are overwritten, so the call
    // also serves as an update and ids stored in graphics stay valid.
    TableEntryID id = TableEntryGetIDFirst(table, &cursor, name);
    if (!id) {
        auto* data = static_cast<LayerData*>(KDDBNew(sizeof(LayerData)));
        if (!data) {
            return 0;
        }
        id = TableEntryNew(table, name, data);
        if (!id) {
            // Without an entry nobody else owns the block, so it is freed here.
            KDDBDispose(data);
            return 0;
        }
    }
    LayerSetVisible(drawing, id, visible);
    LayerSetFrozen(drawing, id, frozen);
    LayerSetReadOnly(drawing, id, readOnly);
    LayerSetColor(drawing, id, color);
    LayerSetType(drawing, id, lineStyle);
    LayerSetOrder(drawing, id, order);
    return id;
}

KDDB_API int32_t LayerDispose(Drawing* drawing, TableEntryID id) {
    Table* table = Layers(drawing);
    if (!table || !id) {
        return 0;
    }
    KDDBDispose(TableEntryGetData(table, id));
    // The entry's pointer is cleared before the deletion so that the table never works with a
    // freed block.
    TableEntrySetData(table, id, nullptr);
    return TableEntryDelete(table, id);
}

KDDB_API Table* LayerGetHandle(Drawing* drawing) {
    return Layers(drawing);
}

KDDB_API int32_t LayerGetName(Drawing* drawing, TableEntryID id, char* buffer, int32_t length) {
    // Id 0 has a fixed name, which LayerGetID maps back to 0; both directions work without a table
    // entry.
    if (id == 0) {
        return CopyCut(kUndefined, buffer, length);
    }
    Table* table = Layers(drawing);
    if (!table) {
        return CopyCut("", buffer, length);
    }
    return TableEntryGetName(table, id, buffer, length);
}

KDDB_API TableEntryID LayerSetName(Drawing* drawing, TableEntryID id, const char* name) {
    return TableEntrySetName(Layers(drawing), id, name);
}

KDDB_API TableEntryID LayerGetID(Drawing* drawing, const char* name) {
    if (!name || std::strcmp(name, kUndefined) == 0) {
        return 0;
    }
    Table* table = Layers(drawing);
    TableEntryCursor cursor = 0;
    return table ? TableEntryGetIDFirst(table, &cursor, name) : 0;
}

KDDB_API uint16_t LayerGetVisible(Drawing* drawing, TableEntryID id) {
    const LayerData* data = DataOf(drawing, id);
    // The result is the flag bit itself, not necessarily 1, so callers should test it against 0.
    // The frozen and read-only getters do the same.
    return data ? data->flags & LAYER_VISIBLE : 0;
}

KDDB_API uint16_t LayerGetFrozen(Drawing* drawing, TableEntryID id) {
    const LayerData* data = DataOf(drawing, id);
    return data ? data->flags & LAYER_FROZEN : 0;
}

KDDB_API uint16_t LayerGetReadOnly(Drawing* drawing, TableEntryID id) {
    const LayerData* data = DataOf(drawing, id);
    return data ? data->flags & LAYER_READONLY : 0;
}

KDDB_API TableEntryID LayerSetVisible(Drawing* drawing, TableEntryID id, int32_t on) {
    return SetFlag(drawing, id, LAYER_VISIBLE, on);
}

KDDB_API TableEntryID LayerSetFrozen(Drawing* drawing, TableEntryID id, int32_t on) {
    return SetFlag(drawing, id, LAYER_FROZEN, on);
}

KDDB_API TableEntryID LayerSetReadOnly(Drawing* drawing, TableEntryID id, int32_t on) {
    return SetFlag(drawing, id, LAYER_READONLY, on);
}

KDDB_API uint32_t LayerGetColor(Drawing* drawing, TableEntryID id) {
    if (!Layers(drawing)) {
        // A drawing without a layer table gives this special value, while a missing layer gives 0,
        // so the two cases can be told apart.
        return 0xFFFFFFFE;
    }
    const LayerData* data = DataOf(drawing, id);
    return data ? data->color : 0;
}

namespace {

// Stores one field of a layer; 0 without a layer table, else the id (also when no such layer).
template <typename T>
TableEntryID SetLayerField(Drawing* drawing, TableEntryID id, T LayerData::*field, T value) {
    if (!Layers(drawing)) {
        return 0;
    }
    if (LayerData* data = DataOf(drawing, id)) {
        data->*field = value;
    }
    return id;
}

} // namespace

KDDB_API TableEntryID LayerSetColor(Drawing* drawing, TableEntryID id, uint32_t color) {
    return SetLayerField(drawing, id, &LayerData::color, color);
}

KDDB_API TableEntryID LayerGetType(Drawing* drawing, TableEntryID id) {
    const LayerData* data = DataOf(drawing, id);
    return data ? data->lineStyle : 0;
}

KDDB_API TableEntryID LayerSetType(Drawing* drawing, TableEntryID id, TableEntryID lineStyle) {
    return SetLayerField(drawing, id, &LayerData::lineStyle, lineStyle);
}

KDDB_API uint16_t LayerGetOrder(Drawing* drawing, TableEntryID id) {
    const LayerData* data = DataOf(drawing, id);
    return data ? data->order : 0;
}

KDDB_API TableEntryID LayerSetOrder(Drawing* drawing, TableEntryID id, uint16_t order) {
    return SetLayerField(drawing, id, &LayerData::order, order);
}

KDDB_API int32_t LayersGetInvisibleOrFrozen(const Graphic* graphic) {
    // The read-only bit is masked out here, since a read-only layer is still shown.
    return (kddb::LayerStateOfGraphic(graphic) & (kddb::kLayerInvisible | kddb::kLayerFrozen)) ? 1 : 0;
}

KDDB_API int32_t LayersGetInvisibleOrFrozenOrReadOnly(const Graphic* graphic) {
    return kddb::LayerStateOfGraphic(graphic) ? 1 : 0;
}

KDDB_API uint32_t LayerDataSize(void) {
    return sizeof(LayerData);
}

KDDB_API Table* LayerTableCopy(Drawing* drawing, const char* name) {
    Table* source = Layers(drawing);
    if (!drawing || !drawing->uniqueName) {
        return nullptr;
    }
    // Table names start with the drawing's unique name, which keeps the tables of different
    // drawings apart. A null or empty name falls back to the layers' own suffix.
    std::string full = std::string(drawing->uniqueName) + (name && *name ? name : "_Layers_");
    Table* copy = TableNewEx(full.c_str(), 64, 0x2102, drawing);
    // Without a source table the new table is still returned, only empty.
    if (copy && source) {
        TableCopy(source, copy, 3, sizeof(LayerData));
    }
    return copy;
}

KDDB_API int32_t LayerTableLoadSectionFromINI(Table* layers, const char* iniFile, const char* section) {
    Table* lineStyles = nullptr;
    auto* owner = static_cast<kddb::OwnerHead*>(TableGetOwner(layers));
    // Style names can be resolved only through a drawing, and the cast is valid only after this
    // check of the owner's kind. Without a drawing, all layers read here get line style 0. The
    // line styles must be loaded before the layers for the same reason.
    if (owner && owner->ownerKind == kddb::kOwnerKindDrawing) {
        lineStyles = DrawingGetTable(reinterpret_cast<Drawing*>(owner), "_LineStyles_");
    }
    char* text = GetIniBuffer(iniFile);
    if (!text) {
        return -1;
    }
    // The cursor moves through the text while text keeps the start of the buffer, which is needed
    // to free it.
    char* cursor = text;
    if (layers && IniSeekForwardToSection(&cursor, section)) {
        char key[32];
        char value[128];
        while (IniGetNextKey(&cursor, key, sizeof key, value, sizeof value)) {
            auto* data = static_cast<LayerData*>(KDDBNew(sizeof(LayerData)));
            if (!data) {
                // When memory runs out, the layers read so far stay in the table and the result is
                // still 0; only unreadable settings give -1.
                break;
            }
            if (!TableEntryNew(layers, key, data)) {
                KDDBDispose(data); // the first line of a name wins
                continue;
            }
            // A value such as "1,255,DASHED,3" holds flags, colour, style name and order. Missing
            // fields at the end become 0.
            data->flags = static_cast<uint16_t>(Number(value));
            data->color = static_cast<uint32_t>(Number(Field(value, 1)));
            if (const char* styleName = Field(value, 2)) {
                const char* end = std::strchr(styleName, ',');
                // The style name ends at the next comma or, if the order is left out, at the end
                // of the value.
                std::string name(styleName,
                                 end ? static_cast<std::size_t>(end - styleName) : std::strlen(styleName));
                TableEntryCursor match = 0;
                data->lineStyle = lineStyles ? TableEntryGetIDFirst(lineStyles, &match, name.c_str()) : 0;
            }
            data->order = static_cast<uint16_t>(Number(Field(value, 3)));
        }
    }
    KDDBDispose(text);
    return 0;
}
