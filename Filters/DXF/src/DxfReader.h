// The DXF reader: one object per read of an ASCII DXF file. Its tokenizer delivers one group at a
// time (a code line and a value line) from a single pass over the stream's buffer, with no
// allocation per group; the section readers turn the groups into the exchange records and hand
// each one to the import sink as soon as it is complete.
#pragma once

#include "DxfRecords.h"
#include "FilterStream.h"
#include "ImportSink.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace dxf {

// State word bits; any bit set stops the reading.
enum : uint16_t {
    kStateEndOfFile = 0x0001,
    kStateCannotOpen = 0x0002,
    kStateTruncated = 0x0008, // the file ended inside a group pair
    kStateStructure = 0x0010, // a group, name or section not allowed where it stands
    kStateMemory = 0x0020,    // out of memory; no import context; extended data not started
    kStateRefused = 0x0040,   // the import refused a record
    kStateCancelled = 0x8000,
};

// Results of DXFREAD.
enum : int32_t {
    kResultArchive = -1,
    kResultCannotOpen = -2,
    kResultNoDrawing = -3,
    kResultNoRoot = -4,
    kResultTruncated = -6,
    kResultStructure = -7,
    kResultMemory = -9,
    kResultCancelled = -10,
};

// Where the reader stands.
enum SectionState : int {
    kBetweenSections = 0,
    kSectionName = 1,
    kInHeader = 2,
    kInTables = 3,
    kInBlocks = 4,
    kInEntities = 5,
    kTableHeader = 6,
    kTableEntries = 7,
    kTableEntry = 8,
    kInBlock = 9,
    kInEntity = 10,
    kInObjects = 11,
};

class DxfReader {
public:
    // Opens the file (state kStateCannotOpen when it cannot be opened).
    explicit DxfReader(const char* path, const char* progressText = "");
    // Closes the stream, destroys the import sink (which places what was read) and then the
    // records.
    ~DxfReader();
    DxfReader(const DxfReader&) = delete;
    DxfReader& operator=(const DxfReader&) = delete;

    bool Opened() const { return stream_ != nullptr; }
    // Takes the import sink (none: out of memory) and begins progress.
    void Attach(std::unique_ptr<ImportSink> sink);
    // Reads the file; the entity count or a negative result. Ends progress when there is a sink.
    int32_t Run();

    uint32_t LinesRead() const { return linesRead_; }
    uint16_t State() const { return state_; }
    uint32_t EntityCount() const { return entityCount_; }
    HeaderRecord* Header() const { return header_.get(); }
    TableLists& Tables() { return tables_; }
    const RecordList<MlineStyleRecord>& MlineStyles() const { return mlineStyles_; }
    const EntityDataStore& Store() const { return store_; }

private:
    // The tokenizer.
    bool ReadLine(std::string_view* line);
    bool ReadGroup();
    void SkipTo(int code, const char* name, bool redeliver);
    void Redeliver() { redeliver_ = true; }
    bool Ignoring() const { return (options_ & kOptionIgnoreUnknownObjects) != 0; }
    void StructureError() { state_ |= kStateStructure; }
    bool Clear() const { return state_ == 0; }

    // Values of the current group.
    std::string_view Value() const { return value_; }
    bool ValueIs(const char* name) const { return Value() == name; }
    bool ValueIsNoCase(const char* name) const;
    double Real();
    double Angle() { return Real() * kDegreesToRadians; }
    int64_t Integer() const;
    int16_t Int16() const;
    // True when count items of at least itemBytes bytes each can still follow in the file.
    bool CountFits(int64_t count, int64_t itemBytes) const;

    // The sections.
    void ReadHeader();
    bool ReadHeaderVariable(HeaderRecord& header);
    void ReadTables();
    void ReadTable();
    void ReadTableEntry(int kind);
    void FinishTables();
    void EnsureTables();
    void ReadBlocks();
    void ReadBlock();
    void ReadEntities();
    void ReadObjects();
    void ReadMlineStyle();
    void EntityLoop(SectionState loopState);
    bool ReadEntity(EntityRecord& record, int16_t type);

    // Groups of entity records.
    bool CommonGroup(EntityRecord& record);
    bool EntityGroup(EntityRecord& record);
    bool TextGroup(EntityRecord& record);
    bool AttributeGroup(AttributeData& data, bool withPrompt);
    bool DimensionGroup(DimensionData& data);
    bool MlineGroup(MlineData& data);
    bool MtextGroup(MtextData& data);
    void BuildMtextText(MtextData& data);
    bool ExtendedDataGroup();
    void ReadViewportExtendedData(ViewportData& data);
    bool ReadAttributes(EntityRecord& insert);
    bool ReadVertices(EntityRecord& polyline);
    bool RequireSeqend();
    bool ConvertRecord(EntityRecord& record);

    std::unique_ptr<FilterStream> stream_;
    std::string progressText_;
    uint32_t linesRead_ = 0;
    int64_t fileLength_ = 0;
    int64_t bytesRead_ = 0;
    uint16_t state_ = 0;
    uint16_t options_ = 0;
    bool redeliver_ = false;
    int code_ = 0;
    std::string_view value_; // in the stream's buffer, valid until the next line is read
    int sectionState_ = kBetweenSections;
    bool invalidValue_ = false;

    // Records, released after the sink.
    std::unique_ptr<HeaderRecord> header_;
    TableLists tables_;
    bool tablesDone_ = false;
    int tableKind_ = 0;
    RecordList<MlineStyleRecord> mlineStyles_;
    EntityDataStore store_;
    uint32_t entityCount_ = 0;
    uint16_t presentGroups_ = 0;
    bool extendedDataStarted_ = false;

    std::unique_ptr<ImportSink> sink_;
};

} // namespace dxf
