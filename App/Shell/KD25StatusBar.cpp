/*
 * Switches the status bar between two sets of panes and keeps a separate widget, the coordinate
 * fields, aligned with its pane. Create installs the normal panes; a layout pass then fits the
 * coordinate pane to the fields' size hint and places them over it. Entering progress mode copies
 * the panes into saved_ and swaps in a message and progress pair; leaving it, or failing on the
 * way in, rebuilds the bar from that copy. While progressMode_ is set, layout does not show the
 * fields.
 */
#include "Shell/KD25StatusBar.h"

#include "platform/HostServices.h"
#include "Resources/ResourceIds.h"
#include "Shell/ControlBarSupport.h"

namespace {

constexpr int kMostTipCharacters = 80;

} // namespace

CKD25StatusBar::CKD25StatusBar(QWidget* parent) : ui::StatusBar(parent) {}

CKD25StatusBar::~CKD25StatusBar() = default;

bool CKD25StatusBar::Create() {
    // The panes are measured in the status-bar font.
    setFont(GetStatusBarFont());
    return SetIndicators({0, kdw::kIdPaneCoordinates, kdw::kIdPaneZoom, kdw::kIdPaneClock});
}

void CKD25StatusBar::SetCoordinateFields(QWidget* fields) {
    fields_ = fields;
    OnLayoutPanes();
}

void CKD25StatusBar::OnLayoutPanes() {
    const int index = CommandToIndex(kdw::kIdPaneCoordinates);
    if (index < 0 || fields_ == nullptr)
        return;
    unsigned id = 0, style = 0;
    int width = 0;
    GetPaneInfo(index, id, style, width);
    const bool borders = (style & ui::kSbpsNoBorders) == 0;
    const int wanted = fields_->sizeHint().width();
    // The fields decide the pane width, plus one pixel for each border. With a hint of 120 and
    // borders the pane is set to 122; the pass this starts finds 122 and goes on to place the
    // fields, so the recursion ends.
    if (wanted + (borders ? 2 : 0) != width) {
        SetPaneInfo(index, id, style, wanted + (borders ? 2 : 0)); // lays out again
        return;
    }
    QRect rect = GetItemRect(index);
    if (wanted >= 1) {
        if (borders)
            rect.adjust(1, 1, -1, -1);
        fields_->setGeometry(rect);
        if (!progressMode_)
            fields_->show();
    } else {
        fields_->hide();
    }
}

int CKD25StatusBar::SetProgressMode(int range) {
    if (range <= 0)
        return progressMode_ ? LeaveProgressMode(false) : 0;
    if (progressMode_)
        return 0;
    platform::Host().BeginWaitCursor();
    bool failed = false;
    try {
        const int zoom = CommandToIndex(kdw::kIdPaneZoom);
        // Measured first, since SetIndicators below drops the zoom and clock panes.
        QRect area = GetItemRect(zoom).united(GetItemRect(PaneCount() - 1));
        progressMode_ = true;
        saved_ = Panes();
        std::vector<ui::StatusPane> message = {saved_.empty() ? ui::StatusPane{} : saved_.front()};
        SetIndicators({0, kdw::kIdPaneProgress});
        unsigned id = 0, style = 0;
        int width = 0;
        GetPaneInfo(0, id, style, width);
        SetPaneInfo(0, id, style | ui::kSbpsNoBorders | ui::kSbpsStretch, message.front().width);
        SetPaneText(0, message.front().text, false);
        // The progress pane covers the zoom and clock panes (its borders and padding included).
        SetPaneInfo(1, kdw::kIdPaneProgress, 0, std::max(0, area.width() - 6));
        QRect rect = GetItemRect(1).adjusted(1, 1, -1, -1);
        if (progress_ == nullptr) {
            progress_ = new ui::ProgressCtrl(this);
            progress_->SetDlgCtrlID(static_cast<int>(kdw::kIdProgressControl));
            progress_->hide();
        }
        progress_->setGeometry(rect);
    } catch (...) {
        // Catching everything here lets the wait cursor end on both paths; LeaveProgressMode then
        // undoes the part of the entry that was done.
        failed = true;
    }
    if (!failed) {
        if (fields_ != nullptr)
            fields_->hide();
        RepaintNow();
    }
    platform::Host().EndWaitCursor();
    if (failed) {
        LeaveProgressMode(true);
        return 0;
    }
    return 1;
}

// Also undoes a failed entry: saved_ is still empty if the failure came before the panes were
// copied, and then they are not rebuilt. A pointer taken from ProgressControl() is dead after this
// call.
int CKD25StatusBar::LeaveProgressMode(bool failedEntry) {
    if (progress_ != nullptr)
        progress_->hide();
    if (!saved_.empty()) {
        std::vector<unsigned> ids;
        for (const ui::StatusPane& pane : saved_)
            ids.push_back(pane.id);
        // progressMode_ is still true here, so a layout run by these calls cannot show the fields
        // early.
        SetIndicators(ids);
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            const ui::StatusPane& pane = saved_[i];
            SetPaneInfo(static_cast<int>(i), pane.id, pane.style, pane.width);
            SetPaneText(static_cast<int>(i), pane.text, false);
        }
        saved_.clear();
    }
    delete progress_;
    progress_ = nullptr;
    progressMode_ = false;
    if (fields_ != nullptr)
        fields_->show();
    OnLayoutPanes();
    RepaintNow();
    return failedEntry ? 0 : 1;
}

void CKD25StatusBar::OnLButtonDown(QPoint point) {
    // Progress mode has no clock pane, so the index is negative then and a click changes nothing.
    const int clock = CommandToIndex(kdw::kIdPaneClock);
    if (clock >= 0 && GetItemRect(clock).contains(point))
        clockShowsTime_ = !clockShowsTime_;
}

std::string CKD25StatusBar::TipText(QPoint point) const {
    if (!GetItemRect(0).contains(point))
        return {};
    return GetPaneText(0).substr(0, kMostTipCharacters);
}
