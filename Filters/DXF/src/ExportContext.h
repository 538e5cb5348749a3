// The export context: the object through which the DXF writer reads a drawing. It holds the
// drawing's tables, the export options, the colour table that turns engine colours into DXF colour
// numbers, the blocks to write and the queue of anonymous blocks made for custom entities and
// groups, and it answers the writer in the writer's order: header variables, table records, block
// headers, entities (one record at a time, with their vertices) and each entity's extended data.
#pragma once

#include "DxfRecords.h"
#include "ExchangeOptions.h"
#include "ExtendedDataWriter.h"

#include "kddb/KddbRecords.h"
#include "kddb/KddbTypes.h"
#include "kddb/Table.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace dxf {

// The table kinds of the export, as the writer numbers them.
enum ExportTableKind : int {
    kExportVport = 3,
    kExportLtype = 4,
    kExportLayer = 5,
    kExportStyle = 6,
    kExportView = 7,
    kExportUcs = 8,
    kExportAppid = 11,
    kExportDimstyle = 12,
};

class ExportContext {
public:
    enum : uint16_t {
        kStatusNoDrawing = 0x1,
        kStatusNoRoot = 0x2,
        kStatusMemory = 0x4,
    };
    // The write mode bit that writes only the selected graphics of the top container.
    static constexpr uint32_t kWriteSelected = 0x4;

    // A top-level context: reads the options, builds the block array, runs the pre-pass and the
    // colour table.
    ExportContext(App* app, Graphic* top, Drawing* drawing, uint32_t writeMode);
    // A nested context of an expanded insertion: its container, the accumulated transform (owned
    // by the caller), the parent's options and colours.
    ExportContext(const ExportContext& parent, Graphic* top, const Matrix* transform);
    ~ExportContext();
    ExportContext(const ExportContext&) = delete;
    ExportContext& operator=(const ExportContext&) = delete;

    uint16_t Status() const { return status_; }
    int Decimals() const { return decimals_; }
    bool Unblock() const { return (flags_ & kExportUnblock) != 0; }
    const Matrix* Transform() const { return transform_; }

    // Progress through the App's callbacks; a missing step callback lets the writer go on.
    void ProgressBegin(int32_t total, const char* text);
    bool ProgressStep(int32_t done, const char* text);
    void ProgressEnd();

    // Header and tables.
    void Header(HeaderRecord& header);
    int TableCount(int kind) const;
    void FillVport(VportRecord& record);
    bool NextLtype(LtypeRecord& record);
    bool NextLayer(LayerRecord& record);
    // The applications the extended data names (the APPID entries).
    const std::vector<std::string>& Applications() const { return applications_; }

    // 1: the progress steps of BLOCKS; 2: those of ENTITIES.
    int32_t Count(int kind) const;
    // 0 the drawing's root, 1 the chosen block, 2 the model-space block (0 when it is not written
    // so); the choice becomes the top and current container.
    int SelectContainer(int which);
    bool WritesModelSpaceFirst() const { return blockChoice_ == 0 && hasViewports_; }

    // Blocks: fills the next block header and moves the entity walk into its graphics; false after
    // the last one.
    bool NextBlock(BlockHeaderData& block);
    // The entity walk: the type code of the next record, 0 when the container is done.
    int16_t NextEntity();
    // Fills the record of the type the last NextEntity gave: written, left out by rule (an
    // insertion of a block that is not there) or refused.
    enum DescribeResult { kWritten, kLeftOut, kRefused };
    DescribeResult Describe(EntityRecord& record);
    // The next vertex of the polyline being written; false at the end.
    bool DescribeVertex(EntityRecord& record);
    // For the current INSERT: the graphic to expand and its matrix (a new one; null for groups and
    // custom entities).
    Graphic* InsertionBase() const;
    Matrix* InsertionMatrix() const;

    // The extended data of the current record: the pending sequence, else the graphic's own.
    bool NextExtendedDataItem(uint16_t* code, uint32_t* size);
    int32_t ExtendedDataValue(void* destination, int32_t size) const { return eed_.ItemValue(destination, size); }
    const Vertex* ExtendedDataPoint() const { return eed_.ItemPoint(); }

    // The DXF colour number of an engine colour (1 to 255).
    int ColourNumber(uint32_t rgb) const;

    // The drawing extents (root graphic), or (0, 0, 0)-(1, 1, 0).
    void DrawingExtents(Point3& low, Point3& high) const;

private:
    struct Slot {
        Graphic* graphic = nullptr;
        TableEntryID id = 0;
        std::string name;
        bool write = false;
    };
    struct Queued {
        char letter;
        Graphic* graphic;
    };
    // What a graphic is written as.
    struct Class {
        char letter = ' ';
        int16_t type = kTypeNone;
        int16_t dimensionType = 0;
    };
    // A run of connected vertices of a plain graphic.
    struct Run {
        Vertex* first = nullptr;
        Vertex* last = nullptr;
        uint32_t count = 0;
        bool closed = false;
        bool zeroLength = false; // a single vertex written as a zero-length line
    };

    void Common(Graphic* graphic);
    int NearestColour(uint32_t rgb) const;
    void BuildBlockArray();
    void ChooseBlocks();
    void MarkInsertedBlocks(Graphic* container, bool selectedOnly);
    void PrePass();
    Class Classify(Graphic* graphic);
    int SlotOfBlock(TableEntryID id) const;
    std::string AnonymousName(Graphic* graphic, char letter) const;
    std::string NumberedName(int slot) const;
    const std::string& LayerName(uint16_t layer);
    const std::string& StyleName(uint16_t style);
    uint32_t WalkFilter() const;
    bool NextRun();
    bool StartRuns(Graphic* graphic);
    int16_t ClassifyRun();
    Graphic* Source(Graphic* graphic);
    void DropCopy();

    DescribeResult DescribePoint(EntityRecord& record);
    DescribeResult DescribeLine(EntityRecord& record);
    DescribeResult DescribeArc(EntityRecord& record);
    DescribeResult DescribeSolid(EntityRecord& record);
    DescribeResult DescribeText(EntityRecord& record);
    DescribeResult DescribePolyline(EntityRecord& record);
    DescribeResult DescribeDimension(EntityRecord& record);
    DescribeResult DescribeInsert(EntityRecord& record);
    DescribeResult DescribeViewport(EntityRecord& record);
    void OverallViewport(ViewportData& data) const;
    void ViewportFrame(ViewportData& data, Graphic* insertion) const;
    void ViewportExtendedData(const ViewportData& data, Graphic* graphic);
    void Tail(EntityRecord& record, Graphic* graphic, bool colourAndType, bool brush);

    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    Table* variables_ = nullptr;
    Table* blocks_ = nullptr;
    Table* layers_ = nullptr;
    Table* lineStyles_ = nullptr;
    Graphic* root_ = nullptr;
    Graphic* top_ = nullptr;
    Graphic* container_ = nullptr;
    Graphic* containerCursor_ = nullptr;
    bool containerStarted_ = false;
    bool nested_ = false;
    const Matrix* transform_ = nullptr;
    uint32_t writeMode_ = 0;
    uint16_t status_ = 0;
    int decimals_ = kExportDefaultDecimals;
    uint16_t flags_ = kExportDefaultFlags;
    int blockChoice_ = 0;
    std::shared_ptr<const ColourTable> colours_;
    // The last colour mapped: runs of graphics share their colour.
    mutable uint32_t lastColour_ = 0;
    mutable int lastColourNumber_ = 0;

    std::vector<Slot> slots_;
    int blocksToWrite_ = 0;
    TableEntryID modelSpaceId_ = 0;
    Graphic* modelSpace_ = nullptr;
    bool hasViewports_ = false;
    std::shared_ptr<std::vector<Queued>> queue_;
    std::shared_ptr<std::unordered_map<const Graphic*, std::size_t>> queuePositions_;
    std::vector<std::string> applications_{"ACAD"};

    // Names looked up once per file.
    std::vector<std::string> layerNames_;
    std::vector<uint8_t> layerNamesKnown_;
    std::vector<std::string> styleNames_;
    std::vector<uint8_t> styleNamesKnown_;
    std::unordered_map<uint16_t, Class> methodClasses_;
    TableEntryCursor ltypeCursor_ = 0;
    bool ltypeStarted_ = false;
    TableEntryCursor layerCursor_ = 0;
    bool layerStarted_ = false;

    // Block header walk.
    std::size_t nextSlot_ = 1;
    std::size_t nextQueued_ = 0;
    bool inQueue_ = false;
    char containerLetter_ = ' ';
    bool firstDimensionText_ = false;

    // Entity walk.
    Graphic* original_ = nullptr; // the graphic of the record
    Graphic* current_ = nullptr;  // what it is described from (a transformed copy when nested)
    Graphic* copy_ = nullptr;     // its transformed copy in a nested context
    Class class_;
    int16_t type_ = kTypeNone;
    Run run_;
    Vertex* runCursor_ = nullptr; // where the next run starts
    uint32_t runLeft_ = 0;        // the vertices from there to the end of the ring
    bool splitting_ = false;
    std::vector<Point3> points_;
    // Polyline vertices.
    Vertex* vertexAt_ = nullptr;
    uint32_t verticesLeft_ = 0;
    bool polyline3d_ = false;
    // Text lines.
    char text_[256] = "";
    std::size_t textAt_ = 0;
    int textLine_ = 0;
    bool textPending_ = false;

    // Viewports: the step of the current view insertion, whether any was written to this file and
    // whether a first step was, and the id and status counters.
    enum ViewportStep { kViewportNone, kViewportKept, kViewportOverall, kViewportSecond };
    ViewportStep viewportStep_ = kViewportNone;
    bool viewportWritten_ = false;
    bool firstStepWritten_ = false;
    int16_t viewportId_ = 0;
    int16_t viewportStatus_ = 0;

    ExtendedDataWriter eed_;
    bool eedPending_ = false;
};

} // namespace dxf
