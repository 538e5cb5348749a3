// The import context: it receives the reader's records one by one and builds the drawing from
// them. Created with the reader, it lives for one import; destroying it runs the end of import,
// which places model space and the blocks set aside, also after a failed read.
#pragma once

#include "DxfRecords.h"
#include "ExchangeOptions.h"
#include "ImportSink.h"
#include "LeftOutReport.h"

#include "kddb/KddbRecords.h"
#include "kddb/KddbTypes.h"
#include "kddb/Table.h"

#include <string>
#include <string_view>
#include <vector>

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

    // The custom entities that extended data restores.
    enum RestoreKind : int {
        kRestoreNone = 0,
        kRestoreDoubleLine = 1,
        kRestoreBrush = 2,
        kRestoreCurve = 3,
        kRestorePoint = 4,
        kRestoreLeader = 5,
        kRestoreGroup = 6,
    };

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
    bool ConvertViewport(EntityRecord& record, Asks& asks);

    // Polylines and multilines.
    bool ConvertVertex(const EntityRecord& record, Asks& asks);
    bool ConvertPolyline(const EntityRecord& record, Asks& asks);
    void WidenPolyline(double width, bool mayFill);
    bool MakeMesh(const PolylineData& data);
    bool ConvertMline(const EntityRecord& record);
    void ApplyMlineStyles();
    void ApplyMlineStyle(Graphic* group, const std::string& name);
    // Forgets the multilines inside a tree that is about to be disposed.
    void ForgetMlinesIn(const Graphic* tree);

    // Texts.
    const StyleRecord* FindTextStyle(std::string_view name) const;
    // The text height of a record: its own, else the style's fixed height, else the style's last
    // height; false (status 0x10) when the file has no such style.
    bool TextHeight(std::string_view styleName, double height, double& h);
    bool PlaceText(Graphic* text, const Vertex& anchor, uint16_t code, const EntityRecord& record, Asks& asks);
    bool ConvertText(const EntityRecord& record, Asks& asks);
    bool ConvertMtext(const EntityRecord& record, Asks& asks);

    // Dimensions and custom entities.
    struct EedItem {
        uint16_t code = 0;
        std::string text;
        int32_t integer = 0;
        double real = 0.0;
        double point[3] = {0.0, 0.0, 0.0};
    };
    struct RestoreState {
        bool active = false;
        RestoreKind kind = kRestoreNone;
        TableEntryID method = 0;
        std::size_t next = 0; // the next item of the section
    };
    bool ConvertDimension(const EntityRecord& record, Asks& asks);
    void CollectItems();
    void DetectCustomEntity();
    // The next item of the section when it has the code, else null.
    const EedItem* Take(uint16_t code);
    bool SetMethodProperty(Graphic* graphic, uint32_t number, uint16_t vt, const EedItem& item, bool scaled);
    bool ReadGraphicBlock(Graphic* graphic);
    bool ReadBrushSection(Graphic* graphic);
    bool ReadOptionalBrush(Graphic* graphic);
    bool ReadSection(Graphic* graphic);
    bool RestoreCustomEntity();
    bool ConvertRestoredInsert(const EntityRecord& record, Asks& asks);
    bool RestoreGroupInsertion(const std::string& name);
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
    // Takes an entry out of the temporary blocks with its graphic, unless the graphic is a restored
    // group already in the drawing, which stays there.
    void DisposeTemporaryBlock(TableEntryID id);
    // Moves the block's normal children into the target (the target root for null), copied through
    // the matrix when it is given and is not the identity.
    void MoveBlockContents(Table* blocks, TableEntryID id, const Matrix* matrix, bool dispose,
                           Graphic* target = nullptr);
    void FillEmptyBlocks();
    void DisposeViewports();
    // True for a graphic that has a parent graphic (not only a drawing it is attached to).
    static bool InTree(const Graphic* graphic);
    // Undoes GraphicAttach before the graphic goes into a tree.
    static void Detach(Graphic* graphic);

    // Drawing variables.
    void ActiveViewportVariables(const VportRecord& viewport);
    void SetViewLimits(double xMin, double xMax, double yMin, double yMax);
    void PaperAndScale();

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

    // The paper-space viewports: the insertion of model space each shows (none for one that lies
    // in model space) and its view matrix; the overall viewport's record while it waits for one.
    struct ViewportNode {
        Graphic* insertion;
        Matrix* matrix;
    };
    std::vector<ViewportNode> viewports_;
    // The blocks named by insertions but never defined, which the end of the import filled with
    // an empty graphic: a block set aside under that name still takes their place.
    std::vector<TableEntryID> filledBlocks_;
    bool viewportsPresent_ = false;
    Graphic* overallViewport_ = nullptr;
    bool overallViewportSeen_ = false;

    // The open polyline's last vertex and its bulge.
    Vertex previousVertex_{};
    double previousBulge_ = 0.0;
    bool vertexSeen_ = false;
    // The multilines waiting for their style.
    struct MlineEntry {
        Graphic* group;
        std::string style;
    };
    std::vector<MlineEntry> mlines_;

    // The custom entity being restored and the items of the entity's extended data.
    RestoreState restore_;
    std::vector<EedItem> eedItems_;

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
