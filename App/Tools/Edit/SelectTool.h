// The Select tool (35999): a click picks one graphic, a dragged window picks many (Shift toggles),
// and the selection is moved, turned, scaled, copied or stamped by dragging the handles of the frame
// drawn around it, or transformed by the XScale, YScale and Rotation typed into its fields. It also
// answers the commands that act on the selection (SelectionCommands.h). Each change is one undo
// record. The copy tools run on top of it and read its reference point, pivot and pending transform.
#pragma once

#include <memory>

#include "Tools/Core/PointMarker.h"
#include "Tools/Core/Tool.h"

class CSelectTool : public CTool {
public:
    // Handle tags: 1 the reference handle, 2 the rotation handle, 3 to 10 the frame handles from V1
    // counter-clockwise (corners odd, side middles even).
    enum { kTagReference = 1, kTagRotation = 2 };
    enum { kStepRest = 0, kStepWindow = 1, kStepDrag = 2, kStepRelocate = 11, kStepPressInside = 21,
           kStepPressHandle = 22, kStepStamp = 200 };

    CSelectTool();
    ~CSelectTool() override;

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int CanStepBack() override;
    int StepBack() override;
    int GetFieldCount() override { return 3; }
    int CanDrag() override { return 1; }
    int PointOnButtonUp() override { return step_ == kStepWindow || step_ == kStepPressInside; }
    int WantsSnap() override;
    int OnModifierDown(unsigned key) override;
    int OnModifierUp(unsigned key) override;
    int ShiftTogglesOrtho() override;
    Graphic* GetLastGraphic() override { return frame_; }
    int OnFieldText(int field, const char* text) override;
    int FormatField(int field, std::string* text) override;
    int GetPriority() override { return 1; }
    int OnFinish() override;
    int OnLocalMenuCommand(int index, unsigned id, const Vertex* point) override;
    int OnDoubleClick() override;
    int OnVariableChanged(int code, const VariableChangeNotice* notice) override;
    int GetCursorId() override;
    int IsStandardField(int) override { return 1; }
    int GetStandardFieldId(int field) override { return field >= 0 && field < 3 ? 1006 + field : 0; }
    int GetFirstFieldId() override;
    int GetNextFieldId() override;
    Vertex* GetCurrentPoint() override;
    int GetPromptId() override;
    int GetPromptHelpId() override;
    uint32_t GetFirstLocalMenuItem() override;
    uint32_t GetNextLocalMenuItem() override;
    int OnCommand(unsigned id, int execute) override;
    void RedrawPreview() override;
    void ShowPreview() override;
    void HidePreview() override;

    // ---- state read by the copy tools, the commands and the tests ----
    // The next Start takes the matrix (a drop of the selection inside the same view) and moves the
    // frame by it instead of rebuilding it.
    void SetResumeMatrix(const Matrix* matrix);
    bool HasFrame() const { return frame_ != nullptr; }
    Graphic* GetFrame() const { return frame_; }
    int HandleCount() const { return handles_.Count(); }
    CHandleMarker* GetHandle(int index) const { return handles_.At(index); }
    // The automation's command 37999: presses on handle number index (0 to 9) as a click would; 1
    // without handles or for an index outside 0 to 9.
    int PressHandle(int index);
    // Index of the handle under the device point (9 down to 0), -1 when none or not shown.
    int HitTestHandles(int x, int y) const;
    int GetReferencePoint(Vertex* vertex) const;
    int GetSecondReferencePoint(Vertex* vertex) const;
    const Vertex* GetPivot() const { return pivot_; }
    double GetXScale() const { return xScale_; }
    double GetYScale() const { return yScale_; }
    double GetRotation() const { return rotation_; }
    double GetBaseAngle() const { return baseAngle_; }
    bool IsMakeCopy() const { return makeCopy_; }
    // A new matrix: rotation by minus the base angle, scaling, rotation by the angle, about the pivot.
    Matrix* NewPendingMatrix(double finalAngle) const;
    bool IsPendingTransformValid();

    // The selection: every selected top-level graphic deselected and redrawn.
    static void ClearDrawingSelection(Drawing* drawing);

private:
    Vertex* V(int index) const;
    void PlaceHandles();
    void BuildHandles();
    void DisposePreviews(bool keepFrame);
    void ResetPivot();
    void RestoreFrame();
    void TransformFrame(const Matrix* matrix);
    void TransformReferenceAndArm(const Matrix* matrix, bool reset);
    void TakeOrientation();
    void DrawFrame();
    void DrawReferenceLine();
    void EraseHandles();
    void ShowHandles();
    void SetAllShown();
    bool DeviceOf(double x, double y, int* px, int* py) const;
    int PressAtRest(double x, double y);
    int ReleaseWindowOrPick(double x, double y);
    int DragTo(double x, double y);
    int EndDrag(double x, double y);
    void Commit(const Matrix* matrix, unsigned caption, bool copy, bool resetArm);
    void CopyOrMoveSelected(const Matrix* matrix, bool copy, Graphic** firstCopy);
    void CommitStamp(double x, double y);
    int ApplyPendingTransform();
    bool HandleGrabbedIsScale() const { return grabbedTag_ >= 3 && grabbedTag_ <= 10; }
    bool ReadOnlySelection();
    int Restart();

    bool shift_ = false;
    bool ctrl_ = false;
    double xScale_ = 1.0;
    double yScale_ = 1.0;
    double rotation_ = 0;
    CSelectHandles handles_;
    int grabbed_ = -1;   // index of the grabbed handle
    int grabbedTag_ = 0; // its tag
    bool handlesShown_ = false;
    bool frameShown_ = false;
    bool lineShown_ = false;
    Graphic* rubber_ = nullptr; // the selection window while it is dragged
    bool windowDragged_ = false;
    Graphic* frame_ = nullptr;
    Graphic* refLine_ = nullptr;
    Graphic* savedFrame_ = nullptr;
    int hoveredTag_ = 0;
    int orientation_ = 1;
    bool rotationBase_ = false;
    double width_ = 0, height_ = 0;
    double baseAngle_ = 0;
    double lastRotation_ = 0;
    double lineAngle_ = 0;
    Vertex* pivot_ = nullptr;
    double pointerX_ = 0, pointerY_ = 0;
    bool makeCopy_ = false;
    bool copyKey_ = false;
    Matrix* resume_ = nullptr;
    Vertex* current_ = nullptr;
    int fieldScan_ = 0;
    int menuScan_ = 0;
    Drawing* selectionDrawing_ = nullptr;
};
