/*
 * Keeps an entity's property values in the data block of a GK_DATA child and copies them to and
 * from a drawing's table of default variables. Get and Set pass through Locate, which checks the
 * id against both the row table and the layout before it finds or creates the record. The row
 * supplies the type for conversions, the layout entry the place in the block. Creating a record
 * fills in defaults by calling Set, which looks the record up again, so the new record must be
 * attached and current before that step.
 */
#include "erg/EntityProperties.h"

#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicProperty.h"
#include "kddb/Kddb.h"
#include "kddb/Variables.h"

#include <algorithm>

namespace erg {

Table* DrawingVariables(Drawing* drawing) {
    return drawing ? DrawingGetTable(drawing, "_DrawingDefaults_") : nullptr;
}

EntityProperties::EntityProperties(std::span<const PropertyRow> rows, const RecordLayout& layout,
                                   std::span<const DefaultVariable> defaults)
    : rows_(rows), layout_(layout), defaults_(defaults) {}

// Linear search; with duplicate ids the first row wins, and an unknown id gives null.
const PropertyRow* EntityProperties::Row(uint32_t localId) const {
    for (const PropertyRow& row : rows_) {
        if (row.localId == localId) {
            return &row;
        }
    }
    return nullptr;
}

// Reading can change the entity: a missing or outdated record is replaced here. Returns null for a
// null entity or when a step of the creation fails; the old record is disposed only once its
// successor has been added.
Graphic* EntityProperties::FindOrCreateRecord(Graphic* entity) {
    if (!entity) {
        return nullptr;
    }
    Graphic* old = nullptr;
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(entity, &cursor, 0, GF_NORMAL); child;
         child = GraphicNext(entity, &cursor, 0, GF_NORMAL)) {
        GraphicFields* fields = GraphicGetFields(child);
        if (fields->kind != GK_DATA) {
            continue;
        }
        if (layout_.IsCurrent(static_cast<const uint8_t*>(fields->data), fields->dataSize)) {
            return child;
        }
        // Only the first data child counts; if it is outdated it becomes the source of the values
        // to carry over.
        old = child;
        break;
    }

    Graphic* record = GraphicNewEx(GK_DATA, nullptr, 1);
    auto* block = static_cast<uint8_t*>(record ? KDDBNew(layout_.Size()) : nullptr);
    if (!block) {
        GraphicDispose(&record);
        return nullptr;
    }
    // Full formatting comes first, so entries beyond the end of a shorter old block still have
    // their ids, types and row defaults.
    layout_.Format(block);
    uint32_t kept = 0;
    if (old) {
        const GraphicFields* oldFields = GraphicGetFields(old);
        if (oldFields->data) {
            // The copy takes a common prefix by byte position, limited by both block sizes, so it
            // preserves values only where old and new entries share the same offsets.
            kept = std::min(oldFields->dataSize, layout_.Size());
            std::memcpy(block, oldFields->data, kept);
        }
        // The copy has overwritten the header and perhaps the last entry. Both are written anew,
        // because IsCurrent judges a block by its last entry; that entry's value goes back to its
        // default.
        layout_.FormatHeader(block);
        layout_.FormatEntry(block, layout_.Entries().back());
    }
    GraphicFields* fields = GraphicGetFields(record);
    fields->data = block;
    fields->dataSize = layout_.Size();
    if (!GraphicAdd(entity, record)) {
        GraphicDispose(&record);
        return nullptr;
    }
    // The old record must go before the defaults are copied: each Set below searches again for the
    // first data child and would otherwise meet the outdated one.
    if (old) {
        GraphicDispose(&old);
    }
    CopyDefaultsFrom(entity, GraphicGetDrawing(entity), kept);
    return record;
}

uint8_t* EntityProperties::RecordBlock(Graphic* entity) {
    Graphic* record = FindOrCreateRecord(entity);
    return record ? static_cast<uint8_t*>(GraphicGetFields(record)->data) : nullptr;
}

// Fills row and entry even when it returns null, so callers test the block before using either. An
// id unknown to the rows or the layout creates no record.
uint8_t* EntityProperties::Locate(Graphic* entity, uint32_t localId, const PropertyRow*& row,
                                  const RecordLayout::Entry*& entry) {
    row = Row(localId);
    entry = layout_.Find(localId);
    return row && entry ? RecordBlock(entity) : nullptr;
}

int32_t EntityProperties::Get(Graphic* entity, uint32_t localId, uint16_t vt, void* value) {
    const PropertyRow* row = nullptr;
    const RecordLayout::Entry* entry = nullptr;
    // A null value pointer stops here, before a record could be created.
    uint8_t* block = value ? Locate(entity, localId, row, entry) : nullptr;
    if (!block) {
        return 0;
    }
    PropertyValue own = ReadValue(entity, block, *entry);
    return GraphicGetPropertyConvertType(row->vt, &own, vt, value) ? 1 : 0;
}

// Converts into a local value in the row's type first, so a failed conversion leaves the stored
// value as it was. The entity is marked dirty only after a write.
int32_t EntityProperties::Set(Graphic* entity, uint32_t localId, uint16_t vt, const void* value) {
    const PropertyRow* row = nullptr;
    const RecordLayout::Entry* entry = nullptr;
    uint8_t* block = value ? Locate(entity, localId, row, entry) : nullptr;
    PropertyValue own{};
    if (!block || !GraphicSetPropertyConvertType(vt, value, row->vt, &own)) {
        return 0;
    }
    WriteValue(entity, block, *entry, own);
    GraphicSetDirty(entity, 1);
    return 1;
}

double EntityProperties::GetR8(Graphic* entity, uint32_t localId, double fallback) {
    double value = fallback;
    // The result of Get decides, not the content of value, so a failed conversion still gives the
    // fallback.
    return Get(entity, localId, VT_R8, &value) ? value : fallback;
}

uint32_t EntityProperties::GetInt(Graphic* entity, uint32_t localId, uint32_t fallback) {
    uint32_t value = fallback;
    return Get(entity, localId, VT_UI4, &value) ? value : fallback;
}

int32_t EntityProperties::SetR8(Graphic* entity, uint32_t localId, double value) {
    return Set(entity, localId, VT_R8, &value);
}

int32_t EntityProperties::SetInt(Graphic* entity, uint32_t localId, uint32_t value) {
    return Set(entity, localId, VT_UI4, &value);
}

void EntityProperties::CopyDefaultsFrom(Graphic* entity, Drawing* drawing) {
    // With zero kept bytes no entry counts as carried over, so each mapped property whose variable
    // is found is overwritten.
    CopyDefaultsFrom(entity, drawing, 0);
}

void EntityProperties::CopyDefaultsFrom(Graphic* entity, Drawing* drawing, uint32_t keptBytes) {
    Table* variables = DrawingVariables(drawing);
    if (!entity || !variables) {
        return;
    }
    GraphicFields* fields = GraphicGetFields(entity);
    // Set as soon as entity and table exist, even if no variable turns out to be found.
    fields->flags |= GF_SPECIAL_KIND;
    const RecordLayout::Entry* last = layout_.Entries().empty() ? nullptr : &layout_.Entries().back();
    for (const DefaultVariable& variable : defaults_) {
        const PropertyRow* row = Row(variable.localId);
        const RecordLayout::Entry* entry = layout_.Find(variable.localId);
        // Values that lie wholly in the kept prefix survive. With entries ending at 22, 42 and 58
        // and 30 bytes kept, the first is skipped and the other two are refreshed. The last is
        // refreshed whatever was kept, since its old value was reset.
        if (!row || !entry || (entry != last && entry->end <= keptBytes)) {
            continue;
        }
        if (row->vt == VT_R8) {
            double value = 0.0;
            if (TableGetNumericVar(variables, variable.variableId, &value)) {
                Set(entity, row->localId, VT_R8, &value);
            }
            continue;
        }
        int32_t number = 0;
        if (!TableGetIntVar(variables, variable.variableId, &number)) {
            continue;
        }
        PropertyValue value{};
        if (row->vt == VT_UI2) {
            // Keeps the low 16 bits: 65537 becomes 1.
            value.ui2 = static_cast<uint16_t>(number);
        } else {
            value.ui4 = static_cast<uint32_t>(number);
        }
        Set(entity, row->localId, row->vt, &value);
    }
}

// The reverse direction: variables whose property can't be read keep their value. Get may first
// create the record, which then takes defaults from the entity's own drawing, not necessarily the
// one passed in.
void EntityProperties::CopyDefaultsTo(Graphic* entity, Drawing* drawing) {
    Table* variables = DrawingVariables(drawing);
    if (!entity || !variables) {
        return;
    }
    for (const DefaultVariable& variable : defaults_) {
        const PropertyRow* row = Row(variable.localId);
        if (!row) {
            continue;
        }
        PropertyValue value{};
        if (!Get(entity, row->localId, row->vt, &value)) {
            continue;
        }
        if (row->vt == VT_R8) {
            TableSetNumericVar(variables, variable.variableId, value.r8);
            continue;
        }
        uint32_t number = row->vt == VT_UI2 ? value.ui2 : value.ui4;
        // The table call depends on the variable, not on the property's type. The integer path is
        // signed, so 0xFFFFFFFF is stored as -1, while the numeric path stores 4294967295.
        if (variable.writeAsNumber) {
            TableSetNumericVar(variables, variable.variableId, static_cast<double>(number));
        } else {
            TableSetIntVar(variables, variable.variableId, static_cast<int32_t>(number));
        }
    }
}

PropertyValue EntityProperties::ReadValue(Graphic*, uint8_t* record, const RecordLayout::Entry& entry) {
    return layout_.Read(record, entry);
}

void EntityProperties::WriteValue(Graphic*, uint8_t* record, const RecordLayout::Entry& entry,
                                  PropertyValue value) {
    layout_.Write(record, entry, value);
}

// Works directly on a block, without entity, conversion or record creation; an unknown id yields a
// zeroed value.
PropertyValue EntityProperties::Stored(const uint8_t* record, uint32_t localId) const {
    const RecordLayout::Entry* entry = layout_.Find(localId);
    return entry ? layout_.Read(record, *entry) : PropertyValue{};
}

// Unlike Set, converts nothing and marks nothing dirty: value must already be in the entry's type.
// Unknown ids are ignored.
void EntityProperties::Store(uint8_t* record, uint32_t localId, PropertyValue value) const {
    if (const RecordLayout::Entry* entry = layout_.Find(localId)) {
        layout_.Write(record, *entry, value);
    }
}

} // namespace erg
