// The check list of the main frame's control bars (the Program Setup sheet's Desktop page): one
// entry per tool bar that is not opened by a fly-out button, checked while the bar is shown; saving
// shows and hides the bars whose marks changed.
#pragma once

#include <vector>

#include "kdprop/CheckListBox.h"

class CDockManager;

namespace ui {
class DataExchange;
}

class CBarCheckListBox : public CCheckListBox {
public:
    explicit CBarCheckListBox(QWidget* parent = nullptr);

    void Fill(CDockManager& dock);
    void Save(CDockManager& dock);
    // The window id of the entry's bar, 0 for none.
    unsigned BarId(int index) const;

private:
    std::vector<unsigned> ids_;
};

// The data exchange of a control-bar list of the id with the main frame's bars: loading fills it
// (scrolled to the top), saving shows and hides the bars whose marks changed.
void DDX_ControlBarList(ui::DataExchange* dx, int id);
