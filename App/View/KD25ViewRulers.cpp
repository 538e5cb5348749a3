// The drawing view and its frame's rulers: they are repainted whenever the view redraws, follow
// the cursor on every mouse move, and are shown or hidden together.
#include "platform/FrameWnd.h"
#include "View/KD25View.h"
#include "View/Ruler.h"

CRuler* CKD25View::GetRuler(unsigned id) const {
    ui::FrameWnd* frame = GetParentFrame();
    return frame != nullptr ? dynamic_cast<CRuler*>(ui::FindControl(frame, static_cast<int>(id))) : nullptr;
}

void CKD25View::UpdateRulers() {
    for (const unsigned id : {kIdHorizontalRuler, kIdVerticalRuler}) {
        if (CRuler* ruler = GetRuler(id))
            ruler->Update();
    }
}

int CKD25View::ShowRulers(bool show) {
    CRuler* horizontal = GetRuler(kIdHorizontalRuler);
    CRuler* vertical = GetRuler(kIdVerticalRuler);
    if (GetParentFrame() == nullptr || horizontal == nullptr || vertical == nullptr)
        return 0;
    if (horizontal->isHidden() != show && vertical->isHidden() != show)
        return 0;
    horizontal->setVisible(show);
    vertical->setVisible(show);
    return 1;
}

void CKD25View::TrackRulerCursor(QPoint point) {
    const QPoint screen = mapToGlobal(point);
    for (const unsigned id : {kIdHorizontalRuler, kIdVerticalRuler}) {
        if (CRuler* ruler = GetRuler(id))
            ruler->TrackCursor(screen);
    }
}
