// The import context: creation from the import options, progress, extended data, the tables and
// the end of import (model space, the blocks set aside).
#include "ImportContext.h"

#include "OcsMatrix.h"
#include "TextRules.h"

#include "AppRecord.h"
#include "Records.h"
#include "kddb/App.h"
#include "kddb/Block.h"
#include "kddb/EED.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Insert.h"
#include "kddb/Kddb.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/Matrix.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Units.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"

#include "platform/SystemColors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace dxf {

namespace {

constexpr const char* kModelSpace = "$MODEL_SPACE";
// Holds the entities of model space while kImportModelSpace is off. PlaceModelSpace disposes of
// this block at the end, so the name does not stay in the drawing.
constexpr const char* kTemporaryModelSpace = "$$MODEL_SPACE";
constexpr const char* kTemporaryBlocks = "ACAD_KDW25BLOCKS";
// Layer and line type names are held in fields of this many characters.
constexpr std::size_t kNameMax = 31;

// Shorter names pass unchanged; a name of 40 characters keeps its first 31. Names must be cut the
// same way when they are stored and when they are looked up, or the lookup misses them.
std::string CutName(std::string_view name) {
    return std::string(name.substr(0, kNameMax));
}

// Accepts 1010 to 1013, 1020 to 1023 and 1030 to 1033: 1021 leaves the remainder 1 and passes,
// 1014 leaves 4 and fails.
bool IsPointCode(int code) {
    return code >= 1010 && code <= 1033 && code % 10 <= 3;
}

} // namespace

// Failures are reported through status_, as the constructor returns early instead of throwing. The
// members not reached keep their null defaults, which the destructor tests before it works on them
// or frees them.
ImportContext::ImportContext(App* app, Graphic* root, Drawing* drawing, LeftOutReport* report)
    : app_(app), drawing_(drawing), report_(report) {
    if (!drawing) {
        status_ = kStatusNoDrawing;
        return;
    }
    targetRoot_ = root ? root : drawing->root;
    if (!targetRoot_) {
        status_ = kStatusNoRoot;
        return;
    }
    windowColour_ = platform::GetSystemColor(platform::kColorWindow);

    ImportOptions& options = ModuleImportOptions();
    LoadImportOptions(app, options, false);
    options_ = options.optionWord;
    colourTable_ = options.colourTable;
    std::string unitName;
    // Entry 0 of the list stands for no choice: with five entries, 1 to 4 pick a unit, while 0 or
    // a number out of range leaves the name empty and unitScale_ at 1.0.
    if (options.unitChoice >= 1 && static_cast<std::size_t>(options.unitChoice) < options.unitList.size()) {
        unitName = options.unitList[static_cast<std::size_t>(options.unitChoice)];
    }
    // The options belong to the module and outlive this context; the chosen name has been copied
    // out by now.
    options.unitList.clear();

    variables_ = drawing->variables;
    if (!unitName.empty()) {
        double drawingUnit = UnitsGetLinearUnitInMm(variables_);
        double chosen = 1.0;
        uint16_t flags = 0;
        // A chosen unit of 25.4 in a drawing whose unit is 10 gives a scale of 2.54. An unknown
        // unit name, or a drawing unit too near zero to divide by, leaves the scale at 1.0.
        if (AppGetLUnitValue(app, unitName.c_str(), nullptr, &chosen, &flags) && std::fabs(drawingUnit) > 1e-7) {
            unitScale_ = chosen / drawingUnit;
        }
    }

    blocks_ = BlocksFromDrawing(drawing);
    temporaryBlocks_ = TableNewEx(kTemporaryBlocks, 32, 0x2102, drawing);
    // Model space can be kept as such only when importing into the drawing's own root. For another
    // target the option bit is cleared here, so all later tests of options_ see it as off.
    if (targetRoot_ != drawing->root) {
        options_ &= static_cast<uint16_t>(~kImportModelSpace);
    }

    TableEntryID existing = BlocksFindBlock(blocks_, kModelSpace);
    if (existing) {
        modelSpace_ = BlockGetGraphic(blocks_, existing);
        modelSpaceExisted_ = modelSpace_ != nullptr;
    }
    // An existing model space is reused only when the option is on and its block has a graphic.
    // modelSpaceExisted_ can also be true with the option off, which is why PlaceModelSpace tests
    // the two together.
    if (!((options_ & kImportModelSpace) && modelSpaceExisted_)) {
        modelSpace_ = GraphicNewEx(GK_GROUP, nullptr, 1);
        if (!modelSpace_) {
            status_ |= kStatusMemory;
            return;
        }
        if (options_ & kImportModelSpace) {
            // The block exists but has no graphic, so it gets the new group and keeps its id.
            if (existing) {
                BlockSetGraphic(blocks_, existing, modelSpace_);
            } else {
                existing = BlocksAddBlock(blocks_, kModelSpace, modelSpace_);
            }
            modelSpaceName_ = kModelSpace;
        } else {
            existing = BlocksAddBlock(blocks_, kTemporaryModelSpace, modelSpace_);
            modelSpaceName_ = kTemporaryModelSpace;
        }
        // No block entry took the group, so it is still owned here and has to be freed.
        // modelSpaceId_ stays 0, and the destructor then skips the placing of model space.
        if (!existing) {
            GraphicDispose(&modelSpace_);
            status_ |= kStatusMemory;
            return;
        }
    } else {
        modelSpaceName_ = kModelSpace;
    }
    modelSpaceId_ = existing;

    paperParent_ = targetRoot_;
    modelParent_ = modelSpace_;
    currentParent_ = modelParent_;
    layers_ = LayerGetHandle(drawing);
    lineStyles_ = LineStyleGetHandle(drawing);
    scratch_ = VertexNewEx(0.0, 0.0, 0.0);
    if (!scratch_) {
        status_ |= kStatusMemory;
    }
}

// Runs the end of the import, then frees what did not reach the drawing. The second half repeats
// some checks of the first because it also serves contexts whose constructor failed or whose model
// space was not found.
ImportContext::~ImportContext() {
    if (drawing_ && targetRoot_) {
        // Must come before MoveTemporaryBlocks, which reads filledBlocks_ to tell these blocks
        // from ones that have real contents.
        FillEmptyBlocks();
        if (overallViewport_ && !InTree(overallViewport_)) {
            GraphicDispose(&overallViewport_);
        }
        // Cleared in both cases: the graphic was either just freed or belongs to the tree it was
        // placed in.
        overallViewport_ = nullptr;
        // Model space is looked up again by name and must still have the id found at the start.
        // The test for a nonzero id keeps a failed lookup from matching a modelSpaceId_ that was
        // never set.
        TableEntryID modelSpace = BlocksFindBlock(blocks_, modelSpaceName_);
        if (modelSpace && modelSpace == modelSpaceId_) {
            // The styles go onto the multilines before model space may be copied into the drawing.
            ApplyMlineStyles();
            PlaceModelSpace();
            MoveTemporaryBlocks();
            if (discard_) {
                GraphicDispose(&discard_);
            }
            PaperAndScale();
        }
    }
    // The entries point to groups they do not own, so clearing the list frees no graphics.
    mlines_.clear();
    // Does nothing after PlaceModelSpace, which has emptied the list already; it matters when that
    // step was skipped.
    DisposeViewports();
    if (overallViewport_ && !InTree(overallViewport_)) {
        GraphicDispose(&overallViewport_);
    }
    DisposeExtendedData();
    if (current_ && !InTree(current_)) {
        // A polyline left open by a failed read is not placed.
        GraphicDispose(&current_);
    }
    current_ = nullptr;
    if (discard_) {
        GraphicDispose(&discard_);
    }
    // Covers the paths on which MoveTemporaryBlocks did not run. The ids are collected first so
    // that no entry is removed while the cursor is walking the table.
    if (temporaryBlocks_) {
        TableEntryCursor cursor = 0;
        std::vector<TableEntryID> ids;
        for (TableEntryID id = TableEntryFirst(temporaryBlocks_, &cursor); id;
             id = TableEntryNext(temporaryBlocks_, &cursor)) {
            ids.push_back(id);
        }
        for (TableEntryID id : ids) {
            DisposeTemporaryBlock(id);
        }
        TableDispose(&temporaryBlocks_);
    }
    if (scratch_) {
        VertexDispose(&scratch_);
    }
}

// A placed insertion belongs to the drawing and is left alone; one that was not placed is freed.
// The matrix belongs to the node in both cases.
void ImportContext::DisposeViewports() {
    for (ViewportNode& node : viewports_) {
        if (node.insertion && !InTree(node.insertion)) {
            GraphicDispose(&node.insertion);
        }
        if (node.matrix) {
            MatrixDispose(&node.matrix);
        }
    }
    viewports_.clear();
}

// Serves as the ownership test before a graphic is freed: true means that the tree above it will
// dispose of it. A graphic attached to a drawing has a parent too, but carries GF_ROOT and so
// counts as not placed. Null gives false.
bool ImportContext::InTree(const Graphic* graphic) {
    return graphic && graphic->parent && !(prGraphicGetFlags(graphic) & GF_ROOT);
}

// Leaves null, unattached graphics and children of another graphic untouched.
void ImportContext::Detach(Graphic* graphic) {
    if (graphic && graphic->parent && (prGraphicGetFlags(graphic) & GF_ROOT)) {
        GraphicAttach(graphic, nullptr);
    }
}

void ImportContext::DisposeTemporaryBlock(TableEntryID id) {
    Graphic* graphic = BlockGetGraphic(temporaryBlocks_, id);
    if (InTree(graphic)) {
        // A restored group whose block was never defined: it stays in the drawing.
        BlockSetGraphic(temporaryBlocks_, id, nullptr);
        BlockDelete(temporaryBlocks_, id);
        return;
    }
    // Here the graphic is not part of a tree, so it goes together with its entry.
    BlockDispose(temporaryBlocks_, id);
}

// Progress.

int32_t ImportContext::ProgressBegin(int32_t total, const char* text) {
    if (app_ && app_->callbacks.progressStart) {
        return app_->callbacks.progressStart(total, text);
    }
    return 0;
}

int32_t ImportContext::ProgressStep(int32_t done, const char* text) {
    if (app_ && app_->callbacks.progressStep) {
        return app_->callbacks.progressStep(done, text);
    }
    // Without a callback each step answers 1, unlike ProgressBegin, which answers 0.
    return 1;
}

void ImportContext::ProgressEnd() {
    if (app_ && app_->callbacks.progressEnd) {
        app_->callbacks.progressEnd();
    }
}

// Colours.

uint32_t ImportContext::ConvertedColour(int colour) const {
    // Zero has to be handled before the table lookup, where it would give the index -1. Colours 7
    // and -7 both read entry 6; 300 gives the window colour.
    if (colour == 0) {
        return static_cast<uint32_t>(-4);
    }
    if (colour == 256) {
        return static_cast<uint32_t>(-3);
    }
    int n = colour < 0 ? -colour : colour;
    return n < 256 ? colourTable_[static_cast<std::size_t>(n - 1)] : windowColour_;
}

// Records that the end of the import or later conversions use.

void ImportContext::SetMlineStyles(RecordList<MlineStyleRecord>* styles) {
    // Only the pointer is stored, so the list has to stay alive for as long as the context may use
    // it.
    mlineStyles_ = styles;
}

// Brings the parents back to their state after construction, whatever the reading of blocks has
// set, and marks that no block is being read.
void ImportContext::BeginEntities() {
    paperParent_ = targetRoot_;
    modelParent_ = modelSpace_;
    current_ = nullptr;
    currentBlock_ = 0;
}

void ImportContext::BeginPolyline() {
    // The group has no parent yet. If the polyline is never finished, the destructor finds it
    // outside a tree and frees it.
    current_ = GraphicNewEx(GK_GROUP, nullptr, 1);
    if (!current_) {
        status_ |= kStatusMemory;
    }
}

// Extended data.

bool ImportContext::StartExtendedData() {
    // Drops the items of the previous entity, so they cannot be taken for those of the next one.
    DisposeExtendedData();
    extendedData_ = GraphicNewEx(GK_EED, nullptr, 1);
    // The item table is the data of the GK_EED graphic and lives and dies with it; items_ only
    // borrows it.
    items_ = extendedData_ ? static_cast<Table*>(extendedData_->data) : nullptr;
    if (!items_) {
        DisposeExtendedData();
        return false;
    }
    return true;
}

// Stores the assembled point as one item. Once EEDNew succeeds the table owns the vertex;
// otherwise it is freed here. Either way no point is pending afterwards.
void ImportContext::FlushPendingPoint() {
    if (!pendingPoint_) {
        return;
    }
    if (pendingCode_ == 0 || !items_ || !EEDNew(items_, pendingCode_, pendingPoint_)) {
        VertexDispose(&pendingPoint_);
    }
    pendingPoint_ = nullptr;
    pendingCode_ = 0;
}

// Builds the item list from groups in file order. A point arrives as three groups: 1011, 1021 and
// 1031 become a single item with code 1011, which is held back until the next group of another
// kind, or the start of the walk, shows that it is complete.
void ImportContext::AddExtendedDataGroup(int code, const char* value) {
    if (!items_ || code < 1000 || code > 1071) {
        return;
    }
    auto group = static_cast<uint16_t>(code);
    if ((code >= 1020 && code <= 1023) || (code >= 1030 && code <= 1033)) {
        // A y or z coordinate with no x before it has no point to go into and is dropped.
        if (pendingPoint_) {
            EEDFromPtr(group, value, pendingPoint_, EED_TEXT);
        }
        return;
    }
    // Storing the finished point before the new value keeps the items in the order of the file.
    FlushPendingPoint();
    if (code >= 1010 && code <= 1013) {
        pendingPoint_ = static_cast<Vertex*>(EEDFromPtr(group, value, nullptr, EED_TEXT));
        pendingCode_ = pendingPoint_ ? group : 0;
        return;
    }
    // Each value is parsed from its text into the form its group code stores.
    void* stored = EEDFromPtr(group, value, nullptr, EED_TEXT);
    if (!EEDNew(items_, group, stored)) {
        // The table refused the item, so the text or data allocated for these four codes has no
        // other owner and is freed here.
        if (code == 1000 || code == 1001 || code == 1003 || code == 1004) {
            KDDBDispose(stored);
        }
    }
}

bool ImportContext::NextExtendedDataItem(uint16_t* code, uint32_t* size) {
    // The last point may still be pending, as no further group came to complete it; without this
    // the walk would miss it.
    FlushPendingPoint();
    if (!items_) {
        return false;
    }
    // The first call starts at the first item and later calls go on from the cursor. At the end
    // the state is reset, so the next call starts a new walk from the beginning.
    TableEntryID id = walkStarted_ ? TableEntryNext(items_, &walk_) : TableEntryFirst(items_, &walk_);
    walkStarted_ = id != 0;
    // ExtendedDataItemValue reads this item. It becomes 0 at the end of the walk, and value
    // requests then return 0.
    currentItem_ = id;
    if (!id) {
        walk_ = 0;
        return false;
    }
    *code = EEDGetGroup(items_, id);
    *size = EEDGetSize(items_, id);
    return true;
}

// Copies the value of the item last returned by NextExtendedDataItem. Outside points, the
// conversion follows the group stored with the item, not the code passed in.
int32_t ImportContext::ExtendedDataItemValue(uint16_t code, void* destination, uint32_t size) {
    if (!items_ || !currentItem_ || !destination) {
        return 0;
    }
    void* value = TableEntryGetData(items_, currentItem_);
    uint16_t group = EEDGetGroup(items_, currentItem_);
    if (IsPointCode(code) && IsPointCode(group)) {
        const auto* point = static_cast<const Vertex*>(value);
        double xyz[3] = {point ? point->x : 0.0, point ? point->y : 0.0, point ? point->z : 0.0};
        // A point is handed out as x, y, z in doubles, cut to the room given: 24 bytes or more
        // receive all three, 8 bytes receive x alone. A missing vertex reads as zeros.
        uint32_t bytes = size < sizeof xyz ? size : static_cast<uint32_t>(sizeof xyz);
        std::memcpy(destination, xyz, bytes);
        return static_cast<int32_t>(bytes);
    }
    return EEDToPtr(group, destination, value, static_cast<int32_t>(size), EED_BINARY);
}

void ImportContext::DisposeExtendedData() {
    // A pending point is not in the item table yet, so disposing of the graphic would not free it.
    if (pendingPoint_) {
        VertexDispose(&pendingPoint_);
    }
    pendingCode_ = 0;
    if (extendedData_) {
        GraphicDispose(&extendedData_);
    }
    extendedData_ = nullptr;
    items_ = nullptr;
    walk_ = 0;
    walkStarted_ = false;
    currentItem_ = 0;
}

// Tables.

void ImportContext::SetTables(HeaderRecord* header, TableLists* tables) {
    header_ = header;
    tables_ = tables;
    // The remembered ids may no longer be right once the tables below are written.
    haveLastLayer_ = false;
    haveLastStyle_ = false;
    SetLineStyles();
    if (status_) {
        return;
    }
    SetLayers();
    if (status_) {
        return;
    }
    if (options_ & kImportOverwriteSysVars) {
        SetRootStyle();
    }
    activeViewport_ = nullptr;
    // The first viewport named *ACTIVE wins; later ones of that name are ignored.
    for (auto& vport : tables_->vports) {
        if (!vport->name.IsNull() && EqualNoCase(vport->name.str(), "*ACTIVE")) {
            activeViewport_ = vport.get();
            break;
        }
    }
    // A record with flags -1 is neither scaled nor turned into variables, but activeViewport_
    // still points to it and PlaceModelSpace still uses it.
    if (activeViewport_ && activeViewport_->flags != -1) {
        VportRecord& v = *activeViewport_;
        // The record itself is changed, so PlaceModelSpace later reads scaled values; running this
        // twice on the same tables would scale them twice. With a scale of 25.4 a view height of
        // 10 becomes 254. Direction and twist are not lengths and stay as they are.
        v.gridSpacing.x *= unitScale_;
        v.gridSpacing.y *= unitScale_;
        v.viewCentre.x *= unitScale_;
        v.viewCentre.y *= unitScale_;
        v.viewHeight *= unitScale_;
        v.viewTarget.x *= unitScale_;
        v.viewTarget.y *= unitScale_;
        v.viewTarget.z *= unitScale_;
        ActiveViewportVariables(v);
    }
}

void ImportContext::SetLineStyles() {
    bool continuousSeen = false;
    for (auto& ltype : tables_->ltypes) {
        std::string name = CutName(ltype->name.str());
        if (EqualNoCase(name, "CONTINUOUS")) {
            // Of several CONTINUOUS entries only the first is considered, even when overwriting is
            // on.
            if (continuousSeen) {
                continue;
            }
            continuousSeen = true;
        }
        if (LineStyleGetID(lineStyles_, name.c_str()) != 0 && !(options_ & kImportOverwriteLineStyles)) {
            continue;
        }
        auto count = static_cast<uint16_t>(ltype->elementCount > 0 ? ltype->elementCount : 0);
        // The count comes from the file and may exceed the elements actually read: a count of 6
        // with 4 elements is cut to 4, so LineStyleNew is not told of more than the array holds. A
        // negative count has become 0 above.
        if (count > ltype->elements.size()) {
            count = static_cast<uint16_t>(ltype->elements.size());
        }
        if (!LineStyleNew(lineStyles_, name.c_str(), static_cast<uint16_t>(ltype->flags), 1, count,
                          ltype->elements.data())) {
            status_ |= kStatusMemory;
            return;
        }
    }
}

void ImportContext::SetLayers() {
    bool zeroSeen = false;
    for (auto& layer : tables_->layers) {
        std::string name = CutName(layer->name.str());
        if (name == "0") {
            if (zeroSeen) {
                continue;
            }
            zeroSeen = true;
        }
        // A negative colour means that the layer is switched off, and its absolute value is the
        // colour: -3 gives a hidden layer with table entry 2.
        int visible = layer->colour < 0 ? 0 : 1;
        // Bit 1 is frozen and bit 4 is locked, so flags of 5 set both.
        int frozen = (layer->flags & 0x1) ? 1 : 0;
        int locked = (layer->flags & 0x4) ? 1 : 0;
        int number = layer->colour < 0 ? -layer->colour : layer->colour;
        // Unlike in ConvertedColour, 0 and 256 have no special meaning for a layer and give the
        // window colour.
        uint32_t colour = number >= 1 && number < 256 ? colourTable_[static_cast<std::size_t>(number - 1)]
                                                      : windowColour_;
        TableEntryID style = LINESTYLE_BYLAYER;
        if (!layer->lineType.IsNull()) {
            style = LineStyleGetID(lineStyles_, CutName(layer->lineType.str()).c_str());
        }
        TableEntryID existing = LayerGetID(drawing_, name.c_str());
        // A layer the drawing already has keeps its own settings unless overwriting was chosen.
        if (existing && !(options_ & kImportOverwriteLayers)) {
            continue;
        }
        if (!LayerNew(drawing_, name.c_str(), visible, frozen, locked, colour, style, 0)) {
            status_ |= kStatusMemory;
            return;
        }
    }
}

void ImportContext::SetRootStyle() {
    // SetLayers has run by now, so a layer "0" from the file can be found.
    GraphicSetLayer(targetRoot_, LayerOf("0"));
    if (!header_) {
        GraphicSetPenColor(targetRoot_, static_cast<uint32_t>(-3));
        GraphicSetPenStyle(targetRoot_, LINESTYLE_BYLAYER);
        return;
    }
    GraphicSetPenColor(targetRoot_, ConvertedColour(header_->Int(kHdrCecolor)));
    const OptText& lineType = header_->Text(kHdrCeltype);
    uint16_t style = LINESTYLE_BYLAYER;
    // BYBLOCK and BYLAYER are fixed ids, not names to be found in the line style table.
    if (EqualNoCase(lineType.str(), "BYBLOCK")) {
        style = LINESTYLE_BYBLOCK;
    } else if (!EqualNoCase(lineType.str(), "BYLAYER")) {
        style = LineStyleGetID(lineStyles_, CutName(lineType.str()).c_str());
    }
    GraphicSetPenStyle(targetRoot_, style);
}

// Remembers the last lookup, as neighbouring entities often share a layer. An unknown name falls
// back to layer "0", and that result is remembered under the unknown name, so repeating it costs
// no new search.
TableEntryID ImportContext::LayerOf(std::string_view name) {
    std::string_view cut = name.substr(0, kNameMax);
    if (haveLastLayer_ && cut == lastLayerName_) {
        return lastLayer_;
    }
    std::string text(cut);
    TableEntryID id = LayerGetID(drawing_, text.c_str());
    if (!id) {
        id = LayerGetID(drawing_, "0");
    }
    lastLayerName_ = std::move(text);
    lastLayer_ = id;
    haveLastLayer_ = true;
    return id;
}

uint16_t ImportContext::LineStyleOf(std::string_view name, bool present) {
    // A missing, empty name means by layer. A name that is present but empty goes on to the
    // lookup, which also ends at by layer when nothing is found.
    if (!(present || !name.empty()) || EqualNoCase(name, "BYLAYER")) {
        return LINESTYLE_BYLAYER;
    }
    if (EqualNoCase(name, "BYBLOCK")) {
        return LINESTYLE_BYBLOCK;
    }
    std::string_view cut = name.substr(0, kNameMax);
    if (haveLastStyle_ && EqualNoCase(cut, lastStyleName_)) {
        return lastStyle_;
    }
    std::string text(cut);
    TableEntryID id = LineStyleGetID(lineStyles_, text.c_str());
    lastStyleName_ = std::move(text);
    lastStyle_ = id ? id : static_cast<uint16_t>(LINESTYLE_BYLAYER);
    haveLastStyle_ = true;
    return lastStyle_;
}

// The end of import.

void ImportContext::FillEmptyBlocks() {
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(blocks_, &cursor); id; id = TableEntryNext(blocks_, &cursor)) {
        if (!BlockGetGraphic(blocks_, id)) {
            if (Graphic* empty = GraphicNewEx(GK_GROUP, nullptr, 1)) {
                BlockSetGraphic(blocks_, id, empty);
                // Remembered so that MoveTemporaryBlocks can still replace this placeholder, which
                // otherwise looks like a defined block.
                filledBlocks_.push_back(id);
            }
        }
    }
}

void ImportContext::MoveBlockContents(Table* blocks, TableEntryID id, const Matrix* matrix, bool dispose,
                                      Graphic* target) {
    if (!target) {
        target = targetRoot_;
    }
    Graphic* block = BlockGetGraphic(blocks, id);
    if (block) {
        // Without a matrix, or with the identity, the children themselves change parent and no
        // copy is made.
        bool moved = matrix && !MatrixIsIdentity(matrix);
        // The children are listed before any is moved, because GraphicDelete takes them out of the
        // very chain that GraphicNext follows.
        std::vector<Graphic*> children;
        children.reserve(block->liveChildCount);
        Graphic* cursor = nullptr;
        for (Graphic* child = GraphicFirst(block, &cursor, 0, GF_NORMAL); child;
             child = GraphicNext(block, &cursor, 0, GF_NORMAL)) {
            children.push_back(child);
        }
        for (Graphic* child : children) {
            GraphicDelete(block, child);
            Graphic* placed = child;
            if (moved) {
                // The original has left the block already and is freed whether or not the copy
                // succeeds. If it fails, this child is lost, the status says so, and the remaining
                // children are still moved.
                placed = GraphicCopyEx(child, matrix, 0, 7);
                GraphicDispose(&child);
                if (!placed) {
                    status_ |= kStatusMemory;
                    continue;
                }
            }
            GraphicAdd(target, placed);
            GraphicSetDirty(placed, 1);
        }
    }
    if (dispose) {
        BlockDispose(blocks, id);
    }
}

// Decides how model space becomes visible in the target. With paper-space viewports, their
// insertions or the last view matrix are used; without them, the *ACTIVE viewport supplies the
// view. With the option on, model space stays a block that is inserted; with it off, its contents
// move into the target root.
bool ImportContext::PlaceModelSpace() {
    Graphic* block = BlockGetGraphic(blocks_, modelSpaceId_);
    const bool modelSpaceOn = (options_ & kImportModelSpace) != 0;
    if (viewportsPresent_) {
        if (modelSpaceOn && modelSpaceExisted_) {
            // The drawing keeps its own views of its model space.
            DisposeViewports();
        } else if (modelSpaceOn) {
            for (ViewportNode& node : viewports_) {
                if (node.insertion) {
                    GraphicAdd(targetRoot_, node.insertion);
                }
            }
        } else if (!viewports_.empty()) {
            // Model space is drawn once, through the last viewport.
            ViewportNode& last = viewports_.back();
            // The emptied block is not disposed of here, as the common end of this method does
            // that.
            MoveBlockContents(blocks_, modelSpaceId_, last.matrix, false);
            TableSetIntVarEx(variables_, "$TILEMODE", 1);
        }
    } else if (status_ == 0 && block && block->liveChildCount > 0 && !(modelSpaceOn && modelSpaceExisted_)) {
        Graphic* insertion = GraphicNewEx(GK_INSERT, nullptr, 1);
        if (!insertion) {
            status_ |= kStatusMemory;
        } else if (!activeViewport_) {
            GraphicDispose(&insertion);
        } else {
            const VportRecord& v = *activeViewport_;
            MatrixChain chain;
            AppendViewTransform(chain, v.viewTarget, v.viewDirection, v.viewTwist, v.viewCentre, 1.0, 1.0,
                                {v.viewCentre.x, v.viewCentre.y, 0.0});
            if (!chain.Get()) {
                status_ |= kStatusMatrix;
                GraphicDispose(&insertion);
            } else if (modelSpaceOn) {
                // The insertion refers to the model space block through the view matrix; the
                // entities are not copied.
                InsertSetData(insertion, blocks_, modelSpaceId_, chain.Get());
                InsertSetFlags(insertion, INSERT_VIEW);
                GraphicAdd(targetRoot_, insertion);
            } else {
                MoveBlockContents(blocks_, modelSpaceId_, chain.Get(), false);
                GraphicDispose(&insertion);
                TableSetIntVarEx(variables_, "$TILEMODE", 1);
            }
        }
    }
    // The insertions not placed go, then the list.
    DisposeViewports();
    // With the option off the block was just a holder. The id and pointer are cleared with it, so
    // that nothing later reaches the freed group.
    if (!modelSpaceOn) {
        BlockDispose(blocks_, modelSpaceId_);
        modelSpaceId_ = 0;
        modelSpace_ = nullptr;
    }
    // Reports the status of the whole import so far, so an earlier error also gives false.
    return status_ == 0;
}

// Moves the blocks set aside into the drawing's block table, or drops them where the drawing's own
// definition has precedence, and then disposes of the temporary table.
void ImportContext::MoveTemporaryBlocks() {
    if (!temporaryBlocks_) {
        return;
    }
    std::vector<TableEntryID> ids;
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(temporaryBlocks_, &cursor); id;
         id = TableEntryNext(temporaryBlocks_, &cursor)) {
        ids.push_back(id);
    }
    for (TableEntryID id : ids) {
        Graphic* graphic = BlockGetGraphic(temporaryBlocks_, id);
        char name[256] = "";
        TableEntryGetName(temporaryBlocks_, id, name, sizeof name);
        if (InTree(graphic)) {
            // A restored group whose block never came: it stays where it is.
            BlockSetGraphic(temporaryBlocks_, id, nullptr);
            graphic = nullptr;
        }
        if (graphic) {
            TableEntryID existing = BlocksFindBlock(blocks_, name);
            const bool filled = std::find(filledBlocks_.begin(), filledBlocks_.end(), existing) != filledBlocks_.end();
            // The block from the file is taken when the name is new, overwriting is on, or the
            // entry has no graphic or just the placeholder from FillEmptyBlocks. Otherwise the
            // drawing keeps its own definition and the file's is freed below.
            if (!existing || (options_ & kImportOverwriteBlocks) || !BlockGetGraphic(blocks_, existing) || filled) {
                // The base point is the graphic's first vertex and moves with it.
                BlockSetGraphic(temporaryBlocks_, id, nullptr);
                if (!BlocksAddBlock(blocks_, name, graphic)) {
                    GraphicDispose(&graphic);
                    status_ |= kStatusMemory;
                }
                graphic = nullptr;
            }
        }
        // A graphic still set here was not taken over and is freed with its entry. In the other
        // cases the entry has been emptied, and BlockDelete removes just the entry.
        if (graphic) {
            BlockDispose(temporaryBlocks_, id);
        } else {
            BlockDelete(temporaryBlocks_, id);
        }
    }
    TableDispose(&temporaryBlocks_);
}

} // namespace dxf
