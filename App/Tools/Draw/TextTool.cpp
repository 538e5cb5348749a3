#include "Tools/Draw/TextTool.h"

#include <cmath>
#include <iterator>

#include "kddb/AppCallbacks.h"
#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/DrawingScale.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Style.h"
#include "kddb/Text.h"
#include "kddb/Undo.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"
#include "kddb/Viewport.h"
#include "platform/DeviceContext.h"
#include "platform/GdiObjects.h"
#include "platform/HostServices.h"
#include "platform/Resources.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/ToolHost.h"
#include "Tools/Core/ToolResult.h"
#include "Tools/Core/ToolStrings.h"
#include "Tools/Core/ViewEvent.h"
#include "Tools/Draw/DrawToolSupport.h"

using drawtools::OutOfMemory;

namespace {

const platform::StringResource kTextStrings[] = {
    {4158, "Text"},
    {16519, "Draw"},
    {28824, "Define text height"},
    {28825, "Define text angle"},
    {28826, "Define start text position"},
    {28827, "Type text, click to finish or use local menu"},
    {37037, "Place the text typed so far\nFinish"},
    {37038, "Drag the height of the text\nHeight"},
    {37039, "Drag the angle of the text\nAngle"},
    {37050, "Change the Alignment of the Text\nAlign ..."},
    {37051, "Change the Alignment of the Text\nAlign (T L)..."},
    {37052, "Change the Alignment of the Text\nAlign (T M)..."},
    {37053, "Change the Alignment of the Text\nAlign (T R)..."},
    {37054, "Change the Alignment of the Text\nAlign (C L)..."},
    {37055, "Change the Alignment of the Text\nAlign (C M)..."},
    {37056, "Change the Alignment of the Text\nAlign (C R)..."},
    {37057, "Change the Alignment of the Text\nAlign (B L)..."},
    {37058, "Change the Alignment of the Text\nAlign (B M)..."},
    {37059, "Change the Alignment of the Text\nAlign (B R)..."},
};
[[maybe_unused]] const bool kTextStringsRegistered =
    (platform::RegisterStringResources(kToolStringModule, kTextStrings, std::size(kTextStrings)), true);

constexpr unsigned kCaptionText = 4158;
constexpr unsigned kCaptionDraw = 16519;
constexpr double kLeastHeight = 1e-7;
constexpr unsigned kCaretInterval = 500;

// The alignment dialog's positions 1-9 and the justification codes they stand for; position 10 is
// any other code.
constexpr uint16_t kJustificationOfPosition[] = {0, 1, 2, 4, 5, 6, 8, 9, 10};

int PositionOfJustification(uint16_t code) {
    for (int i = 0; i < 9; ++i) {
        if (kJustificationOfPosition[i] == code)
            return i + 1;
    }
    return 10;
}

// The Text tool whose caret blinks: the one that started the caret timer last.
CTextTool* gCaretOwner = nullptr;

double AtLeast(double height) {
    return height < kLeastHeight ? kLeastHeight : height;
}

ToolShell* Shell() {
    return GetDrawingFunctionShell();
}

} // namespace

CTextTool::CTextTool() {
    graphicKind_ = GK_TEXT;
    automaticNewGraphic_ = 1;
}

CTextTool::~CTextTool() {
    if (caretShown_)
        EraseCaret();
    StopCaretTimer();
    GraphicDispose(&marker_);
}

int CTextTool::CountTextLines(const char* text) {
    int lines = 1;
    for (const char* c = text; c && *c; ++c)
        lines += *c == '\r' ? 1 : 0;
    return lines;
}

// ---------------- the text graphic ----------------

Graphic* CTextTool::MakeTextGraphic(Graphic* graphic, Drawing* drawing, uint16_t, double height, double angle,
                                    uint16_t justification, const char* text) {
    if (!graphic)
        graphic = GraphicNewEx(GK_TEXT, nullptr, 1);
    if (!graphic) {
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
        return nullptr;
    }
    GraphicAttach(graphic, drawing);
    GraphicGetFields(graphic)->regenMethod = 0;
    height = AtLeast(height);
    Vertex origin{};
    origin.flags = VF_DEFAULT;
    TextSetVWHAEx(graphic, &origin, 0, height, angle, text);
    ApplyDefaultStyleTree(graphic, drawing);
    TextSetVWHAEx(graphic, &origin, 0, height, angle, text);
    TextExternalJustify(graphic, justification);
    if (locked_[0])
        GraphicSetTextHeight(graphic, height);
    else
        changed_[0] = 1;
    return graphic;
}

int CTextTool::NewGraphic() {
    int32_t justification = 0;
    TableGetIntVar(drawtools::DrawingVariables(drawing_), drawtools::kVarExternalJustify, &justification);
    justification_ = static_cast<uint16_t>(justification);
    graphic_ = MakeTextGraphic(nullptr, drawing_, regenMethod_, height_, angle_, justification_, text_.c_str());
    return graphic_ != nullptr;
}

void CTextTool::RebuildText() {
    Vertex* anchor = graphic_ ? GraphicVertexAt(graphic_, 0) : nullptr;
    if (!anchor)
        return;
    Vertex at = *anchor;
    TextSetVWHAEx(graphic_, &at, 0, AtLeast(height_), angle_, text_.c_str());
    VertexSet(GraphicVertexAt(graphic_, 0), at.x, at.y, at.z);
    TextExternalJustify(graphic_, justification_);
}

int CTextTool::PrepareStart() {
    text_.clear();
    Graphic* defaults = drawing_ ? DrawingGetDefaults(drawing_) : nullptr;
    if (!locked_[1]) {
        angle_ = defaults ? TextGetA(defaults, nullptr) : 0.0;
        changed_[1] = 1;
    }
    if (!locked_[0]) {
        height_ = AtLeast(defaults ? GraphicGetTextHeight(defaults) : kLeastHeight);
        changed_[0] = 1;
    }
    return 1;
}

// ---------------- steps ----------------

int CTextTool::Start(Drawing* drawing) {
    lastGraphic_ = nullptr;
    const int result = CGraphicTool::Start(drawing);
    text_.clear();
    caret_.owner[0] = 1;
    caret_.owner[1] = 0;
    if ((result & kResultOutOfMemory) == kResultOutOfMemory || (result & kResultFinished))
        return result;
    GraphicDispose(&marker_);
    changed_[0] = changed_[1] = 1;
    echo_[0] = echo_[1] = 0;
    moving_ = nullptr;
    reference_ = graphic_ ? GraphicVertexAt(graphic_, 0) : nullptr;
    heightDragged_ = 0;
    step_ = 0;
    previewHidden_ = 1;
    if (caretShown_)
        EraseCaret();
    StopCaretTimer();
    return result | kResultFields | kResultPrompt | kResultLocalMenu;
}

int CTextTool::Commit(unsigned captionId) {
    if (!previewHidden_)
        HidePreview();
    previewHidden_ = 1;
    if (caretShown_)
        EraseCaret();
    StopCaretTimer();
    if (graphic_ && !text_.empty()) {
        if (Viewport* viewport = GetViewport())
            GraphicDrawEx2(graphic_, nullptr, viewport, 1, 1);
        GraphicAttach(graphic_, nullptr);
        Graphic* added = GraphicAdd(DrawingGetGraphic(drawing_), graphic_);
        if (!added) {
            GraphicAttach(graphic_, drawing_);
            return kResultOutOfMemory;
        }
        graphic_ = nullptr;
        UndoEngineStartRecord(drawing_, LoadToolString(captionId).c_str());
        UndoEngineAddGraphic(drawing_, added);
        UndoEngineEndRecord(drawing_);
    } else {
        GraphicDispose(&graphic_);
    }
    GraphicDispose(&marker_);
    return Start(nullptr);
}

int CTextTool::OnPoint(double x, double y, unsigned keys) {
    if (step_ == 0) {
        if (!graphic_ || !reference_)
            return kResultOutOfMemory;
        if ((OnMove(x, y, keys) & kResultOutOfMemory) == kResultOutOfMemory)
            return kResultOutOfMemory;
        lastX_ = x;
        lastY_ = y;
        GraphicDispose(&marker_);
        marker_ = NewToolGraphic(nullptr, drawing_, GK_GROUP, 0);
        for (int i = 0; marker_ && i < 5; ++i) {
            if (!drawtools::AddVertex(marker_, x, y))
                return kResultOutOfMemory;
        }
        if (!marker_)
            return kResultOutOfMemory;
        reference_ = GraphicVertexAt(graphic_, 2);
        if (!StartCaretTimer())
            return kResultOutOfMemory;
        step_ = 3;
        return kResultPointCommitted | kResultLocalMenu | kResultPrompt | kResultHandled;
    }
    if (step_ == 3)
        return Commit(kCaptionText);
    if (step_ == 1 || step_ == 2) {
        OnMove(x, y, keys);
        HidePreview();
        if (!StartCaretTimer())
            return kResultOutOfMemory;
        RebuildText();
        previewHidden_ = 1;
        step_ = 3;
        moving_ = GraphicVertexAt(graphic_, 1);
        reference_ = GraphicVertexAt(graphic_, 2);
        OnMove(x, y, 0);
        return kResultLocalMenu | kResultPrompt | kResultHandled;
    }
    return kResultHandled;
}

int CTextTool::OnMove(double x, double y, unsigned) {
    if (!reference_ || !graphic_)
        return kResultFields | kResultLocalMenu;
    Vertex* anchor = GraphicVertexAt(graphic_, 0);
    switch (step_) {
    case 0: {
        const double dx = x - reference_->x, dy = y - reference_->y;
        Vertex* cursor = nullptr;
        for (Vertex* v = GraphicVertexFirst(graphic_, &cursor, 0, 0xFFFF); v;
             v = GraphicVertexNext(graphic_, &cursor, 0, 0xFFFF))
            VertexSet(v, v->x + dx, v->y + dy, v->z);
        GraphicSetDirty(graphic_, 1);
        break;
    }
    case 1:
        dragX_ = x;
        dragY_ = y;
        if (!locked_[0]) {
            const double h = std::fabs(std::cos(angle_) * (y - anchor->y) - std::sin(angle_) * (x - anchor->x)) /
                             CountTextLines(text_.c_str());
            if (DoubleVsDouble(&h, &height_) != 0) {
                if (!previewHidden_)
                    HidePreview();
                height_ = AtLeast(h);
                changed_[0] = 1;
                RebuildText();
                ShowPreview();
                heightDragged_ = 1;
            }
        }
        break;
    case 2:
        dragX_ = x;
        dragY_ = y;
        if (!locked_[1]) {
            double a = 0;
            if (x != anchor->x || y != anchor->y) {
                a = (GraphicGetTextFormat(graphic_) & 0x0002) ? std::atan2(anchor->y - y, anchor->x - x)
                                                               : std::atan2(y - anchor->y, x - anchor->x);
            }
            if (DoubleVsDouble(&a, &angle_) != 0) {
                if (!previewHidden_)
                    HidePreview();
                angle_ = a;
                changed_[1] = 1;
                RebuildText();
                ShowPreview();
            }
        }
        break;
    case 3:
        previewHidden_ = 0;
        ShowPreview();
        break;
    default:
        break;
    }
    return OutOfMemory() ? kResultOutOfMemory : (kResultFields | kResultLocalMenu);
}

int CTextTool::StepBack() {
    if (step_ != 1 && step_ != 2)
        return Start(nullptr);
    HidePreview();
    angle_ = savedAngle_;
    height_ = savedHeight_;
    changed_[0] = changed_[1] = 1;
    RebuildText();
    if (!StartCaretTimer())
        return kResultOutOfMemory;
    step_ = 3;
    ShowPreview();
    return kResultPrompt | kResultLocalMenu;
}

int CTextTool::OnFinish() {
    if (step_ == 0)
        return kResultHandled;
    return Commit(kCaptionDraw);
}

// ---------------- typing ----------------

int CTextTool::OnChar(unsigned character, unsigned keys) {
    if (step_ == 0) {
        platform::Host().Beep(platform::kMbIconExclamation);
        return kResultHandled;
    }
    if (step_ == 1 || step_ == 2) {
        // The drag ends where the pointer last was, with the height or angle it gave.
        const int ended = OnPoint(dragX_, dragY_, 0);
        if ((ended & kResultOutOfMemory) == kResultOutOfMemory)
            return ended;
    }
    if (step_ != 3)
        return kResultHandled;
    return TypeCharacter(character, keys);
}

int CTextTool::TypeCharacter(unsigned character, unsigned keys) {
    int result = kResultHandled;
    if (character == 8) {
        HidePreview();
        if (text_.empty()) {
            platform::Host().Beep(platform::kMbOk);
        } else {
            if (text_.size() >= 2 && text_.compare(text_.size() - 2, 2, "\r\n") == 0) {
                // A line break goes as one character.
                text_.resize(text_.size() - 2);
                --caret_.owner[0];
                if (!locked_[0])
                    changed_[0] = 1;
            } else {
                text_.pop_back();
            }
            --caret_.owner[1];
            result = kResultHandled | kResultFields;
        }
    } else if (character == 13 && !(keys & kKeyShift)) {
        Vertex* point = VertexNewEx(0, 0, 0);
        const int finished = OnLocalMenuIndex(1, point);
        VertexDispose(&point);
        return finished;
    } else if (character == 13) {
        if ((justification_ & 0x0C) || (GraphicGetTextStyle(graphic_) & 0x1000))
            HidePreview();
        // Both characters of the break must fit.
        if (static_cast<int>(text_.size()) + 2 <= kMaxText) {
            text_ += "\r\n";
            ++caret_.owner[0];
            ++caret_.owner[1];
            changed_[0] = 1;
            result = kResultHandled | kResultFields;
        } else {
            platform::Host().Beep(platform::kMbOk);
        }
    } else if (character < 32 || character == 127 || character > 255) {
        HidePreview();
        result = 0;
    } else {
        HidePreview();
        if (static_cast<int>(text_.size()) >= kMaxText) {
            platform::Host().Beep(platform::kMbOk);
        } else {
            text_ += static_cast<char>(character);
            ++caret_.owner[1];
            result = kResultHandled | kResultFields;
        }
    }
    RebuildText();
    previewHidden_ = 0;
    if (caretShown_)
        EraseCaret();
    if (graphic_ && (GraphicGetTextStyle(graphic_) & 0x0040))
        GraphicSetDirty(graphic_, 1);
    ShowPreview();
    return OutOfMemory() ? kResultOutOfMemory : result;
}

// ---------------- fields ----------------

int CTextTool::GetFirstFieldId() {
    fieldScan_ = 1;
    return 1030;
}

int CTextTool::GetNextFieldId() {
    return fieldScan_++ == 1 ? 1002 : 0;
}

int CTextTool::FormatField(int field, std::string* text) {
    if (field == 0) {
        if (graphic_)
            height_ = AtLeast(GraphicGetTextHeight(graphic_));
        char buffer[256] = {};
        DrawingStdNumericToText(drawing_, height_, buffer, sizeof buffer, 0);
        *text = buffer;
        return 1030;
    }
    AngleToText(angle_, text, 0);
    return 1002;
}

int CTextTool::OnFieldText(int field, const char* text) {
    bool hidden = false;
    if (field == 0) {
        double value = 0;
        DrawingStdTextToNumeric(drawing_, text, &value, 0);
        if (value != height_) {
            height_ = AtLeast(value);
            if (graphic_) {
                HidePreview();
                hidden = true;
                GraphicSetTextHeight(graphic_, height_);
            }
        }
    } else if (field == 1) {
        const double value = TextToAngle(text, 0);
        if (value != angle_) {
            angle_ = value;
            HidePreview();
            hidden = true;
        }
    }
    if (hidden) {
        RebuildText();
        ShowPreview();
    }
    return OutOfMemory() ? kResultOutOfMemory : 0;
}

// ---------------- local menu ----------------

uint32_t CTextTool::GetFirstLocalMenuItem() {
    menuScan_ = 1;
    const int position = PositionOfJustification(justification_);
    return position == 10 ? 37050u : 37050u + static_cast<uint32_t>(position);
}

uint32_t CTextTool::GetNextLocalMenuItem() {
    if (step_ == 0 || menuScan_ > 3)
        return 0;
    const int item = menuScan_++;
    uint32_t id = 37036 + static_cast<uint32_t>(item);
    if ((item == 2 && locked_[0]) || (item == 3 && locked_[1]))
        id |= kMenuItemDisabled | kMenuItemGrayed;
    return id;
}

int CTextTool::OnLocalMenuIndex(int index, const Vertex* point) {
    savedAngle_ = angle_;
    savedHeight_ = height_;
    const double px = point ? point->x : 0.0, py = point ? point->y : 0.0;
    switch (index) {
    case 0: {
        ToolShell* shell = Shell();
        const int position = shell ? shell->ExternalTextAlignDialog(PositionOfJustification(justification_)) : 0;
        if (position < 1 || position > 9)
            return kResultLocalMenu;
        justification_ = kJustificationOfPosition[position - 1];
        TableSetIntVar(drawtools::DrawingVariables(drawing_), drawtools::kVarExternalJustify, justification_);
        if (graphic_) {
            HidePreview();
            TextExternalJustify(graphic_, justification_);
            ShowPreview();
        }
        return kResultLocalMenu;
    }
    case 1: {
        int result = kResultHandled;
        if (step_ == 1 || step_ == 2) {
            result = OnPoint(px, py, 0);
            if ((result & kResultOutOfMemory) == kResultOutOfMemory)
                return result;
        }
        return OnPoint(px, py, 0);
    }
    case 2:
    case 3:
        HidePreview();
        previewHidden_ = 1;
        StopCaretTimer();
        step_ = index - 1;
        return OnMove(px, py, 0) | kResultPrompt;
    default:
        return 0;
    }
}

// ---------------- variables ----------------

int CTextTool::OnVariableChanged(int code, const VariableChangeNotice* notice) {
    if (drawing_ && graphic_) {
        if (!previewHidden_)
            HidePreview();
        ApplyDefaultStyleTree(graphic_, drawing_);
        if (heightDragged_ || locked_[0]) {
            GraphicSetTextHeight(graphic_, height_);
        } else {
            height_ = AtLeast(GraphicGetTextHeight(graphic_));
            changed_[0] = 1;
        }
        RebuildText();
        if (notice && notice->variableId == drawtools::kVarExternalJustify) {
            int32_t value = 0;
            TableGetIntVar(drawtools::DrawingVariables(drawing_), drawtools::kVarExternalJustify, &value);
            justification_ = static_cast<uint16_t>((justification_ & ~3u) | (static_cast<unsigned>(value) & 3u));
            TextExternalJustify(graphic_, justification_);
        } else if (notice && notice->variableId == drawtools::kVarTextFormat) {
            int32_t value = 0;
            TableGetIntVar(drawtools::DrawingVariables(drawing_), drawtools::kVarTextFormat, &value);
            GraphicSetTextFormat(graphic_, static_cast<uint16_t>(value & 3));
        }
        previewHidden_ = 0;
        ShowPreview();
    }
    return CTool::OnVariableChanged(code, notice);
}

// ---------------- prompts ----------------

Vertex* CTextTool::GetCurrentPoint() {
    return (step_ == 1 || step_ == 2) && graphic_ ? GraphicVertexAt(graphic_, 0) : nullptr;
}

int CTextTool::GetPromptId() {
    static const int kPrompts[] = {28826, 28824, 28825, 28827};
    return step_ >= 0 && step_ < 4 ? kPrompts[step_] : 28827;
}

int CTextTool::GetPromptHelpId() {
    static const int kHelp[] = {29425, 29423, 29424, 29426};
    return step_ >= 0 && step_ < 4 ? kHelp[step_] : 29426;
}

const PropertyStyleDescriptor* CTextTool::GetPropertyStyle() {
    return &drawtools::kTextStyle;
}

// ---------------- preview ----------------

void CTextTool::DrawMarker(int mode) {
    if (Viewport* viewport = GetViewport(); viewport && marker_)
        GraphicDrawEx2(marker_, nullptr, viewport, mode, 1);
}

void CTextTool::ShowPreview() {
    Viewport* viewport = GetViewport();
    if (!drawing_ || !graphic_ || !reference_ || !viewport)
        return;
    if (step_ == 1 || step_ == 2) {
        for (int i = 0; marker_ && i < 5; ++i) {
            Vertex* corner = GraphicVertexAt(graphic_, i + 1);
            Vertex* v = GraphicVertexAt(marker_, i);
            if (corner && v)
                VertexSet(v, corner->x, corner->y, corner->z);
        }
        DrawMarker(4);
        return;
    }
    if (marker_) {
        Vertex* anchor = GraphicVertexAt(graphic_, 0);
        const double e = height_ * 0.01;
        const double dx[] = {e, 0, -e, 0, e}, dy[] = {0, e, 0, -e, 0};
        for (int i = 0; i < 5; ++i)
            VertexSet(GraphicVertexAt(marker_, i), anchor->x + dx[i], anchor->y + dy[i], anchor->z);
        DrawMarker(1);
    }
    if (!text_.empty())
        GraphicDrawEx2(graphic_, nullptr, viewport, 1, 1);
    const int width = TextEngineGetAveWidth();
    if (width != aveWidth_) {
        aveWidth_ = width;
        GraphicDrawEx2(graphic_, nullptr, viewport, 3, 1);
    }
}

void CTextTool::HidePreview() {
    if (caretShown_)
        EraseCaret();
    Viewport* viewport = GetViewport();
    if (!drawing_ || !graphic_ || !reference_ || !viewport)
        return;
    if (step_ == 1 || step_ == 2) {
        DrawMarker(4);
        return;
    }
    DrawMarker(4);
    if (!text_.empty())
        GraphicDrawEx2(graphic_, nullptr, viewport, 3, 1);
}

void CTextTool::RedrawPreview() {
    CTool::RedrawPreview();
    if (caretShown_)
        DrawCaretLine();
}

// ---------------- caret ----------------

bool CTextTool::StartCaretTimer() {
    if (caretShown_)
        EraseCaret();
    StopCaretTimer();
    ToolShell* shell = Shell();
    if (!shell)
        return true;
    caretTimer_ = shell->SetTimer(kCaretInterval, &CTextTool::OnCaretTimer);
    if (!caretTimer_)
        return false;
    gCaretOwner = this;
    return true;
}

void CTextTool::StopCaretTimer() {
    if (caretTimer_) {
        if (ToolShell* shell = Shell())
            shell->KillTimer(caretTimer_);
        caretTimer_ = 0;
    }
    if (gCaretOwner == this)
        gCaretOwner = nullptr;
}

void CTextTool::OnCaretTimer(unsigned id) {
    CTextTool* tool = gCaretOwner;
    if (!tool || id != tool->caretTimer_)
        return;
    if (tool->caretShown_)
        tool->EraseCaret();
    else
        tool->ShowCaret();
}

void CTextTool::DrawCaretLine() {
    Viewport* viewport = GetViewport();
    platform::DeviceContext* dc = viewport ? ViewportGetDC(viewport) : nullptr;
    if (!dc)
        return;
    platform::PenPtr pen = platform::CreatePen(platform::PenStyle::Solid, 1, 0xFFFFFF);
    if (!pen) {
        KDDBSetResult(RESULT_OUT_OF_MEMORY);
        return;
    }
    platform::PenPtr old = dc->SelectObject(pen);
    const platform::RasterOp2 rop = dc->SetRop2(platform::RasterOp2::XorPen);
    dc->MoveTo(caret_.startX, caret_.startY);
    dc->LineTo(caret_.endX, caret_.endY);
    dc->SetRop2(rop);
    dc->SelectObject(old);
}

void CTextTool::ShowCaret() {
    ToolShell* shell = Shell();
    ToolView* view = shell ? shell->GetActiveView() : nullptr;
    Viewport* viewport = GetViewport();
    if (!view || !view->HasFocus() || !viewport || !graphic_)
        return;
    ViewportAttachDC(viewport);
    if (!TextIsGreek(graphic_, nullptr, viewport)) {
        TextDraw(graphic_, nullptr, viewport, &caret_);
        DrawCaretLine();
        caretShown_ = 1;
    }
    ViewportDetachDC(viewport);
}

void CTextTool::EraseCaret() {
    if (Viewport* viewport = GetViewport()) {
        ViewportAttachDC(viewport);
        DrawCaretLine();
        ViewportDetachDC(viewport);
    }
    caretShown_ = 0;
}
