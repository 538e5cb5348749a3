// The base of the tools that place associative dimensions (linear, baseline, continuous, angular,
// radius, diameter, leader and datum). A dimension is a kind-11 graphic of one of the dimension
// plug-in's regen methods: the tool places its vertices, its own text (the graphic's data block,
// empty = the measured value) and, at commit, its associativity links; the plug-in's regen draws
// everything else. The base keeps the three edit-bar fields Text, Angle and Length, constrains the
// pointer by a locked or typed length and angle, shows the whole dimension as an XOR preview and
// marks the committed graphic as a whole entity.
#pragma once

#include <initializer_list>
#include <string>

#include "Tools/Core/GraphicTool.h"
#include "Tools/Core/PointMarker.h"

class ToolEditBar;

class CDimensionTool : public CGraphicTool {
public:
    // The tool of the command, whose graphics carry the regen method of that name.
    CDimensionTool(int commandId, const char* methodName);
    ~CDimensionTool() override;

    int Start(Drawing* drawing) override;
    int OnMove(double x, double y, unsigned keys) override;
    int StepBack() override;
    int GetFieldCount() override { return 3; }
    int CanDrag() override { return 0; }
    int WantsSnap() override;
    int OnFieldText(int field, const char* text) override;
    int FormatField(int field, std::string* text) override;
    int OnFinish() override;
    int GetStandardFieldId(int field) override;
    int GetFirstFieldId() override;
    int GetNextFieldId() override;
    void RedrawPreview() override;
    void ShowPreview() override { ShowDimension(graphic_); }
    void HidePreview() override { HideDimension(graphic_); }
    int CanCommit() override { return step_ > 0; }
    int CommitGraphic(int next) override;
    const PropertyStyleDescriptor* GetPropertyStyle() override;

    // The XOR preview of the dimension; each draws only when the preview is not (is) on the screen.
    virtual void ShowDimension(Graphic* graphic);
    virtual void HideDimension(Graphic* graphic);
    // The pointer constrained by the locked or typed length and angle, measured from the anchor.
    virtual void ConstrainPoint(double* x, double* y);
    virtual void ConstrainVertex(Vertex* vertex);

    double GetAngleField();
    double GetLengthField();
    // The Text field's text becomes the graphic's own text; the old text stays when memory runs
    // out (the engine result then reads out of memory). Nonzero on success.
    int StoreDimensionText(Graphic* graphic);
    // Moves the mouse pointer onto the world point.
    void WarpCursor(const Vertex* vertex);

    const std::string& GetText() const { return text_; }
    double GetLength() const { return length_; }
    double GetAngle() const { return angle_; }
    bool IsPreviewHidden() const { return previewHidden_ != 0; }
    bool HasOwnText() const { return ownTextSet_ != 0; }
    const CPointMarker& GetFirstMarker() const { return firstMarker_; }

protected:
    // Or-s the flags into the vertex.
    static void AddFlags(Vertex* vertex, uint16_t flags) { vertex->flags |= flags; }
    static void ClearFlags(Vertex* vertex, uint16_t flags) { vertex->flags = static_cast<uint16_t>(vertex->flags & ~flags); }
    // A copy of the vertex record with these flags appended to the graphic; the appended vertex.
    static Vertex* AppendVertex(Graphic* graphic, double x, double y, uint16_t flags);
    // With $DIMASO on: the link flag on each link point and the dimension tied to what lies there.
    void LinkAt(Graphic* dimension, std::initializer_list<int> vertices);
    bool Associative();
    // A guide graphic of the tool drawn in XOR when it is not (is) on the screen.
    void ShowGuide(Graphic* guide, int* shown);
    void HideGuide(Graphic* guide, int* shown);
    void ShowFirstMarker(double x, double y);
    void HideFirstMarker();
    static bool OutOfMemory();
    static void Beep();
    ToolEditBar* EditBar();

    Vertex* anchor_ = nullptr;
    Vertex* moving_ = nullptr;
    double length_ = 0;
    double angle_ = 0;
    int lengthTyped_ = 0;
    int angleTyped_ = 0;
    std::string text_;
    int ownTextSet_ = 0;
    int previewHidden_ = 1;
    int orthoOn_ = 0;
    CPointMarker firstMarker_{CPointMarker::kSquare, 0, 1};
    int firstMarkerShown_ = 0;
    CPointMarker secondMarker_{CPointMarker::kSquare, 0, 1};
    int secondMarkerShown_ = 0;
    int fieldScan_ = 0;
};

// The dimension tools by command id (32789-32794, 32836, 33034-33036, 33041); null for other ids.
CTool* CreateDimensionTool(int commandId);
