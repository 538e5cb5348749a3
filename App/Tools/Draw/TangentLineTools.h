// The lines that touch an arc, a circle or an ellipse: Tan to Arc (32807) from a start point to the
// tangent point, Tan Arc Point (32799) centred on a point of contact that slides along the arc, Tan
// from Arc (32835) from a tangent point to the pointer, and Tangent to 2 Arcs (32801), the common
// tangent of two arcs. Each commits one two-vertex line (kind 11) as one undo step captioned with part
// 1 of its command string.
#pragma once

#include "Tools/Core/GraphicTool.h"

// The tangent point nearest to a reference vertex, of those a tangent search hands on.
struct NearestTangentPoint {
    const Vertex* reference = nullptr;
    Vertex* candidate = nullptr;
    double best = -1.0;
};
// The callback of TangentPointsFromPoint that keeps the nearest candidate (the first one always).
int KeepNearestTangentPoint(Vertex* point, void* nearest);

// The common tangent of two arcs near the points P1 on arc 1 and P2 on arc 2: each alternately
// becomes the tangent point from the other, until both settle (|change| <= 1e-12 x max(1, |old|,
// |new|) in every coordinate) within 50 rounds. 1 with the tangent points in p1 and p2, 0 when a
// search finds none or the points do not settle (engine result 2), -1 out of memory.
int CommonTangent(Graphic* arc1, Graphic* arc2, double* p1, double* p2);

class CLineTanArcTool : public CGraphicTool {
public:
    CLineTanArcTool();

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int GetFieldCount() override { return 1; }
    int GetStandardFieldId(int) override { return 1001; }
    int GetFirstFieldId() override { return 1001; }
    int FormatField(int field, std::string* text) override;
    int OnFieldText(int field, const char* text) override;
    int GetPromptId() override { return step_ == 0 ? 28673 : 28699; }
    int GetPromptHelpId() override { return step_ == 0 ? 29403 : 29404; }
    int CanDrag() override { return 1; }
    int WantsSnap() override { return step_ == 0; }
    int CanCommit() override { return step_ > 0 && length_ > 0; }
    int OnFinish() override { return Start(drawing_); }
    void ShowPreview() override;
    void HidePreview() override { ShowPreview(); }

    double GetLength() const { return length_; }

private:
    int CommitAndRestart();

    Vertex* start_ = nullptr;
    Vertex* end_ = nullptr;
    double length_ = 0;
};

class CLineTanArcPointTool : public CGraphicTool {
public:
    CLineTanArcPointTool();
    ~CLineTanArcPointTool() override;

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int GetFieldCount() override { return 2; }
    int GetStandardFieldId(int field) override { return field == 0 ? 1001 : 1002; }
    int GetFirstFieldId() override;
    int GetNextFieldId() override;
    int FormatField(int field, std::string* text) override;
    int OnFieldText(int field, const char* text) override;
    int GetPromptId() override;
    int GetPromptHelpId() override;
    int CanDrag() override { return 1; }
    int WantsSnap() override { return step_ >= 1; }
    int CanCommit() override { return step_ > 0 && length_ > 0; }
    Vertex* GetCurrentPoint() override { return step_ >= 2 ? centre_ : nullptr; }
    int OnFinish() override;
    void ShowPreview() override;
    void HidePreview() override { ShowPreview(); }

    double GetLength() const { return length_; }
    // The direction of the point of contact seen from the arc's centre, less the arc's rotation.
    double GetAngle() const { return angle_; }
    const Vertex* GetTangentPoint() const { return tangent_; }

private:
    void Release();
    int Pick(double x, double y);
    // The line of the length centred on the tangent point along the tangent.
    void PlaceLine();
    void TakeAngle();
    int CommitAndRestart();

    Graphic* radiusLine_ = nullptr;
    Vertex* radiusEnd_ = nullptr;
    Graphic* arc_ = nullptr;
    Vertex* tangent_ = nullptr;
    Vertex* start_ = nullptr;
    Vertex* end_ = nullptr;
    Vertex* centre_ = nullptr;
    double a_ = 0, b_ = 0, c_ = 0;
    double length_ = 0;
    Vertex* scratch_ = nullptr;
    double angle_ = 0;
    int fieldScan_ = 0;
};

class CLineTanFromArcTool : public CGraphicTool {
public:
    CLineTanFromArcTool();
    ~CLineTanFromArcTool() override;

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int GetFieldCount() override { return 1; }
    int GetStandardFieldId(int) override { return 1001; }
    int GetFirstFieldId() override { return 1001; }
    int FormatField(int field, std::string* text) override;
    int OnFieldText(int field, const char* text) override;
    int GetPromptId() override { return step_ == 0 ? 28735 : 28736; }
    int GetPromptHelpId() override { return step_ == 0 ? 29401 : 29402; }
    int CanDrag() override { return 1; }
    int WantsSnap() override { return step_ >= 1; }
    int CanCommit() override { return step_ > 0 && length_ > 0; }
    Vertex* GetCurrentPoint() override;
    int OnFinish() override;
    void ShowPreview() override;
    void HidePreview() override { ShowPreview(); }

    double GetLength() const { return length_; }

protected:
    void Release();
    int PickFirstArc(double x, double y);
    int CommitAndRestart();

    Vertex* start_ = nullptr;
    Vertex* end_ = nullptr;
    Vertex* tangent_ = nullptr;
    Vertex* candidate_ = nullptr;
    Vertex* pick_ = nullptr;
    Vertex* nearest_ = nullptr;
    Graphic* arc_ = nullptr;
    double length_ = 0;
    double best_ = -1.0;
};

class CLineTan2ArcsTool : public CLineTanFromArcTool {
public:
    ~CLineTan2ArcsTool() override;

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int GetFieldCount() override { return 0; }
    int GetPromptHelpId() override { return step_ == 0 ? 29390 : 29391; }
    int WantsSnap() override { return 0; }
    int OnFinish() override;

private:
    Graphic* second_ = nullptr;
};
