// The rectangle tools: Rectangle (32806) takes two opposite corners of a box along the drawing axes,
// Rotated Rectangle (32831) one side by its start, length and angle and then the box's height. Each
// makes one closed polyline of five vertices (the fifth repeats the first) and commits it as one undo
// step. Both are the bases of the double-line rectangle tools.
#pragma once

#include "Tools/Draw/LineTools.h"

class CRectangleTool : public CLineTool {
public:
    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int GetStandardFieldId(int field) override { return field == 0 ? 1012 : 1013; }
    int GetFirstFieldId() override;
    int GetNextFieldId() override;
    int FormatField(int field, std::string* text) override;
    int OnFieldText(int field, const char* text) override;
    int GetPromptId() override { return step_ == 0 ? 28688 : 28689; }
    int GetPromptHelpId() override { return step_ == 0 ? 29224 : 29225; }
    Vertex* GetCurrentPoint() override { return step_ > 0 ? first_ : nullptr; }
    int OnFinish() override;
    void ShowPreview() override;

    double GetSizeA() const { return sizeA_; }
    double GetSizeB() const { return sizeB_; }

private:
    // The box in the quadrant (sx, sy) of the first corner with the current sizes.
    int Rebuild(int sx, int sy);

    double sizeA_ = 0;
    double sizeB_ = 0;
    Vertex* first_ = nullptr;
    Vertex* second_ = nullptr;
    Vertex* opposite_ = nullptr;
    Vertex* fourth_ = nullptr;
};

class CRotatedRectangleTool : public CGraphicTool {
public:
    CRotatedRectangleTool();

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int GetFieldCount() override { return 3; }
    int GetStandardFieldId(int field) override;
    int GetFirstFieldId() override;
    int GetNextFieldId() override;
    int FormatField(int field, std::string* text) override;
    int OnFieldText(int field, const char* text) override;
    int GetPromptId() override { return 28688 + (step_ < 2 ? step_ : 2); }
    int GetPromptHelpId() override { return 29226 + (step_ < 2 ? step_ : 2); }
    int ShiftTogglesOrtho() override { return step_ == 1; }
    int CanCommit() override { return step_ == 2; }
    Vertex* GetCurrentPoint() override { return step_ > 0 ? baseStart_ : nullptr; }
    int OnFinish() override;
    void ShowPreview() override;
    void HidePreview() override { ShowPreview(); }

    double GetSizeA() const { return sizeA_; }
    double GetAngle() const { return angle_; }
    double GetSizeB() const { return sizeB_; }

private:
    // Far corners at signed height h from the base side.
    void PlaceFarSide(double h);
    void PlaceBaseEnd();
    // Adds the far end, the far start (both moved by h across the base) and the closing vertex.
    bool CloseBox(double h);
    double Across(const Vertex* v) const;

    double sizeA_ = 0;
    double angle_ = 0;
    double sizeB_ = 0;
    Vertex* baseStart_ = nullptr;
    Vertex* baseEnd_ = nullptr;
    Vertex* farEnd_ = nullptr;
    Vertex* farStart_ = nullptr;
    int fieldScan_ = 0;
};
