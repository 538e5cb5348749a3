// Style trees and default trees: binding, applying and resolving a graphic's tree, the default tree
// of a drawing and the copying between graphics and the drawing's current-property variables.
#include "AppRecord.h"
#include "Frame.h"
#include "GraphicInternal.h"
#include "PropertyTypes.h"
#include "StyleInternal.h"
#include "kddb/App.h"
#include "kddb/BrushStyle.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicProperty.h"
#include "kddb/Kddb.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"

#include <cfloat>
#include <cstring>
#include <initializer_list>

namespace {

// The drawing variables mirrored by a default graphic.
enum : uint16_t {
    // GraphicWriteDefaults writes by these ids and GraphicSetProperties reads by them, so a value
    // must keep the same id in both. The info text is only written. The numbers have gaps: 20655
    // and 20666 are not used here.
    kCeScaleSys = 20654,
    kCeWidth = 20656,
    kCeLTypeScale = 20657,
    kCeBAngle = 20658,
    kCeBTypeScale = 20659,
    kCeInfo = 20660,
    kTextFormat = 20661,
    kCeBrushWinding = 20662,
    kCePenAlignment = 20663,
    kCeHatchCross = 20664,
    kTextSize = 20665,
    kTextFlags = 20667,
    kTextFont = 20668,
    kCLayer = 20669,
    kCeLType = 20670,
    kCeColor = 20671,
    kCeBType = 20672,
    kCeBColor = 20673,
};

// Buffer size for layer, style and face names, with the terminator.
constexpr int32_t kNameLength = 128;
constexpr int32_t kTreeNameLength = 33; // the first 32 characters

// The colour variables are 16-bit: the pseudo colours -7 to -1 come back as 0xFFF9 to 0xFFFF and
// are widened to their 32-bit values.
uint32_t ColorFromVariable(int32_t value) {
    // A stored -1 comes back as 65535 (0xFFFF) and becomes 0xFFFFFFFF. 0xFFF8 lies just below the
    // range and stays 65528, and a value that already has all 32 bits is above it and stays too.
    auto bits = static_cast<uint32_t>(value);
    return bits >= 0xFFF9u && bits <= 0xFFFFu ? bits | 0xFFFF0000u : bits;
}

// A null parent gives null, so the result of StyleTreeRoot can be passed straight in. The cursor
// is dropped, as only the first child matters.
Graphic* FirstChild(Graphic* parent, uint32_t filter) {
    Graphic* cursor = nullptr;
    return parent ? GraphicFirst(parent, &cursor, 0, filter) : nullptr;
}

// Answers the graphic itself when it has no parent, which is how the root of a tree is recognised
// as its own top.
Graphic* TopmostAncestor(Graphic* graphic) {
    while (Graphic* parent = kddb::ParentGraphic(graphic)) {
        graphic = parent;
    }
    return graphic;
}

// Switches the engine's change reports for a while and restores them.
class NotifyScope {
public:
    // The old state is read before the switch is set, so scopes can be nested: each puts back what
    // it found. Copying is deleted because a copy would restore the state a second time.
    explicit NotifyScope(bool on) : saved_(kddb::GlobalNotifyOn()) { KDDBSetGlobalNotify(on ? 1 : 0); }
    ~NotifyScope() { KDDBSetGlobalNotify(saved_ ? 1 : 0); }
    NotifyScope(const NotifyScope&) = delete;
    NotifyScope& operator=(const NotifyScope&) = delete;

private:
    bool saved_;
};

// Sets a graphic's own style-tree field for a while (the method's properties are then written
// without their tree's rule).
class TreeFieldScope {
public:
    // Writes the field directly, so nothing is marked or resolved on the way. The graphic must
    // outlive the scope, and a styleTree assigned inside it is lost when the scope ends.
    TreeFieldScope(Graphic* graphic, uint16_t value) : graphic_(graphic), saved_(graphic->styleTree) {
        graphic->styleTree = value;
    }
    ~TreeFieldScope() { graphic_->styleTree = saved_; }
    TreeFieldScope(const TreeFieldScope&) = delete;
    TreeFieldScope& operator=(const TreeFieldScope&) = delete;

private:
    Graphic* graphic_;
    uint16_t saved_;
};

// Room for one property value of any type.
union PropertyBuffer {
    // The loops below skip VT_BSTR, so they never leave a string in this buffer that would need
    // freeing.
    int16_t i2;
    int32_t i4;
    double r8;
    uint8_t ui1;
    uint16_t ui2;
    uint32_t ui4;
    KDBSTR text;
};

// Step b of binding or applying a tree: every style value inherits.
void MarkEverything(Graphic* graphic) {
    // The uses are released before the ids are overwritten below; afterwards nothing would know
    // which texts to release.
    kddb::InfoTableRelease(graphic->textFont);
    kddb::InfoTableRelease(graphic->infoText);
    graphic->layer = graphic->penStyle = graphic->brushStyle = STYLE_INHERIT_ID;
    graphic->textFont = graphic->textStyle = graphic->textFormat = graphic->infoText = STYLE_INHERIT_ID;
    graphic->textLineHeight = graphic->penScale = graphic->penWidth = FLT_MAX;
    graphic->brushScale = graphic->brushAngle = FLT_MAX;
    graphic->scaleSystem = STYLE_INHERIT_SCALE_SYSTEM;
    graphic->penColor = graphic->brushColor = STYLE_INHERIT_COLOR;
    // Setting both bits of each two-bit field is its inherit marker; ResolveInto looks for the
    // full mask in the same way.
    graphic->flags |= GF_HATCH_CROSS_MASK | GF_BRUSH_WINDING_MASK | GF_PEN_ALIGNMENT_MASK;
}

// Step c: every property of the graphic's method becomes indeterminate.
void MarkMethodProperties(Graphic* graphic) {
    // A method that is not loaded has no table, and its properties are then left alone.
    if (!graphic->regenMethod || !kddb::MethodTableOf(graphic)) {
        return;
    }
    // With the field at 0, the property writes below do not see the tree the graphic may still be
    // bound to.
    TreeFieldScope unbound(graphic, 0);
    int32_t base = kddb::MethodBaseIdOf(graphic);
    // The method's own properties have the ids base + 1 to base + count: a total of 22 gives the
    // three ids base + 1 to base + 3, and a total of 19 or less gives none.
    int32_t count = GraphicPropertyCount(graphic) - 19;
    for (int32_t i = 1; i <= count; ++i) {
        auto id = static_cast<uint32_t>(base + i);
        auto vt = static_cast<uint16_t>(GraphicPropertyType(graphic, id));
        if (vt == 0 || vt == kddb::VT_BSTR) {
            continue; // texts have no indeterminate value
        }
        PropertyBuffer value{};
        kddb::PropertyValueSetIndeterminate(vt, &value);
        // Goes through GraphicSetProperty because the values belong to the method, not to fields
        // of the graphic that could be marked directly.
        GraphicSetProperty(graphic, id, vt, &value);
    }
}

// The method's counterpart of ResolveInto: the values come from the tree's first child with the
// same method id. If the tree has no such child, the indeterminate values stay.
void ResolveMethodProperties(Graphic* graphic, Graphic* root) {
    Graphic* child = kddb::StyleTreeMethodChild(root, graphic->regenMethod);
    if (!child || !kddb::MethodTableOf(graphic)) {
        return;
    }
    TreeFieldScope unbound(graphic, 0);
    int32_t base = kddb::MethodBaseIdOf(graphic);
    int32_t count = GraphicPropertyCount(graphic) - 19;
    for (int32_t i = 1; i <= count; ++i) {
        auto id = static_cast<uint32_t>(base + i);
        auto vt = static_cast<uint16_t>(GraphicPropertyType(graphic, id));
        if (vt == 0 || vt == kddb::VT_BSTR) {
            continue;
        }
        PropertyBuffer value{};
        // The order matters, since one buffer serves both reads: first the graphic's own value,
        // then the child's over it, and only if the own value is indeterminate. That test answers
        // -1 or 1, hence the comparison with 0. If the child cannot give the value, nothing is
        // written.
        if (GraphicGetProperty(graphic, id, vt, &value) &&
            kddb::PropertyValueIsIndeterminate(vt, &value) < 0 && GraphicGetProperty(child, id, vt, &value)) {
            GraphicSetProperty(graphic, id, vt, &value);
        }
    }
}

// Step 3: every field that holds its marker takes the source's value.
void ResolveInto(Graphic* graphic, const Graphic* source) {
    auto take16 = [&](uint16_t Graphic::*field) {
        if (graphic->*field == STYLE_INHERIT_ID) {
            graphic->*field = source->*field;
        }
    };
    auto takeFloat = [&](float Graphic::*field) {
        // An exact comparison will do, because the marker is stored as exactly FLT_MAX.
        if (graphic->*field == FLT_MAX) {
            graphic->*field = source->*field;
        }
    };
    auto takeText = [&](uint16_t Graphic::*field) {
        if (graphic->*field == STYLE_INHERIT_ID) {
            graphic->*field = source->*field;
            // The graphic now holds the id beside the source, so it needs a use of its own;
            // GraphicReleaseStyleTexts or the next change of the text gives it back.
            kddb::InfoTableAddUse(graphic->*field);
        }
    };
    if (graphic->penColor == STYLE_INHERIT_COLOR) {
        graphic->penColor = source->penColor;
    }
    if (graphic->brushColor == STYLE_INHERIT_COLOR) {
        graphic->brushColor = source->brushColor;
    }
    take16(&Graphic::penStyle);
    take16(&Graphic::brushStyle);
    for (uint32_t mask : {GF_HATCH_CROSS_MASK, GF_BRUSH_WINDING_MASK, GF_PEN_ALIGNMENT_MASK}) {
        // A full mask is the marker. Only the bits of this mask are taken from the source, so the
        // other flags of the graphic stay.
        if ((graphic->flags & mask) == mask) {
            graphic->flags = (graphic->flags & ~mask) | (source->flags & mask);
        }
    }
    take16(&Graphic::layer);
    takeText(&Graphic::infoText);
    if (graphic->scaleSystem == STYLE_INHERIT_SCALE_SYSTEM) {
        graphic->scaleSystem = source->scaleSystem;
    }
    takeText(&Graphic::textFont);
    // Format, style and line height are resolved for texts only; other kinds keep their markers in
    // these fields, though the font above is resolved for every kind.
    if (graphic->kind == GK_TEXT) {
        take16(&Graphic::textFormat);
        take16(&Graphic::textStyle);
        // The height comes from the source's measured box, and the graphic's box is scaled along
        // with the field; setting the field alone would leave the text drawn at its old size.
        if (graphic->textLineHeight == FLT_MAX) {
            double height = kddb::TextLineHeightOf(source);
            graphic->textLineHeight = static_cast<float>(height);
            kddb::TextResizeToLineHeight(graphic, height);
        }
    }
    takeFloat(&Graphic::penScale);
    takeFloat(&Graphic::penWidth);
    takeFloat(&Graphic::brushScale);
    takeFloat(&Graphic::brushAngle);
}

// Finds the source through the graphic's tree binding, so it must run before styleTree is cleared;
// with no source the markers stay as they are.
void Resolve(Graphic* graphic) {
    Graphic* source = kddb::StyleSourceOf(graphic);
    if (!source) {
        return;
    }
    ResolveInto(graphic, source);
    if (graphic->regenMethod) {
        // The source is a direct child of the tree root, so its parent is the root among whose
        // children the method's values are looked up.
        ResolveMethodProperties(graphic, kddb::ParentGraphic(source));
    }
}

// Does nothing for a graphic without a method, for a method that is not loaded and for one without
// this entry point.
void CallSetDefaults(Graphic* graphic, Drawing* drawing) {
    if (!graphic->regenMethod) {
        return;
    }
    if (const GraphicVtbl* table = kddb::MethodTableOf(graphic); table && table->SetDefaults) {
        table->SetDefaults(graphic, drawing);
    }
}

Graphic* AddDefaultChild(Graphic* root, uint8_t kind) {
    Graphic* child = GraphicNewEx(kind, nullptr, 1);
    if (!child) {
        return nullptr;
    }
    // Gives a vertexless graphic a single vertex at zero; groups stay empty. This has to come
    // before the text step, because TextPlaceDefault builds a box only when there is a first
    // vertex.
    if (child->vertexCount == 0 && kind != GK_GROUP) {
        Vertex origin{};
        origin.flags = VF_DEFAULT;
        GraphicVertexAdd(child, &origin);
    }
    if (kind == GK_TEXT) {
        kddb::TextPlaceDefault(child, "Text", 2.0);
    }
    return GraphicAdd(root, child);
}

// An empty group that serves to carry a method id and its property values; StyleTreeMethodChild
// finds it by that id.
Graphic* AddMethodChild(Graphic* root, uint16_t method) {
    Graphic* child = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (!child) {
        return nullptr;
    }
    child->regenMethod = method;
    return GraphicAdd(root, child);
}

} // namespace

namespace kddb {

Drawing* GraphicGetDefaultsDrawing(const Graphic* graphic) {
    // Only the direct parent is looked at, so a graphic nested deeper in the default tree gives
    // null and follows its own styleTree field.
    Graphic* parent = graphic ? ParentGraphic(graphic) : nullptr;
    Drawing* drawing = parent ? GraphicGetDrawing(parent) : nullptr;
    if (!drawing || !drawing->defaultTree) {
        return nullptr;
    }
    if (parent == drawing->defaultTree || parent == DrawingGetDefaults(drawing)) {
        return drawing;
    }
    return nullptr;
}

TableEntryID DrawingGetDefaultTreeID(Drawing* drawing) {
    return drawing ? PropertyTreeGetIDFromGraphic(drawing, drawing->defaultTree) : 0;
}

Graphic* StyleTreeRoot(Drawing* drawing, TableEntryID treeId) {
    // Id 0 never reaches the table lookup, which lets StyleSourceOf pass a null drawing for an
    // unbound graphic.
    Table* trees = treeId ? DrawingGetTable(drawing, "_PropertyTrees_") : nullptr;
    return trees ? static_cast<Graphic*>(TableEntryGetData(trees, treeId)) : nullptr;
}

// Every getter, setter and resolve step finds inherited values through this function. The answer
// can be the graphic itself, when it is the first live child of its tree, so callers that store
// values must compare the two.
Graphic* StyleSourceOf(const Graphic* graphic) {
    if (!graphic) {
        return nullptr;
    }
    Drawing* drawing = nullptr;
    TableEntryID treeId = 0;
    // Membership of the default tree comes first unless the graphic has GF_OWN_STYLE_TREE. Once
    // this branch is taken, the graphic's own styleTree is not consulted, even if the default tree
    // has no id and the result is null.
    if (!(graphic->flags & GF_OWN_STYLE_TREE) && (drawing = GraphicGetDefaultsDrawing(graphic))) {
        treeId = DrawingGetDefaultTreeID(drawing);
    } else if ((treeId = graphic->styleTree) != 0) {
        drawing = GraphicGetDrawing(graphic);
    }
    return FirstChild(StyleTreeRoot(drawing, treeId), GF_NORMAL);
}

Graphic* StyleTreeMethodChild(Graphic* root, uint16_t method) {
    if (!root) {
        return nullptr;
    }
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(root, &cursor, 0, kAllChildren); child;
         child = GraphicNext(root, &cursor, 0, kAllChildren)) {
        if (child->regenMethod == method) {
            return child;
        }
    }
    return nullptr;
}

void GraphicWriteDefaults(Graphic* graphic, Drawing* drawing) {
    if (!graphic || !drawing || !drawing->variables) {
        return;
    }
    // Change reports are off while a graphic of the default tree is written and on for any other,
    // whatever the state was before; the scope restores that state on return.
    bool inDefaultTree =
        TopmostAncestor(graphic) == drawing->defaultTree && !(graphic->flags & GF_OWN_STYLE_TREE);
    NotifyScope notify(!inDefaultTree);
    Table* vars = drawing->variables;
    char text[256];
    if (graphic->kind == GK_TEXT) {
        // The getters resolve the tree, so the variables receive effective values and not the
        // graphic's markers. The text variables are left alone for other kinds.
        TableSetNumericVar(vars, kTextSize, GraphicGetTextHeight(graphic));
        TableSetIntVar(vars, kTextFormat, GraphicGetTextFormat(graphic));
        TableSetIntVar(vars, kTextFlags, GraphicGetTextStyle(graphic));
    }
    GraphicGetInfoString(graphic, text, sizeof text);
    TableSetStringVar(vars, kCeInfo, text);
    GraphicGetTextFont(graphic, text, sizeof text);
    TableSetStringVar(vars, kTextFont, text);
    TableSetNumericVar(vars, kCeWidth, GraphicGetPenWidth(graphic));
    TableSetNumericVar(vars, kCeLTypeScale, GraphicGetPenScale(graphic));
    // The variable keeps only 16 bits of a pseudo colour; ColorFromVariable widens it again on the
    // way back.
    TableSetIntVar(vars, kCeColor, static_cast<int32_t>(GraphicGetPenColor(graphic)));
    TableSetNumericVar(vars, kCeBAngle, GraphicGetBrushAngle(graphic));
    TableSetNumericVar(vars, kCeBTypeScale, GraphicGetBrushScale(graphic));
    TableSetIntVar(vars, kCeBColor, static_cast<int32_t>(GraphicGetBrushColor(graphic)));
    TableSetIntVar(vars, kCeScaleSys, GraphicGetScaleSystem(graphic));
    TableSetIntVar(vars, kCePenAlignment, GraphicGetPenAlignment(graphic));
    TableSetIntVar(vars, kCeBrushWinding, GraphicGetBrushWinding(graphic));
    TableSetIntVar(vars, kCeHatchCross, GraphicGetHatchCross(graphic));
    // Layer, line style and brush style are kept by name, and GraphicSetProperties turns the names
    // into ids again. When an id has no name, the variable keeps its former value.
    if (LayerGetName(drawing, GraphicGetLayer(graphic), text, kNameLength) > 0) {
        TableSetStringVar(vars, kCLayer, text);
    }
    if (LineStyleGetName(LineStyleGetHandle(drawing), GraphicGetPenStyle(graphic), text, kNameLength) > 0) {
        TableSetStringVar(vars, kCeLType, text);
    }
    if (BrushStyleGetName(DrawingGetTable(drawing, "_BrushStyles_"), GraphicGetBrushStyle(graphic), text,
                          kNameLength) > 0) {
        TableSetStringVar(vars, kCeBType, text);
    }
    if (graphic->regenMethod) {
        // The method writes its own variables last, the counterpart of SetDefaults in
        // CallSetDefaults.
        if (const GraphicVtbl* table = MethodTableOf(graphic); table && table->UpdateDefaults) {
            table->UpdateDefaults(graphic, drawing);
        }
    }
}

} // namespace kddb

// The effective tree: for a child of the default tree this is the id of that tree, whatever its
// own field says. GraphicGetStyleTreeOnly gives the bare field.
KDDB_API uint16_t GraphicGetStyleTree(const Graphic* graphic) {
    if (!graphic) {
        return 0;
    }
    if (!(graphic->flags & GF_OWN_STYLE_TREE)) {
        if (Drawing* drawing = kddb::GraphicGetDefaultsDrawing(graphic)) {
            return kddb::DrawingGetDefaultTreeID(drawing);
        }
    }
    return graphic->styleTree;
}

KDDB_API uint16_t GraphicGetStyleTreeOnly(const Graphic* graphic) {
    return graphic ? graphic->styleTree : 0;
}

// Changes the binding alone: no value is marked or resolved, and nothing checks that the tree
// exists.
KDDB_API void GraphicSetStyleTreeOnly(Graphic* graphic, uint16_t treeId) {
    if (graphic) {
        graphic->styleTree = treeId;
    }
}

// Does one of four things: replaces the drawing's default tree, unbinds the graphic, binds it to a
// tree, or applies the tree's values once.
KDDB_API void GraphicSetStyleTree(Graphic* graphic, uint16_t treeId) {
    if (!graphic) {
        return;
    }
    // A child of the default tree cannot be bound by itself; the request switches the whole
    // drawing to the given tree. An id without a root, or that of the current default tree,
    // changes nothing.
    if (!(graphic->flags & GF_OWN_STYLE_TREE)) {
        if (Drawing* drawing = kddb::GraphicGetDefaultsDrawing(graphic)) {
            Graphic* root = kddb::StyleTreeRoot(drawing, treeId);
            if (root && root != drawing->defaultTree) {
                DrawingInsertDefaultTree(drawing, root);
            }
            return;
        }
    }
    if (treeId == 0) {
        // Values are fixed while the binding still leads to the source; clearing the field first
        // would leave the markers unresolved.
        Resolve(graphic);
        graphic->styleTree = 0;
        kddb::GraphicLayerChanged(graphic);
        return;
    }
    Drawing* drawing = GraphicGetDrawing(graphic);
    Graphic* root = kddb::StyleTreeRoot(drawing, treeId);
    // A tree that gives no source would leave the graphic with nothing but markers.
    if (!FirstChild(root, GF_NORMAL)) {
        return;
    }
    // An empty name does not begin with '$', so a tree whose name cannot be read is applied once
    // and not bound.
    char name[kTreeNameLength] = "";
    TableEntryGetName(DrawingGetTable(drawing, "_PropertyTrees_"), treeId, name, sizeof name);
    // Discards the graphic's present values, so everything that can fail is tested above. The new
    // id is set only after both steps, because the properties are written with the field at 0 and
    // the scope then restores the old id.
    MarkEverything(graphic);
    MarkMethodProperties(graphic);
    graphic->styleTree = treeId;
    // The first character of the name decides: "$Walls" leaves the graphic bound, inheriting from
    // the tree, while "Walls" copies the values in and drops the binding, so later changes to that
    // tree do not reach it.
    if (name[0] != '$') {
        Resolve(graphic);
        graphic->styleTree = 0;
    }
    // Needed on both paths, as the layer field now holds either the marker or the tree's layer.
    kddb::GraphicLayerChanged(graphic);
}

// Builds the tree and hands it to the caller; DrawingInsertDefaultTree makes it current. Method 0
// gives one child of the given kind, -1 adds a group for each registered method, and any other
// value gives only the group of that method and ignores the kind.
KDDB_API Graphic* DrawingNewDefaultTree(Drawing* drawing, uint8_t kind, int32_t method, int32_t apply) {
    Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 1);
    if (!root) {
        return nullptr;
    }
    root->flags &= ~GF_DEFAULTS_CHANGED;
    GraphicAttach(root, drawing);
    if (method != 0 && method != -1) {
        Graphic* child = AddMethodChild(root, static_cast<uint16_t>(method));
        // Without apply the child keeps the values it was created with; with it, the drawing's
        // current variables are written in.
        if (child && apply) {
            GraphicSetProperties(child, drawing);
        }
        return root;
    }
    Graphic* child = AddDefaultChild(root, kind);
    if (child && apply) {
        GraphicSetProperties(child, drawing);
    }
    App* app = AppGetCurrentApp();
    Table* methods = method == -1 ? AppGetTable(app, "_RegenMethods_") : nullptr;
    if (!methods || !drawing) {
        return root;
    }
    // A drawing without an App borrows the current one while the methods set their defaults. The
    // old pointer is put back after the loop, so no return may be added in between.
    App* savedApp = drawing->app;
    if (!drawing->app) {
        drawing->app = app;
    }
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(methods, &cursor); id; id = TableEntryNext(methods, &cursor)) {
        Graphic* methodChild = AddMethodChild(root, id);
        if (!methodChild) {
            // A child that could not be made is skipped, and the remaining methods still get
            // theirs.
            continue;
        }
        CallSetDefaults(methodChild, drawing);
        if (apply) {
            GraphicSetProperties(methodChild, drawing);
        }
    }
    drawing->app = savedApp;
    return root;
}

KDDB_API Graphic* DrawingGetDefaultTree(Drawing* drawing) {
    if (!drawing || !drawing->defaultTree) {
        return nullptr;
    }
    Graphic* tree = drawing->defaultTree;
    // The tree is refreshed lazily: the flag says the variables have moved on, and the children
    // take them over the next time the tree is asked for.
    if (tree->flags & GF_DEFAULTS_CHANGED) {
        tree->flags &= ~GF_DEFAULTS_CHANGED;
        // Writing the children must not make the drawing count as changed, so the state is saved
        // here and put back as 0 or 1; a former 5 comes back as 1.
        int32_t modified = drawing->modified;
        Graphic* cursor = nullptr;
        for (Graphic* child = GraphicFirst(tree, &cursor, 0, kddb::kAllChildren); child;
             child = GraphicNext(tree, &cursor, 0, kddb::kAllChildren)) {
            uint32_t own = child->flags & GF_OWN_STYLE_TREE;
            // While the flag is set, the default tree is not the child's source. Otherwise the
            // setters would follow the tree's rule and store markers wherever a new value differs
            // from the first child's. Only this bit is restored afterwards.
            child->flags |= GF_OWN_STYLE_TREE;
            GraphicSetProperties(child, drawing);
            child->flags = (child->flags & ~GF_OWN_STYLE_TREE) | own;
        }
        drawing->modified = modified != 0 ? 1 : 0;
    }
    return tree;
}

// Answers the previous tree, which is not freed here. A null tree is allowed: it removes the
// default tree and leaves the variables as they are.
KDDB_API Graphic* DrawingInsertDefaultTree(Drawing* drawing, Graphic* tree) {
    if (!drawing) {
        return nullptr;
    }
    Graphic* previous = drawing->defaultTree;
    drawing->defaultTree = tree;
    if (tree) {
        // From here on the variables follow the new tree, so a pending refresh from the old
        // variables must not overwrite it.
        tree->flags &= ~GF_DEFAULTS_CHANGED;
        // Ends with this block, so the callback below runs with the former report state.
        NotifyScope quiet(false);
        DrawingUpdateDefaultTree(drawing);
    }
    if (App* app = drawing->app; app && app->callbacks.defaultTreeChanged) {
        // The notice lives on the stack, so the callback may use it only during the call. The new
        // tree, or null, is already in place by then.
        DefaultTreeChangeNotice notice{drawing, tree, 0, nullptr, 0};
        app->callbacks.defaultTreeChanged(&notice);
    }
    return previous;
}

// Makes all children agree with the first one and then writes their values to the drawing's
// variables, the opposite direction to DrawingGetDefaultTree.
KDDB_API void DrawingUpdateDefaultTree(Drawing* drawing) {
    Graphic* tree = drawing ? drawing->defaultTree : nullptr;
    Graphic* source = FirstChild(tree, kddb::kAllChildren);
    if (!source) {
        return;
    }
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(tree, &cursor, 0, kddb::kAllChildren); child;
         child = GraphicNext(tree, &cursor, 0, kddb::kAllChildren)) {
        if (child != source) {
            uint32_t own = child->flags & GF_OWN_STYLE_TREE;
            // The method id is what tells the children apart, so it is put back after the styles
            // are copied.
            uint16_t method = child->regenMethod;
            child->flags |= GF_OWN_STYLE_TREE;
            kddb::GraphicCopyStyles(child, source);
            child->regenMethod = method;
            child->flags = (child->flags & ~GF_OWN_STYLE_TREE) | own;
        }
        // Runs for the source as well, and after the flag is restored, because
        // GraphicWriteDefaults looks at it. Each child adds what only it has: the text variables
        // or those of its method.
        kddb::GraphicWriteDefaults(child, drawing);
    }
}

// Reads the drawing's variables into the graphic. A variable that cannot be read leaves the
// graphic's value alone, and the ordinary setters are used, so a bound graphic still follows its
// tree's rule.
KDDB_API void GraphicSetProperties(Graphic* graphic, Drawing* drawing) {
    if (!graphic || !drawing || !drawing->variables) {
        return;
    }
    Table* vars = drawing->variables;
    char text[kNameLength];
    double number = 0.0;
    int32_t value = 0;
    if (graphic->kind == GK_TEXT) {
        if (TableGetNumericVar(vars, kTextSize, &number)) {
            GraphicSetTextHeight(graphic, number);
        }
        if (TableGetIntVar(vars, kTextFormat, &value)) {
            GraphicSetTextFormat(graphic, static_cast<uint16_t>(value));
        }
        if (TableGetIntVar(vars, kTextFlags, &value)) {
            GraphicSetTextStyle(graphic, static_cast<uint16_t>(value));
        }
        if (TableGetStringVar(vars, kTextFont, text, sizeof text)) {
            GraphicSetTextFont(graphic, text);
        }
    }
    if (TableGetNumericVar(vars, kCeWidth, &number)) {
        GraphicSetPenWidth(graphic, number);
    }
    if (TableGetNumericVar(vars, kCeLTypeScale, &number)) {
        GraphicSetPenScale(graphic, number);
    }
    if (TableGetIntVar(vars, kCeColor, &value)) {
        // Widened first, or a pseudo colour would be stored as a plain number such as 65535.
        GraphicSetPenColor(graphic, ColorFromVariable(value));
    }
    if (TableGetNumericVar(vars, kCeBAngle, &number)) {
        GraphicSetBrushAngle(graphic, number);
    }
    if (TableGetNumericVar(vars, kCeBTypeScale, &number)) {
        GraphicSetBrushScale(graphic, number);
    }
    if (TableGetIntVar(vars, kCeBColor, &value)) {
        GraphicSetBrushColor(graphic, ColorFromVariable(value));
    }
    if (TableGetIntVar(vars, kCeBrushWinding, &value)) {
        GraphicSetBrushWinding(graphic, static_cast<uint32_t>(value));
    }
    if (TableGetIntVar(vars, kCePenAlignment, &value)) {
        GraphicSetPenAlignment(graphic, static_cast<uint32_t>(value));
    }
    if (TableGetIntVar(vars, kCeHatchCross, &value)) {
        GraphicSetHatchCross(graphic, static_cast<uint32_t>(value));
    }
    if (TableGetIntVar(vars, kCeScaleSys, &value)) {
        GraphicSetScaleSystem(graphic, static_cast<uint8_t>(value));
    }
    if (TableGetStringVar(vars, kCLayer, text, sizeof text)) {
        // The name is looked up in the given drawing, since ids belong to a drawing's own tables;
        // the line and brush styles below work alike.
        GraphicSetLayer(graphic, LayerGetID(drawing, text));
    }
    if (TableGetStringVar(vars, kCeLType, text, sizeof text)) {
        GraphicSetPenStyle(graphic, LineStyleGetID(LineStyleGetHandle(drawing), text));
    }
    if (TableGetStringVar(vars, kCeBType, text, sizeof text)) {
        GraphicSetBrushStyle(graphic, BrushStyleGetID(DrawingGetTable(drawing, "_BrushStyles_"), text));
    }
    // Comes last, so the method finds the common styles already set.
    CallSetDefaults(graphic, drawing);
}

// Copies from the graphic to the drawing's variables and leaves the styles alone. The tree is
// returned as it is, without the refresh that DrawingGetDefaultTree makes.
KDDB_API Graphic* GraphicGetProperties(Graphic* graphic, Drawing* drawing) {
    kddb::GraphicWriteDefaults(graphic, drawing);
    return drawing ? drawing->defaultTree : nullptr;
}

KDDB_API TableEntryID PropertyStyleGetID(Drawing* drawing, const char* name) {
    Table* styles = DrawingGetTable(drawing, "_PropertyStyles_");
    TableEntryCursor cursor = 0;
    // A missing table or a null name gives 0, like a name that is not found.
    return styles && name ? TableEntryGetIDFirst(styles, &cursor, name) : 0;
}

KDDB_API TableEntryID PropertyTreeGetID(Drawing* drawing, const char* name) {
    Table* trees = DrawingGetTable(drawing, "_PropertyTrees_");
    TableEntryCursor cursor = 0;
    return trees && name ? TableEntryGetIDFirst(trees, &cursor, name) : 0;
}

// Searches the table for the root by pointer, so a copy with equal contents is not found; a null
// root gives 0.
KDDB_API TableEntryID PropertyTreeGetIDFromGraphic(Drawing* drawing, const Graphic* root) {
    Table* trees = root ? DrawingGetTable(drawing, "_PropertyTrees_") : nullptr;
    if (!trees) {
        return 0;
    }
    TableEntryCursor cursor = 0;
    for (TableEntryID id = TableEntryFirst(trees, &cursor); id; id = TableEntryNext(trees, &cursor)) {
        if (TableEntryGetData(trees, id) == root) {
            return id;
        }
    }
    return 0;
}
