// The export context: creation, options and colours, the block array and the anonymous-block
// queue, header variables and table records.
#include "ExportContext.h"

#include "AppRecord.h"
#include "Records.h"
#include "kddb/Block.h"
#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/Insert.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"

#include "platform/Profile.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace dxf {

namespace {

// BuildBlockArray compares block names with this one without regard to case, so a drawing that
// spells it in small letters is recognised too.
constexpr const char* kModelSpace = "$MODEL_SPACE";
// FillVport takes a viewport limit or a view height of at most this size as zero, which also keeps
// it from dividing by a vanishing height.
constexpr double kTiny = 1e-7;

// The header variables written with their own name and value.
constexpr const char* kSameVariables[] = {
    "$ANGBASE",   "$ANGDIR",    "$ATTDIA",     "$ATTMODE",   "$ATTREQ",     "$AUNITS",     "$AUPREC",
    "$AXISMODE",  "$AXISUNIT",  "$DIMALT",     "$DIMALTD",   "$DIMALTF",    "$DIMASO",     "$DIMASZ",
    "$DIMDLE",    "$DIMDLI",    "$DIMEXE",     "$DIMEXO",    "$DIMGAP",     "$DIMLFAC",    "$DIMLIM",
    "$DIMRND",    "$DIMSAH",    "$DIMSCALE",   "$DIMSE1",    "$DIMSE2",     "$DIMSHO",     "$DIMSOXD",
    "$DIMTAD",    "$DIMTFAC",   "$DIMTIH",     "$DIMTIX",    "$DIMTM",      "$DIMTOFL",    "$DIMTOH",
    "$DIMTOL",    "$DIMTP",     "$DIMTVP",     "$DIMTXT",    "$DIMZIN",     "$DRAGMODE",   "$ELEVATION",
    "$EXTMIN",    "$EXTMAX",    "$FILLETRAD",  "$INSBASE",   "$LIMMAX",     "$LIMMIN",     "$LTSCALE",
    "$LUNITS",    "$LUPREC",    "$MIRRTEXT",   "$ORTHOMODE", "$OSMODE",     "$PDMODE",     "$PDSIZE",
    "$PEXTMAX",   "$PEXTMIN",   "$PINSBASE",   "$PLIMCHECK", "$PLIMMAX",    "$PLIMMIN",    "$PLINEWID",
    "$PSLTSCALE", "$PUCSXDIR",  "$PUCSYDIR",   "$SHADEDGE",  "$SHADEDIF",   "$SKETCHINC",  "$SPLFRAME",
    "$SPLINESEGS", "$SPLINETYPE", "$SURFTAB1", "$SURFTAB2",  "$TDINDWG",    "$TDUPDATE",   "$TDUSRTIMER",
    "$TEXTSIZE",  "$TRACEWID",  "$TREEDEPTH",  "$UCSORG",    "$UCSXDIR",    "$UCSYDIR",    "$UNITMODE",
    "$WORLDVIEW",
};
// Always present, at the record's defaults unless the drawing gives them above.
constexpr HeaderRow kAlwaysRows[] = {kHdrAcadver, kHdrCeltype,  kHdrClayer, kHdrDimapost, kHdrDimblk,
                                     kHdrDimblk1, kHdrDimblk2,  kHdrDimcen, kHdrDimpost,  kHdrDimstyle,
                                     kHdrDimtsz,  kHdrMenu,     kHdrTextstyle, kHdrExtmin, kHdrExtmax,
                                     kHdrTilemode};

// The fallback comes back both without a variable table and when the lookup fails. A caller that
// must tell a missing variable from one that holds the fallback value has to pass found.
int32_t IntVar(Table* variables, const char* name, int32_t fallback, bool* found = nullptr) {
    int32_t value = fallback;
    const bool got = variables && TableGetIntVarEx(variables, name, &value) != 0;
    if (found) {
        *found = got;
    }
    return got ? value : fallback;
}

double RealVar(Table* variables, const char* name, double fallback, bool* found = nullptr) {
    double value = fallback;
    const bool got = variables && TableGetNumericVarEx(variables, name, &value) != 0;
    if (found) {
        *found = got;
    }
    return got ? value : fallback;
}

// The vertex is zeroed before the lookup, so a point left from an earlier call with the same
// variable cannot show through when this one fails.
bool VertexVar(Table* variables, const char* name, Vertex& vertex) {
    vertex = Vertex{};
    return variables && TableGetVertexVarEx(variables, name, &vertex) != 0;
}

} // namespace

// The steps build on each other: Common sets the tables and the root, BuildBlockArray makes slots
// from them, ChooseBlocks marks the slots to write and PrePass walks the marked ones. A status set
// on the way ends construction early and leaves colours_ null, for which ColourNumber answers 7.
ExportContext::ExportContext(App* app, Graphic* top, Drawing* drawing, uint32_t writeMode)
    : app_(app), drawing_(drawing), writeMode_(writeMode), eed_(app, drawing) {
    // The queue and its position map are made before the first early return, so they exist even in
    // a context whose status reports a failure. Nested contexts share them through the same
    // pointers.
    queue_ = std::make_shared<std::vector<Queued>>();
    queuePositions_ = std::make_shared<std::unordered_map<const Graphic*, std::size_t>>();
    if (!drawing) {
        status_ = kStatusNoDrawing;
        return;
    }
    Common(top);
    if (status_) {
        return;
    }
    ExportOptions& options = ModuleExportOptions();
    LoadExportOptions(app, drawing, options, false);
    // The values are copied because options refers to the module's own record, which outlives this
    // export.
    decimals_ = options.decimals;
    flags_ = options.flags;
    blockChoice_ = options.blockChoice;
    options.blockList.clear();
    // blockChoice_ already holds the choice, so resetting the settings file does not change the
    // export now under way.
    if (blockChoice_ != 0) {
        // The choice holds for one export only.
        platform::ProfileWriteString(SettingsFileOf(app), "ACAD_Export", "Block", "0");
    }
    BuildBlockArray();
    if (status_) {
        return;
    }
    ChooseBlocks();
    PrePass();
    // The choice is used directly as a slot index. Slot 0 is the root, as entry 0 of the list is
    // the whole drawing, so choice 3 means the third entry the block table gave. A choice past the
    // last slot leaves the top container as it was.
    if (blockChoice_ > 0 && static_cast<std::size_t>(blockChoice_) < slots_.size()) {
        container_ = top_ = slots_[static_cast<std::size_t>(blockChoice_)].graphic;
    }
    // Colour numbers are found in the import's table, so export and import agree on what a number
    // looks like. A local record is loaded, which leaves the module's import options untouched,
    // and the table is held as shared constant data so that nested contexts need no copy.
    ImportOptions imported;
    LoadImportOptions(app, imported, false);
    colours_ = std::make_shared<const ColourTable>(imported.colourTable);
}

// The parent must have a drawing, because Common reads it at once. The write mode is not taken
// over and stays 0, so the selection bit is not set here. The name and method caches start empty
// and fill again on demand.
ExportContext::ExportContext(const ExportContext& parent, Graphic* top, const Matrix* transform)
    : app_(parent.app_), drawing_(parent.drawing_), nested_(true), transform_(transform), eed_(parent.app_, parent.drawing_) {
    Common(top);
    decimals_ = parent.decimals_;
    flags_ = parent.flags_;
    blockChoice_ = parent.blockChoice_;
    colours_ = parent.colours_;
    // The shared queue, the block count and the model-space id together give AnonymousName its
    // number, so all of them must come from the parent for a nested context to name the same
    // graphic alike.
    queue_ = parent.queue_;
    queuePositions_ = parent.queuePositions_;
    slots_ = parent.slots_;
    blocksToWrite_ = parent.blocksToWrite_;
    modelSpaceId_ = parent.modelSpaceId_;
    modelSpace_ = parent.modelSpace_;
    hasViewports_ = parent.hasViewports_;
}

ExportContext::~ExportContext() {
    DropCopy();
}

void ExportContext::Common(Graphic* top) {
    variables_ = drawing_->variables;
    blocks_ = BlocksFromDrawing(drawing_);
    layers_ = LayerGetHandle(drawing_);
    lineStyles_ = LineStyleGetHandle(drawing_);
    root_ = drawing_->root;
    // Without a container from the caller the drawing's root is the top. The status is set when
    // both are null; with a top but no root the context goes on, which is why later uses of root_
    // test it.
    top_ = top ? top : drawing_->root;
    container_ = top_;
    if (!top_) {
        status_ = kStatusNoRoot;
    }
}

// Progress.

void ExportContext::ProgressBegin(int32_t total, const char* text) {
    if (app_ && app_->callbacks.progressStart) {
        app_->callbacks.progressStart(total, text);
    }
}

bool ExportContext::ProgressStep(int32_t done, const char* text) {
    if (app_ && app_->callbacks.progressStep) {
        return app_->callbacks.progressStep(done, text) != 0;
    }
    return true;
}

void ExportContext::ProgressEnd() {
    if (app_ && app_->callbacks.progressEnd) {
        app_->callbacks.progressEnd();
    }
}

// Blocks.

void ExportContext::BuildBlockArray() {
    // Slot 0 stands for the root, has id 0 and is marked from the start. Real blocks begin at slot
    // 1, and the loops that look for or count blocks begin there as well.
    Slot rootSlot;
    rootSlot.graphic = root_;
    rootSlot.write = true;
    slots_.push_back(rootSlot);
    if (!blocks_) {
        return;
    }
    TableEntryCursor cursor = 0;
    char name[256];
    for (TableEntryID id = TableEntryFirst(blocks_, &cursor); id; id = TableEntryNext(blocks_, &cursor)) {
        Slot slot;
        slot.id = id;
        slot.graphic = BlockGetGraphic(blocks_, id);
        // The buffer is emptied for each entry, so a name lookup that fails gives an empty name
        // and not that of the block before.
        name[0] = '\0';
        TableEntryGetName(blocks_, id, name, sizeof name);
        slot.name = name;
        if (strcasecmp(name, kModelSpace) == 0) {
            modelSpaceId_ = id;
            modelSpace_ = slot.graphic;
        }
        slots_.push_back(std::move(slot));
    }
    // Viewports are looked for among the root's insertions, and only when there is a model-space
    // block for them to show. The result decides $TILEMODE and whether SelectContainer accepts the
    // model space.
    if (modelSpaceId_ && root_) {
        Graphic* cursorGraphic = nullptr;
        for (Graphic* g = GraphicFirst(root_, &cursorGraphic, 0, GF_NORMAL); g;
             g = GraphicNext(root_, &cursorGraphic, 0, GF_NORMAL)) {
            if (g->kind == GK_INSERT && InsertIsView(g)) {
                hasViewports_ = true;
                break;
            }
        }
    }
}

// The search starts at 1 because slot 0 has id 0: an insertion with block id 0 would otherwise be
// taken for one of the root.
int ExportContext::SlotOfBlock(TableEntryID id) const {
    for (std::size_t i = 1; i < slots_.size(); ++i) {
        if (slots_[i].id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Follows insertions depth first. The selection filter holds for the first level alone: a selected
// insertion needs its block complete, so the recursion passes false and marks what that block
// inserts, selected or not.
void ExportContext::MarkInsertedBlocks(Graphic* container, bool selectedOnly) {
    if (!container) {
        return;
    }
    const uint32_t filter = GF_NORMAL | (selectedOnly ? GF_SELECTED : 0u);
    Graphic* cursor = nullptr;
    for (Graphic* g = GraphicFirst(container, &cursor, 0, filter); g; g = GraphicNext(container, &cursor, 0, filter)) {
        if (g->kind != GK_INSERT || InsertIsView(g)) {
            continue;
        }
        const int slot = SlotOfBlock(InsertGetBlockID(g));
        if (slot < 0) {
            // An insertion of a block that is not there is left out when it is met.
            continue;
        }
        Slot& target = slots_[static_cast<std::size_t>(slot)];
        // The write mark also serves as the visited mark. It is set before the recursion, so a
        // block inserted many times is walked once and blocks that insert each other do not
        // recurse without end.
        if (!target.write) {
            target.write = true;
            MarkInsertedBlocks(target.graphic, false);
        }
    }
}

// A valid block choice goes before the selection: that block and what it inserts, directly or
// through others, are marked. Without a choice or a selection all slots are marked; with a
// selection, the blocks reached from the selected insertions.
void ExportContext::ChooseBlocks() {
    const bool selection = (writeMode_ & kWriteSelected) != 0;
    if (blockChoice_ > 0 && static_cast<std::size_t>(blockChoice_) < slots_.size()) {
        Slot& chosen = slots_[static_cast<std::size_t>(blockChoice_)];
        chosen.write = true;
        MarkInsertedBlocks(chosen.graphic, false);
    } else if (!selection) {
        for (Slot& slot : slots_) {
            slot.write = true;
        }
    } else {
        MarkInsertedBlocks(top_, true);
    }
    // The root slot is not counted. AnonymousName uses the count as the first number after those
    // of the drawing's own blocks, so it must be final before names are made.
    blocksToWrite_ = 0;
    for (std::size_t i = 1; i < slots_.size(); ++i) {
        blocksToWrite_ += slots_[i].write ? 1 : 0;
    }
}

void ExportContext::PrePass() {
    // With a chosen block the selection bit has no effect, in line with ChooseBlocks.
    const bool selection = (writeMode_ & kWriteSelected) != 0 && blockChoice_ == 0;
    auto enqueue = [this](char letter, Graphic* graphic) {
        // The map refuses a graphic that is already queued. Map and queue grow together, so the
        // stored position is the graphic's index in the queue and, through AnonymousName, settles
        // its block name.
        if (queuePositions_->emplace(graphic, queue_->size()).second) {
            queue_->push_back({letter, graphic});
        }
    };
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        // Slot 0 is walked through top_, which may be a container the caller gave instead of the
        // root.
        Graphic* container = i == 0 ? top_ : slots_[i].graphic;
        if (!slots_[i].write || !container) {
            continue;
        }
        const uint32_t filter = GF_NORMAL | (i == 0 && selection ? GF_SELECTED : 0u);
        Graphic* cursor = nullptr;
        for (Graphic* g = GraphicFirst(container, &cursor, 0, filter); g; g = GraphicNext(container, &cursor, 0, filter)) {
            if (g->kind != GK_GROUP && g->kind != GK_ARC) {
                continue;
            }
            const Class c = Classify(g);
            // A blank letter means no block is needed. KDW30POINT, for example, has a record type
            // but no letter, so it is not queued.
            if (c.letter != ' ') {
                enqueue(c.letter, g);
            }
        }
    }
    // Custom children of queued graphics get blocks of their own.
    for (std::size_t at = 0; at < queue_->size(); ++at) {
        // The loop reads the queue's size anew on each pass, so children queued here are searched
        // in their turn, down to any depth. The pointer is copied out because enqueue may move the
        // vector's storage.
        Graphic* parent = (*queue_)[at].graphic;
        Graphic* cursor = nullptr;
        // Unlike the walks above, this one passes all filter bits, so deleted graphics are left
        // out by the flag test in the loop.
        for (Graphic* g = GraphicFirst(parent, &cursor, 0, 0xFFFFFFFFu); g; g = GraphicNext(parent, &cursor, 0, 0xFFFFFFFFu)) {
            if ((g->flags & GF_DELETED) || (g->kind != GK_GROUP && g->kind != GK_ARC)) {
                continue;
            }
            const Class c = Classify(g);
            if (c.letter != ' ') {
                enqueue(c.letter, g);
            }
        }
    }
}

// The group test comes first, so a group is written as an insertion of a 'G' block whatever its
// regeneration method. A graphic that is no group and has no method keeps the blank class with no
// type.
ExportContext::Class ExportContext::Classify(Graphic* graphic) {
    Class c;
    if (GraphicGetIsGroup(graphic)) {
        c.letter = 'G';
        c.type = kTypeInsert;
        return c;
    }
    if (graphic->regenMethod == 0) {
        return c;
    }
    // Results are kept by method number, those for unknown names too, so the name lookup and the
    // comparisons run once per method and context.
    auto known = methodClasses_.find(graphic->regenMethod);
    if (known != methodClasses_.end()) {
        return known->second;
    }
    char name[64] = "";
    RegenMethodName(app_, graphic->regenMethod, name, sizeof name);
    // The letter goes into the anonymous block's name and the type chooses the record. Several
    // rows share kTypeInsert and differ in the letter alone. A method name that matches no row
    // leaves the blank class.
    struct Row {
        const char* name;
        char letter;
        int16_t type;
        int16_t dimensionType;
    };
    static constexpr Row kRows[] = {
        {"KDW25DIMLIN", 'D', kTypeDimension, 0}, {"KDW25DIMANG", 'D', kTypeDimension, 5},
        {"KDW25DIMRAD", 'D', kTypeDimension, 4}, {"KDW25DIMDIA", 'D', kTypeDimension, 3},
        {"KDW25DIMDAT", 'D', kTypeDimension, 6}, {"KDW25DIMLEAD", 'A', kTypeInsert, 0},
        {"KDW30POINT", ' ', kTypePoint, 0},      {"KDW25DBLLINE", 'L', kTypeInsert, 0},
        {"KDW30CURVE", 'C', kTypeInsert, 0},     {"KDW25BRUSH", 'H', kTypePolyline, 0},
    };
    for (const Row& row : kRows) {
        if (strcasecmp(name, row.name) == 0) {
            c.letter = row.letter;
            c.type = row.type;
            c.dimensionType = row.dimensionType;
            break;
        }
    }
    methodClasses_.emplace(graphic->regenMethod, c);
    return c;
}

std::string ExportContext::AnonymousName(Graphic* graphic, char letter) const {
    auto found = queuePositions_->find(graphic);
    const long position = found == queuePositions_->end() ? 0L : static_cast<long>(found->second);
    // Queued blocks are numbered after the drawing's own. With five blocks all written, the model
    // space among them, NumberedName reaches at most 5 - 1 - 1 = 3 and the first queued graphic
    // gets 0 + 5 - 1 = 4, so the numbers do not meet.
    const long number = position + blocksToWrite_ - (modelSpaceId_ ? 1 : 0);
    return std::string("*") + letter + std::to_string(number);
}

std::string ExportContext::NumberedName(int slot) const {
    const std::string& name = slots_[static_cast<std::size_t>(slot)].name;
    if (name.empty() || name[0] != '*') {
        return name;
    }
    // The star and the letter stay and the rest is replaced by a number from the slot: "*D17" in
    // slot 4 of a drawing with a model space becomes "*D2". Names without a leading star are
    // returned unchanged above.
    return name.substr(0, 2) + std::to_string(slot - 1 - (modelSpaceId_ ? 1 : 0));
}

int32_t ExportContext::Count(int kind) const {
    int64_t total = 0;
    if (kind == 1) {
        if (blockChoice_ > 0 && static_cast<std::size_t>(blockChoice_) < slots_.size()) {
            total = slots_[static_cast<std::size_t>(blockChoice_)].graphic
                        ? GraphicCount(slots_[static_cast<std::size_t>(blockChoice_)].graphic, 0, GF_NORMAL)
                        : 0;
        } else {
            for (std::size_t i = 1; i < slots_.size(); ++i) {
                // The top container and the model space are left out because their graphics belong
                // to the count of kind 2.
                if (slots_[i].write && slots_[i].graphic && slots_[i].graphic != top_ && slots_[i].id != modelSpaceId_) {
                    total += GraphicCount(slots_[i].graphic, 0, GF_NORMAL);
                }
            }
        }
        for (const Queued& q : *queue_) {
            // A group is counted by its normal members, the other queued graphics by their
            // generated children.
            total += GraphicCount(q.graphic, 0, q.letter == 'G' ? GF_NORMAL : GF_GENERATED);
        }
    } else if (kind == 2) {
        total = top_ ? GraphicCount(top_, 0, GF_NORMAL) : 0;
        if (modelSpace_) {
            total += GraphicCount(modelSpace_, 0, GF_NORMAL);
        }
    }
    // The sum is kept in 64 bits and capped, so a huge drawing gives the largest 32-bit count and
    // not a negative one.
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

int ExportContext::SelectContainer(int which) {
    // A nested context has its one container from construction, so each request succeeds and
    // changes nothing.
    if (nested_) {
        return 1;
    }
    Graphic* chosen = nullptr;
    switch (which) {
    case 0:
        chosen = slots_.empty() ? nullptr : slots_[0].graphic;
        break;
    case 1:
        if (blockChoice_ > 0 && static_cast<std::size_t>(blockChoice_) < slots_.size()) {
            chosen = slots_[static_cast<std::size_t>(blockChoice_)].graphic;
        }
        break;
    case 2:
        if (modelSpace_ && hasViewports_) {
            chosen = modelSpace_;
        }
        break;
    default:
        break;
    }
    // A refused choice returns before anything is changed, so the current walk stays as it was.
    if (!chosen) {
        return 0;
    }
    // top_ changes along with container_ because NextBlock goes back to top_ after the last block.
    // The walk state is reset with them, so a half-split graphic or pending text lines of the
    // former container do not carry on into the new one.
    top_ = container_ = chosen;
    containerCursor_ = nullptr;
    containerStarted_ = false;
    containerLetter_ = ' ';
    current_ = nullptr;
    splitting_ = textPending_ = false;
    return 1;
}

bool ExportContext::NextBlock(BlockHeaderData& block) {
    // Clearing first keeps the path, base point and names of the block before out of this header.
    block.Clear();
    // The walk is reset on the last call as well, where container_ returns to the top, so the walk
    // of ENTITIES starts at its first graphic.
    containerCursor_ = nullptr;
    containerStarted_ = false;
    current_ = nullptr;
    splitting_ = textPending_ = false;
    if (!inQueue_) {
        while (nextSlot_ < slots_.size()) {
            // The index moves on before the tests, so neither a skipped nor a returned slot comes
            // up again on the next call.
            const std::size_t slot = nextSlot_++;
            const Slot& s = slots_[slot];
            if (!s.write) {
                continue;
            }
            const bool anonymous = !s.name.empty() && s.name[0] == '*';
            // An anonymous block gets its new number in the first name and just the star and
            // letter in the second. Its flags are 65, that is 64 plus 1 for anonymous.
            block.name.Set(anonymous ? NumberedName(static_cast<int>(slot)) : s.name);
            block.secondName.Set(anonymous ? s.name.substr(0, 2) : s.name);
            block.flags = anonymous ? 65 : 64;
            const bool hasGraphics = s.graphic && GraphicCount(s.graphic, 0, GF_NORMAL) > 0;
            // The model space is exempt, because it may be empty and is still a block of this
            // drawing. For others 0x24 is 36, which makes the flags 100, or 101 for an anonymous
            // block.
            if (!hasGraphics && s.id != modelSpaceId_) {
                // A block without graphics stands for an outside reference.
                block.path.Set(s.name);
                block.flags = static_cast<int16_t>(block.flags + 0x24);
            }
            if (const Vertex* base = BlockGetBasePoint(blocks_, s.id)) {
                block.base = {base->x, base->y, base->z};
            }
            container_ = s.graphic;
            containerLetter_ = ' ';
            return true;
        }
        // Once the slots are used up, later calls go straight to the queue, whose blocks therefore
        // follow all the drawing's own.
        inQueue_ = true;
    }
    if (nextQueued_ < queue_->size()) {
        const Queued& q = (*queue_)[nextQueued_++];
        block.name.Set(AnonymousName(q.graphic, q.letter));
        block.secondName.Set(block.name.str().substr(0, 2));
        block.flags = 65;
        container_ = q.graphic;
        containerLetter_ = q.letter;
        firstDimensionText_ = q.letter == 'D';
        return true;
    }
    // Ready for ENTITIES.
    container_ = top_;
    containerLetter_ = ' ';
    return false;
}

// Names.

// A name looked up once per file in a cache indexed by id.
template <typename Lookup>
static const std::string& CachedName(std::vector<std::string>& names, std::vector<uint8_t>& known, uint16_t id,
                                     Lookup lookup) {
    // Both vectors grow together to hold the id, so id 40 makes them 41 long. Growing moves the
    // strings: a reference returned earlier must not be kept over a call that may bring a higher
    // id.
    if (id >= names.size()) {
        names.resize(id + 1u);
        known.resize(id + 1u, 0);
    }
    // The separate mark tells an empty name from one not yet looked up, so a lookup that gives
    // nothing is not repeated.
    if (!known[id]) {
        char name[32] = "";
        lookup(name, static_cast<int32_t>(sizeof name));
        names[id] = name;
        known[id] = 1;
    }
    return names[id];
}

const std::string& ExportContext::LayerName(uint16_t layer) {
    return CachedName(layerNames_, layerNamesKnown_, layer,
                      [this, layer](char* name, int32_t size) { LayerGetName(drawing_, layer, name, size); });
}

const std::string& ExportContext::StyleName(uint16_t style) {
    return CachedName(styleNames_, styleNamesKnown_, style,
                      [this, style](char* name, int32_t size) { LineStyleGetName(lineStyles_, style, name, size); });
}

// Colours.

int ExportContext::ColourNumber(uint32_t rgb) const {
    // There is no table when construction stopped early; 7 is then the answer for each colour.
    if (!colours_) {
        return 7;
    }
    // A last number of 0 means nothing is remembered yet, since real numbers start at 1. Without
    // that test black, which equals the initial lastColour_, would return 0 on the first call.
    if (lastColourNumber_ != 0 && lastColour_ == rgb) {
        return lastColourNumber_;
    }
    lastColour_ = rgb;
    lastColourNumber_ = NearestColour(rgb);
    return lastColourNumber_;
}

// An exact match wins, the lowest number first when the table repeats a colour. The last entry is
// left out of both searches because number 256 means "by layer" in DXF and is no colour of its
// own.
int ExportContext::NearestColour(uint32_t rgb) const {
    const ColourTable& table = *colours_;
    for (int n = 1; n <= 255; ++n) {
        if (table[static_cast<std::size_t>(n - 1)] == rgb) {
            return n;
        }
    }
    // The nearest of the first 255 entries.
    const int r = static_cast<int>(rgb & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF),
              b = static_cast<int>((rgb >> 16) & 0xFF);
    int best = 1;
    long bestDistance = -1;
    for (int n = 1; n <= 255; ++n) {
        const uint32_t c = table[static_cast<std::size_t>(n - 1)];
        const long dr = r - static_cast<int>(c & 0xFF), dg = g - static_cast<int>((c >> 8) & 0xFF),
                   db = b - static_cast<int>((c >> 16) & 0xFF);
        const long distance = dr * dr + dg * dg + db * db;
        // The start value of -1 accepts the first entry, and the strict comparison keeps the lower
        // number on a tie. For red 250 an entry of red 255 has distance 25 and one of red 200 has
        // 2500, so the first is taken.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = n;
        }
    }
    return best;
}

void ExportContext::DrawingExtents(Point3& low, Point3& high) const {
    const Extents* box = root_ ? GraphicGetExtentsSel(root_, 0) : nullptr;
    if (!box || !ExtentsValid(box)) {
        low = {0, 0, 0};
        high = {1, 1, 0};
        return;
    }
    low = {box->x1, box->y1, box->z1};
    high = {box->x2, box->y2, box->z2};
}

// Header variables.

void ExportContext::Header(HeaderRecord& header) {
    for (HeaderRow row : kAlwaysRows) {
        header.present[row] = 1;
    }
    // Whatever release the drawing came from, what is written is release 12.
    header.values[kHdrAcadver].text.Set("AC1009");
    // This is the condition of WritesModelSpaceFirst: 0 when root and model space are written
    // apart, 1 otherwise and for any single chosen block.
    header.values[kHdrTilemode].integer = static_cast<int16_t>(hasViewports_ && blockChoice_ == 0 ? 0 : 1);
    if (!variables_) {
        return;
    }
    char text[256];
    for (const char* name : kSameVariables) {
        const int row = HeaderRowOf(name);
        // A name the record does not know, or one whose row is not a header field, is passed over.
        if (row < 0 || row >= kHeaderFieldRows) {
            continue;
        }
        const HeaderVariable& variable = HeaderVariableAt(row);
        HeaderValue& value = header.values[static_cast<std::size_t>(row)];
        bool found = false;
        if (variable.kind == kHeaderText) {
            found = TableGetStringVarEx(variables_, name, text, sizeof text) != 0;
            if (found) {
                value.text.Set(text);
            }
        } else if (variable.kind == kHeaderInteger) {
            const int32_t number = IntVar(variables_, name, 0, &found);
            if (found) {
                value.integer = static_cast<int16_t>(number);
            }
        } else if (std::strcmp(name, "$DIMALTF") == 0) {
            // This variable is looked up as an integer first and as a real when that fails; either
            // way the value ends in real[0].
            const int32_t number = IntVar(variables_, name, 0, &found);
            if (!found) {
                const double real = RealVar(variables_, name, 0.0, &found);
                value.real[0] = real;
            } else {
                value.real[0] = number;
            }
        } else if (variable.count == 1) {
            const double real = RealVar(variables_, name, 0.0, &found);
            if (found) {
                value.real[0] = real;
            }
        } else {
            Vertex point{};
            found = VertexVar(variables_, name, point);
            if (found) {
                // For a two-number variable the third value is set to zero and the point's z is
                // dropped.
                value.real = {point.x, point.y, variable.count == 3 ? point.z : 0.0};
            }
        }
        if (found) {
            header.present[static_cast<std::size_t>(row)] = 1;
        }
    }
    // Fixed values where the drawing has the variable.
    for (HeaderRow row : {kHdrCecolor, kHdrDimclrd, kHdrDimclre, kHdrDimclrt}) {
        bool found = false;
        IntVar(variables_, HeaderVariableAt(row).name, 0, &found);
        if (found) {
            // 256 is "by layer" in DXF. The drawing's own value is not converted; its presence
            // alone decides whether the row is written.
            header.values[row].integer = 256;
            header.present[row] = 1;
        }
    }
    bool found = false;
    IntVar(variables_, "$FILLMODE", 0, &found);
    if (found) {
        header.values[kHdrFillmode].integer = 1;
        header.present[kHdrFillmode] = 1;
    }
    const int32_t regen = IntVar(variables_, "$REGENMODE", 0, &found);
    if (found) {
        // Only the lowest bit counts: a stored 5 gives 1 and a stored 4 gives 0.
        header.values[kHdrQtextmode].integer = static_cast<int16_t>(regen & 1);
        header.present[kHdrQtextmode] = 1;
    }
    const int32_t grid = IntVar(variables_, "$GRIDS", 0, &found);
    if (found) {
        header.values[kHdrGridmode].integer = static_cast<int16_t>(grid);
        header.present[kHdrGridmode] = 1;
    }
}

// Tables.

int ExportContext::TableCount(int kind) const {
    switch (kind) {
    case kExportLtype:
        // The leading colons are needed, because this method hides the table function of the same
        // name.
        return lineStyles_ ? ::TableCount(lineStyles_) : 0;
    case kExportLayer:
        return layers_ ? ::TableCount(layers_) : 0;
    case kExportAppid:
        return static_cast<int>(applications_.size());
    default:
        return 0;
    }
}

// A field is set only when its variable is found; the others keep the values the record came with.
void ExportContext::FillVport(VportRecord& v) {
    if (!variables_) {
        return;
    }
    bool found = false;
    const int32_t grid = IntVar(variables_, "$GRIDS", 0, &found);
    if (found) {
        v.gridOn = static_cast<int16_t>(grid);
    }
    const int32_t gridType = IntVar(variables_, "$GRIDTYPE", 0, &found);
    Vertex point{};
    // A missing grid type is treated like an orthogonal grid. Snap and grid get the same step in
    // both branches.
    if (!found || gridType != 1) {
        if (VertexVar(variables_, "$GRIDORTHOSTEP", point)) {
            v.snapSpacing = v.gridSpacing = {point.x, point.y};
        }
        const double angle = RealVar(variables_, "$GRIDORTHOBASEANG", 0.0, &found);
        if (found) {
            v.snapRotation = angle;
        }
        if (VertexVar(variables_, "$GRIDORTHOORIGIN", point)) {
            v.snapBase = {point.x, point.y};
        }
    } else {
        v.snapStyle = 1;
        v.snapIsopair = 1;
        if (VertexVar(variables_, "$GRIDISOSTEP", point)) {
            const double s = point.y;
            // The isometric step is given by y alone. A step of 10 becomes 2 x cos 30 degrees x 10
            // = 17.32 across and 5 up.
            v.snapSpacing = v.gridSpacing = {2 * std::cos(M_PI / 6) * s, s * 0.5};
        }
        const double angle = RealVar(variables_, "$GRIDISOBASEANG", 0.0, &found);
        if (found) {
            v.snapRotation = angle;
        }
        if (VertexVar(variables_, "$GRIDISOORIGIN", point)) {
            v.snapBase = {point.x, point.y};
        }
    }
    const double xMin = RealVar(variables_, "$VPXMIN", 0.0), xMax = RealVar(variables_, "$VPXMAX", 0.0);
    const double yMin = RealVar(variables_, "$VPYMIN", 0.0), yMax = RealVar(variables_, "$VPYMAX", 0.0);
    // Missing limits read as 0, so four zeros mean no stored view and the record's own view stays.
    // Limits of -10 to 30 and 0 to 20 give centre (10, 10), height 20 and aspect ratio 2.
    if (std::fabs(xMin) > kTiny || std::fabs(xMax) > kTiny || std::fabs(yMin) > kTiny || std::fabs(yMax) > kTiny) {
        v.viewCentre = {(xMin + xMax) / 2, (yMin + yMax) / 2};
        v.viewHeight = yMax - yMin;
        if (std::fabs(v.viewHeight) > kTiny) {
            v.aspectRatio = (xMax - xMin) / v.viewHeight;
        }
    }
}

// The next entry of a table walk kept in the context.
static TableEntryID NextEntry(Table* table, TableEntryCursor& cursor, bool& started) {
    // A missing table looks like one already at its end. The started flag is needed because the
    // cursor's value alone does not say whether the walk has begun.
    if (!table) {
        return 0;
    }
    if (!started) {
        started = true;
        return TableEntryFirst(table, &cursor);
    }
    return TableEntryNext(table, &cursor);
}

// The result is true even past the last entry, when the record keeps what the caller put there.
// The end of the table cannot be read from it; TableCount gives the number of entries.
bool ExportContext::NextLtype(LtypeRecord& record) {
    const TableEntryID id = NextEntry(lineStyles_, ltypeCursor_, ltypeStarted_);
    if (!id) {
        return true; // the defaults
    }
    char name[32] = "";
    LineStyleGetName(lineStyles_, id, name, sizeof name);
    record.name.Set(name);
    record.description.Set(name);
    record.flags = static_cast<int16_t>(LineStyleGetFlags(lineStyles_, id));
    // 65 is the character code of 'A', the alignment code DXF uses for line types.
    record.alignment = 65;
    record.elementCount = static_cast<int16_t>(LineStyleGetDLItems(lineStyles_, id));
    record.elements.clear();
    if (record.elementCount > 0) {
        record.patternLength = LineStyleGetPatternLength(lineStyles_, id);
        // The vector gets its full length first, because the pattern is written straight into its
        // storage. With no elements the pattern length keeps the record's value.
        record.elements.assign(static_cast<std::size_t>(record.elementCount), 0.0);
        LineStyleGetPattern(lineStyles_, id, record.elements.data());
    }
    return true;
}

bool ExportContext::NextLayer(LayerRecord& record) {
    const TableEntryID id = NextEntry(layers_, layerCursor_, layerStarted_);
    if (!id) {
        return true;
    }
    char name[32] = "";
    LayerGetName(drawing_, id, name, sizeof name);
    record.name.Set(name);
    // A layer without a line style keeps the line type the record came with.
    if (const TableEntryID type = LayerGetType(drawing_, id)) {
        record.lineType.Set(StyleName(static_cast<uint16_t>(type)));
    }
    const uint32_t colour = LayerGetColor(drawing_, id);
    // The value -2 is not a colour to convert; the record's colour number then stays.
    if (colour != static_cast<uint32_t>(-2)) {
        record.colour = static_cast<int16_t>(ColourNumber(colour));
    }
    // To the base of 64 a frozen layer adds 1 and a read-only one 4, so a layer that is both gets
    // 69.
    record.flags = static_cast<int16_t>(64 | (LayerGetFrozen(drawing_, id) ? 1 : 0) | (LayerGetReadOnly(drawing_, id) ? 4 : 0));
    // DXF marks a layer that is switched off by a negative colour, 7 becoming -7. This must come
    // after the colour is set, or the sign would be lost.
    if (!LayerGetVisible(drawing_, id)) {
        record.colour = static_cast<int16_t>(-record.colour);
    }
    return true;
}

} // namespace dxf
