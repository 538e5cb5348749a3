/*
 * Reads and changes the colours and text toggles of the selected graphics, or of the drawing's
 * default graphics when nothing is selected. Selected graphics are not edited in place: a copy
 * takes the change and stands in for the old one, all within one undo step. Defaults are edited
 * directly, and the matching current-attribute variable is then written without notices. The
 * readers reduce a whole selection to one answer, with a separate value for a mixture.
 */
#include "Shell/SelectionAttributes.h"

#include <functional>
#include <vector>

#include "kddb/Drawing.h"
#include "kddb/Draw.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Text.h"
#include "kddb/Undo.h"
#include "kddb/Variables.h"
#include "platform/UiResources.h"
#include "Shell/VariableIds.h"

namespace {

constexpr unsigned kIdsModify = 4394;
constexpr uint16_t kCurrentPenColor = 20671;   // $CECOLOR
constexpr uint16_t kCurrentBrushColor = 20673; // $CEBCOLOR
constexpr uint16_t kTextFlags = 20667;         // $TEXTFLAGS
constexpr uint16_t kTextFormat = 20661;        // $TEXTFORMAT
constexpr unsigned kBold = 38192, kItalic = 38193, kUnderline = 38194, kLeft = 38195, kCentre = 38196;

// The gate for both colour functions: any other id reads as kColorNone and writes nothing.
bool IsColorControl(unsigned id) {
    return id == kPenColorControl || id == kPenColorControl2 || id == kBrushColorControl;
}

// Every id but the brush control means the pen here, so callers check the id with IsColorControl
// first.
uint32_t ColorOf(const Graphic* graphic, unsigned id) {
    return id == kBrushColorControl ? GraphicGetBrushColor(graphic) : GraphicGetPenColor(graphic);
}

void SetColorOf(Graphic* graphic, unsigned id, uint32_t color) {
    if (id == kBrushColorControl)
        GraphicSetBrushColor(graphic, color);
    else
        GraphicSetPenColor(graphic, color);
}

// Collects the graphics before anything is changed. Replacing inserts selected copies into the
// same tree, and a walk still under way could meet them and change them again. A null parent gives
// an empty list.
std::vector<Graphic*> Children(Graphic* parent, uint32_t filter) {
    std::vector<Graphic*> children;
    Graphic* cursor = nullptr;
    for (Graphic* g = parent != nullptr ? GraphicFirst(parent, &cursor, 0, filter) : nullptr; g != nullptr;
         g = GraphicNext(parent, &cursor, 0, filter))
        children.push_back(g);
    return children;
}

// The common colour of the graphics: the first value, mixed when a later one differs.
int32_t CommonColor(const std::vector<Graphic*>& graphics, unsigned id) {
    // kColorNone also stands for "no value taken yet", so an empty list answers it. Colours 5, 5,
    // 7 set the common value to 5, match once, and answer mixed at the third.
    int32_t common = kColorNone;
    for (const Graphic* g : graphics) {
        const auto color = static_cast<int32_t>(ColorOf(g, id));
        if (common == kColorNone)
            common = color;
        else if (common != color)
            return kColorMixed;
    }
    return common;
}

std::string ModifyCaption() {
    std::string text = ui::LoadResString(kIdsModify);
    // The undo step keeps a readable name even when the string resource cannot be loaded.
    return text.empty() ? std::string("Modify") : text;
}

// Writes a current-attribute variable of the drawing without change notices.
void WriteQuietly(Drawing* drawing, uint16_t variable, int32_t value) {
    Table* variables = DrawingGetTable(drawing, "_DrawingDefaults_");
    if (variables == nullptr)
        return;
    // The old setting is put back rather than a fixed 1, so notices that were already off stay
    // off.
    const int32_t notify = TableGetIsNotifyChanges(variables);
    TableSetIsNotifyChanges(variables, 0);
    TableSetIntVar(variables, variable, value);
    TableSetIsNotifyChanges(variables, notify);
}

// Each graphic is replaced by a changed copy, the pair recorded in one "Modify" undo step; a colour
// change leaves the replaced graphic unselected. Graphics the filter refuses are left alone.
void ReplaceWithChangedCopies(Drawing* drawing, Viewport* viewport, const std::vector<Graphic*>& graphics,
                              bool unselectReplaced, const std::function<bool(Graphic*)>& counts,
                              const std::function<void(Graphic* copy, Graphic* replaced)>& change) {
    Graphic* root = DrawingGetGraphic(drawing);
    // Must be paired with UndoEngineEndRecord, so the loop below is left with break and never with
    // a return.
    UndoEngineStartRecord(drawing, ModifyCaption().c_str());
    for (Graphic* g : graphics) {
        if (!counts(g))
            continue;
        Graphic* copy = GraphicCopyEx(g, nullptr, 0, 7);
        // A failed copy ends the work, but the graphics replaced so far stay replaced and
        // recorded.
        if (copy == nullptr)
            break;
        // The old graphic is drawn while its flags are still unchanged, the copy only after it has
        // been changed and inserted. Without a viewport the exchange happens with no drawing.
        if (viewport != nullptr)
            GraphicDrawEx2(g, nullptr, viewport, 3, 1);
        // The replaced graphic is not deleted: it only stops being normal, and the undo step
        // records it beside its copy. Searches for normal graphics then find the copy instead.
        GraphicSetNormal(g, 0);
        if (unselectReplaced)
            GraphicSetSelected(g, 0);
        // The copy takes over the selection, so the next command works on the result of this one.
        GraphicSetSelected(copy, 1);
        change(copy, g);
        GraphicInsert(root, g, copy);
        UndoEngineAddGraphic(drawing, g);
        UndoEngineAddGraphic(drawing, copy);
        if (viewport != nullptr)
            GraphicDrawEx2(copy, nullptr, viewport, 2, 1);
    }
    UndoEngineEndRecord(drawing);
}

} // namespace

int32_t GetSelectionColor(Drawing* drawing, unsigned controlId) {
    if (drawing == nullptr || !IsColorControl(controlId))
        return kColorNone;
    const std::vector<Graphic*> selected = Children(DrawingGetGraphic(drawing), GF_NORMAL | GF_SELECTED);
    const int32_t common = CommonColor(selected, controlId);
    // A mixture is returned here too; the defaults answer only when the selection gave no colour
    // at all.
    if (common != kColorNone)
        return common;
    Graphic* defaults = DrawingGetDefaults(drawing);
    return defaults != nullptr ? static_cast<int32_t>(ColorOf(defaults, controlId)) : kColorNone;
}

void SetSelectionColor(Drawing* drawing, Viewport* viewport, unsigned controlId, uint32_t color) {
    if (drawing == nullptr || !IsColorControl(controlId))
        return;
    Graphic* root = DrawingGetGraphic(drawing);
    const std::vector<Graphic*> selected = Children(root, GF_NORMAL | GF_SELECTED);
    if (selected.empty()) {
        // The defaults: every graphic of the default tree, then the current colour variable.
        if (Graphic* defaults = DrawingGetDefaults(drawing)) {
            // The top default graphic is set by itself, because Children lists only what lies
            // below it.
            SetColorOf(defaults, controlId, color);
            for (Graphic* g : Children(defaults, 0))
                SetColorOf(g, controlId, color);
        }
        WriteQuietly(drawing, controlId == kBrushColorControl ? kCurrentBrushColor : kCurrentPenColor,
                     static_cast<int32_t>(color));
        return;
    }
    ReplaceWithChangedCopies(
        drawing, viewport, selected, true, [](Graphic*) { return true; },
        [controlId, color](Graphic* copy, Graphic*) { SetColorOf(copy, controlId, color); });
}

// ---- the text style toggles ----

namespace {

// Accepts null, so the defaults can be tested without a check first.
bool IsText(Graphic* graphic) {
    const GraphicFields* fields = graphic != nullptr ? GraphicGetFields(graphic) : nullptr;
    return fields != nullptr && fields->kind == GK_TEXT;
}

bool IsStyleToggle(unsigned command) {
    return command == kBold || command == kItalic || command == kUnderline;
}

// Anything but bold and italic gets the underline bit, so ask IsStyleToggle before calling.
uint16_t StyleBit(unsigned command) {
    return command == kBold ? 0x0002 : command == kItalic ? 0x0001 : 0x0100;
}

// The toggle's bit in a text graphic: 0 or 1.
int ToggleOf(Graphic* text, unsigned command) {
    if (IsStyleToggle(command))
        return (GraphicGetTextStyle(text) & StyleBit(command)) != 0 ? 1 : 0;
    // Justification is a number in the low two bits, not a set of flags: 0 for left, 1 for centre,
    // 2 for the remaining command. Format 5 has 1 there, so centre answers 1 and left answers 0.
    const int justify = GraphicGetTextFormat(text) & 3;
    return justify == (command == kLeft ? 0 : command == kCentre ? 1 : 2) ? 1 : 0;
}

// The changed word (style or format) of a text graphic.
uint16_t Toggled(Graphic* text, unsigned command, bool on) {
    if (IsStyleToggle(command)) {
        const uint16_t style = GraphicGetTextStyle(text);
        // Only the one bit changes: style 0x0003 with bold switched off becomes 0x0001 and stays
        // italic.
        return on ? (style | StyleBit(command)) : (style & ~StyleBit(command));
    }
    uint16_t format = GraphicGetTextFormat(text);
    // Left is the zero value and has no bit to clear, so it gives the same result whether switched
    // on or off.
    if (command == kLeft)
        return format & ~3u;
    const uint16_t bit = command == kCentre ? 1 : 2;
    // Switching on clears both bits first, so that two justifications never combine: format 6 with
    // centre on becomes 4 | 1 = 5. Switching centre off again gives 4, which is left.
    return on ? ((format & ~3u) | bit) : (format & ~bit);
}

void ApplyToggle(Graphic* text, unsigned command, bool on) {
    if (IsStyleToggle(command))
        GraphicSetTextStyle(text, Toggled(text, command, on));
    else
        GraphicSetTextFormat(text, Toggled(text, command, on));
}

} // namespace

// Answers 0 for off, 1 for on, 2 for a mixture and 3 when there is no text to ask or the command
// is out of range.
int GetTextToggleState(Drawing* drawing, unsigned command) {
    if (drawing == nullptr || command < kFirstTextToggle || command > kLastTextToggle)
        return 3;
    int state = -1;
    for (Graphic* g : Children(DrawingGetGraphic(drawing), GF_NORMAL | GF_SELECTED)) {
        // Other graphics answer 3, so a bold text selected together with a line gives 1 and then
        // 3, which counts as a mixture.
        const int answer = IsText(g) ? ToggleOf(g, command) : 3;
        if (state == -1)
            state = answer;
        else if (state != answer)
            return 2;
    }
    // With nothing selected, or no text among the selected graphics, the default text decides.
    if (state == -1 || state == 3) {
        Graphic* defaults = DrawingGetDefaults(drawing);
        state = IsText(defaults) ? ToggleOf(defaults, command) : 3;
    }
    return state;
}

void SetTextToggle(Drawing* drawing, Viewport* viewport, unsigned command, bool on) {
    if (drawing == nullptr || command < kFirstTextToggle || command > kLastTextToggle)
        return;
    Graphic* root = DrawingGetGraphic(drawing);
    const std::vector<Graphic*> selected = Children(root, GF_NORMAL | GF_SELECTED);
    // Only an empty selection changes the defaults. When graphics are selected but none is a text,
    // the filter below refuses them all and the defaults stay as they are.
    if (selected.empty()) {
        Graphic* defaults = DrawingGetDefaults(drawing);
        std::vector<Graphic*> texts;
        if (IsText(defaults))
            texts.push_back(defaults);
        for (Graphic* g : Children(defaults, 0))
            if (IsText(g))
                texts.push_back(g);
        if (texts.empty())
            return;
        for (Graphic* text : texts)
            ApplyToggle(text, command, on);
        // The variable gets the whole style or format word of the last default text, read after
        // the change, and not just the toggled bit.
        Graphic* last = texts.back();
        WriteQuietly(drawing, IsStyleToggle(command) ? kTextFlags : kTextFormat,
                     IsStyleToggle(command) ? GraphicGetTextStyle(last) : GraphicGetTextFormat(last));
        return;
    }
    ReplaceWithChangedCopies(drawing, viewport, selected, false, IsText, [command, on](Graphic* copy, Graphic* replaced) {
        // The order matters: the box is updated from a copy that already has its new style or
        // format, with the replaced text passed alongside.
        ApplyToggle(copy, command, on);
        TextUpdateBox(copy, replaced);
        GraphicSetDirty(copy, 1);
    });
}
