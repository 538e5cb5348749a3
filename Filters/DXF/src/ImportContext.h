// The import context: it receives the reader's records one by one and builds the drawing from
// them. Created with the reader, it lives for one import; destroying it runs the end of import,
// which places model space and the blocks set aside, also after a failed read.
#pragma once

#include "DxfRecords.h"
#include "ExchangeOptions.h"
#include "ImportSink.h"
#include "LeftOutReport.h"

#include "kddb/KddbTypes.h"
#include "kddb/Table.h"

#include <string>
#include <string_view>

namespace dxf {

class ImportContext : public ImportSink {
public:
    // The target root is the given graphic, else the drawing's root graphic. The report (may be
    // null) receives what the import leaves out.
    ImportContext(App* app, Graphic* root, Drawing* drawing, LeftOutReport* report);
    ~ImportContext() override;
    ImportContext(const ImportContext&) = delete;
    ImportContext& operator=(const ImportContext&) = delete;

    uint16_t Status() const override { return status_; }
    uint16_t Options() const override { return options_; }
    int32_t ProgressBegin(int32_t total, const char* text) override;
    int32_t ProgressStep(int32_t done, const char* text) override;
    void ProgressEnd() override;
    void HeaderVariables(HeaderRecord* header) override;
    void SetTables(HeaderRecord* header, TableLists* tables) override;
    void BeginEntities() override;
    int Convert(EntityRecord& record, uint16_t presentGroups) override;
    void BeginPolyline() override;
    bool StartExtendedData() override;
    void AddExtendedDataGroup(int code, const char* value) override;
    bool NextExtendedDataItem(uint16_t* code, uint32_t* size) override;
    int32_t ExtendedDataItemValue(uint16_t code, void* destination, uint32_t size) override;
    void SetMlineStyles(RecordList<MlineStyleRecord>* styles) override;

    double UnitScale() const { return unitScale_; }
    Graphic* TargetRoot() const { return targetRoot_; }
    Graphic* ModelSpaceGraphic() const { return modelSpace_; }
    const ColourTable& Colours() const { return colourTable_; }
    // The engine colour of a DXF colour number: 0 by block (-4), 256 by layer (-3), else the colour
    // table's entry for the absolute number (the window colour from 256 up).
    uint32_t ConvertedColour(int colour) const;

private:
    // What one conversion asks of the epilogue.
    struct Asks {
        bool penColour = false;
        bool penStyle = false;
        bool fill = false;
        bool keepCurrent = false;
    };

    // Entity conversion.
    bool Dispatch(EntityRecord& record, Asks& asks);
    void Epilogue(const EntityRecord& record, uint16_t presentGroups, const Asks& asks);
    bool ConvertPoint(const EntityRecord& record, Asks& asks);
    bool ConvertLine(const EntityRecord& record, Asks& asks);
    bool ConvertCircle(const EntityRecord& record, Asks& asks);
    bool ConvertArc(const EntityRecord& record, Asks& asks);
    bool ConvertEllipse(const EntityRecord& record, Asks& asks);
    // The end of an arc's conversion: left out when the engine refused the shape, else brought into
    // world coordinates.
    bool PlaceArc(Graphic* arc, bool shaped, const Point3& extrusion, Asks& asks);
    bool ConvertFourCorners(const EntityRecord& record, Asks& asks);
    bool Convert3dFace(const EntityRecord& record, Asks& asks);
    bool ConvertRay(const EntityRecord& record);
    bool ConvertBlock(EntityRecord& record);
    bool ConvertInsert(const EntityRecord& record, Asks& asks);
    // A new group graphic as the current graphic, added to the parent; false (status 0x8) when it
    // cannot be made.
    Graphic* NewCurrent(uint8_t kind, Graphic* parent);
    void AddVertex(Graphic* graphic, double x, double y, double z);
    bool OcsTransform(Graphic* graphic, const Point3& extrusion);
    void AddThickness(Graphic* graphic, const Point3& extrusion, double thickness);
    void AddBulgeArc(Graphic* graphic, const Vertex& from, double bulge, const Vertex& to);
    bool MakeConstructionGraphic(Graphic* graphic);
    bool InsertsCurrentBlock(TableEntryID block) const;
    void LeaveOut(const EntityRecord& record);

    // Tables and model space.
    void SetLineStyles();
    void SetLayers();
    void SetRootStyle();
    TableEntryID LayerOf(std::string_view name);
    uint16_t LineStyleOf(std::string_view name, bool present);
    bool PlaceModelSpace();
    void MoveTemporaryBlocks();
    void MoveBlockContents(Table* blocks, TableEntryID id, const Matrix* matrix, bool dispose);
    void FillEmptyBlocks();

    // Extended data.
    void FlushPendingPoint();
    void DisposeExtendedData();

    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    Graphic* targetRoot_ = nullptr;
    LeftOutReport* report_ = nullptr;
    uint16_t status_ = 0;
    uint16_t options_ = 0;
    double unitScale_ = 1.0;
    ColourTable colourTable_{};
    uint32_t windowColour_ = 0x00FFFFFF;

    HeaderRecord* header_ = nullptr;
    TableLists* tables_ = nullptr;
    VportRecord* activeViewport_ = nullptr;
    RecordList<MlineStyleRecord>* mlineStyles_ = nullptr;

    Graphic* modelSpace_ = nullptr;
    bool modelSpaceExisted_ = false;
    TableEntryID modelSpaceId_ = 0;
    const char* modelSpaceName_ = "";
    Graphic* paperParent_ = nullptr;
    Graphic* modelParent_ = nullptr;
    Graphic* currentParent_ = nullptr;
    Graphic* current_ = nullptr;
    Graphic* discard_ = nullptr;
    TableEntryID currentBlock_ = 0; // the block whose entities are being read, 0 outside blocks
    bool viewportLimitsSet_ = false;

    Table* variables_ = nullptr;
    Table* blocks_ = nullptr;
    Table* temporaryBlocks_ = nullptr;
    Table* layers_ = nullptr;
    Table* lineStyles_ = nullptr;
    Vertex* scratch_ = nullptr;

    // The extended data of the entity being read, and its point item still being assembled.
    Graphic* extendedData_ = nullptr;
    Table* items_ = nullptr;
    Vertex* pendingPoint_ = nullptr;
    uint16_t pendingCode_ = 0;
    TableEntryCursor walk_ = 0;
    bool walkStarted_ = false;
    TableEntryID currentItem_ = 0;

    // The last layer and line style names looked up, with their ids.
    std::string lastLayerName_;
    TableEntryID lastLayer_ = 0;
    std::string lastStyleName_;
    uint16_t lastStyle_ = 0;
    bool haveLastLayer_ = false;
    bool haveLastStyle_ = false;
};

} // namespace dxf
