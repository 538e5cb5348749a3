// The drawing document's services to views, tools and dialogs: extents, variables, the symbol
// library and script lists, named views, the grid, the page layout and its outline, sizes and
// pictures for other programs, and the text of a drawing that is one text.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Common/VariableIds.h"
#include "Document/KD25Doc.h"
#include "Tools/Core/DrawingFunctions.h"
#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/Draw.h"
#include "kddb/Kddb.h"
#include "kddb/OleGraphic.h"
#include "kddb/KddbRecords.h"
#include "kddb/Render.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Text.h"
#include "kddb/Units.h"
#include "kddb/Variables.h"
#include "kddb/Viewport.h"
#include "platform/DeviceContext.h"
#include "platform/GlobalMemory.h"

namespace {

// Serves questions and edits about the open drawing, mostly as guarded calls into the drawing
// database that turn a missing drawing, table or graphic into null, zero or false. Variables,
// libraries and scripts live in the drawing's own tables, which are looked up again on each call.
// The page layout is instead a member copy, refreshed from the drawing and saved back to it, with
// layoutGuard_ shutting out the origin and limit setters during the save. Sizes for other programs
// pass through the drawing's linear unit, and the picture and text makers return global memory
// handles, with 0 for nothing made.
constexpr char kSymbolLibraries[] = "_TemplateSymbols_";
constexpr char kScripts[] = "_TemplateMacros_";
constexpr int32_t kMaxHimetric = 2147483637;
constexpr uint32_t kEmbeddedItemMark = 0x8000;
constexpr int32_t kEntryNameSize = 129;
constexpr int32_t kTextBuffer = 65536;
constexpr uint16_t kTextSizeVariable = 20665; // $TEXTSIZE
constexpr uint16_t kPastedTextJustify = 5;

// Drops the sign, so a size measured from right to left still comes out positive, and cuts the
// fraction: -2540.9 gives 2540. The clamp comes before the cast because converting a double
// outside the int32_t range is undefined.
int32_t ToHimetric(double value) {
    const double himetric = std::fabs(value);
    return himetric >= kMaxHimetric ? kMaxHimetric : static_cast<int32_t>(himetric);
}

} // namespace

// Null means either no root or extents still flagged dirty, so callers must test the result before
// they read any corner from it.
Extents* CKD25Doc::GetDrawingExtents() const {
    Extents* extents = root_ != nullptr ? GraphicGetExtentsSel(root_, 0) : nullptr;
    return extents != nullptr && ExtentsGetDirty(extents) == 0 ? extents : nullptr;
}

uint16_t CKD25Doc::GetCoordSpace() const {
    return drawing_ != nullptr ? DrawingGetCoordSpace(drawing_) : 0;
}

void CKD25Doc::SetCoordSpace(uint16_t space) {
    if (drawing_ != nullptr)
        DrawingSetCoordSpace(drawing_, space);
}

// ---- variables ----

Table* CKD25Doc::GetVariableTable() const {
    return drawing_ != nullptr ? DrawingGetTable(drawing_, "_DrawingDefaults_") : nullptr;
}

// Gives the raw data pointer of the first entry with this name, with no type attached; the caller
// has to know what the variable holds. Null covers a missing table, name or entry alike.
void* CKD25Doc::FindVariableEntryData(const char* name) const {
    Table* table = GetVariableTable();
    if (table == nullptr || name == nullptr)
        return nullptr;
    TableEntryCursor cursor = 0;
    const TableEntryID id = TableEntryGetIDFirst(table, &cursor, name);
    return id != 0 ? TableEntryGetData(table, id) : nullptr;
}

// Without a variable table this returns 0 and leaves *value untouched, so callers should set their
// default first or test the result, as GetThumbnailKind does.
int CKD25Doc::GetIntVar(uint16_t id, int32_t* value) const {
    Table* table = GetVariableTable();
    return table != nullptr ? TableGetIntVar(table, id, value) : 0;
}

int CKD25Doc::SetIntVar(uint16_t id, int32_t value) {
    Table* table = GetVariableTable();
    return table != nullptr ? TableSetIntVar(table, id, value) : 0;
}

int CKD25Doc::GetNumericVar(uint16_t id, double* value) const {
    Table* table = GetVariableTable();
    return table != nullptr ? TableGetNumericVar(table, id, value) : 0;
}

int CKD25Doc::GetStringVar(uint16_t id, char* buffer, int32_t size) const {
    // Emptied before the table is looked up, so a caller who ignores the result still reads a
    // terminated string when there is no drawing.
    if (buffer != nullptr && size > 0)
        buffer[0] = '\0';
    Table* table = GetVariableTable();
    return table != nullptr ? TableGetStringVar(table, id, buffer, size) : 0;
}

// ---- the symbol-library and script lists ----

Table* CKD25Doc::GetSymbolLibraryTable(Drawing* drawing) {
    return drawing != nullptr ? DrawingGetTable(drawing, kSymbolLibraries) : nullptr;
}

Table* CKD25Doc::GetScriptTable(Drawing* drawing) {
    return drawing != nullptr ? DrawingGetTable(drawing, kScripts) : nullptr;
}

// The entry keeps a pointer, not the caller's text, so the text is first copied into database
// memory. Null text is stored as an empty string. Once the entry exists the copy belongs to it,
// and DeleteNamedStringEntry disposes of it later.
TableEntryID CKD25Doc::AddNamedStringEntry(Table* table, const char* name, const char* text) {
    if (table == nullptr)
        return 0;
    const char* value = text != nullptr ? text : "";
    const std::size_t length = std::strlen(value);
    // One byte more than strlen for the terminator, which the memcpy below copies too: "abc" takes
    // 4 bytes.
    auto* copy = static_cast<char*>(KDDBNew(static_cast<uint32_t>(length + 1)));
    if (copy == nullptr)
        return 0;
    std::memcpy(copy, value, length + 1);
    const TableEntryID id = TableEntryNew(table, name, copy);
    // No entry took over the copy, so it must be released here or it would leak.
    if (id == 0)
        KDDBDispose(copy);
    return id;
}

// Returns -1 for a missing table or id, otherwise the uses that TableEntryDelete reports as left.
// Only 0 means that the text was released as well; a positive count leaves the entry's text in
// place for its other users.
int CKD25Doc::DeleteNamedStringEntry(Table* table, TableEntryID id) {
    if (table == nullptr || id == 0)
        return -1;
    // Fetched before the delete, because after the last use is gone the id can no longer be relied
    // on to lead to the text.
    void* text = TableEntryGetData(table, id);
    // The entry's own text goes with its last use only.
    const int32_t uses = TableEntryDelete(table, id);
    if (uses == 0)
        KDDBDispose(text);
    return uses;
}

// Works in two steps: the id gives the entry's name, and the name then gives the string. The
// buffer is emptied first, so an unknown id leaves an empty string together with the result 0.
int CKD25Doc::GetNamedStringText(Table* table, TableEntryID id, char* buffer, int32_t size) {
    if (buffer != nullptr && size > 0)
        buffer[0] = '\0';
    char name[kEntryNameSize] = {};
    if (table == nullptr || TableEntryGetName(table, id, name, sizeof name) == 0)
        return 0;
    return TableGetStringVarEx(table, name, buffer, size);
}

// Takes the same route from id to name as GetNamedStringText, then lets the table replace the
// value under that name. Null text clears the value to an empty string and does not remove the
// entry.
int CKD25Doc::SetNamedStringText(Table* table, TableEntryID id, const char* text) {
    char name[kEntryNameSize] = {};
    if (table == nullptr || TableEntryGetName(table, id, name, sizeof name) == 0)
        return 0;
    return TableSetStringVarEx(table, name, text != nullptr ? text : "");
}

TableEntryID CKD25Doc::AddSymbolLibrary(const char* name, const char* folder) {
    return AddNamedStringEntry(GetSymbolLibraryTable(), name, folder);
}

// Carries the result of DeleteNamedStringEntry through: -1 for nothing to delete, otherwise the
// remaining uses. Zero is therefore a success here, unlike in most of the other calls.
int CKD25Doc::DeleteSymbolLibrary(TableEntryID id) {
    return DeleteNamedStringEntry(GetSymbolLibraryTable(), id);
}

int CKD25Doc::GetSymbolLibraryPath(TableEntryID id, char* buffer, int32_t size) const {
    return GetNamedStringText(GetSymbolLibraryTable(), id, buffer, size);
}

int CKD25Doc::SetSymbolLibraryPath(TableEntryID id, const char* folder) {
    return SetNamedStringText(GetSymbolLibraryTable(), id, folder);
}

TableEntryID CKD25Doc::AddScript(const char* name, const char* path) {
    return AddNamedStringEntry(GetScriptTable(), name, path);
}

int CKD25Doc::DeleteScript(TableEntryID id) {
    return DeleteNamedStringEntry(GetScriptTable(), id);
}

int CKD25Doc::SetScriptPath(TableEntryID id, const char* path) {
    return SetNamedStringText(GetScriptTable(), id, path);
}

// Reads the entry's name itself, whereas GetScriptPath reads the string stored under that name.
int CKD25Doc::GetScriptName(TableEntryID id, char* buffer, int32_t size) const {
    Table* table = GetScriptTable();
    if (buffer != nullptr && size > 0)
        buffer[0] = '\0';
    return table != nullptr ? TableEntryGetName(table, id, buffer, size) : 0;
}

int CKD25Doc::GetScriptPath(TableEntryID id, char* buffer, int32_t size) const {
    return GetNamedStringText(GetScriptTable(), id, buffer, size);
}

// ---- named views ----

Table* CKD25Doc::GetViewTable() const {
    return drawing_ != nullptr ? ViewGetHandle(drawing_) : nullptr;
}

TableEntryID CKD25Doc::NewView(const char* name, const Extents* extents) {
    return drawing_ != nullptr ? ViewNew(drawing_, name, extents) : 0;
}

int CKD25Doc::DeleteView(TableEntryID id) {
    return drawing_ != nullptr ? ViewDelete(drawing_, id) : 0;
}

Extents* CKD25Doc::GetViewExtents(TableEntryID id) const {
    return drawing_ != nullptr ? ViewGetExtents(drawing_, id) : nullptr;
}

TableEntryID CKD25Doc::SetViewExtents(TableEntryID id, const Extents* extents) {
    return drawing_ != nullptr ? ViewSetExtents(drawing_, id, extents) : 0;
}

// Empties the buffer before the table check, so a view list without a drawing shows a blank name
// and not leftover bytes.
int CKD25Doc::GetViewName(TableEntryID id, char* buffer, int32_t size) const {
    if (buffer != nullptr && size > 0)
        buffer[0] = '\0';
    Table* table = GetViewTable();
    return table != nullptr ? TableEntryGetName(table, id, buffer, size) : 0;
}

// ---- grid and page layout ----

void CKD25Doc::ApplyGridSettings(const CGridSettings& settings) {
    grid_.SetSettings(settings);
    if (grid_.shown != 0)
        UpdateAllViews(nullptr, 0);
}

// Returns the document's own layout, not a copy, so changes made through the pointer take effect
// at once but reach the drawing only through SetPageLayout. Without a drawing the layout is
// returned as it stands.
CPageLayout* CKD25Doc::GetPageLayout() {
    if (drawing_ == nullptr)
        return &layout_;
    // Scale and unit are refreshed on every call because they can change in the drawing
    // independently of the layout; the full load below runs only while the layout is not valid.
    layout_.RefreshScale(drawing_);
    layout_.RefreshUnitValue(drawing_, var::kLUName);
    if (!layout_.IsValid())
        layout_.LoadFromDrawing(drawing_);
    return &layout_;
}

void CKD25Doc::SetPageLayout(const CPageLayout& layout) {
    // A caller may hand back the very object that GetPageLayout returned, and then there is
    // nothing to copy.
    if (&layout != &layout_)
        layout_ = layout;
    if (drawing_ != nullptr) {
        // The limits written here are the layout's own: they are not taken back into it.
        layoutGuard_ = true;
        try {
            layout_.SaveToDrawing(drawing_);
        } catch (...) {
            // The guard has to come down on the failure path too; left up, SetPageOrigin and
            // SetPageLimit would ignore every later change of the limits.
            layoutGuard_ = false;
            throw;
        }
        layoutGuard_ = false;
    }
    // Runs after the save so that the scale and unit it refreshes are read from the drawing in its
    // new state.
    UpdatePaperOutline();
    UpdateAllViews(nullptr, 0);
}

void CKD25Doc::UpdatePaperOutline() {
    if (drawing_ == nullptr)
        return;
    layout_.RefreshScale(drawing_);
    layout_.RefreshUnitValue(drawing_, var::kLUName);
    Graphic* old = paperOutline_;
    // The member is null while the old outline is in the hands of BuildPaperOutline, so nothing
    // can reach the old graphic through it during the rebuild, even if the build throws.
    paperOutline_ = nullptr;
    paperOutline_ = BuildPaperOutline(layout_, old, drawing_);
    // Only the lowest bit decides on the repaint: mode 1 or 3 updates the views, mode 2 does not.
    // The outline itself is rebuilt in either case.
    if ((pageDisplay_ & 1) != 0)
        UpdateAllViews(nullptr, 5);
}

// Takes a changed lower limit of the drawing into the layout, except while SetPageLayout is
// saving. Without that check the layout could be altered by its own half-finished save.
void CKD25Doc::SetPageOrigin(const Vertex* vertex) {
    if (vertex != nullptr && !layoutGuard_)
        layout_.SetOriginFromVertex(vertex);
}

// The counterpart of SetPageOrigin for the opposite corner, under the same guard. The corner is
// turned into a page size, so it depends on the origin already held by the layout.
void CKD25Doc::SetPageLimit(const Vertex* vertex) {
    if (vertex != nullptr && !layoutGuard_)
        layout_.SetWorldSizeFromCorner(vertex, true);
}

void CKD25Doc::SetPageDisplay(int mode) {
    if (mode == pageDisplay_)
        return;
    pageDisplay_ = mode;
    UpdateAllViews(nullptr, 0);
}

// ---- sizes and pictures ----

void CKD25Doc::WorldSizeToHimetric(double dx, double dy, int32_t* cx, int32_t* cy) const {
    Table* variables = GetVariableTable();
    // With no variable table one drawing unit counts as one millimetre, and the distances below
    // are used unconverted.
    const double millimetres = variables != nullptr ? UnitsGetLinearUnitInMm(variables) : 1.0;
    const double x = variables != nullptr ? UnitsDistanceIToU(variables, dx, 'X') : dx;
    const double y = variables != nullptr ? UnitsDistanceIToU(variables, dy, 'Y') : dy;
    // A himetric unit is a hundredth of a millimetre, hence the factor 100. With a 10 mm unit, a
    // distance of 3 user units gives 3 * 10 * 100 = 3000.
    if (cx != nullptr)
        *cx = ToHimetric(x * millimetres * 100);
    if (cy != nullptr)
        *cy = ToHimetric(y * millimetres * 100);
}

// Runs WorldSizeToHimetric backwards: 3000 himetric with a 10 mm unit gives 3 user units, which
// are then turned into internal ones. The sign of the input is kept here, and either output
// pointer may be null.
void CKD25Doc::HimetricToWorldSize(int32_t cx, int32_t cy, double* dx, double* dy) const {
    Table* variables = GetVariableTable();
    double millimetres = variables != nullptr ? UnitsGetLinearUnitInMm(variables) : 1.0;
    // Written as a negated test so that a NaN is caught along with zero and negative values; the
    // divisions below need a positive divisor.
    if (!(millimetres > 0))
        millimetres = 1.0;
    const double x = cx / (millimetres * 100);
    const double y = cy / (millimetres * 100);
    if (dx != nullptr)
        *dx = variables != nullptr ? UnitsDistanceUToI(variables, x, 'X') : x;
    if (dy != nullptr)
        *dy = variables != nullptr ? UnitsDistanceUToI(variables, y, 'Y') : y;
}

// Both outputs are zeroed before any check, so a false result for a missing graphic or dirty
// extents leaves a size of 0 by 0.
bool CKD25Doc::GetGraphicHimetricSize(Graphic* graphic, int32_t* cx, int32_t* cy) const {
    if (cx != nullptr)
        *cx = 0;
    if (cy != nullptr)
        *cy = 0;
    Extents* extents = graphic != nullptr ? GraphicGetExtentsSel(graphic, 0) : nullptr;
    if (extents == nullptr || ExtentsGetDirty(extents) != 0)
        return false;
    WorldSizeToHimetric(ExtentsGetX2(extents) - ExtentsGetX1(extents),
                        ExtentsGetY2(extents) - ExtentsGetY1(extents), cx, cy);
    return true;
}

platform::GlobalHandle CKD25Doc::MakeMetafilePicture(const KddbSize* size, bool direct, bool selectedOnly,
                                                     uint32_t* outSize, Graphic* item) const {
    if (outSize != nullptr)
        *outSize = 0;
    // A given item takes the place of the whole drawing; selectedOnly is passed on in both cases.
    Graphic* graphic = item != nullptr ? item : root_;
    if (graphic == nullptr)
        return 0;
    return direct ? GraphicMakeMetaFilePictDirect(graphic, drawing_, size, selectedOnly ? 1 : 0, outSize)
                  : GraphicMakeMetaFilePictIndirect(graphic, drawing_, size, selectedOnly ? 1 : 0, outSize);
}

platform::GlobalHandle CKD25Doc::MakeDib(const KddbSize* size, bool selectedOnly, uint32_t* outSize,
                                         Graphic* item) const {
    // The size is cleared first, so it reads 0 when there is no graphic to draw and the result is
    // 0.
    if (outSize != nullptr)
        *outSize = 0;
    Graphic* graphic = item != nullptr ? item : root_;
    return graphic != nullptr ? GraphicMakeDIB(graphic, drawing_, size, 0, selectedOnly ? 1 : 0, outSize) : 0;
}

// Accepts a text graphic itself, or a graphic with exactly one child that is a text. Two or more
// children give 0, since the content is then not one text. The result is a movable block that
// passes to the caller.
platform::GlobalHandle CKD25Doc::GetTextData(Graphic* item) const {
    Graphic* graphic = item != nullptr ? item : root_;
    if (graphic == nullptr)
        return 0;
    const uint32_t children = GraphicCount(graphic, 0, 0xFFFFFFFFu);
    if (children == 1) {
        Graphic* cursor = nullptr;
        graphic = GraphicFirst(graphic, &cursor, 0, 0xFFFFFFFFu);
    } else if (children != 0) {
        return 0;
    }
    GraphicFields* fields = graphic != nullptr ? GraphicGetFields(graphic) : nullptr;
    if (fields == nullptr || fields->kind != GK_TEXT)
        return 0;
    std::vector<char> buffer(kTextBuffer);
    // The cap keeps the count inside the buffer: a reported length of 70000 becomes 65535, and the
    // block below is then 65536 bytes with its terminator.
    const int32_t length = std::min(TextGetText(graphic, buffer.data(), kTextBuffer), kTextBuffer - 1);
    if (length <= 0)
        return 0;
    const platform::GlobalHandle block =
        platform::GlobalMemAlloc(platform::kGmemMoveable, static_cast<std::size_t>(length) + 1);
    auto* text = static_cast<char*>(platform::GlobalMemLock(block));
    if (text == nullptr) {
        platform::GlobalMemFree(block);
        return 0;
    }
    std::memcpy(text, buffer.data(), static_cast<std::size_t>(length));
    text[length] = '\0';
    platform::GlobalMemUnlock(block);
    return block;
}

Graphic* CKD25Doc::TextGraphicFromText(const char* text) {
    if (root_ == nullptr || text == nullptr)
        return nullptr;
    Graphic* graphic = GraphicNewEx(GK_TEXT, nullptr, 1);
    if (graphic == nullptr)
        return nullptr;
    if (Graphic* tree = GetPropertyStyleTree(drawing_, "Text Properties", GK_TEXT, 0))
        GraphicSetStyleTree(graphic, static_cast<uint16_t>(PropertyTreeGetIDFromGraphic(drawing_, tree)));
    double height = 0;
    // A missing variable, zero, a negative value or NaN all fall back to a height of 1, so the new
    // text never gets a height without extent.
    if (!GetNumericVar(kTextSizeVariable, &height) || !(height > 0))
        height = 1.0;
    const Vertex origin{};
    TextSetVWHAEx(graphic, &origin, 0, height, 0, text);
    TextExternalJustify(graphic, kPastedTextJustify);
    // From here on the text is part of the drawing's tree, so the returned pointer refers to a
    // live graphic and must not be disposed of separately.
    GraphicAdd(root_, graphic);
    return graphic;
}

bool CKD25Doc::DrawGraphicToDC(Graphic* graphic, platform::DeviceContext* dc, const KddbSize* size,
                               bool asVectors) const {
    if (graphic == nullptr || dc == nullptr || size == nullptr || drawing_ == nullptr)
        return false;
    const KddbRect rect{0, 0, size->width, size->height};
    // The bitmap route leaves the scaling to the database and needs no valid extents; the vector
    // route below fits a viewport to them, so it refuses dirty ones.
    if (!asVectors)
        return GraphicDrawDCBitmap(graphic, drawing_, 0, 0, dc, &rect) != 0;
    Extents* extents = GraphicGetExtentsSel(graphic, 0);
    if (extents == nullptr || ExtentsGetDirty(extents) != 0)
        return false;
    Viewport* viewport = ViewportNewEx();
    if (viewport == nullptr)
        return false;
    ViewportSetGDIStuff(viewport, nullptr, dc, static_cast<int32_t>(dc->GetMapMode()), 1);
    ViewportSetRect(viewport, &rect);
    ViewportSetDrawing(viewport, drawing_);
    // Set after the device, rectangle and drawing, since the extents are fitted to that target.
    // The result tells whether the fit succeeded, not whether any child was drawn.
    const bool shown = ViewportSetExtents(viewport, extents, 0) != 0;
    if (shown) {
        Graphic* cursor = nullptr;
        for (Graphic* child = GraphicFirst(graphic, &cursor, 0, GF_NORMAL); child != nullptr;
             child = GraphicNext(graphic, &cursor, 0, GF_NORMAL))
            GraphicDrawEx2(child, nullptr, viewport, DRAW_MODE_BY_STATE, GF_NORMAL);
    }
    // Reached whether or not the fit succeeded, so the viewport is released on both paths.
    ViewportDispose(&viewport);
    return shown;
}

// Takes the first waiting graphic with this key off the list and hands it to the caller; a second
// claim with the same key can only find another entry. Null means no list or no match.
Graphic* CKD25Doc::ClaimOleGraphic(uint32_t key) {
    Graphic** head = drawing_ != nullptr ? DrawingGetOleWaitingList(drawing_) : nullptr;
    if (head == nullptr)
        return nullptr;
    // Walks the address of each link and not the graphics, so the head and later entries are
    // unlinked by the same assignment. In A, B, C with B wanted, link is the next field of A, and
    // it is set to C.
    for (Graphic** link = head; *link != nullptr;) {
        OleGraphicData* data = OleGraphicGetData(*link);
        if (data == nullptr)
            return nullptr;
        if (data->itemNumber == key) {
            Graphic* graphic = *link;
            *link = data->next;
            // Cleared so that the claimed graphic no longer points into the waiting list or
            // carries its old key.
            data->next = nullptr;
            data->itemNumber = 0;
            return graphic;
        }
        link = &data->next;
    }
    return nullptr;
}

// Looks at the root first, then at its direct children only, and returns the first match; a marked
// group nested deeper is not found.
Graphic* CKD25Doc::FindEmbeddedItemGraphic(Graphic* root) {
    auto marked = [](Graphic* graphic) {
        GraphicFields* fields = GraphicGetFields(graphic);
        // Both conditions count: the mark is honoured only on a group, so another kind of graphic
        // with the same flag bit is passed over.
        return fields != nullptr && fields->kind == GK_GROUP && (fields->flags & kEmbeddedItemMark) != 0;
    };
    if (root == nullptr)
        return nullptr;
    if (marked(root))
        return root;
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(root, &cursor, 0, 0xFFFFFFFFu); child != nullptr;
         child = GraphicNext(root, &cursor, 0, 0xFFFFFFFFu)) {
        if (marked(child))
            return child;
    }
    return nullptr;
}
