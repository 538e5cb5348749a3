// The Text tool (32823): the first click places the insertion point, then the user types into the
// drawing with a blinking caret (Shift+Enter breaks the line, Backspace takes a line break back as
// one character); a click, Enter or Finish commits the text as one undo step. Height and angle come
// from the edit bar or are dragged after the local menu's "Height" and "Angle"; the alignment about
// the insertion point is chosen in the "External Text Alignment" dialog and kept in the drawing's
// $EXTERNALJUSTIFY.
#pragma once

#include <string>

#include "kddb/TextEngine.h"
#include "Tools/Core/GraphicTool.h"

class CTextTool : public CGraphicTool {
public:
    static constexpr int kMaxText = 255;

    CTextTool();
    ~CTextTool() override;

    int Start(Drawing* drawing) override;
    int OnPoint(double x, double y, unsigned keys) override;
    int OnMove(double x, double y, unsigned keys) override;
    int StepBack() override;
    int GetFieldCount() override { return 2; }
    int WantsSnap() override { return 1; }
    int ShiftTogglesOrtho() override { return step_ == 1 || step_ == 2; }
    int PrepareStart() override;
    int OnFieldText(int field, const char* text) override;
    int FormatField(int field, std::string* text) override;
    int OnLocalMenuIndex(int index, const Vertex* point) override;
    int OnFinish() override;
    int OnVariableChanged(int code, const VariableChangeNotice* notice) override;
    int GetStandardFieldId(int field) override { return field == 0 ? 1030 : field == 1 ? 1002 : 0; }
    int GetFirstFieldId() override;
    int GetNextFieldId() override;
    Vertex* GetCurrentPoint() override;
    int GetPromptId() override;
    int GetPromptHelpId() override;
    uint32_t GetFirstLocalMenuItem() override;
    uint32_t GetNextLocalMenuItem() override;
    void RedrawPreview() override;
    void ShowPreview() override;
    void HidePreview() override;
    const PropertyStyleDescriptor* GetPropertyStyle() override;
    int CanCommit() override { return step_ > 0; }
    int NewGraphic() override;
    int OnChar(unsigned character, unsigned keys) override;

    // Builds (graphic null) or rebuilds a text graphic bound to the drawing; null when memory ran out.
    Graphic* MakeTextGraphic(Graphic* graphic, Drawing* drawing, uint16_t regenMethod, double height, double angle,
                             uint16_t justification, const char* text);
    // 1 plus the number of carriage returns.
    static int CountTextLines(const char* text);

    const std::string& GetText() const { return text_; }
    uint16_t GetJustification() const { return justification_; }
    double GetHeight() const { return height_; }
    double GetAngle() const { return angle_; }
    bool IsCaretShown() const { return caretShown_ != 0; }
    bool IsCaretRunning() const { return caretTimer_ != 0; }
    int GetCaretLines() const { return caret_.owner[0]; }
    int GetCaretCharacters() const { return caret_.owner[1]; }
    const TextCaret& GetCaret() const { return caret_; }
    Graphic* GetMarker() const { return marker_; }

    // The caret timer's callback: toggles the caret of the Text tool that started the timer last.
    static void OnCaretTimer(unsigned id);

private:
    int Commit(unsigned captionId);
    void RebuildText();
    bool StartCaretTimer();
    void StopCaretTimer();
    void ShowCaret();
    void EraseCaret();
    void DrawCaretLine();
    void DrawMarker(int mode);
    int TypeCharacter(unsigned character, unsigned keys);

    Graphic* marker_ = nullptr;
    Vertex* moving_ = nullptr;
    Vertex* reference_ = nullptr;
    std::string text_;
    double angle_ = 0;
    double height_ = 1e-7;
    double savedAngle_ = 0;
    double savedHeight_ = 1e-7;
    int aveWidth_ = 0;
    int previewHidden_ = 1;
    int heightDragged_ = 0;
    unsigned caretTimer_ = 0;
    int caretShown_ = 0;
    TextCaret caret_{};
    uint16_t justification_ = 0;
    double dragX_ = 0, dragY_ = 0;
    int fieldScan_ = 0;
    int menuScan_ = 0;
};
