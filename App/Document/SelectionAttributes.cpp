/*
 * Reads and changes the colours, fonts, styles, layer and text toggles of a drawing's selected
 * graphics on behalf of dialog or toolbar controls. The getters reduce the selection to one common
 * value or a "mixed" answer, and ask the drawing's defaults when the selection gives none. The
 * setters change the default graphics and the drawing's current-attribute variables when nothing
 * is selected; otherwise they go through ReplaceWithChangedCopies, which swaps in changed copies
 * under one undo step. Counts decides which graphics have a say in an attribute.
 */
#include "Document/SelectionAttributes.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <vector>

#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Edit/PropertyTrees.h"
#include "kddb/App.h"
#include "kddb/Block.h"
#include "kddb/BrushStyle.h"
#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/GraphicProperty.h"
#include "kddb/Kddb.h"
#include "kddb/KddbRecords.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Text.h"
#include "kddb/Undo.h"
#include "kddb/Variables.h"
#include "platform/UiResources.h"

namespace {

constexpr unsigned kIdsModify = 4394;
// The current-attribute variables of a drawing.
constexpr uint16_t kTextFormat = 20661;
constexpr uint16_t kTextSize = 20665;
constexpr uint16_t kTextFlags = 20667;
constexpr uint16_t kTextFont = 20668;
constexpr uint16_t kCurrentLayer = 20669;
constexpr uint16_t kCurrentLineStyle = 20670;
constexpr uint16_t kCurrentPenColor = 20671;
constexpr uint16_t kCurrentBrushStyle = 20672;
constexpr uint16_t kCurrentBrushColor = 20673;
// What `$CEBTYPE` holds for no brush style (it names no style).
constexpr const char* kNoBrushStyleName = "UNDEFINED";
// Colours pass to and from the property calls in this variant type, an unsigned 32-bit integer.
constexpr uint16_t kVtUi4 = 19;
constexpr unsigned kBold = 38192, kItalic = 38193, kUnderline = 38194, kLeft = 38195, kCentre = 38196;

// The regen methods whose graphics carry a font face, and the point method; neither has a brush.
constexpr const char* kDimensionMethods[] = {"KDW25DIMLIN", "KDW25DIMANG", "KDW25DIMRAD",
                                             "KDW25DIMDIA", "KDW25DIMDAT", "KDW25DIMLEAD"};
constexpr const char* kPointMethod = "KDW30POINT";

// What a control reads or writes.
enum class Attribute {
    None,
    PenColor,
    BrushColor,
    DimensionColor,
    FontFace,
    TextHeight,
    LineStyle,
    BrushStyle,
    Layer,
    PropertyStyle
};

// Several controls share one attribute, so callers keep the control id as well: it still tells the
// three dimension colours and the two font face controls apart. An unknown id gives None, which
// the getters answer with their "none" value and the setters with 0.
Attribute AttributeOf(unsigned id) {
    switch (id) {
    case kPenColorControl:
    case kPenColorControl2:
        return Attribute::PenColor;
    case kBrushColorControl:
        return Attribute::BrushColor;
    case kDimensionLineColorControl:
    case kExtensionLineColorControl:
    case kDimensionTextColorControl:
        return Attribute::DimensionColor;
    case kFontFaceControl:
    case kFontFaceControl2:
        return Attribute::FontFace;
    case kFontSizeControl:
        return Attribute::TextHeight;
    case kLineStyleControl:
    case kLineStyleListControl:
        return Attribute::LineStyle;
    case kBrushStyleControl:
    case kBrushStyleListControl:
        return Attribute::BrushStyle;
    case kLayerControl:
        return Attribute::Layer;
    case kPropertyStyleControl:
        return Attribute::PropertyStyle;
    default:
        return Attribute::None;
    }
}

// Any id other than the first two falls through to "$DIMCLRT", so this must be asked only for ids
// that AttributeOf maps to DimensionColor.
const char* DimensionColorName(unsigned id) {
    return id == kDimensionLineColorControl   ? "$DIMCLRD"
           : id == kExtensionLineColorControl ? "$DIMCLRE"
                                              : "$DIMCLRT";
}

// Gives 0 for a null graphic or one without fields. The cast only satisfies the signature of
// GraphicGetFields; the fields are read, not written.
uint8_t KindOf(const Graphic* graphic) {
    const GraphicFields* fields =
        graphic != nullptr ? GraphicGetFields(const_cast<Graphic*>(graphic)) : nullptr;
    return fields != nullptr ? fields->kind : 0;
}

// A result of 0 means that the graphic has no regen method, and the tests in MethodKinds rely on
// that.
uint16_t MethodOf(const Graphic* graphic) {
    const GraphicFields* fields =
        graphic != nullptr ? GraphicGetFields(const_cast<Graphic*>(graphic)) : nullptr;
    return fields != nullptr ? fields->regenMethod : 0;
}

bool IsText(const Graphic* graphic) {
    return KindOf(graphic) == GK_TEXT;
}

// The regen methods of the drawing's App that the attributes treat apart.
class MethodKinds {
public:
    // Looks the method names up once, so that testing many graphics costs only id comparisons.
    // Names the App does not know are left out, and without an App the object stays empty: no
    // graphic is then a dimension or a point, and OwnProperty gives 0.
    explicit MethodKinds(Drawing* drawing) {
        app_ = DrawingGetApp(drawing);
        if (app_ == nullptr)
            app_ = AppGetCurrentApp();
        if (app_ == nullptr)
            return;
        for (const char* name : kDimensionMethods)
            if (const TableEntryID id = RegenMethodFromName(app_, name))
                dimensions_.push_back(static_cast<uint16_t>(id));
        point_ = static_cast<uint16_t>(RegenMethodFromName(app_, kPointMethod));
    }
    bool IsDimension(const Graphic* graphic) const {
        const uint16_t method = MethodOf(graphic);
        for (const uint16_t id : dimensions_)
            if (method != 0 && method == id)
                return true;
        return false;
    }
    // The test for 0 matters: with the point method unknown, point_ is 0 and would otherwise match
    // every graphic that has no method.
    bool IsPoint(const Graphic* graphic) const { return point_ != 0 && MethodOf(graphic) == point_; }
    // The id of the regen method's own property of that name; 0 when the graphic has no method or
    // its method no such property (the standard properties of every graphic do not count).
    uint32_t OwnProperty(Graphic* graphic, const char* name) const {
        const uint16_t method = MethodOf(graphic);
        if (method == 0 || app_ == nullptr)
            return 0;
        const char* names[] = {name};
        int32_t id = -1;
        // The comparison is signed, so an id still at its starting value of -1 is turned down
        // together with the standard ids.
        if (RegenMethodGetIDsOfNames(app_, method, graphic, names, 1, 0, &id) == 0 ||
            id <= static_cast<int32_t>(PROP_STANDARD_COUNT))
            return 0;
        return static_cast<uint32_t>(id);
    }

private:
    App* app_ = nullptr;
    std::vector<uint16_t> dimensions_;
    uint16_t point_ = 0;
};

// Writes a colour into a property in the property's own type.
void SetColorProperty(Graphic* graphic, uint32_t id, uint32_t color) {
    // The colour arrives as an unsigned 32-bit number but the property may be of another type, so
    // it is converted first. A property without a type, or a conversion that fails, leaves the
    // graphic as it was.
    const auto vt = static_cast<uint16_t>(GraphicPropertyType(graphic, id));
    alignas(8) unsigned char value[16] = {};
    if (vt != 0 && GraphicSetPropertyConvertType(kVtUi4, &color, vt, value) != 0)
        GraphicSetProperty(graphic, id, vt, value);
}

// Whether the graphic counts for the attribute: what it is read from and written to.
bool Counts(const MethodKinds& methods, Graphic* graphic, Attribute attribute, unsigned id) {
    switch (attribute) {
    // Which graphics have a dimension colour is asked of the property itself and not of the list
    // of dimension methods, so any regen method with a property of that name takes part.
    case Attribute::DimensionColor:
        return methods.OwnProperty(graphic, DimensionColorName(id)) != 0;
    case Attribute::FontFace:
        return IsText(graphic) || methods.IsDimension(graphic);
    case Attribute::TextHeight:
        return IsText(graphic);
    case Attribute::BrushStyle: {
        const uint8_t kind = KindOf(graphic);
        // Leaves out texts, OLE objects, inserts, groups, dimensions and points. GetSelectionStyle
        // then ignores them when it compares brush styles, and SetSelectionStyle does not replace
        // them.
        return kind != GK_TEXT && kind != GK_OLE && kind != GK_INSERT && GraphicGetIsGroup(graphic) == 0 &&
               !methods.IsDimension(graphic) && !methods.IsPoint(graphic);
    }
    // Pen and brush colours, line styles, layers and property styles are taken from every graphic.
    default:
        return true;
    }
}

// The colour the graphic gives the control; kSelectionColorNone when it gives none.
int32_t ColorOf(const MethodKinds& methods, Graphic* graphic, Attribute attribute, unsigned id) {
    if (!Counts(methods, graphic, attribute, id))
        return kSelectionColorNone;
    uint32_t color = 0;
    switch (attribute) {
    case Attribute::BrushColor:
        return static_cast<int32_t>(GraphicGetBrushColor(graphic));
    case Attribute::PenColor:
        // A PenColor property of the regen method takes precedence over the graphic's own pen
        // colour. SetColorOf makes the same choice, so a colour that was set is read back from the
        // same place; keep the two in step.
        if (const uint32_t property = methods.OwnProperty(graphic, "PenColor"))
            return GraphicGetProperty(graphic, property, kVtUi4, &color) != 0 ? static_cast<int32_t>(color)
                                                                              : kSelectionColorNone;
        return static_cast<int32_t>(GraphicGetPenColor(graphic));
    case Attribute::DimensionColor:
        return GraphicGetProperty(graphic, methods.OwnProperty(graphic, DimensionColorName(id)), kVtUi4,
                                  &color) != 0
                   ? static_cast<int32_t>(color)
                   : kSelectionColorNone;
    default:
        return kSelectionColorNone;
    }
}

// Has no branch for dimension colours: they would end up as a pen colour, so SetSelectionColor
// turns them away before it gets here.
void SetColorOf(const MethodKinds& methods, Graphic* graphic, Attribute attribute, uint32_t color) {
    if (attribute == Attribute::BrushColor) {
        GraphicSetBrushColor(graphic, color);
        return;
    }
    if (const uint32_t property = methods.OwnProperty(graphic, "PenColor"))
        SetColorProperty(graphic, property, color);
    else
        GraphicSetPenColor(graphic, color);
}

// The result is a list of its own, so ReplaceWithChangedCopies can insert copies into the tree and
// change selection flags while it walks the list.
std::vector<Graphic*> Selected(Drawing* drawing) {
    return ChildGraphics(DrawingGetGraphic(drawing), GF_SELECTED);
}

// The graphics of the drawing's default tree (none without one).
std::vector<Graphic*> DefaultGraphics(Drawing* drawing) {
    return ChildGraphics(DrawingGetDefaultTree(drawing), 0);
}

// Ignores case, so "Arial" and "ARIAL" do not make a selection mixed. The casts are needed because
// tolower is undefined for negative char values.
bool SameFace(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string FaceOf(const Graphic* graphic) {
    // Starts out empty so that a call which writes nothing yields an empty name.
    char face[128] = "";
    GraphicGetTextFont(graphic, face, sizeof face);
    return face;
}

uint16_t StyleIdOf(const Graphic* graphic, Attribute attribute) {
    switch (attribute) {
    case Attribute::LineStyle:
        return GraphicGetPenStyle(graphic);
    case Attribute::BrushStyle:
        return GraphicGetBrushStyle(graphic);
    case Attribute::Layer:
        return GraphicGetLayer(graphic);
    case Attribute::PropertyStyle:
        return GraphicGetStyleTree(graphic);
    default:
        return 0;
    }
}

// The common value of the graphics for a style attribute: `found` tells whether any counted.
int32_t CommonStyle(const MethodKinds& methods, const std::vector<Graphic*>& graphics, Attribute attribute,
                    unsigned id, SelectionStyleText* out, bool* found) {
    *found = false;
    std::string face;
    // FLT_MAX stands for "no height seen yet"; the first text replaces it and the later ones are
    // compared with that first height.
    double height = FLT_MAX;
    int32_t common = 0;
    for (Graphic* g : graphics) {
        if (!Counts(methods, g, attribute, id))
            continue;
        if (attribute == Attribute::FontFace) {
            const std::string value = FaceOf(g);
            // A mixed answer leaves `found` true, which keeps GetSelectionStyle from turning to
            // the defaults, and leaves `out` untouched.
            if (*found && !SameFace(value, face))
                return kStyleMixed;
            face = value;
            // For a face or a height the returned 1 only says that there is a common value; the
            // value itself travels in `out`.
            common = 1;
        } else if (attribute == Attribute::TextHeight) {
            double value = GraphicGetTextHeight(g);
            if (height == FLT_MAX)
                height = value;
            else if (DoubleVsDouble(&height, &value) != 0)
                return kStyleMixed;
            common = 1;
        } else {
            const int32_t value = StyleIdOf(g, attribute);
            // Style ids are compared as numbers: two graphics with line styles 4 and 4 give 4,
            // while 4 and 7 give kStyleMixed.
            if (*found && value != common)
                return kStyleMixed;
            common = value;
        }
        *found = true;
    }
    // Both members are written whatever the attribute, so a caller should read only the one asked
    // for: after a line style query the face is empty and the height is FLT_MAX.
    if (*found && out != nullptr) {
        out->face = face;
        out->height = height;
    }
    return common;
}

std::string ModifyCaption() {
    std::string text = ui::LoadResString(kIdsModify);
    // Keeps the undo step from going without a name when the string resource cannot be loaded.
    return text.empty() ? std::string("Modify") : text;
}

Table* VariablesOf(Drawing* drawing) {
    return DrawingGetTable(drawing, "_DrawingDefaults_");
}

// Writes current-attribute variables of the drawing with the engine's change notices off, so that
// neither the host nor the default tree hear of it.
template <class Write> void WriteQuietly(Drawing* drawing, Write write) {
    Table* variables = VariablesOf(drawing);
    if (variables == nullptr)
        return;
    // The notices must be off before the first variable is written. Afterwards they are switched
    // on outright, not put back to an earlier state, so `write` should not itself call something
    // that switches them on.
    KDDBSetGlobalNotify(0);
    write(variables);
    KDDBSetGlobalNotify(1);
}

// Each graphic the change applies to is replaced by a changed copy, the pair recorded in one
// "Modify" undo step; a colour change leaves the replaced graphic unselected. Before the step ends
// the hook hears what changed and the engine's change notices are switched on. 0 when no graphic
// was changed (no undo step is left behind).
int ReplaceWithChangedCopies(Drawing* drawing, Viewport* viewport, const std::vector<Graphic*>& selected,
                             bool unselectReplaced, const std::function<bool(Graphic*)>& applies,
                             const std::function<void(Graphic* copy, Graphic* replaced)>& change,
                             bool styleChanged, bool textChanged, const SelectionChangeHook& hook) {
    std::vector<Graphic*> graphics;
    for (Graphic* g : selected)
        if (applies(g))
            graphics.push_back(g);
    // Tested before recording starts, so a selection in which nothing applies does not touch the
    // undo engine.
    if (graphics.empty())
        return 0;
    Graphic* root = DrawingGetGraphic(drawing);
    UndoEngineStartRecord(drawing, ModifyCaption().c_str());
    int changed = 0;
    for (Graphic* g : graphics) {
        Graphic* copy = GraphicCopyEx(g, nullptr, 0, 7);
        // A failed copy ends the loop but not the step: graphics already replaced stay replaced
        // and recorded, and the result is still 1 if there was at least one.
        if (copy == nullptr)
            break;
        // The drawing call comes while the old graphic still has its normal state; the changed
        // copy gets the same call further down, once it is in the drawing and complete.
        if (viewport != nullptr)
            GraphicDrawEx2(g, nullptr, viewport, 3, 1);
        // The replaced graphic is not deleted. It stops being a normal graphic and goes into the
        // undo record together with its copy, so the step knows both sides of the change.
        GraphicSetNormal(g, 0);
        if (unselectReplaced)
            GraphicSetSelected(g, 0);
        // The copy takes over the selection, so a following change works on the new graphic.
        GraphicSetSelected(copy, 1);
        GraphicInsert(root, g, copy);
        // In the drawing the copy finds the drawing's tables (its style trees, layers).
        change(copy, g);
        UndoEngineAddGraphic(drawing, g);
        UndoEngineAddGraphic(drawing, copy);
        if (viewport != nullptr)
            GraphicDrawEx2(copy, nullptr, viewport, 3, 1);
        ++changed;
    }
    // The hook runs while the undo step is still open, and only if something was replaced.
    if (hook && changed != 0)
        hook(styleChanged, textChanged);
    KDDBSetGlobalNotify(1);
    UndoEngineEndRecord(drawing);
    return changed != 0 ? 1 : 0;
}

} // namespace

// Graphics that give no colour are passed over: colours 5, none and 5 give 5, while 5 and 7 give
// kSelectionColorMixed. The defaults answer when no selected graphic gives a colour, which covers
// an empty selection as well as one made up of graphics without that colour.
int32_t GetSelectionColor(Drawing* drawing, unsigned controlId) {
    const Attribute attribute = AttributeOf(controlId);
    if (drawing == nullptr || (attribute != Attribute::PenColor && attribute != Attribute::BrushColor &&
                               attribute != Attribute::DimensionColor))
        return kSelectionColorNone;
    const MethodKinds methods(drawing);
    int32_t common = kSelectionColorNone;
    for (Graphic* g : Selected(drawing)) {
        const int32_t color = ColorOf(methods, g, attribute, controlId);
        if (color == kSelectionColorNone)
            continue;
        if (common == kSelectionColorNone)
            common = color;
        else if (common != color)
            return kSelectionColorMixed;
    }
    if (common != kSelectionColorNone)
        return common;
    Graphic* defaults = DrawingGetDefaults(drawing);
    return defaults != nullptr ? ColorOf(methods, defaults, attribute, controlId) : kSelectionColorNone;
}

int32_t GetSelectionStyle(Drawing* drawing, unsigned controlId, SelectionStyleText* out) {
    const Attribute attribute = AttributeOf(controlId);
    // Brush styles have a "none" answer of their own; SetSelectionStyle accepts 0 as a brush
    // style, but not as a line style, layer or property style.
    const int32_t none = attribute == Attribute::BrushStyle ? kBrushStyleNone : kStyleNone;
    if (drawing == nullptr || attribute == Attribute::None || attribute == Attribute::PenColor ||
        attribute == Attribute::BrushColor || attribute == Attribute::DimensionColor)
        return none;
    const MethodKinds methods(drawing);
    bool found = false;
    const int32_t common = CommonStyle(methods, Selected(drawing), attribute, controlId, out, &found);
    if (found)
        return common;
    // The defaults answer; for the font face and the text height only with a style tree.
    Graphic* defaults = DrawingGetDefaults(drawing);
    const bool textual = attribute == Attribute::FontFace || attribute == Attribute::TextHeight;
    if (defaults == nullptr || (textual && GraphicGetStyleTree(defaults) == 0))
        return none;
    // The defaults graphic goes through the same path as a selection of one, so Counts applies to
    // it too: a defaults graphic that is not a text gives no text height.
    const int32_t answer = CommonStyle(methods, {defaults}, attribute, controlId, out, &found);
    return found ? answer : none;
}

int SetSelectionColor(Drawing* drawing, Viewport* viewport, unsigned controlId, uint32_t color,
                      const SelectionChangeHook& hook) {
    const Attribute attribute = AttributeOf(controlId);
    // Dimension colours can be read through GetSelectionColor but are not set here, so their
    // controls get 0.
    if (drawing == nullptr || (attribute != Attribute::PenColor && attribute != Attribute::BrushColor))
        return 0;
    const MethodKinds methods(drawing);
    const std::vector<Graphic*> selected = Selected(drawing);
    if (selected.empty()) {
        // With nothing selected the colour becomes the drawing's current one. It goes both to the
        // default graphics and to the variable, and no undo step is recorded on this path.
        for (Graphic* g : DefaultGraphics(drawing))
            SetColorOf(methods, g, attribute, color);
        WriteQuietly(drawing, [&](Table* variables) {
            TableSetIntVar(variables,
                           attribute == Attribute::BrushColor ? kCurrentBrushColor : kCurrentPenColor,
                           static_cast<int32_t>(color));
        });
        return 1;
    }
    // Every selected graphic is replaced, and the replaced ones are unselected. The lambda may
    // hold `methods` by reference because it is called only before this call returns.
    return ReplaceWithChangedCopies(
        drawing, viewport, selected, true, [](Graphic*) { return true; },
        [&methods, attribute, color](Graphic* copy, Graphic*) {
            SetColorOf(methods, copy, attribute, color);
        },
        false, false, hook);
}

int SetSelectionStyle(Drawing* drawing, Viewport* viewport, unsigned controlId, int32_t value,
                      const char* face, double height, const SelectionChangeHook& hook) {
    const Attribute attribute = AttributeOf(controlId);
    if (drawing == nullptr)
        return 0;
    // All arguments are checked before anything changes. A brush style may be 0, meaning none,
    // while the other style ids start at 1; the upper bound keeps each id within 16 bits.
    switch (attribute) {
    case Attribute::FontFace:
        if (face == nullptr || *face == '\0')
            return 0;
        break;
    case Attribute::TextHeight:
        // The isfinite test also turns away NaN, which the comparison with 0 alone would let
        // through.
        if (!std::isfinite(height) || height <= 0.0)
            return 0;
        break;
    case Attribute::BrushStyle:
        if (value < 0 || value > 0xFFFE)
            return 0;
        break;
    case Attribute::LineStyle:
    case Attribute::Layer:
    case Attribute::PropertyStyle:
        if (value <= 0 || value > 0xFFFE)
            return 0;
        break;
    default:
        return 0;
    }
    // Holds a checked value only for the style attributes; for a face or a height `value` was not
    // looked at, and `id` is not used.
    const auto id = static_cast<uint16_t>(value);
    auto set = [&](Graphic* g) {
        switch (attribute) {
        case Attribute::FontFace:
            GraphicSetTextFont(g, face);
            break;
        case Attribute::TextHeight:
            GraphicSetTextHeight(g, height);
            break;
        case Attribute::LineStyle:
            GraphicSetPenStyle(g, id);
            break;
        case Attribute::BrushStyle:
            GraphicSetBrushStyle(g, id);
            break;
        case Attribute::Layer:
            GraphicSetLayer(g, id);
            break;
        // Only PropertyStyle gets here, since the switch above has already returned for the
        // attributes that cannot be set.
        default:
            GraphicSetStyleTree(g, id);
            break;
        }
    };
    const MethodKinds methods(drawing);
    const bool textual = attribute == Attribute::FontFace || attribute == Attribute::TextHeight;
    const std::vector<Graphic*> selected = Selected(drawing);
    if (selected.empty()) {
        // A property style replaces the default tree as a whole, so there is no default graphic to
        // change one by one and no variable to write.
        if (attribute == Attribute::PropertyStyle)
            return id != 0 && SetDefaultPropertyTree(drawing, id) != nullptr;
        for (Graphic* g : DefaultGraphics(drawing)) {
            // Follows the rule of GetSelectionStyle, which takes a face or a height from the
            // defaults only when they have a style tree.
            if (textual && GraphicGetStyleTree(g) == 0)
                continue;
            if (attribute == Attribute::TextHeight ? IsText(g) : Counts(methods, g, attribute, controlId))
                set(g);
        }
        char name[256] = "";
        WriteQuietly(drawing, [&](Table* variables) {
            // Line style, brush style and layer are stored by name, not by id, and an id whose
            // name cannot be found leaves its variable alone. The default branch is the layer, as
            // property styles have returned above.
            switch (attribute) {
            case Attribute::FontFace:
                // Only this one of the two font face controls sets the font variable; the other
                // changes just the default graphics.
                if (controlId == kFontFaceControl)
                    TableSetStringVar(variables, kTextFont, face);
                break;
            case Attribute::TextHeight:
                TableSetNumericVar(variables, kTextSize, height);
                break;
            case Attribute::LineStyle:
                if (LineStyleGetName(LineStyleGetHandle(drawing), id, name, sizeof name) > 0)
                    TableSetStringVar(variables, kCurrentLineStyle, name);
                break;
            case Attribute::BrushStyle:
                // Id 0 names no style to look up, so the fixed name is stored for it.
                if (id == 0)
                    TableSetStringVar(variables, kCurrentBrushStyle, kNoBrushStyleName);
                else if (BrushStyleGetName(DrawingGetTable(drawing, "_BrushStyles_"), id, name, sizeof name) >
                         0)
                    TableSetStringVar(variables, kCurrentBrushStyle, name);
                break;
            default:
                if (LayerGetName(drawing, id, name, sizeof name) > 0)
                    TableSetStringVar(variables, kCurrentLayer, name);
                break;
            }
        });
        return 1;
    }
    // A font face goes to every graphic, a height to the texts, a brush to the graphics that have one.
    auto applies = [&](Graphic* g) {
        if (attribute == Attribute::FontFace)
            return true;
        return attribute == Attribute::TextHeight ? IsText(g) : Counts(methods, g, attribute, controlId);
    };
    // The replaced graphics keep their selected flag here, unlike after a colour change. In the
    // change itself `set` comes first, so that TextUpdateBox works with the new face or height; it
    // also gets the replaced text.
    return ReplaceWithChangedCopies(
        drawing, viewport, selected, false, applies,
        [&](Graphic* copy, Graphic* replaced) {
            set(copy);
            GraphicSetDirty(copy, 1);
            if (IsText(copy))
                TextUpdateBox(copy, replaced);
        },
        true, textual, hook);
}

// ---- the text style toggles ----

namespace {

// The other commands are justifications, which share a two-bit field in the text format instead of
// having a bit each in the text style.
bool IsStyleToggle(unsigned command) {
    return command == kBold || command == kItalic || command == kUnderline;
}

// Any command other than bold and italic gets the underline bit, so IsStyleToggle has to be asked
// first.
uint16_t StyleBit(unsigned command) {
    return command == kBold ? 0x0002 : command == kItalic ? 0x0001 : 0x0100;
}

// The toggle's bit in a text graphic: 0 or 1.
int ToggleOf(Graphic* text, unsigned command) {
    if (IsStyleToggle(command))
        return (GraphicGetTextStyle(text) & StyleBit(command)) != 0 ? 1 : 0;
    // The low two bits hold the justification: 0 left, 1 centre, 2 the remaining command. A format
    // of 0x11 gives 1, so centre reads as on and left as off.
    const int justify = GraphicGetTextFormat(text) & 3;
    return justify == (command == kLeft ? 0 : command == kCentre ? 1 : 2) ? 1 : 0;
}

// The changed word (style or format) of a text graphic.
uint16_t Toggled(Graphic* text, unsigned command, bool on) {
    if (IsStyleToggle(command)) {
        const uint16_t style = GraphicGetTextStyle(text);
        return on ? (style | StyleBit(command)) : (style & ~StyleBit(command));
    }
    uint16_t format = GraphicGetTextFormat(text);
    // Left is the state with both bits clear, so `on` makes no difference: switching left off
    // still leaves the text at the left.
    if (command == kLeft)
        return format & ~3u;
    const uint16_t bit = command == kCentre ? 1 : 2;
    // Switching on replaces the whole field: 0x11 with the value 2 becomes 0x12. Switching off
    // clears only the command's own bit, so a centred text falls back to left, while centre off
    // leaves a text with the value 2 as it is.
    return on ? ((format & ~3u) | bit) : (format & ~bit);
}

void ApplyToggle(Graphic* text, unsigned command, bool on) {
    // Must make the same choice as Toggled, which returns a style word for one group of commands
    // and a format word for the other.
    if (IsStyleToggle(command))
        GraphicSetTextStyle(text, Toggled(text, command, on));
    else
        GraphicSetTextFormat(text, Toggled(text, command, on));
}

} // namespace

// Answers 0 for off, 1 for on, 2 for mixed and 3 when the toggle does not apply. A graphic that is
// not a text counts as 3, so a bold text selected together with a line gives 2 for bold.
int GetTextToggleState(Drawing* drawing, unsigned command) {
    if (drawing == nullptr || command < kFirstTextToggle || command > kLastTextToggle)
        return 3;
    int state = -1;
    for (Graphic* g : Selected(drawing)) {
        const int answer = IsText(g) ? ToggleOf(g, command) : 3;
        if (state == -1)
            state = answer;
        else if (state != answer)
            return 2;
    }
    // Reached with -1 for an empty selection and with 3 for one without texts; in both cases the
    // defaults graphic decides.
    if (state == -1 || state == 3) {
        Graphic* defaults = DrawingGetDefaults(drawing);
        state = IsText(defaults) ? ToggleOf(defaults, command) : 3;
    }
    return state;
}

int SetTextToggle(Drawing* drawing, Viewport* viewport, unsigned command, bool on,
                  const SelectionChangeHook& hook) {
    if (drawing == nullptr || command < kFirstTextToggle || command > kLastTextToggle)
        return 0;
    const std::vector<Graphic*> selected = Selected(drawing);
    if (selected.empty()) {
        std::vector<Graphic*> texts;
        for (Graphic* g : DefaultGraphics(drawing))
            if (IsText(g))
                texts.push_back(g);
        // Without a default text there is nothing to hold the toggle, so the variables stay
        // unchanged too.
        if (texts.empty())
            return 0;
        for (Graphic* text : texts)
            ApplyToggle(text, command, on);
        // The variable holds a whole style or format word, not just the toggled bit. It is read
        // back from the last default text after the change, so that text decides when the others
        // differ in further bits.
        Graphic* last = texts.back();
        WriteQuietly(drawing, [&](Table* variables) {
            if (IsStyleToggle(command))
                TableSetIntVar(variables, kTextFlags, GraphicGetTextStyle(last));
            else
                TableSetIntVar(variables, kTextFormat, GraphicGetTextFormat(last));
        });
        return 1;
    }
    // IsText serves as the filter, so other selected graphics stay as they are, and a selection
    // without texts gives 0.
    return ReplaceWithChangedCopies(
        drawing, viewport, selected, false, IsText,
        [command, on](Graphic* copy, Graphic* replaced) {
            ApplyToggle(copy, command, on);
            TextUpdateBox(copy, replaced);
            GraphicSetDirty(copy, 1);
        },
        true, true, hook);
}
