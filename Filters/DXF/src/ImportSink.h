// What the DXF reader hands its records to: the import context, or a recorder in the tests. The
// calls come in the order of reading: the header variables when the HEADER section ends, the
// tables once, then every block header, entity, vertex and attribute as soon as it is complete,
// each with its extended data passed on before it.
#pragma once

#include "DxfRecords.h"

#include <cstdint>

namespace dxf {

// Bits of the present-groups word of an entity: the common groups it carried.
enum : uint16_t {
    kPresentLayer = 0x1,    // group 8
    kPresentLineType = 0x2, // group 6
    kPresentColour = 0x4,   // group 62
};

// The status word of the import.
enum : uint16_t {
    kStatusNoDrawing = 0x1,
    kStatusNoRoot = 0x2,
    kStatusMatrix = 0x4,   // a transform matrix could not be made
    kStatusMemory = 0x8,   // an engine object could not be made
    kStatusMissing = 0x10, // a record refers to something that is not there
    kStatusLeftOut = 0x8000, // the current record is left out by rule
};

// The IgnoreUnknownObjects bit of the import option word.
inline constexpr uint16_t kOptionIgnoreUnknownObjects = 0x8000;

class ImportSink {
public:
    virtual ~ImportSink() = default;

    // The status word (0 while all is well) and the import option word.
    virtual uint16_t Status() const = 0;
    virtual uint16_t Options() const = 0;

    // Progress through the App's callbacks: begin answers 0 when there is none; step answers the
    // callback's answer (0: the user asked to stop), 1 without a callback.
    virtual int32_t ProgressBegin(int32_t total, const char* text) = 0;
    virtual int32_t ProgressStep(int32_t done, const char* text) = 0;
    virtual void ProgressEnd() = 0;

    // The HEADER section was read; the record stays with the reader.
    virtual void HeaderVariables(HeaderRecord* header) = 0;
    // The tables were read (header null when the file has none); they stay with the reader.
    virtual void SetTables(HeaderRecord* header, TableLists* tables) = 0;
    // The ENTITIES section starts: entities go to the drawing's model and paper parents again.
    virtual void BeginEntities() = 0;
    // One record: nonzero when it was taken (converted, or left out by rule), 0 when the import
    // must stop. For a block header, 0 with a clear status asks the reader to skip the block.
    virtual int Convert(EntityRecord& record, uint16_t presentGroups) = 0;
    // The first VERTEX of a POLYLINE follows.
    virtual void BeginPolyline() = 0;

    // Extended data of the entity being read: started before its first group (false when it cannot
    // be collected), then one call per group with the value as it stands in the file.
    virtual bool StartExtendedData() = 0;
    virtual void AddExtendedDataGroup(int code, const char* value) = 0;
    // The walk over the collected items: true with the next item's group code and value size, false
    // after the last (which starts the walk over).
    virtual bool NextExtendedDataItem(uint16_t* code, uint32_t* size) = 0;
    // Copies the current item's value (a point as three doubles); the bytes or characters written.
    virtual int32_t ExtendedDataItemValue(uint16_t code, void* destination, uint32_t size) = 0;

    // The MLINESTYLE objects, at the end of the OBJECTS section; they stay with the reader.
    virtual void SetMlineStyles(RecordList<MlineStyleRecord>* styles) = 0;
};

} // namespace dxf
