// The regular polygon tools: Polygon (32803) makes a closed polyline from its centre and one
// corner, the double-line Polygon (32812) the same ring as a double line. The number of sides is kept
// per drawing in $POLYSIDES.
#pragma once

#include "Tools/Core/GraphicTool.h"

class CPolygonTool : public CGraphicTool {
public:
    CPolygonTool();
    ~CPolygonTool() override;

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int GetFieldCount() override { return 3; }
    int GetStandardFieldId(int field) override;
    int GetFirstFieldId() override;
    int GetNextFieldId() override;
    int FormatField(int field, std::string* text) override;
    int OnFieldText(int field, const char* text) override;
    int GetPromptId() override { return step_ == 0 ? 28750 : 28751; }
    int GetPromptHelpId() override { return step_ == 0 ? 29396 : 29397; }
    int CanDrag() override { return step_ == 1; }
    int ShiftTogglesOrtho() override { return step_ == 1; }
    int CanCommit() override { return step_ > 0; }
    Vertex* GetCurrentPoint() override { return step_ > 0 ? centre_ : nullptr; }
    int OnFinish() override;
    void ShowPreview() override;
    void HidePreview() override { ShowPreview(); }

    int GetSides() const { return sides_; }
    double GetRadius() const { return radius_; }
    double GetAngle() const { return angle_; }

private:
    bool Rebuild();

    Vertex* centre_ = nullptr;
    Vertex* first_ = nullptr;
    double radius_ = 0;
    double angle_ = 0;
    int sides_ = 3;
    int sidesLoaded_ = 0;
    int fieldScan_ = 0;
};

class CDoublePolygonTool : public CPolygonTool {
public:
    CDoublePolygonTool();

    int GetPromptHelpId() override { return step_ == 0 ? 29301 : 29302; }
    const PropertyStyleDescriptor* GetPropertyStyle() override;
};
