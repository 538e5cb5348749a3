/*
 * Holds the behaviour the dimension tools share: constraining the pointer, reading and writing the
 * edit-bar fields, toggling the preview, storing the text and committing, plus the factory that
 * makes a concrete tool from a command id. A pointer move or a typed number goes through OnMove,
 * which erases the preview, passes the point through ConstrainPoint, shifts the vertex moving_ and
 * draws again. FormatField goes the other way and turns the current values back into field text. A
 * change to a graphic on the screen must sit between HideDimension and ShowDimension, because
 * previewHidden_ is the tool's record of what is drawn.
 */
#include "Tools/Draw/DimensionTool.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "kddb/App.h"
#include "kddb/Arc.h"
#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Link.h"
#include "kddb/RegenMethod.h"
#include "kddb/Text.h"
#include "kddb/Vertex.h"
#include "kddb/Viewport.h"
#include "platform/HostServices.h"
#include "platform/Resources.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/SnapEngine.h"
#include "Tools/Core/ToolHost.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Core/ToolStrings.h"
#include "Tools/Draw/AngularDimensionTool.h"
#include "Tools/Draw/BaselineDimensionTools.h"
#include "Tools/Draw/LeaderDimensionTools.h"
#include "Tools/Draw/LinearDimensionTools.h"
#include "Tools/Draw/RadialDimensionTools.h"

namespace {

// These values index locked_, changed_ and echo_ and are also added to firstFieldIndex_ to reach
// the field in the edit bar, so the bar must hold the fields in this same order.
constexpr int kTextField = 0, kAngleField = 1, kLengthField = 2;
constexpr int kTextToken = 1029, kAngleToken = 1002, kLengthToken = 1001;

const platform::StringResource kDimensionStrings[] = {
    {28754, "Define extension line direction. First point."},
    {28755, "Define extension line direction. Second point."},
    {28756, "Define the first extension line origin or use local menu to select"},
    {28757, "Define the second extension line origin"},
    {28758, "Define any point on the dimension line"},
    {28759, "Pick line segment"},
    {28760, "Define the second extension line origin or use local menu to select"},
    {28761, "Pick base linear dimension"},
    {28762, "Select arc, circle, line or use local menu"},
    {28763, "Define second angle endpoint"},
    {28764, "Define dimension arc line location"},
    {28765, "Define text location"},
    {28767, "Define angle node"},
    {28768, "Define first angle endpoint"},
    {28770, "Pick arc or circle"},
    {28771, "Define text location"},
    {28772, "Pick second line"},
    {28784, "Define the start point of the string"},
    {28785, "Define the next point of the string"},
    {28786, "Locate text"},
    {28787, "Define the starting point of the datum"},
    {28788, "Define the last datum point or press Enter to edit the text"},
    {28796, "Define the origin datum point and press left button"},
    {28828, "Pick entity to dimension"},
    {37016, "Select line segment for measuring\nSegment Dimensioning"},
    {37017, "Select base linear dimension\nSelect Dimension"},
    {37018, "Define angle node\nAngle Node"},
    {37025, "Reset datum origin\nSet origin"},
    {37040, "Select arc, circle or line for measuring\nEntity  Dimensioning"},
};

// The function-local static runs the registration on the first call only, however many tools are
// constructed.
void RegisterDimensionStrings() {
    static const bool registered = [] {
        RegisterToolStrings();
        platform::RegisterStringResources(kToolStringModule, kDimensionStrings, std::size(kDimensionStrings));
        return true;
    }();
    (void)registered;
}

} // namespace

// With no current app, regenMethod_ keeps whatever the base class gave it.
CDimensionTool::CDimensionTool(int commandId, const char* methodName) {
    RegisterDimensionStrings();
    automaticNewGraphic_ = 1;
    graphicKind_ = GK_GROUP;
    commandId_ = commandId;
    if (App* app = AppGetCurrentApp())
        regenMethod_ = RegenMethodFromName(app, methodName);
}

CDimensionTool::~CDimensionTool() {
    GraphicDispose(&graphic_);
    HideFirstMarker();
    if (secondMarkerShown_)
        secondMarker_.Hide(1);
}

bool CDimensionTool::OutOfMemory() {
    return KDDBResult(1) == RESULT_OUT_OF_MEMORY;
}

void CDimensionTool::Beep() {
    platform::Host().Beep(platform::kMbIconExclamation);
}

ToolEditBar* CDimensionTool::EditBar() {
    ToolShell* shell = GetDrawingFunctionShell();
    return shell ? shell->GetEditBar() : nullptr;
}

Vertex* CDimensionTool::AppendVertex(Graphic* graphic, double x, double y, uint16_t flags) {
    Vertex record{};
    record.flags = flags;
    record.x = x;
    record.y = y;
    return GraphicVertexAdd(graphic, &record);
}

// Drawing in XOR twice restores the screen, so *shown has to follow each draw exactly. It stays 0
// when there is no viewport, and a later call can then still draw the guide.
void CDimensionTool::ShowGuide(Graphic* guide, int* shown) {
    if (!guide || *shown)
        return;
    if (Viewport* viewport = drawing_ ? GetViewport() : nullptr) {
        GraphicDrawEx2(guide, nullptr, viewport, 4, 1);
        *shown = 1;
    }
}

// The same draw call as in ShowGuide erases the guide, provided its geometry has not changed
// since. The flag is cleared even without a viewport, so the next ShowGuide starts afresh.
void CDimensionTool::HideGuide(Graphic* guide, int* shown) {
    if (guide && *shown) {
        if (Viewport* viewport = drawing_ ? GetViewport() : nullptr)
            GraphicDrawEx2(guide, nullptr, viewport, 4, 1);
    }
    *shown = 0;
}

// The old marker is hidden before the position changes, so that it is erased where it was drawn.
// Without a viewport the new position is still stored but the marker counts as not shown.
void CDimensionTool::ShowFirstMarker(double x, double y) {
    HideFirstMarker();
    firstMarker_.SetPosition(x, y);
    if (Viewport* viewport = GetViewport()) {
        firstMarker_.Show(viewport);
        firstMarkerShown_ = 1;
    }
}

void CDimensionTool::HideFirstMarker() {
    if (firstMarkerShown_)
        firstMarker_.Hide(1);
    firstMarkerShown_ = 0;
}

// Also serves as a restart, so it first erases and disposes what an earlier run left, in that
// order: the preview can only be erased while its graphic still exists. Locked fields carry their
// values into the new dimension; unlocked ones go back to zero and are marked changed so that the
// bar can show it.
int CDimensionTool::Start(Drawing* drawing) {
    HideDimension(graphic_);
    GraphicDispose(&graphic_);
    HideFirstMarker();
    if (secondMarkerShown_)
        secondMarker_.Hide(1);
    secondMarkerShown_ = 0;
    previewHidden_ = 1;
    const int result = CGraphicTool::Start(drawing);
    // The out-of-memory code is compared under its full mask, so a result sharing only some of its
    // bits does not count as a failure.
    if ((result & kResultFinished) || (result & kResultOutOfMemory) == kResultOutOfMemory)
        return result;
    previewHidden_ = 1;
    anchor_ = moving_ = nullptr;
    echo_[kTextField] = echo_[kAngleField] = echo_[kLengthField] = 0;
    lengthTyped_ = angleTyped_ = 0;
    if (locked_[kLengthField]) {
        length_ = GetLengthField();
        changed_[kLengthField] = 0;
    } else {
        changed_[kLengthField] = 1;
        length_ = 0;
    }
    if (locked_[kAngleField]) {
        angle_ = GetAngleField();
        changed_[kAngleField] = 0;
    } else {
        changed_[kAngleField] = 1;
        angle_ = 0;
    }
    ownTextSet_ = 0;
    // A locked text needs a graphic to be stored in; without one the field falls back to "0", just
    // like an unlocked field.
    if (locked_[kTextField] && graphic_) {
        StoreDimensionText(graphic_);
        changed_[kTextField] = 0;
    } else {
        text_ = "0";
        changed_[kTextField] = 1;
    }
    return kResultCursor | kResultFields | kResultPrompt | kResultLocalMenu;
}

int CDimensionTool::OnMove(double x, double y, unsigned) {
    if (step_ == 0 || !moving_)
        return kResultFields;
    // The erase must come before VertexSet: XOR removes the image only if the graphic is redrawn
    // exactly as it was shown.
    HideDimension(graphic_);
    ConstrainPoint(&x, &y);
    VertexSet(moving_, x, y, moving_->z);
    ShowDimension(graphic_);
    return OutOfMemory() ? kResultOutOfMemory : kResultFields;
}

// Goes back to the very beginning instead of undoing one step; the points placed so far are lost
// with the disposed graphic.
int CDimensionTool::StepBack() {
    HideDimension(graphic_);
    return Start(drawing_);
}

// Besides answering yes, this refreshes orthoOn_ from the shell's snap mode; with no shell, ortho
// counts as off.
int CDimensionTool::WantsSnap() {
    ToolShell* shell = GetDrawingFunctionShell();
    orthoOn_ = shell && (shell->GetSnapMode() & kSnapOrtho) ? 1 : 0;
    return 1;
}

// Falls back to the current angle_ when there is no edit bar or the fields have no place in it
// yet, so callers may assign the result to angle_ unconditionally. GetLengthField follows the same
// rule.
double CDimensionTool::GetAngleField() {
    ToolEditBar* bar = EditBar();
    if (!bar || firstFieldIndex_ < 0)
        return angle_;
    return TextToAngle(bar->GetFieldText(firstFieldIndex_ + kAngleField, 256).c_str(), 0);
}

double CDimensionTool::GetLengthField() {
    ToolEditBar* bar = EditBar();
    if (!bar || firstFieldIndex_ < 0)
        return length_;
    return TextToNumber(bar->GetFieldText(firstFieldIndex_ + kLengthField, 256).c_str());
}

// text_ is refreshed from the edit bar even when the graphic is null, in which case the return
// value is still 0. The data block belongs to the graphic, and the old one is released only after
// the new one is in place.
int CDimensionTool::StoreDimensionText(Graphic* graphic) {
    ToolEditBar* bar = EditBar();
    if (bar && firstFieldIndex_ >= 0)
        text_ = bar->GetFieldText(firstFieldIndex_ + kTextField, 256);
    // Keeps the block within 256 bytes including the terminator: a text of 300 characters is cut
    // to 255 and stored with dataSize 256.
    if (text_.size() > 255)
        text_.resize(255);
    if (!graphic)
        return 0;
    // The new block first: when it cannot be had, the graphic keeps its old text.
    const uint32_t size = static_cast<uint32_t>(text_.size() + 1);
    auto* block = static_cast<char*>(KDDBNew(size));
    if (!block) {
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
        return 0;
    }
    std::memcpy(block, text_.c_str(), size);
    GraphicFields* fields = GraphicGetFields(graphic);
    void* old = fields->data;
    fields->data = block;
    fields->dataSize = size;
    KDDBDispose(old);
    return 1;
}

void CDimensionTool::WarpCursor(const Vertex* vertex) {
    Viewport* viewport = GetViewport();
    ToolShell* shell = GetDrawingFunctionShell();
    ToolView* view = shell ? shell->GetActiveView() : nullptr;
    if (!vertex || !viewport || !view)
        return;
    Vertex device = *vertex;
    ViewportEVtoWV(viewport, vertex, &device);
    // Adding 0.5 before the cast rounds to the nearest pixel instead of truncating: 99.6 becomes
    // 100 and 99.4 stays 99.
    view->WarpPointer(static_cast<int>(device.x + 0.5), static_cast<int>(device.y + 0.5));
}

// Only the angle is parsed from the text argument; text and length are read from the edit bar
// itself. A typed angle or length replays OnMove at the moving vertex's present place, so the
// preview follows without a mouse move; before there is such a vertex, the value is just
// remembered.
int CDimensionTool::OnFieldText(int field, const char* text) {
    if (field == kTextField) {
        if (!graphic_)
            return kResultHandled;
        HideDimension(graphic_);
        StoreDimensionText(graphic_);
        if (OutOfMemory())
            return kResultOutOfMemory;
        // An emptied field means the measured value is wanted again, so the text no longer counts
        // as the user's own.
        ownTextSet_ = text_.empty() ? 0 : 1;
        // The stored text is only data until the graphic is regenerated, so it is marked dirty
        // before being shown.
        GraphicSetDirty(graphic_, 1);
        ShowDimension(graphic_);
        return OutOfMemory() ? kResultOutOfMemory : kResultHandled;
    }
    if (field == kAngleField) {
        angle_ = TextToAngle(text, 0);
        if (!moving_)
            return kResultHandled;
        // Set before OnMove, because ConstrainPoint reads this flag to keep the typed angle and
        // then clears it; a typed value thus holds for one pass only.
        angleTyped_ = 1;
        return OnMove(moving_->x, moving_->y, 0);
    }
    if (field == kLengthField) {
        length_ = GetLengthField();
        if (!moving_)
            return kResultHandled;
        lengthTyped_ = 1;
        return OnMove(moving_->x, moving_->y, 0);
    }
    return kResultHandled;
}

// Returns the field's token and clears its changed mark. A field other than angle or length is
// handled as the text, which is taken from the dimension's text child, so the bar shows what the
// drawing shows.
int CDimensionTool::FormatField(int field, std::string* text) {
    if (field >= 0 && field < kMaxToolFields)
        changed_[field] = 0;
    if (field == kAngleField) {
        AngleToText(angle_, text, 0);
        return kAngleToken;
    }
    if (field == kLengthField) {
        NumberToText(length_, text);
        return kLengthToken;
    }
    Graphic* child = nullptr;
    if (graphic_) {
        Graphic* cursor = nullptr;
        for (Graphic* g = GraphicFirst(graphic_, &cursor, 0, GF_GENERATED); g;
             g = GraphicNext(graphic_, &cursor, 0, GF_GENERATED)) {
            if (GraphicGetFields(g)->kind == GK_TEXT) {
                child = g;
                break;
            }
        }
    }
    if (child) {
        // One byte longer than the limit passed on and zero-filled, so the string stays terminated
        // even if 256 characters are written.
        char buffer[257] = {};
        TextGetText(child, buffer, 256);
        text_ = buffer;
    } else if (graphic_ && !locked_[kTextField]) {
        // No value yet: the graphic shows its automatic value.
        GraphicFields* fields = GraphicGetFields(graphic_);
        // If this allocation fails, the graphic keeps its previous data block, while the field
        // still reads "0".
        if (auto* empty = static_cast<char*>(KDDBNew(1))) {
            empty[0] = '\0';
            KDDBDispose(fields->data);
            fields->data = empty;
            fields->dataSize = 1;
        }
        text_ = "0";
        ownTextSet_ = 0;
    }
    *text = text_;
    return kTextToken;
}

// Accepts the typed values as if the user had clicked at the moving vertex. Of OnPoint's results
// only out of memory is passed on; otherwise a fixed set of refresh flags is returned.
int CDimensionTool::OnFinish() {
    angle_ = GetAngleField();
    length_ = GetLengthField();
    if (moving_) {
        // OnMove has already put the vertex where the typed values led, so the click can derive
        // length and angle from its position.
        angleTyped_ = lengthTyped_ = 0;
        const int result = OnPoint(moving_->x, moving_->y, 0);
        if ((result & kResultOutOfMemory) == kResultOutOfMemory)
            return result;
    }
    angleTyped_ = lengthTyped_ = 0;
    return kResultHandled | kResultFields | kResultPrompt | kResultLocalMenu;
}

int CDimensionTool::GetStandardFieldId(int field) {
    switch (field) {
    case kTextField:
        return kTextToken;
    case kAngleField:
        return kAngleToken;
    case kLengthField:
        return kLengthToken;
    default:
        return 0;
    }
}

// Resets the scan that GetNextFieldId continues: text, angle, length, then 0 for the end. The
// position lives in the tool, so two scans cannot be interleaved.
int CDimensionTool::GetFirstFieldId() {
    fieldScan_ = 0;
    return kTextToken;
}

int CDimensionTool::GetNextFieldId() {
    ++fieldScan_;
    return fieldScan_ == 1 ? kAngleToken : fieldScan_ == 2 ? kLengthToken : 0;
}

void CDimensionTool::RedrawPreview() {
    CTool::RedrawPreview();
    // The earlier image is taken as gone from the screen; without this reset ShowDimension would
    // believe it is still there and draw nothing.
    previewHidden_ = 1;
    ShowDimension(graphic_);
}

int CDimensionTool::CommitGraphic(int next) {
    // The whole-entity mark goes with the graphic into the drawing and its undo step.
    if (graphic_)
        prGraphicSetFlags(graphic_, prGraphicGetFlags(graphic_) | GF_SPECIAL_KIND);
    const int committed = CGraphicTool::CommitGraphic(next);
    // After a refused commit the graphic is still the tool's own, so the mark is taken off again.
    if (graphic_ && !committed)
        prGraphicSetFlags(graphic_, prGraphicGetFlags(graphic_) & ~static_cast<uint32_t>(GF_SPECIAL_KIND));
    previewHidden_ = 1;
    return committed;
}

const PropertyStyleDescriptor* CDimensionTool::GetPropertyStyle() {
    // Static, so the returned pointer stays valid after the call and is not the caller's to free.
    static const PropertyStyleDescriptor kDimension{"Dimension Properties", GK_GROUP};
    return &kDimension;
}

// Draws nothing until a moving vertex exists, and leaves previewHidden_ set when there is no
// viewport, so the flag drops only after a real draw.
void CDimensionTool::ShowDimension(Graphic* graphic) {
    if (!graphic || !moving_ || !previewHidden_)
        return;
    if (Viewport* viewport = drawing_ ? GetViewport() : nullptr) {
        GraphicDrawEx2(graphic, nullptr, viewport, 4, 1);
        previewHidden_ = 0;
    }
}

// Ends with previewHidden_ set on each path, so repeated calls are harmless and cannot draw the
// image back by a second XOR.
void CDimensionTool::HideDimension(Graphic* graphic) {
    if (!graphic || previewHidden_) {
        previewHidden_ = 1;
        return;
    }
    if (Viewport* viewport = drawing_ ? GetViewport() : nullptr)
        GraphicDrawEx2(graphic, nullptr, viewport, 4, 1);
    previewHidden_ = 1;
}

// Works in polar form around anchor_: settles length_ and angle_ first, then rebuilds the point
// from them. With no anchor the point passes unchanged. For example, a typed length of 10 with the
// pointer at offset (3, 4) keeps the pointer's direction and gives offset (6, 8).
void CDimensionTool::ConstrainPoint(double* x, double* y) {
    if (!anchor_)
        return;
    const double dx = *x - anchor_->x, dy = *y - anchor_->y;
    if (!locked_[kLengthField]) {
        if (locked_[kAngleField]) {
            // With the angle locked, the length is the pointer's projection on that direction. At
            // angle 0, offset (3, 4) gives length 3 and the point (3, 0); offset (-3, 4) projects
            // to -3, is held at 0 and lands on the anchor.
            length_ = std::max(0.0, dx * std::cos(angle_) + dy * std::sin(angle_));
            changed_[kLengthField] = 1;
        } else if (!lengthTyped_) {
            // A typed, unlocked angle takes the full distance instead of the projection: offset
            // (3, 4) with angle 0 typed gives length 5 and the point (5, 0).
            length_ = std::hypot(dx, dy);
            changed_[kLengthField] = 1;
        }
    }
    // A pointer exactly on the anchor has no direction, so the previous angle is kept instead of
    // jumping to the 0 that atan2 would give.
    if (!locked_[kAngleField] && !angleTyped_ && !(dx == 0.0 && dy == 0.0)) {
        angle_ = std::atan2(dy, dx);
        changed_[kAngleField] = 1;
    }
    *x = anchor_->x + length_ * std::cos(angle_);
    *y = anchor_->y + length_ * std::sin(angle_);
    lengthTyped_ = angleTyped_ = 0;
    // An automatic text follows the measured value, which the new point may have altered, so the
    // field needs refreshing; the user's own text does not.
    if (!ownTextSet_)
        changed_[kTextField] = 1;
}

// Applies the constraint to a vertex in place and leaves its z alone; the caller must take care of
// the preview around it.
void CDimensionTool::ConstrainVertex(Vertex* vertex) {
    if (!vertex)
        return;
    double x = vertex->x, y = vertex->y;
    ConstrainPoint(&x, &y);
    VertexSet(vertex, x, y, vertex->z);
}

bool CDimensionTool::Associative() {
    return drawing_ && GetDimAssociative(drawing_);
}

// Indexes with no vertex in the graphic are skipped, so a tool may list points that have not been
// placed. With associativity off the vertices stay unflagged.
void CDimensionTool::LinkAt(Graphic* dimension, std::initializer_list<int> vertices) {
    if (!dimension || !Associative())
        return;
    for (int index : vertices) {
        if (Vertex* v = GraphicVertexAt(dimension, index)) {
            AddFlags(v, VF_LINK);
            LinkCollectSubjects(drawing_, dimension, v);
        }
    }
}

// The tool is allocated with new and not kept here, so it passes to the caller, who must also
// expect null for an id not listed.
CTool* CreateDimensionTool(int commandId) {
    switch (commandId) {
    case 32836:
        return new CRotatedDimensionTool;
    case 32789:
        return new CHorizontalDimensionTool;
    case 32794:
        return new CVerticalDimensionTool;
    case 32790:
        return new CParallelDimensionTool;
    case 33036:
        return new CBaselineDimensionTool;
    case 33041:
        return new CContinuousDimensionTool;
    case 32793:
        return new CAngularDimensionTool;
    case 32792:
        return new CDiameterDimensionTool;
    case 32791:
        return new CRadiusDimensionTool;
    case 33035:
        return new CLeaderDimensionTool;
    case 33034:
        return new CDatumDimensionTool;
    default:
        return nullptr;
    }
}
