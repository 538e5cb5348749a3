/*
 * Serves the drawing tools with settings, selection, deletion, copying, picking, style trees and
 * blocks. Settings are read from a system or drawing table, with a fallback when that fails.
 * Deleting, copying and making a block run inside an undo record and go through the selected
 * graphics one by one. A graphic deleted through MarkDeleted stays in its list with its normal
 * flag cleared, so walks that filter on GF_NORMAL pass it by. The shell set from outside supplies
 * the active view, the active drawing and the block name, and may be null.
 */
#include "Tools/Core/DrawingFunctions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kddb/App.h"
#include "kddb/Block.h"
#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/HitTest.h"
#include "kddb/Insert.h"
#include "kddb/Kddb.h"
#include "kddb/Layer.h"
#include "kddb/Link.h"
#include "kddb/Matrix.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Undo.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"
#include "kddb/Viewport.h"
#include "platform/HostServices.h"
#include "Tools/Core/ToolHost.h"
#include "Tools/Core/ToolStrings.h"

namespace {

// Radians in one degree. The ortho angles are stored in degrees and returned in radians, so a
// stored 90 comes back as about 1.5708.
constexpr double kDegree = 0.017453292519943295;
constexpr unsigned kBeepWarning = platform::kMbIconExclamation;
// Borrowed, not owned. It is null until a shell is set, so calls through it are tested first.
ToolShell* g_shell = nullptr;

// A null drawing gives a null table, which the read helpers answer with their fallback and
// WriteInt ignores.
Table* DrawingVariables(Drawing* drawing) {
    return drawing ? DrawingGetTable(drawing, "_DrawingDefaults_") : nullptr;
}

Table* SystemVariables() {
    App* app = AppGetCurrentApp();
    return app ? AppGetTable(app, "_SystemDefaults_") : nullptr;
}

// The fallback stands for a missing table and for a failed read alike, so a caller cannot tell an
// unset variable from one that holds the fallback value.
int ReadInt(Table* table, uint16_t id, int fallback) {
    int32_t value = fallback;
    if (!table || !TableGetIntVar(table, id, &value))
        return fallback;
    return value;
}

double ReadNumeric(Table* table, uint16_t id, double fallback) {
    double value = fallback;
    if (!table || !TableGetNumericVar(table, id, &value))
        return fallback;
    return value;
}

void WriteInt(Table* table, uint16_t id, int value) {
    if (table)
        TableSetIntVar(table, id, value);
}

uint8_t KindOf(Graphic* graphic) {
    const GraphicFields* fields = GraphicGetFields(graphic);
    return fields ? fields->kind : 0;
}

std::string AppCaption() {
    char name[64] = {};
    AppGetAppName(AppGetCurrentApp(), name, sizeof name);
    return name;
}

void Beep() {
    platform::Host().Beep(kBeepWarning);
}

// Concerns the screen only, and does nothing without a viewport, so callers may pass null to edit
// the data alone.
void Erase(Graphic* graphic, Viewport* viewport) {
    if (viewport)
        GraphicDrawEx2(graphic, nullptr, viewport, 3, 1);
}

// Deletes by flag: the graphic keeps its memory and its place in the list, where held pointers
// still reach it. An undo record must be open, since the graphic is entered in it.
void MarkDeleted(Drawing* drawing, Graphic* graphic) {
    GraphicSetNormal(graphic, 0);
    UndoEngineAddGraphic(drawing, graphic);
}

void MarkChanged(Drawing* drawing) {
    if (DrawingFields* fields = DrawingGetFields(drawing))
        fields->modified = 1;
}

// When the string or the part is absent the caption is empty, and the undo record is started with
// that.
std::string Caption(unsigned commandId, int part) {
    std::string text;
    LoadCommandString(&text, commandId, part);
    return text;
}

// Methods whose graphics the line and segment picks take as plain line work.
bool PickableMethod(Graphic* graphic) {
    const GraphicFields* fields = GraphicGetFields(graphic);
    if (!fields || fields->regenMethod == 0)
        return true;
    // Method numbers are looked up by name at each call instead of being kept as constants.
    // Without a current app no name can match, so only graphics without a method pass.
    App* app = AppGetCurrentApp();
    for (const char* name : {"KDW25DBLLINE", "KDW25BRUSH", "KDW30CURVE"}) {
        if (app && fields->regenMethod == RegenMethodFromName(app, name))
            return true;
    }
    return false;
}

// In a root list: its parent is a root.
bool DirectlyInRoot(Graphic* graphic) {
    if (prGraphicGetFlags(graphic) & GF_ROOT)
        return false;
    Drawing* drawing = GraphicGetDrawing(graphic);
    Graphic* root = DrawingGetGraphic(drawing);
    if (!root)
        return false;
    // The filter is fully open, so graphics marked deleted are found too. A graphic inside a group
    // is not a child of the root and ends in false.
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(root, &cursor, 0, 0xFFFFFFFFu); child;
         child = GraphicNext(root, &cursor, 0, 0xFFFFFFFFu)) {
        if (child == graphic)
            return true;
    }
    return false;
}

} // namespace

void SetDrawingFunctionShell(ToolShell* shell) {
    g_shell = shell;
}

ToolShell* GetDrawingFunctionShell() {
    return g_shell;
}

int GetShortMenus() {
    // Any nonzero value counts as on, and so does an unset variable, because the fallback is 1.
    return ReadInt(SystemVariables(), 20769, 1) != 0;
}
void SetShortMenus(int on) {
    WriteInt(SystemVariables(), 20769, on != 0);
}
int GetLargeButtons() {
    return ReadInt(SystemVariables(), 20765, 0);
}
void SetLargeButtons(int on) {
    WriteInt(SystemVariables(), 20765, on);
}
int GetGeometricExtents() {
    return ReadInt(SystemVariables(), 20773, 0);
}
void SetGeometricExtents(int on) {
    WriteInt(SystemVariables(), 20773, on);
}
int GetDimAssociative(Drawing* drawing) {
    return ReadInt(DrawingVariables(drawing), 20695, 0) != 0;
}
int DrawingGetOpenWindow(Drawing* drawing) {
    return ReadInt(DrawingVariables(drawing), 20641, 0) != 0;
}
void DrawingSetOpenWindow(Drawing* drawing, int on) {
    WriteInt(DrawingVariables(drawing), 20641, on != 0);
}
double GetOrthoBaseAngle(Drawing* drawing) {
    return ReadNumeric(DrawingVariables(drawing), 20527, 0.0) * kDegree;
}
double GetOrthoStepAngle(Drawing* drawing) {
    return ReadNumeric(DrawingVariables(drawing), 20526, 0.0) * kDegree;
}
double GetGridGreekingSize(Drawing* drawing) {
    return ReadNumeric(DrawingVariables(drawing), 20580, 1.2);
}
double GetGreekingSize(Drawing* drawing) {
    return ReadNumeric(DrawingVariables(drawing), 20579, 1.2);
}
double GetApertureWorld(Drawing* drawing) {
    // The setting is converted through the drawing's first viewport, so the pick distance follows
    // that viewport's scale. Without a viewport the setting itself is returned, 10 if it is unset.
    const double pixels = ReadNumeric(SystemVariables(), 20779, 10.0);
    Viewport* viewport = drawing ? DrawingViewportFirst(drawing, nullptr) : nullptr;
    return viewport ? ViewportDistanceWtoE(viewport, pixels, 'X') : pixels;
}
uint16_t GetDrawingCoordSpace(Drawing* drawing) {
    return DrawingGetCoordSpace(drawing);
}
void SetDrawingCoordSpace(Drawing* drawing, uint16_t space) {
    DrawingSetCoordSpace(drawing, space);
}

void MoveOriginTo(double x, double y) {
    if (ToolView* view = g_shell ? g_shell->GetActiveView() : nullptr)
        view->MoveOriginTo(x, y);
}

// Copies the child pointers out before the caller acts on them, so the caller may clear flags that
// the filter looks at, as DeleteAllGraphics does, without disturbing a walk in progress. A null
// parent gives an empty list.
std::vector<Graphic*> ChildGraphics(Graphic* parent, uint32_t filter) {
    std::vector<Graphic*> children;
    Graphic* cursor = nullptr;
    for (Graphic* g = parent != nullptr ? GraphicFirst(parent, &cursor, 0, filter) : nullptr; g != nullptr;
         g = GraphicNext(parent, &cursor, 0, filter))
        children.push_back(g);
    return children;
}

Graphic* GetSingleSelectedGraphic(Drawing* drawing) {
    Graphic* list = DrawingGetGraphic(drawing);
    // Counting first makes two selected graphics give null, not the first of the two.
    if (!list || GraphicCount(list, 0, GF_NORMAL | GF_SELECTED) != 1)
        return nullptr;
    Graphic* cursor = nullptr;
    Graphic* graphic = GraphicFirst(list, &cursor, 0, GF_NORMAL | GF_SELECTED);
    if (!graphic || (prGraphicGetFlags(graphic) & 0x400) || KindOf(graphic) == GK_INSERT)
        return nullptr;
    // The one selected graphic must also have a selector vertex, otherwise the answer is the same
    // as for no selection.
    return GraphicVertexCount(graphic, 0, VF_SELECTOR) > 0 ? graphic : nullptr;
}

int DeselectAll(Drawing* drawing, Viewport* viewport) {
    Graphic* list = DrawingGetGraphic(drawing);
    if (!list)
        return 0;
    int changed = 0;
    // Gathered first because clearing GF_SELECTED takes a graphic out of the very filter this walk
    // uses.
    std::vector<Graphic*> selected;
    Graphic* cursor = nullptr;
    for (Graphic* g = GraphicFirst(list, &cursor, 0, GF_NORMAL | GF_SELECTED); g;
         g = GraphicNext(list, &cursor, 0, GF_NORMAL | GF_SELECTED))
        selected.push_back(g);
    for (Graphic* g : selected) {
        GraphicSetSelected(g, 0);
        Erase(g, viewport);
        changed = 1;
    }
    return changed;
}

int SelectAll(Drawing* drawing, Viewport* viewport) {
    Graphic* list = DrawingGetGraphic(drawing);
    if (!list)
        return 0;
    int changed = 0;
    Graphic* cursor = nullptr;
    // One pass is enough here: the filter asks only for GF_NORMAL, which selecting does not
    // change. Graphics already selected are skipped, so the result is 0 when the call changes
    // nothing.
    for (Graphic* g = GraphicFirst(list, &cursor, 0, GF_NORMAL); g; g = GraphicNext(list, &cursor, 0, GF_NORMAL)) {
        if ((prGraphicGetFlags(g) & GF_SELECTED) || !GraphicIsSelectable(g))
            continue;
        GraphicSetSelected(g, 1);
        if (viewport)
            GraphicDrawEx2(g, nullptr, viewport, 0, 1);
        changed = 1;
    }
    return changed;
}

// Returns 1 when the edit must stop and 0 when it may go on. The first graphic that cannot be
// changed brings up the message and ends the walk, so the user sees it once however many there
// are.
int CheckSelectionChangeable(Graphic* list, uint32_t filter) {
    Graphic* cursor = nullptr;
    for (Graphic* g = GraphicFirst(list, &cursor, 0, filter); g; g = GraphicNext(list, &cursor, 0, filter)) {
        if (GraphicIsChangable(g))
            continue;
        // Unlimited graphics are excused only when the whole drawing is checked. With GF_SELECTED
        // in the filter, a selected one that cannot be changed still stops the edit.
        if (filter == GF_NORMAL && (prGraphicGetFlags(g) & GF_UNLIMITED))
            continue;
        platform::Host().MessageBox(LoadToolString(28931), AppCaption(), platform::kMbOk);
        Beep();
        return 1;
    }
    return 0;
}

// Returns 1 only when the requested part holds text. In the other cases the text is left empty, so
// no old content of the caller's string survives.
int LoadCommandString(std::string* text, unsigned commandId, int part) {
    const std::string whole = LoadToolString(commandId);
    if (whole.empty()) {
        text->clear();
        return 0;
    }
    *text = StringPart(whole, part);
    return text->empty() ? 0 : 1;
}

// Makes a complete undo step that holds one graphic. When the record cannot be started nothing is
// entered and the result is 0.
int AddGraphicUndoStep(Drawing* drawing, Graphic* graphic, unsigned commandId, int part) {
    if (!UndoEngineStartRecord(drawing, Caption(commandId, part).c_str()))
        return 0;
    UndoEngineAddGraphic(drawing, graphic);
    return UndoEngineEndRecord(drawing);
}

void DeleteGraphicLinks(Graphic* graphic, Drawing* drawing, UndoRecord*) {
    // The first pass removes the links in which the graphic is the subject, the second those in
    // which it is the associate.
    for (int asAssociate = 0; asAssociate < 2; ++asAssociate) {
        for (;;) {
            // The iterator starts afresh each round because the link it stood on has just been
            // deleted. The loop ends when no link is left.
            uint32_t iterator = 0;
            const uint16_t link = asAssociate ? LinkGetFirst(drawing, &iterator, nullptr, graphic)
                                              : LinkGetFirst(drawing, &iterator, graphic, nullptr);
            if (!link)
                break;
            // The undo entry comes before the deletion, because both IDs are read from the link
            // itself.
            UndoEngineAddLink(drawing, UNDO_LINK_REMOVED, LinkGetSubjectID(drawing, link),
                              LinkGetAssociateID(drawing, link));
            LinkDelete(drawing, link);
        }
    }
}

void DeleteDependentAssociates(Graphic* graphic, Drawing* drawing, Viewport* viewport, UndoRecord* record) {
    // Children that are subjects are handled first, so a dimension tied to a part of a group is
    // found when the whole group is deleted.
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(graphic, &cursor, 0, GF_NORMAL); child;
         child = GraphicNext(graphic, &cursor, 0, GF_NORMAL)) {
        if (GraphicGetSubjectRecursive(child))
            DeleteDependentAssociates(child, drawing, viewport, record);
    }
    const uint32_t id = GraphicGetID(graphic);
    for (;;) {
        uint32_t iterator = 0;
        const uint16_t link = LinkGetFirst(drawing, &iterator, graphic, nullptr);
        if (!link)
            break;
        const uint32_t associateId = LinkGetAssociateID(drawing, link);
        Graphic* associate = DrawingGetGraphicFromID(drawing, associateId);
        // An associate is alone when all its links lead to this graphic. Take a dimension tied to
        // lines A and B. Deleting A finds B's link as well, so the dimension stays and loses only
        // its link to A. Deleting B afterwards finds no other subject, so the dimension goes too.
        bool alone = true;
        if (associate) {
            uint32_t other = 0;
            for (uint16_t l = LinkGetFirst(drawing, &other, nullptr, associate); l;
                 l = LinkGetNext(drawing, &other, nullptr, associate))
                alone = alone && LinkGetSubjectID(drawing, l) == id;
        }
        UndoEngineAddLink(drawing, UNDO_LINK_REMOVED, id, associateId);
        // The link goes even when its associate cannot be found. The loop asks for the first link
        // each time and would otherwise meet this one again without end.
        LinkDelete(drawing, link);
        if (!associate)
            continue;
        // A selected associate is left to the caller, whose own loop over the selection reaches
        // it. One already marked deleted is not erased or entered a second time.
        if (alone && !(prGraphicGetFlags(associate) & GF_SELECTED) && (prGraphicGetFlags(associate) & GF_NORMAL)) {
            Erase(associate, viewport);
            MarkDeleted(drawing, associate);
        } else {
            GraphicSetSelectedByAssoc(associate, 0);
        }
    }
}

// Deletes the selected graphics of the drawing's list along with the associates that depend on
// them alone. Returns 1 when there was a selection. The undo record is opened and closed even for
// an empty selection, but the drawing is then not marked as modified.
int DeleteSelection(Drawing* drawing, Viewport* viewport, unsigned commandId) {
    Graphic* list = DrawingGetGraphic(drawing);
    if (!list)
        return 0;
    UndoRecord* record = UndoEngineStartRecord(drawing, Caption(commandId, 1).c_str());
    // The selection is copied out first, because the loop below clears the normal flag that this
    // walk filters on.
    std::vector<Graphic*> selected;
    Graphic* cursor = nullptr;
    for (Graphic* g = GraphicFirst(list, &cursor, 0, GF_NORMAL | GF_SELECTED); g;
         g = GraphicNext(list, &cursor, 0, GF_NORMAL | GF_SELECTED))
        selected.push_back(g);
    for (Graphic* g : selected) {
        if (!(prGraphicGetFlags(g) & GF_NORMAL))
            continue; // deleted on the way as a dependent dimension
        Erase(g, viewport);
        // Dependents come before the graphic's own links: they are found through those links, and
        // DeleteGraphicLinks would remove the trail. What it still finds afterwards are mainly
        // links in which the graphic is the associate.
        if (GraphicGetSubjectRecursive(g))
            DeleteDependentAssociates(g, drawing, viewport, record);
        DeleteGraphicLinks(g, drawing, record);
        MarkDeleted(drawing, g);
    }
    if (!selected.empty())
        MarkChanged(drawing);
    // The list's extents may have rested on graphics that are now gone, so they are marked for
    // recalculation.
    GraphicSetExtentsDirty(list, 1);
    UndoEngineEndRecord(drawing);
    return selected.empty() ? 0 : 1;
}

int DeleteAllGraphics(Drawing* drawing, Viewport* viewport, unsigned commandId) {
    Graphic* list = DrawingGetGraphic(drawing);
    // Leaves before an undo record is opened, so an empty drawing gets no empty undo step.
    if (!list || GraphicCount(list, 0, GF_NORMAL) == 0)
        return 0;
    UndoEngineStartRecord(drawing, Caption(commandId, 1).c_str());
    // A result of 0 is taken as no such layer, and the loop then makes no layer comparison at all.
    const uint16_t construction = static_cast<uint16_t>(LayerGetID(drawing, "$CONSTRUCTION"));
    GraphicGetExtentsSel(list, 0);
    // One call erases the whole list. Graphics on the construction layer are erased once more on
    // their own in the loop below.
    Erase(list, viewport);
    MarkChanged(drawing);
    for (Graphic* g : ChildGraphics(list, GF_NORMAL)) {
        if (construction != 0 && GraphicGetLayer(g) == construction)
            Erase(g, viewport);
        MarkDeleted(drawing, g);
    }
    GraphicSetExtentsDirty(list, 1);
    UndoEngineEndRecord(drawing);
    return 1;
}

// Copies the selected graphics through the matrix into the target drawing, or into the same
// drawing when no other is given. With copy set the originals stay and lose their selection;
// without it they are marked deleted, so a move is a copy followed by a deletion. The new graphics
// end up selected. Returns 0 when a copy cannot be made or added, and 1 for an empty selection if
// the target has a list.
int CopySelection(Drawing* drawing, Viewport* viewport, unsigned commandId, const Matrix* matrix, int copy,
                  Drawing* target, Viewport* targetViewport) {
    Graphic* list = DrawingGetGraphic(drawing);
    if (!list)
        return 0;
    UndoEngineStartRecord(drawing, Caption(commandId, 1).c_str());
    // Another drawing gets an undo record of its own, so each drawing can undo its half. Naming
    // the source drawing as target counts as no target, and its own viewport is then used.
    const bool separate = target != nullptr && target != drawing;
    if (separate) {
        UndoEngineStartRecord(target, Caption(commandId, 0).c_str());
    } else {
        target = drawing;
        targetViewport = viewport;
    }
    Graphic* targetList = DrawingGetGraphic(target);
    int mode = 5;
    // Only a move inside one drawing goes through the shell first, and it must do so while the
    // originals are still selected and linked.
    if (!copy && !separate) {
        if (g_shell)
            g_shell->TransformSelectionWithAssociates(drawing, matrix, viewport, copy);
        mode = 7;
    }
    int ok = targetList != nullptr;
    Graphic* firstCopy = nullptr;
    Graphic* cursor = nullptr;
    Graphic* g = ok ? GraphicFirst(list, &cursor, 0, GF_NORMAL | GF_SELECTED) : nullptr;
    // Copies are added selected to the list being walked, so the walk can run into them. With A
    // and B selected, it handles A, then B, then meets the copy of A and stops. Without this test
    // it would go on copying its own copies.
    while (g && g != firstCopy) {
        // The next graphic is fetched before this one loses its selected or normal flag, since the
        // filter needs both.
        Graphic* next = GraphicNext(list, &cursor, 0, GF_NORMAL | GF_SELECTED);
        Graphic* made = GraphicCopyEx(g, matrix, 0, static_cast<uint16_t>(mode));
        if (!made) {
            ok = 0;
            break;
        }
        GraphicAttach(made, target);
        GraphicAttach(made, nullptr);
        // Until it is added the copy belongs to this function, so a failed add must dispose of it.
        // Graphics handled in earlier rounds stay as they are.
        if (!GraphicAdd(targetList, made)) {
            GraphicDispose(&made);
            ok = 0;
            break;
        }
        GraphicSetTreeIDs(made, target);
        GraphicSetSelected(made, 1);
        if (!firstCopy)
            firstCopy = made;
        if (copy) {
            GraphicSetSelected(g, 0);
            if (viewport)
                GraphicDrawEx2(g, nullptr, viewport, 1, 1);
        } else {
            Erase(g, viewport);
            MarkDeleted(drawing, g);
        }
        UndoEngineAddGraphic(target, made);
        if (targetViewport)
            GraphicDrawEx2(made, nullptr, targetViewport, 2, 1);
        g = next;
    }
    // Reached after a failure too, so no record is left open. The target's record, opened last, is
    // closed first.
    if (separate)
        UndoEngineEndRecord(target);
    UndoEngineEndRecord(drawing);
    return ok;
}

// Prepares a graphic for a tool: a given one is reused, and the kind matters only when a new one
// is made. The regeneration method is overwritten in both cases. The result is attached to the
// drawing but not added to its list, which is left to the caller.
Graphic* NewToolGraphic(Graphic* graphic, Drawing* drawing, uint8_t kind, uint16_t regenMethod) {
    if (!graphic)
        graphic = GraphicNewEx(kind, nullptr, 1);
    if (!graphic)
        return nullptr;
    GraphicAttach(graphic, drawing);
    if (GraphicFields* fields = GraphicGetFields(graphic))
        fields->regenMethod = regenMethod;
    ApplyDefaultStyleTree(graphic, drawing);
    return graphic;
}

void ApplyDefaultStyleTree(Graphic* graphic, Drawing* drawing) {
    if (!graphic || !drawing)
        return;
    // The attachment is put back as it was found: a loose graphic is attached only while its style
    // is set, and one that was attached stays so.
    const bool attached = GraphicGetDrawing(graphic) != nullptr;
    if (!attached)
        GraphicAttach(graphic, drawing);
    if (Graphic* tree = DrawingGetDefaultTree(drawing)) {
        if (const TableEntryID id = PropertyTreeGetIDFromGraphic(drawing, tree))
            GraphicSetStyleTree(graphic, id);
    }
    if (!attached)
        GraphicAttach(graphic, nullptr);
}

// Finds the tree of a named style, and makes it when the style names a block that does not exist
// yet. The style's table entry holds a block name, and that name leads to the tree in a second
// table. Returns null when the style, its block name or the tree table is missing. The tree
// belongs to the table, so callers must not dispose of it.
Graphic* GetPropertyStyleTree(Drawing* drawing, const char* styleName, uint8_t kind, uint16_t regenMethod) {
    if (drawing == nullptr || styleName == nullptr)
        return nullptr;
    const TableEntryID style = PropertyStyleGetID(drawing, styleName);
    Table* styles = DrawingGetTable(drawing, "_PropertyStyles_");
    Table* trees = DrawingGetTable(drawing, "_PropertyTrees_");
    const char* blockName = style && styles ? static_cast<const char*>(TableEntryGetData(styles, style)) : nullptr;
    if (!blockName || !trees)
        return nullptr;
    if (const TableEntryID id = BlocksFindBlock(trees, blockName)) {
        Graphic* tree = BlockGetGraphic(trees, id);
        if (tree && regenMethod != 0) {
            Graphic* cursor = nullptr;
            for (Graphic* g = GraphicFirst(tree, &cursor, 0, 0xFFFFFFFFu); g;
                 g = GraphicNext(tree, &cursor, 0, 0xFFFFFFFFu)) {
                // Only the first graphic that already has a method takes the new one. The stored
                // tree itself is changed, so the method lasts until a later call sets another.
                if (GraphicGetFields(g)->regenMethod != 0) {
                    GraphicGetFields(g)->regenMethod = regenMethod;
                    break;
                }
            }
        }
        return tree;
    }
    Graphic* tree = DrawingNewDefaultTree(drawing, kind, regenMethod, 1);
    if (!tree)
        return nullptr;
    // The terminator is counted, so "Arc Properties" takes 15 bytes.
    const size_t length = std::strlen(styleName) + 1;
    if (char* name = static_cast<char*>(KDDBNew(static_cast<uint32_t>(length)))) {
        std::memcpy(name, styleName, length);
        GraphicFields* fields = GraphicGetFields(tree);
        // The old data is released before its pointer is replaced. If the allocation above fails,
        // the tree keeps its old data and is still used.
        if (fields->data)
            KDDBDispose(fields->data);
        fields->data = name;
        fields->dataSize = static_cast<uint32_t>(length);
    }
    GraphicAttach(tree, nullptr);
    // After a successful add the table holds the tree. On failure it is still owned here and is
    // disposed of.
    if (!BlocksAddBlock(trees, blockName, tree)) {
        GraphicDispose(&tree);
        return nullptr;
    }
    return tree;
}

// Maps a command number to the style tree that supplies its defaults. Several commands share one
// style: 32789 and 32791 both use the dimension tree, the first with KDW25DIMLIN and the second
// with KDW25DIMRAD. The method is therefore set again at each request, and a tree should be used
// before another command asks for it.
Graphic* GetCommandPropertyTree(Drawing* drawing, unsigned id) {
    struct Entry {
        // Both ends belong to the range, and a single command repeats its number. The ranges do
        // not overlap, so the order of the rows does not affect the result.
        unsigned first, last;
        const char* style;
        uint8_t kind;
        const char* method;
    };
    static const Entry kTable[] = {
        {32769, 32785, "Arc Properties", 11, nullptr},
        {32830, 32830, "Arc Properties", 11, nullptr},
        {32832, 32834, "Arc Properties", 11, nullptr},
        {32837, 32837, "Arc Properties", 11, nullptr},
        {32786, 32787, "Curve Properties", 11, "KDW30CURVE"},
        {32822, 32822, "Curve Properties", 11, "KDW30CURVE"},
        {32789, 32790, "Dimension Properties", 11, "KDW25DIMLIN"},
        {32794, 32794, "Dimension Properties", 11, "KDW25DIMLIN"},
        {32836, 32836, "Dimension Properties", 11, "KDW25DIMLIN"},
        {33036, 33036, "Dimension Properties", 11, "KDW25DIMLIN"},
        {33041, 33041, "Dimension Properties", 11, "KDW25DIMLIN"},
        {32791, 32791, "Dimension Properties", 11, "KDW25DIMRAD"},
        {32792, 32792, "Dimension Properties", 11, "KDW25DIMDIA"},
        {32793, 32793, "Dimension Properties", 11, "KDW25DIMANG"},
        {33034, 33034, "Dimension Properties", 11, "KDW25DIMDAT"},
        {33035, 33035, "Dimension Properties", 11, "KDW25DIMLEAD"},
        {32795, 32796, "Hatch Properties", 11, nullptr},
        {32798, 32808, "Generic Properties", 11, nullptr},
        {32831, 32831, "Generic Properties", 11, nullptr},
        {32835, 32835, "Generic Properties", 11, nullptr},
        {32809, 32816, "DoubleLine Properties", 11, "KDW25DBLLINE"},
        {33037, 33037, "DoubleLine Properties", 11, "KDW25DBLLINE"},
        {32817, 32821, "Point Properties", 11, "KDW30POINT"},
        {33033, 33033, "Point Properties", 11, "KDW30POINT"},
        {32823, 32823, "Text Properties", 6, nullptr},
        {32825, 32825, "Generic Properties", 11, nullptr},
        {38050, 38050, "Generic Properties", 11, nullptr},
    };
    for (const Entry& e : kTable) {
        if (id < e.first || id > e.last)
            continue;
        App* app = AppGetCurrentApp();
        // Method 0 leaves the method of an existing tree as it is.
        const uint16_t method = e.method && app ? RegenMethodFromName(app, e.method) : 0;
        return GetPropertyStyleTree(drawing, e.style, e.kind, method);
    }
    // A number between the ranges, such as 32788, has no tree.
    return nullptr;
}

// Returns the first graphic in the command's tree, still owned by that tree. Callers use it as a
// pattern for new graphics and must not change or dispose of it.
Graphic* GetCommandDefaultGraphic(Drawing* drawing, unsigned commandId) {
    Graphic* tree = GetCommandPropertyTree(drawing, commandId);
    Graphic* cursor = nullptr;
    return tree ? GraphicFirst(tree, &cursor, 0, 0xFFFFFFFFu) : nullptr;
}

// Finds the straight piece under a point and leaves it in the caller's segment graphic. A negative
// distance means nothing lies within the aperture, and a missing list is given the same value.
int PickLine(Drawing* drawing, const Vertex* point, Vertex* nearest, Graphic* segment, int beep) {
    Graphic* list = DrawingGetGraphic(drawing);
    Graphic* hit = nullptr;
    const double d = list ? GraphicGetDistanceEx2(list, point, nullptr, nearest, segment, &hit,
                                                  GetApertureWorld(drawing), 0x109, 0, 1)
                          : -1.0;
    bool ok = d >= 0.0 && hit && PickableMethod(hit) && GraphicVertexCount(segment, 0, 0xFFFF) >= 2;
    if (ok) {
        Vertex* a = GraphicVertexAt(segment, 0);
        Vertex* b = GraphicVertexAt(segment, 1);
        // Ends that agree within 1e-7 in both x and y give no direction, so (0, 0) to (0,
        // 0.00000005) is refused. The z values are not compared.
        ok = std::fabs(a->x - b->x) > 1e-7 || std::fabs(a->y - b->y) > 1e-7;
    }
    if (!ok && beep)
        Beep();
    return ok ? 1 : 0;
}

int PickArcOfGraphic(Drawing* drawing, const Vertex* point, Vertex* nearest, Graphic* segment, int beep) {
    Graphic* list = DrawingGetGraphic(drawing);
    Graphic* hit = nullptr;
    const double d = list ? GraphicGetDistanceEx2(list, point, nullptr, nearest, segment, &hit,
                                                  GetApertureWorld(drawing), 0x10A, 0, 1)
                          : -1.0;
    // The test is on the piece found, not on the graphic it came from, so an arc that is part of
    // something larger is accepted. PickArc is stricter.
    const bool ok = d >= 0.0 && KindOf(segment) == GK_ARC && GraphicVertexCount(segment, 0, 0xFFFF) > 3;
    if (!ok && beep)
        Beep();
    return ok ? 1 : 0;
}

// Picks an arc that can itself be edited. The pointer handed back is the drawing's own graphic,
// not a copy, and is null whenever the pick fails.
int PickArc(Drawing* drawing, const Vertex* point, Vertex* nearest, Graphic** arc, int beep) {
    *arc = nullptr;
    Graphic* list = DrawingGetGraphic(drawing);
    Graphic* scratch = GraphicNewEx(GK_GROUP, nullptr, 0);
    Graphic* hit = nullptr;
    const double d = list && scratch ? GraphicGetDistanceEx2(list, point, nullptr, nearest, scratch, &hit,
                                                             GetApertureWorld(drawing), 0x102, 0, 1)
                                     : -1.0;
    // Equal IDs mean the piece found is the graphic itself, not a part of it. It must also be
    // changeable and lie directly in the drawing's list, which rules out arcs inside groups.
    const bool ok = d >= 0.0 && hit && GraphicGetID(scratch) == GraphicGetID(hit) && GraphicIsChangable(hit) &&
                    KindOf(hit) == GK_ARC && GraphicVertexCount(hit, 0, 0xFFFF) > 3 && DirectlyInRoot(hit);
    // The scratch graphic only carried the ID for the test above, so it is released whether or not
    // the pick succeeded.
    GraphicDispose(&scratch);
    if (ok)
        *arc = hit;
    else if (beep)
        Beep();
    return ok ? 1 : 0;
}

// Picks a graphic together with the piece of it under the point. The tests form a chain in which
// each step needs the ones before it: once ok is false, the later ones do not touch hit, which may
// be null.
int PickSegment(Drawing* drawing, const Vertex* point, Vertex* nearest, Graphic** graphic, Graphic* segment,
                int beep) {
    *graphic = nullptr;
    Graphic* list = DrawingGetGraphic(drawing);
    Graphic* hit = nullptr;
    const double d = list ? GraphicGetDistanceEx2(list, point, nullptr, nearest, segment, &hit,
                                                  GetApertureWorld(drawing), 0x1C3, 0, 1)
                          : -1.0;
    bool ok = d >= 0.0 && hit && PickableMethod(hit);
    // A straight piece needs two different ends. Arcs are exempt from this test.
    if (ok && KindOf(segment) != GK_ARC) {
        Vertex* a = GraphicVertexAt(segment, 0);
        Vertex* b = GraphicVertexAt(segment, 1);
        ok = a && b && !VertexEqual(a, b);
    }
    const bool itself = ok && GraphicGetID(segment) == GraphicGetID(hit);
    // A piece that is not the graphic itself is accepted only from a graphic with a regeneration
    // method, such as one side of a double line.
    ok = ok && (GraphicGetFields(hit)->regenMethod != 0 || itself);
    // Arcs pass without the changeable test. Other graphics must be changeable and not of a
    // special kind.
    ok = ok && (KindOf(hit) == GK_ARC || (!(prGraphicGetFlags(hit) & GF_SPECIAL_KIND) && GraphicIsChangable(hit)));
    ok = ok && DirectlyInRoot(hit) && GraphicVertexCount(hit, 0, 0xFFFF) > 1;
    // For a derived piece the chosen graphic is measured again by itself, with a limit of 1e38
    // that amounts to none. A copy of the nearest point is passed, so the caller keeps the point
    // from the first pick.
    if (ok && !itself) {
        Graphic* again = GraphicNewEx(GK_GROUP, nullptr, 0);
        Vertex* where = VertexNewFromEx(nearest);
        Graphic* found = nullptr;
        ok = again && where && GraphicGetDistanceEx2(hit, point, nullptr, where, again, &found, 1e38, 0x281, 0, 1) >= 0.0;
        GraphicDispose(&again);
        VertexDispose(&where);
    }
    if (ok)
        *graphic = hit;
    else if (beep)
        Beep();
    return ok ? 1 : 0;
}

void PrefixSelectionSummary(std::string* text) {
    App* app = AppGetCurrentApp();
    Drawing* drawing = g_shell ? g_shell->GetActiveDrawing() : nullptr;
    (void)app;
    Graphic* list = DrawingGetGraphic(drawing);
    const uint32_t live = list ? GraphicCount(list, 0, GF_NORMAL) : 0;
    // With no live graphics the text stays as it was.
    if (live == 0)
        return;
    const uint32_t selected = GraphicCount(list, 0, GF_NORMAL | GF_SELECTED);
    char format[64] = {};
    KDDBLoadString(28710, format, sizeof format);
    char prefix[128] = {};
    // With 3 of 12 graphics selected, the built-in format puts "3 of 12 selected: " before the
    // text. A loaded format must take two long values in the same order, selected and then live. A
    // prefix beyond 127 characters is cut.
    std::snprintf(prefix, sizeof prefix, format[0] ? format : "%ld of %ld selected:", static_cast<long>(selected),
                  static_cast<long>(live));
    *text = std::string(prefix) + " " + *text;
}

// Makes a named block from copies of the selected graphics. With copy set the originals stay,
// otherwise they are marked deleted; with replace set an insertion of the new block goes into the
// drawing. Returns 0 without an undo record when there is nothing to use, something cannot be
// changed or no name is given.
int CreateBlockFromSelection(Drawing* drawing, int copy, int replace, const char* name) {
    Graphic* list = DrawingGetGraphic(drawing);
    if (!list)
        return 0;
    // An empty selection has no extents to centre the block on.
    if (GraphicCount(list, 0, GF_NORMAL | GF_SELECTED) == 0)
        return 0;
    if (CheckSelectionChangeable(list, GF_NORMAL | GF_SELECTED))
        return 0;
    std::string blockName = name ? name : "";
    // A given name of 40 characters keeps its first 31.
    if (blockName.size() > 31)
        blockName.resize(31);
    // A name given by the caller is not asked again.
    if (blockName.empty() && (!g_shell || !g_shell->GetNewBlockName(drawing, &blockName, &replace)))
        return 0;
    platform::Host().BeginWaitCursor();
    UndoRecord* record = UndoEngineStartRecord(drawing, Caption(32825, 1).c_str());
    (void)record;
    Graphic* style = GetCommandDefaultGraphic(drawing, 32825);
    Graphic* block = GraphicNewEx(GK_GROUP, style, 1);
    Table* blocks = BlocksFromDrawing(drawing);
    const TableEntryID id = block && blocks ? BlocksAddBlock(blocks, blockName.c_str(), block) : 0;
    // The block was not taken by the table, so it is disposed of here. The undo record and the
    // wait cursor are closed on this path too.
    if (!id) {
        GraphicDispose(&block);
        UndoEngineEndRecord(drawing);
        platform::Host().EndWaitCursor();
        return 0;
    }
    Viewport* viewport = g_shell && g_shell->GetActiveView() ? g_shell->GetActiveView()->GetViewport() : nullptr;
    std::vector<Graphic*> selected;
    Graphic* cursor = nullptr;
    for (Graphic* g = GraphicFirst(list, &cursor, 0, GF_NORMAL | GF_SELECTED); g;
         g = GraphicNext(list, &cursor, 0, GF_NORMAL | GF_SELECTED))
        selected.push_back(g);
    // Held as the place for the insertion. The selection was found not to be empty above, so there
    // is a last element.
    Graphic* lastSelected = selected.back();
    // The copy is made before the original is touched, so a failed copy leaves that original and
    // the ones after it in the drawing.
    for (Graphic* g : selected) {
        Graphic* made = GraphicCopyEx(g, nullptr, 0, 5);
        if (!made)
            break;
        if (!copy) {
            // With replace set the originals are not erased from the screen, as the insertion
            // shows the same geometry.
            if (!replace)
                Erase(g, viewport);
            if (GraphicGetSubjectRecursive(g))
                DeleteDependentAssociates(g, drawing, viewport, nullptr);
            DeleteGraphicLinks(g, drawing, nullptr);
            MarkDeleted(drawing, g);
        }
        // Copies come from selected graphics and would otherwise carry that state into the block.
        GraphicSetSelected(made, 0);
        if (!GraphicAdd(block, made))
            GraphicDispose(&made);
    }
    // The base point is the middle of the block's extents: x from 10 to 30 gives 20. The same
    // point is the insertion's offset below, so the insertion lands where the originals were.
    Extents* box = GraphicGetExtentsSel(block, 0);
    Vertex* base = VertexNewEx((ExtentsGetX1(box) + ExtentsGetX2(box)) / 2, (ExtentsGetY1(box) + ExtentsGetY2(box)) / 2,
                               (ExtentsGetZ1(box) + ExtentsGetZ2(box)) / 2);
    if (base)
        BlockSetBasePoint(blocks, id, base);
    if (style)
        BlockSetLayer(blocks, id, GraphicGetLayer(style));
    MarkChanged(drawing);
    if (g_shell)
        g_shell->RefreshBlocksWindow(drawing);
    if (replace && base) {
        if (Graphic* insertion = GraphicNewEx(GK_INSERT, style, 1)) {
            Matrix* offset = MatrixOffset(nullptr, base);
            InsertSetData(insertion, blocks, id, offset);
            MatrixDispose(&offset);
            GraphicSetSelected(insertion, 1);
            // The last selected graphic still marks a position even when deleted above, because
            // MarkDeleted leaves it in the list.
            if (GraphicInsert(list, lastSelected, insertion)) {
                GraphicSetTreeIDs(insertion, drawing);
                UndoEngineAddGraphic(drawing, insertion);
            } else {
                GraphicDispose(&insertion);
            }
        }
    }
    VertexDispose(&base);
    platform::Host().EndWaitCursor();
    UndoEngineEndRecord(drawing);
    return 1;
}

// Moves the contents of a group up into the graphic that holds it and removes the group. With copy
// set fresh copies take the children's place and the children are disposed of. The caller opens
// and closes the undo record; a null record means that no undo is kept.
int UnpackGraphicGroup(Graphic* container, int select, UndoRecord* record, int copy) {
    // A root has no list to unpack into.
    if (!container || (prGraphicGetFlags(container) & GF_ROOT))
        return 0;
    Drawing* drawing = GraphicGetDrawing(container);
    Graphic* target = DrawingGetGraphic(drawing);
    // The container's parent: the drawing's list or the group it lies in.
    Graphic* parent = nullptr;
    // The search runs down from the drawing's list with its own stack, entering groups only. A
    // container that is not found leaves the drawing unchanged.
    std::vector<Graphic*> stack{target};
    while (!stack.empty() && !parent) {
        Graphic* g = stack.back();
        stack.pop_back();
        Graphic* cursor = nullptr;
        for (Graphic* child = g ? GraphicFirst(g, &cursor, 0, 0xFFFFFFFFu) : nullptr; child;
             child = GraphicNext(g, &cursor, 0, 0xFFFFFFFFu)) {
            if (child == container) {
                parent = g;
                break;
            }
            if (KindOf(child) == GK_GROUP)
                stack.push_back(child);
        }
    }
    if (!parent)
        return 0;
    Graphic* cursor = nullptr;
    // Each round takes the first child and unlinks it, so the cursor is reset and the loop ends
    // when the container is empty.
    while (Graphic* child = GraphicFirst(container, &cursor, 0, 0xFFFFFFFFu)) {
        GraphicDelete(container, child);
        cursor = nullptr;
        Graphic* placed = child;
        if (copy) {
            // If the copy fails, this child is already gone and the ones after it stay in the
            // container.
            placed = GraphicCopyEx(child, nullptr, 0, 5);
            GraphicDispose(&child);
            if (!placed)
                break;
        } else {
            GraphicSetTreeIDs(child, drawing);
        }
        // A graphic the parent does not accept has no owner, so it is disposed of, and the rest
        // are still moved.
        if (!GraphicAdd(parent, placed)) {
            GraphicDispose(&placed);
            continue;
        }
        if (copy)
            GraphicSetTreeIDs(placed, drawing);
        GraphicSetSelected(placed, select ? 1 : 0);
        if (record)
            UndoEngineAddGraphic(drawing, placed);
    }
    if (record) {
        // Earlier undo records may still reference the container: it stays, marked deleted.
        MarkDeleted(drawing, container);
    } else {
        // With no record to refer to it the container is really freed, so the caller's pointer
        // must not be used after this call.
        GraphicDelete(parent, container);
        GraphicDispose(&container);
    }
    MarkChanged(drawing);
    return 1;
}
