// The main frame's status bar (window 59393): in normal mode the message pane, the coordinate
// fields' pane, the zoom pane and the clock pane (time or date, switched by a click); in progress
// mode the message pane across the bar and a progress control (59268) in place of the zoom and clock
// panes.
#pragma once

#include <vector>

#include "platform/StatusBar.h"

class CKD25StatusBar : public ui::StatusBar {
public:
    explicit CKD25StatusBar(QWidget* parent = nullptr);
    ~CKD25StatusBar() override;

    // Installs the normal panes; false when one cannot be made.
    bool Create();

    // A positive range enters progress mode (1 when it did, 0 when it was in it already or the
    // progress control could not be made); 0 or less leaves it (1 when it did).
    int SetProgressMode(int range);
    bool IsInProgressMode() const { return progressMode_; }
    ui::ProgressCtrl* ProgressControl() const { return progress_; }

    // The window over the coordinate pane (the coordinate fields), not owned; null for none.
    void SetCoordinateFields(QWidget* fields);
    QWidget* CoordinateFields() const { return fields_; }

    bool ClockShowsTime() const { return clockShowsTime_; }

protected:
    void OnLayoutPanes() override;
    void OnLButtonDown(QPoint point) override;
    std::string TipText(QPoint point) const override;

private:
    int LeaveProgressMode(bool failedEntry);
    bool progressMode_ = false;
    std::vector<ui::StatusPane> saved_;
    ui::ProgressCtrl* progress_ = nullptr;
    QWidget* fields_ = nullptr;
    bool clockShowsTime_ = true;
};
