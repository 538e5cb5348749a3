// The own properties of a custom entity: the plug-in's property table, the record that holds the
// values (a hidden kind-14 child of the entity), and the exchange with the drawing's
// current-property variables. A plug-in derives from EntityProperties to add its per-property rules.
#pragma once

#include "erg/PropertyRecord.h"

#include "kddb/KddbTypes.h"

#include <span>

namespace erg {

// A drawing variable exchanged with a property: SetDefaults reads it into the property,
// UpdateDefaults writes the property into it. Integer properties are read with TableGetIntVar (a
// VT_UI2 property keeps the low 16 bits) and written with TableSetIntVar, unless writeAsNumber asks
// for TableSetNumericVar; VT_R8 properties use TableGetNumericVar and TableSetNumericVar.
struct DefaultVariable {
    uint32_t localId;
    uint16_t variableId;
    bool writeAsNumber;
};

class EntityProperties {
public:
    // rows: the property table in lookup order; layout: the record; defaults: the variables the
    // defaults exchange covers, in their order. All three outlive the object.
    EntityProperties(std::span<const PropertyRow> rows, const RecordLayout& layout,
                     std::span<const DefaultVariable> defaults);
    virtual ~EntityProperties() = default;
    EntityProperties(const EntityProperties&) = delete;
    EntityProperties& operator=(const EntityProperties&) = delete;

    int32_t Count() const { return static_cast<int32_t>(rows_.size()); }
    std::span<const PropertyRow> Rows() const { return rows_; }
    const PropertyRow* Row(uint32_t localId) const;
    const RecordLayout& Layout() const { return layout_; }

    // The entity's record: the first live kind-14 child when its block is current; otherwise a new
    // record, filled with the defaults and then with the variables of the entity's drawing, that
    // replaces an older one (whose values it keeps: only the entries the older record lacked take
    // the drawing's values). Null when the record cannot be made (out of engine memory).
    Graphic* FindOrCreateRecord(Graphic* entity);
    // The record's block, found or created as above; null when there is none.
    uint8_t* RecordBlock(Graphic* entity);

    // Own properties by local id. Get converts the value into the caller's type; Set converts the
    // given value into the property's type, stores it by the plug-in's rules and marks the entity
    // for regeneration. Both answer nonzero on success and 0 (changing nothing) when the id has no
    // row, the record cannot be made or the value cannot be converted.
    int32_t Get(Graphic* entity, uint32_t localId, uint16_t vt, void* value);
    int32_t Set(Graphic* entity, uint32_t localId, uint16_t vt, const void* value);

    // Typed reads for the regens: the value, or the fallback when it cannot be read.
    double GetR8(Graphic* entity, uint32_t localId, double fallback);
    uint32_t GetInt(Graphic* entity, uint32_t localId, uint32_t fallback);
    int32_t SetR8(Graphic* entity, uint32_t localId, double value);
    int32_t SetInt(Graphic* entity, uint32_t localId, uint32_t value);

    // The drawing's variables into the entity, after setting the entity's custom-entity mark
    // (GF_SPECIAL_KIND), and the entity's values into the drawing's variables. Nothing without a
    // drawing.
    void CopyDefaultsFrom(Graphic* entity, Drawing* drawing);
    void CopyDefaultsTo(Graphic* entity, Drawing* drawing);

protected:
    // The plug-in's rules for reading and storing a value; by default the value at its offset.
    virtual PropertyValue ReadValue(Graphic* entity, uint8_t* record, const RecordLayout::Entry& entry);
    virtual void WriteValue(Graphic* entity, uint8_t* record, const RecordLayout::Entry& entry,
                            PropertyValue value);

    // The stored value of a property (its default when the layout lacks it) and a plain store.
    PropertyValue Stored(const uint8_t* record, uint32_t localId) const;
    void Store(uint8_t* record, uint32_t localId, PropertyValue value) const;

private:
    // The row, the entry and the record block of an own property; null when one is missing.
    uint8_t* Locate(Graphic* entity, uint32_t localId, const PropertyRow*& row, const RecordLayout::Entry*& entry);
    // Copies the variables of the entries that a record of keptBytes bytes did not hold (all of
    // them for 0; the last entry, which an upgrade rewrites, always).
    void CopyDefaultsFrom(Graphic* entity, Drawing* drawing, uint32_t keptBytes);

    std::span<const PropertyRow> rows_;
    const RecordLayout& layout_;
    std::span<const DefaultVariable> defaults_;
};

// The variable table of the drawing (its current-property variables), or null.
Table* DrawingVariables(Drawing* drawing);

} // namespace erg
