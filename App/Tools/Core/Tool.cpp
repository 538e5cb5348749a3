/*
 * Gives a tool its default behaviour in the stack, where Resume, RedrawPreview and
 * OnVariableChanged pass down through below_. Start does the central work: it binds the tool to a
 * drawing and its first viewport, puts the tool's style tree in place of the default one, and also
 * serves stepping back and finishing. Detach undoes the binding and needs drawing_ to name the
 * drawing concerned. Edit-bar traffic goes by index to the tool that owns the field, with
 * changed_, locked_ and echo_ deciding what is shown or swallowed.
 */
#include "Tools/Core/Tool.h"

#include <cmath>
#include <cstdio>

#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/DrawingScale.h"
#include "kddb/Graphic.h"
#include "kddb/LineStyle.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/UnitText.h"
#include "kddb/Viewport.h"
#include "platform/HostServices.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/ToolResult.h"

CTool::CTool() = default;

CTool::~CTool() {
    SetDragItem(nullptr);
    Detach();
}

// Marks the suspension as pending, lowest tool first. It takes effect when Start meets a different
// drawing, so a Resume before that leaves step and preview untouched.
void CTool::Suspend() {
    if (below_)
        below_->Suspend();
    suspendPending_ = 1;
    suspended_ = 0;
}

int CTool::Resume(int flag) {
    suspendPending_ = 0;
    suspended_ = 0;
    return below_ ? below_->Resume(flag) : 0;
}

// Ends tools from the top down while their priority is at least this one's and stops at the first
// lower one. Priority 5 pushed on 5, 5, 3 ends both fives and keeps the 3.
CTool* CTool::PushOnStack(CTool* below, int commandId, ToolRemovedCallback callback, void* userData) {
    while (below && below->GetPriority() >= GetPriority()) {
        // The next tool is fetched before this one is deleted, and the callback runs while the
        // pointer is still valid.
        CTool* next = below->Finish();
        if (callback && userData)
            callback(userData, below);
        below->below_ = nullptr;
        delete below;
        below = next;
    }
    below_ = below;
    commandId_ = commandId;
    return this;
}

// A null drawing restarts the tool where it is bound, and so does the current drawing, which also
// makes sure of the style tree. A suspended tool keeps its step and follows to the new drawing
// without PrepareStart.
int CTool::Start(Drawing* drawing) {
    if (!suspended_) {
        HidePreview();
        step_ = 0;
    }
    if (drawing) {
        if (drawing != drawing_) {
            // Has to come before drawing_ changes, since Detach gives the default tree back to the
            // old drawing.
            if (!suspended_)
                Detach();
            if (below_ && drawing_)
                below_->Start(drawing);
            if (suspendPending_) {
                suspendPending_ = 0;
                suspended_ = 1;
            }
            drawing_ = drawing;
            viewport_ = DrawingViewportFirst(drawing, nullptr);
            window_ = viewport_ ? ViewportGetWindow(viewport_) : nullptr;
            if (viewport_ && !viewportAttached_) {
                ViewportAttachDC(viewport_);
                viewportAttached_ = true;
            }
        }
        if (!suspended_) {
            if (const PropertyStyleDescriptor* style = GetPropertyStyle())
                InsertStyleTree(style->name, style->kind, regenMethod_);
            return PrepareStart() ? kResultFields : kResultFinished;
        }
        return kResultHandled;
    }
    if (!suspended_ && !PrepareStart())
        return kResultFinished;
    return kResultHandled;
}

int CTool::CanStepBack() {
    return step_ != 0;
}

// Restarts in the same drawing with step_ at 0, so by default stepping back from step 3 lands at
// the beginning, not at step 2.
int CTool::StepBack() {
    return Start(drawing_);
}

// finished_ is set first so that what Start calls, such as PrepareStart, can see the tool is
// ending. The tool is not deleted here and keeps its style tree until Detach.
CTool* CTool::Finish() {
    finished_ = 1;
    Start(nullptr);
    return below_;
}

int CTool::OnVariableChanged(int code, const VariableChangeNotice* notice) {
    return below_ ? below_->OnVariableChanged(code, notice) : 0;
}

int CTool::ClaimEditBar() {
    fieldSetPushed_ = 1;
    return 1;
}

// With execute 0 the answer tells whether the command is available. Otherwise 0 means the test
// passed, as for an id outside the table, and kResultHandled that it failed. Id 34007 needs two
// graphics within mask 3, so one group and one arc are enough.
int CTool::OnCommand(unsigned id, int execute) {
    struct Test {
        unsigned first, last;
        int mask;
        uint32_t filter;
        const char* method;
        int count;
    };
    static const Test kTests[] = {
        {33036, 33036, 1, 1, "KDW25DIMLIN", 1}, {33041, 33041, 1, 1, "KDW25DIMLIN", 1},
        {34002, 34002, 1, 1, nullptr, 1},       {34001, 34001, 87, 1, nullptr, 1},
        {57633, 57633, 87, 1, nullptr, 1},      {57642, 57642, 87, 1, nullptr, 1},
        {34007, 34007, 3, 1, nullptr, 2},       {34015, 34015, 3, 1, nullptr, 2},
        {34008, 34010, 1, 1, nullptr, 1},       {34016, 34016, 3, 1, nullptr, 1},
        {34114, 34114, 3, 1, nullptr, 1},       {34110, 34110, 2, 1, nullptr, 1},
        {34116, 34116, 87, 4, nullptr, 1},      {57634, 57635, 87, 4, nullptr, 1},
        {34121, 34121, 1, 1, nullptr, 2},       {34122, 34123, 1, 1, "KDW25DBLLINE", 1},
        {34125, 34125, 3, 512, nullptr, 1},     {38190, 38190, 3, 512, nullptr, 1},
    };
    for (const Test& t : kTests) {
        if (id < t.first || id > t.last)
            continue;
        const bool holds = DrawingHasGraphicsOfKind(DrawingGetGraphic(drawing_), t.mask, t.filter, t.method, t.count);
        if (!execute)
            return holds ? kResultHandled : kResultCommandDisabled;
        return holds ? 0 : kResultHandled;
    }
    return 0;
}

void CTool::RedrawPreview() {
    if (below_)
        below_->RedrawPreview();
}

void CTool::SetDragItem(ToolDragItem* item) {
    if (dragItem_)
        dragItem_->ForgetTool(this);
    dragItem_ = item;
}

void* CTool::GetDragItemDocument(ToolDragItem** item) {
    if (item)
        *item = dragItem_;
    return dragItem_ ? dragItem_->GetDocument() : nullptr;
}

Viewport* CTool::GetViewport() {
    if (!viewport_ && drawing_)
        viewport_ = DrawingViewportFirst(drawing_, nullptr);
    return viewport_;
}

bool CTool::IsInStack(int commandId) const {
    for (const CTool* tool = this; tool; tool = tool->below_) {
        if (tool->commandId_ == commandId)
            return true;
    }
    return false;
}

void CTool::Detach() {
    if (drawing_) {
        if (viewport_ && viewportAttached_)
            ViewportDetachDC(viewport_);
        viewportAttached_ = false;
        RemoveStyleTree();
    }
    viewport_ = nullptr;
    window_ = nullptr;
}

// A tree already held blocks a second insertion; otherwise the tool's own tree would be saved as
// the default and the real default lost.
void CTool::InsertStyleTree(const char* styleName, uint8_t kind, uint16_t regenMethod) {
    if (styleTree_ || !drawing_)
        return;
    Graphic* tree = GetPropertyStyleTree(drawing_, styleName, kind, regenMethod);
    if (!tree)
        return;
    savedDefaultTree_ = DrawingInsertDefaultTree(drawing_, tree);
    styleTree_ = tree;
}

void CTool::RemoveStyleTree() {
    if (!styleTree_ || !drawing_)
        return;
    DrawingInsertDefaultTree(drawing_, savedDefaultTree_);
    savedDefaultTree_ = nullptr;
    styleTree_ = nullptr;
}

void CTool::ReplaceStyleTree(const Graphic* gone, Graphic* replacement) {
    // An empty slot is null as well, so without this test a null would put the replacement into
    // slots that hold nothing.
    if (gone == nullptr)
        return;
    if (savedDefaultTree_ == gone)
        savedDefaultTree_ = replacement;
    if (styleTree_ == gone)
        styleTree_ = replacement;
}

void CTool::RedrawPreviewIn(Drawing* drawing) {
    if (drawing == drawing_)
        RedrawPreview();
}

namespace {

// Takes the first tool from the top whose range starts at or before the index, so higher tools
// need higher first indexes. With the top at 3 and the one below at 0, index 4 is the top's field
// 1 and index 2 the lower tool's field 2.
CTool* FieldOwner(CTool* tool, int index) {
    for (; tool; tool = tool->GetToolBelow()) {
        const int first = tool->GetFirstFieldIndex();
        if (first != -1 && first <= index)
            return tool;
    }
    return nullptr;
}

} // namespace

int CTool::RouteFieldLock(int index, int locked) {
    CTool* owner = FieldOwner(this, index);
    if (!owner)
        return 0;
    const int i = index - owner->firstFieldIndex_;
    if (i < 0 || i >= kMaxToolFields)
        return 0;
    owner->locked_[i] = locked ? 1 : 0;
    return locked ? owner->OnFieldLocked(i) : owner->OnFieldUnlocked(i);
}

int CTool::RouteFieldText(int index, const char* text) {
    CTool* owner = FieldOwner(this, index);
    if (!owner)
        return kResultHandled;
    const int i = index - owner->firstFieldIndex_;
    if (i < 0 || i >= kMaxToolFields)
        return kResultHandled;
    // Text the tool itself sent to the bar is expected back once; the flag set in
    // ScanChangedFields swallows it.
    if (owner->echo_[i]) {
        owner->echo_[i] = 0;
        return 0;
    }
    return owner->OnFieldText(i, text);
}

// Answers the next changed, unlocked field, or 0 at the end. The mark is cleared even for a locked
// field, so a change made under a lock does not show up after unlocking.
int CTool::ScanChangedFields(std::string* text) {
    const int count = std::min(GetFieldCount(), kMaxToolFields);
    while (scanPosition_ < count) {
        const int i = scanPosition_++;
        if (!changed_[i])
            continue;
        changed_[i] = 0;
        if (locked_[i])
            continue;
        echo_[i] = 1;
        return FormatField(i, text);
    }
    return 0;
}

int CTool::FirstChangedField(std::string* text) {
    scanPosition_ = 0;
    return ScanChangedFields(text);
}

int CTool::NextChangedField(std::string* text) {
    return ScanChangedFields(text);
}

double CTool::TextToNumber(const char* text) {
    double value = 0.0;
    if (!DrawingStdTextToNumeric(drawing_, text, &value, 0))
        return 0.0;
    return value;
}

double CTool::TextToAngle(const char* text, int flag) {
    double value = 0.0;
    DrawingStdTextToAngle(drawing_, text, &value, flag);
    return value;
}

// The range is tested before the cast because converting a double that does not fit an int is
// undefined. The fraction is cut off: 12.9 gives 12, while 32700 beeps and gives the fallback.
int CTool::TextToInt(const char* text, int fallback) {
    const double value = StringToDouble(0, text, nullptr);
    if (!std::isfinite(value) || std::fabs(value) >= 32700.0) {
        platform::Host().Beep(platform::kMbIconExclamation);
        return fallback;
    }
    return static_cast<int>(value);
}

double CTool::TextToDouble(const char* text, double fallback) {
    const double value = StringToDouble(0, text, nullptr);
    if (!std::isfinite(value) || std::fabs(value) >= 1.7014117331926443e38) {
        platform::Host().Beep(platform::kMbIconExclamation);
        return fallback;
    }
    return value;
}

void CTool::NumberToText(double value, std::string* text) {
    char buffer[256] = {};
    DrawingStdNumericToText(drawing_, value, buffer, sizeof buffer, 0);
    *text = buffer;
}

void CTool::AngleToText(double value, std::string* text, int flag) {
    char buffer[256] = {};
    DrawingStdAngleToText(drawing_, value, buffer, sizeof buffer, flag);
    *text = buffer;
}

void IntToFieldText(int value, std::string* text) {
    *text = std::to_string(value);
}

void DoubleToFieldText(double value, std::string* text) {
    char buffer[64] = {};
    DoubleToString(0, value, 7, buffer, nullptr, 0, 1);
    *text = buffer;
}

int SetAuxiliaryPen(Graphic* graphic, Drawing* drawing) {
    Table* styles = LineStyleGetHandle(drawing);
    if (!styles || !graphic)
        return 0;
    TableEntryID id = LineStyleGetID(styles, "$AUXILIARY");
    if (!id) {
        const double pattern[] = {0.05, -0.05};
        id = LineStyleNew(styles, "$AUXILIARY", 0, 0, 2, pattern);
    }
    if (!id)
        return 0;
    GraphicSetPenStyle(graphic, static_cast<uint16_t>(id));
    GraphicSetScaleSystem(graphic, 2);
    return 1;
}

int GraphicKindMask(Graphic* graphic) {
    const GraphicFields* fields = GraphicGetFields(graphic);
    switch (fields ? fields->kind : 0) {
    case GK_GROUP:
        return 1;
    case GK_ARC:
        return 2;
    case GK_TEXT:
        return 4;
    case GK_DATA:
        return 8;
    case GK_OLE:
        return 16;
    case GK_EED:
        return 32;
    case GK_INSERT:
        return 64;
    default:
        return 0;
    }
}

// Stops at the match that completes the count. The count is compared after a match, so a count of
// 0 still needs one graphic.
bool DrawingHasGraphicsOfKind(Graphic* list, int kindMask, uint32_t filter, const char* regenMethod, int count) {
    if (!list)
        return false;
    App* app = AppGetCurrentApp();
    const uint16_t method = regenMethod && app ? RegenMethodFromName(app, regenMethod) : 0;
    if (regenMethod && method == 0)
        return false; // the method is not loaded: no graphic can be of it
    int found = 0;
    Graphic* cursor = nullptr;
    for (Graphic* g = GraphicFirst(list, &cursor, 0, filter); g; g = GraphicNext(list, &cursor, 0, filter)) {
        if (!(GraphicKindMask(g) & kindMask))
            continue;
        // A kind bit was found, so the fields cannot be null here.
        if (regenMethod && GraphicGetFields(g)->regenMethod != method)
            continue;
        if (++found >= count)
            return true;
    }
    return false;
}
