// The base of every tool that builds one new graphic at a time. It owns the graphic under
// construction, shows it as an XOR preview that follows the pointer, and commits it to the drawing as
// one undo step named after the tool's command.
#pragma once

#include "Tools/Core/Tool.h"

class CGraphicTool : public CTool {
public:
    CGraphicTool() = default;
    ~CGraphicTool() override;

    int Start(Drawing* drawing) override;
    int OnModifierDown(unsigned) override { return 0; }
    int OnModifierUp(unsigned) override { return 0; }
    Graphic* GetLastGraphic() override { return lastGraphic_; }
    int GetPriority() override { return 1; }
    int OnFinish() override;
    int OnVariableChanged(int code, const VariableChangeNotice* notice) override;
    int GetCursorId() override { return kCursorCross; }
    int IsStandardField(int) override { return 1; }
    int GetFirstFieldId() override { return 0; }
    int GetNextFieldId() override { return 0; }
    void RedrawPreview() override;
    void ShowPreview() override;
    void HidePreview() override;
    const PropertyStyleDescriptor* GetPropertyStyle() override;

    virtual int CanCommit() { return 0; }
    virtual int NewGraphic();
    virtual int CommitGraphic(int next);

    Graphic* GetGraphic() const { return graphic_; }

protected:
    int automaticNewGraphic_ = 0;
    Graphic* graphic_ = nullptr;
    Graphic* lastGraphic_ = nullptr;
    uint8_t graphicKind_ = GK_GROUP;
};
