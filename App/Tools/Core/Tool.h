// The root of every interactive tool. A tool is made by the view's tool factory for one command id
// and handed to the tool manager, which pushes it on the tool stack, starts it on the active drawing
// and feeds it points, moves, typed values, keys, local-menu choices and commands. Every operation
// answers a result word (ToolResult.h). CTool keeps the stack, the binding to a drawing and its first
// viewport, the property-style tree new graphics inherit, up to eight edit-bar fields, the command
// test used while it runs and the text conversions of typed values.
#pragma once

#include <cstdint>
#include <string>

#include "kddb/KddbRecords.h"

class CTool;
struct VariableChangeNotice;

// The item that drags the selection out of the view while a tool runs.
class ToolDragItem {
public:
    virtual ~ToolDragItem() = default;
    virtual void ForgetTool(CTool* tool) = 0;
    virtual void* GetDocument() = 0;
};

// {width in characters, value kind letter, lockable} of a tool's own edit-bar field.
struct FieldLayout {
    int width = 10;
    char kind = 'S';
    int lockable = 0;
};

// A property style and the kind of its tree.
struct PropertyStyleDescriptor {
    const char* name;
    uint8_t kind;
};

// Told of every tool that PushOnStack ends.
typedef void (*ToolRemovedCallback)(void* userData, CTool* tool);

inline constexpr int kMaxToolFields = 8;
inline constexpr int kCursorArrow = 32512;
inline constexpr int kCursorCross = 32515;

class CTool {
public:
    CTool();
    virtual ~CTool();
    CTool(const CTool&) = delete;
    CTool& operator=(const CTool&) = delete;

    virtual void Suspend();
    virtual int Resume(int flag);
    virtual CTool* PushOnStack(CTool* below, int commandId, ToolRemovedCallback callback, void* userData);
    virtual int Start(Drawing* drawing);
    virtual int OnPoint(double x, double y, unsigned keys) = 0;
    virtual int OnMove(double x, double y, unsigned keys) = 0;
    virtual int CanStepBack();
    virtual int StepBack();
    virtual CTool* Finish();
    virtual int Reserved10(int) { return 0; }
    virtual int GetFieldCount() { return 0; }
    virtual int GetFieldLabelLength(int) { return 0; }
    virtual void GetFieldLabel(int, char*) {}
    virtual void GetFieldLayout(FieldLayout*) {}
    virtual int CanDrag() { return 0; }
    virtual int PointOnButtonUp() { return 0; }
    virtual int WantsSnap() { return 1; }
    virtual int OnModifierDown(unsigned key) = 0;
    virtual int OnModifierUp(unsigned key) = 0;
    virtual int ShiftTogglesOrtho() { return 0; }
    virtual Graphic* GetLastGraphic() { return nullptr; }
    virtual int Reserved22() { return 1; }
    virtual int PrepareStart() { return 1; }
    virtual int OnFieldText(int, const char*) { return 1; }
    virtual int OnFieldLocked(int) { return 0; }
    virtual int OnFieldUnlocked(int) { return 0; }
    // Writes the field's value as text; answers the edit bar's token of the field.
    virtual int FormatField(int field, std::string* text) = 0;
    virtual int OnLocalMenuIndex(int, const Vertex*) { return 0; }
    virtual int GetPriority() = 0;
    virtual int OnFinish() = 0;
    virtual int OnEnter() { return OnFinish(); }
    virtual int AllowsContextMenu() { return 1; }
    virtual int OnLocalMenuCommand(int index, unsigned, const Vertex* point) { return OnLocalMenuIndex(index, point); }
    virtual int OnDoubleClick() { return 0; }
    virtual int OnVariableChanged(int code, const VariableChangeNotice* notice);
    virtual int GetCursorId() = 0;
    virtual int IsStandardField(int field) = 0;
    virtual int GetStandardFieldId(int field) = 0;
    virtual void SetFirstFieldIndex(int index) { firstFieldIndex_ = index; }
    virtual int ClaimEditBar();
    virtual int GetFirstFieldId() = 0;
    virtual int GetNextFieldId() = 0;
    virtual Vertex* GetCurrentPoint() { return nullptr; }
    virtual int GetPromptId() { return commandId_; }
    virtual int GetPromptHelpId() = 0;
    virtual uint32_t GetFirstLocalMenuItem() { return 0; }
    virtual uint32_t GetNextLocalMenuItem() { return 0; }
    virtual int OnCommand(unsigned commandId, int execute);
    virtual int IsAtFirstStep() { return step_ == 0; }
    virtual void RedrawPreview();
    virtual void ShowPreview() = 0;
    virtual void HidePreview() {}
    virtual const PropertyStyleDescriptor* GetPropertyStyle() { return nullptr; }
    // A character typed in a drawing view (the Text tool takes them; keys as in a mouse record,
    // kKeyShift for Shift). Without 0x0001 in the answer the character goes on to the edit bar.
    virtual int OnChar(unsigned character, unsigned keys) {
        (void)character, (void)keys;
        return 0;
    }

    // ---- not virtual ----
    void SetDragItem(ToolDragItem* item);
    void* GetDragItemDocument(ToolDragItem** item);
    Viewport* GetViewport();
    bool IsInStack(int commandId) const;
    void Detach();
    void InsertStyleTree(const char* styleName, uint8_t kind, uint16_t regenMethod);
    void RemoveStyleTree();
    // A property tree of the drawing was deleted: a tree the tool holds (its own, or the default
    // tree it gives back when it ends) becomes the replacement.
    void ReplaceStyleTree(const Graphic* gone, Graphic* replacement);
    void RedrawPreviewIn(Drawing* drawing);
    int RouteFieldLock(int index, int locked);
    int RouteFieldText(int index, const char* text);
    int FirstChangedField(std::string* text);
    int NextChangedField(std::string* text);
    double TextToNumber(const char* text);
    double TextToAngle(const char* text, int flag);
    int TextToInt(const char* text, int fallback);
    double TextToDouble(const char* text, double fallback);
    void NumberToText(double value, std::string* text);
    void AngleToText(double value, std::string* text, int flag);

    CTool* GetToolBelow() const { return below_; }
    void SetToolBelow(CTool* below) { below_ = below; }
    Drawing* GetDrawing() const { return drawing_; }
    int GetCommandId() const { return commandId_; }
    int GetStartedCommand() const { return startedCommand_; }
    void SetStartedCommand(int id) { startedCommand_ = id; }
    int GetFirstFieldIndex() const { return firstFieldIndex_; }
    bool HasClaimedEditBar() const { return fieldSetPushed_ != 0; }
    bool IsSuspended() const { return suspended_ != 0; }
    bool IsSuspendPending() const { return suspendPending_ != 0; }
    bool IsFinished() const { return finished_ != 0; }
    int GetStep() const { return step_; }
    double GetLastX() const { return lastX_; }
    double GetLastY() const { return lastY_; }
    bool IsFieldLocked(int field) const { return locked_[field] != 0; }

protected:
    ToolDragItem* dragItem_ = nullptr;
    int suspendPending_ = 0;
    int suspended_ = 0;
    int finished_ = 0;
    int startedCommand_ = 0x7FFF;
    void* window_ = nullptr;
    Viewport* viewport_ = nullptr;
    CTool* below_ = nullptr;
    Drawing* drawing_ = nullptr;
    int step_ = 0;
    int firstFieldIndex_ = -1;
    int commandId_ = 0;
    int fieldSetPushed_ = 0;
    int locked_[kMaxToolFields] = {};
    int changed_[kMaxToolFields] = {};
    int echo_[kMaxToolFields] = {};
    int scanPosition_ = 0;
    double lastX_ = 0;
    double lastY_ = 0;
    uint16_t regenMethod_ = 0;
    Graphic* savedDefaultTree_ = nullptr;
    Graphic* styleTree_ = nullptr;

private:
    int ScanChangedFields(std::string* text);
    bool viewportAttached_ = false;
};

void IntToFieldText(int value, std::string* text);
void DoubleToFieldText(double value, std::string* text);
// The "$AUXILIARY" line style (dash 0.05, gap 0.05) and scale system 2 for a reference graphic.
int SetAuxiliaryPen(Graphic* graphic, Drawing* drawing);
// A bit per kind for command tests: 11 1, 2 2, 6 4, 14 8, 15 16, 16 32, 17 64.
int GraphicKindMask(Graphic* graphic);
bool DrawingHasGraphicsOfKind(Graphic* list, int kindMask, uint32_t filter, const char* regenMethod, int count);
