// The tools of Insert > Line: Single (32798), Multiline (32802), Parallel (32805) and Perpendicular
// (32800). Each makes polylines (kind 11) with the "Generic Properties" style and commits each as one
// undo step captioned with part 1 of its command string.
#pragma once

#include "Tools/Core/GraphicTool.h"

class CLineTool : public CGraphicTool {
public:
    CLineTool();

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int GetFieldCount() override { return 2; }
    int GetStandardFieldId(int field) override { return field == 0 ? 1001 : 1002; }
    int GetFirstFieldId() override;
    int GetNextFieldId() override;
    int FormatField(int field, std::string* text) override;
    int OnFieldText(int field, const char* text) override;
    int GetPromptId() override { return step_ == 0 ? 28673 : 28674; }
    int GetPromptHelpId() override { return step_ == 0 ? 29388 : 29389; }
    int CanDrag() override { return step_ == 1; }
    int ShiftTogglesOrtho() override { return step_ > 0; }
    int CanCommit() override { return step_ > 0; }
    Vertex* GetCurrentPoint() override { return step_ > 0 ? start_ : nullptr; }
    int OnFinish() override;
    void ShowPreview() override;
    void HidePreview() override { ShowPreview(); }

    double GetLength() const { return length_; }
    double GetAngle() const { return angle_; }

protected:
    // Adds the two vertices of a new rubber band to the graphic under construction.
    bool BeginRubberBand(double x1, double y1, double x2, double y2);
    bool BothLocked() const { return locked_[0] && locked_[1]; }
    // Cancel of a tool whose graphic was committed and then grew (the last graphic): the graphic
    // leaves the drawing with exactly its own undo step, or, when steps were made on top of it, as
    // a delete step of its own.
    void TakeBackCommitted();
    // One Step Back: the committed graphic loses its last vertex and the rubber band starts at the
    // new last one (a closed ring's first vertex follows it).
    void TakeBackLastVertex(Graphic* committed, bool closedRing);

    Vertex* start_ = nullptr;
    Vertex* end_ = nullptr;
    double length_ = 0;
    double angle_ = 0;
    int fieldScan_ = 0;
};

class CMultilineTool : public CLineTool {
public:
    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int GetPromptId() override { return step_ == 0 ? 28673 : 28675; }
    int GetPromptHelpId() override { return step_ == 0 ? 29409 : 29410; }
    int CanDrag() override { return 0; }
    int StepBack() override;
    int OnVariableChanged(int code, const VariableChangeNotice* notice) override;
    int OnFinish() override;
    int OnEnter() override;
    int OnDoubleClick() override;
    uint32_t GetFirstLocalMenuItem() override;
    uint32_t GetNextLocalMenuItem() override;
    int OnLocalMenuIndex(int index, const Vertex* point) override;

    Graphic* GetPolyline() const { return lastGraphic_; }

private:
    uint32_t MenuItem(int index);
    int menuScan_ = 0;
};

class CParallelLineTool : public CGraphicTool {
public:
    CParallelLineTool();
    ~CParallelLineTool() override;

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int GetFieldCount() override { return 2; }
    int GetStandardFieldId(int field) override { return field == 0 ? 1001 : 1044; }
    int GetFirstFieldId() override;
    int GetNextFieldId() override;
    int FormatField(int field, std::string* text) override;
    int OnFieldText(int field, const char* text) override;
    int OnFieldLocked(int field) override { return field == 0 ? kLocalMenuChanged : 0; }
    int OnFieldUnlocked(int field) override { return field == 0 ? kLocalMenuChanged : 0; }
    int GetPromptId() override { return step_ == 0 ? 28698 : 28692; }
    int GetPromptHelpId() override { return step_ == 0 ? 29392 : 29393; }
    int CanDrag() override { return 1; }
    int WantsSnap() override { return step_ > 0; }
    int CanCommit() override { return step_ > 0 && length_ > 0; }
    int OnFinish() override;
    void ShowPreview() override;
    void HidePreview() override { ShowPreview(); }
    uint32_t GetFirstLocalMenuItem() override;
    uint32_t GetNextLocalMenuItem() override { return 0; }
    int OnLocalMenuIndex(int index, const Vertex* point) override;

    double GetLength() const { return length_; }
    double GetDistance() const { return distance_; }
    bool KeepsLength() const { return keepLength_ != 0; }

private:
    static constexpr int kLocalMenuChanged = 0x0040;
    Vertex* Fixed() const { return fixedEnd_ ? end_ : start_; }
    Vertex* Free() const { return fixedEnd_ ? start_ : end_; }
    // The free end at the fixed end plus or minus the length along the direction.
    void PlaceFreeEnd();
    void TakeDirection();

    Vertex* start_ = nullptr;
    Vertex* end_ = nullptr;
    Vertex* reference_ = nullptr;
    double length_ = 0;
    double angle_ = 0, cos_ = 1, sin_ = 0;
    double distance_ = 0;
    double referenceLength_ = 0, referenceAngle_ = 0;
    int fixedEnd_ = 0;
    int keepLength_ = 1;
    int fieldScan_ = 0;
};

class CPerpendicularLineTool : public CGraphicTool {
public:
    CPerpendicularLineTool();

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int GetFieldCount() override { return 1; }
    int GetStandardFieldId(int) override { return 1001; }
    int GetFirstFieldId() override;
    int GetNextFieldId() override { return 0; }
    int FormatField(int field, std::string* text) override;
    int OnFieldText(int field, const char* text) override;
    int GetPromptId() override { return step_ == 0 ? 28691 : 28692; }
    int GetPromptHelpId() override { return step_ == 0 ? 29394 : 29395; }
    int CanDrag() override { return 1; }
    int WantsSnap() override { return step_ > 0; }
    int CanCommit() override { return step_ > 0 && length_ > 0; }
    int OnFinish() override;
    void ShowPreview() override;
    void HidePreview() override { ShowPreview(); }
    uint32_t GetFirstLocalMenuItem() override;
    uint32_t GetNextLocalMenuItem() override { return 0; }
    int OnLocalMenuIndex(int index, const Vertex* point) override;

    double GetLength() const { return length_; }
    bool LimitsToSegment() const { return limitToSegment_ != 0; }

private:
    // The foot at parameter t (clamped when limited) and the end on the side of d.
    void Place(double t, double d);
    double Clamp(double t) const;

    Vertex* start_ = nullptr;
    Vertex* end_ = nullptr;
    double length_ = 0;
    double angle_ = 0, cos_ = 1, sin_ = 0;
    double segmentX_ = 0, segmentY_ = 0, segmentLength_ = 0;
    double t_ = 0;
    int side_ = 1;
    int limitToSegment_ = 0;
    int segmentIsConstruction_ = 0;
    bool picked_ = false;
};

