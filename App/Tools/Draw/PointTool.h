// The point tools (Dot 32818, Star 32819, Square 32820, Cross 32821, Circle 33033): point entities
// of the point plug-in (method "KDW30POINT"), one per click. The entity under construction follows
// the pointer as an XOR preview; the first new graphic of the tool writes its symbol into the
// drawing's $POINTTYPE, from which the entities take it.
#pragma once

#include "Tools/Core/GraphicTool.h"

class CPointTool : public CGraphicTool {
public:
    // type: 0 dot, 1 star, 2 square, 3 cross, 4 circle.
    explicit CPointTool(uint16_t type);

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int CanStepBack() override { return 1; }
    int StepBack() override { return 0x4000; }
    int GetFieldCount() override { return 0; }
    int FormatField(int, std::string*) override { return 0; }
    int OnFinish() override { return Start(nullptr); }
    int GetStandardFieldId(int) override { return 0; }
    int GetPromptId() override { return 28715; }
    int GetPromptHelpId() override { return 29407; }
    void ShowPreview() override;
    void HidePreview() override;
    const PropertyStyleDescriptor* GetPropertyStyle() override;
    int NewGraphic() override;

    uint16_t GetPendingType() const { return pendingType_; }

private:
    uint16_t pendingType_;
    int previewShown_ = 0;
    int hasPosition_ = 0;
};
