#include "Shell/BarCheckListBox.h"

#include "Shell/DockManager.h"
#include "Shell/ToolBar.h"

CBarCheckListBox::CBarCheckListBox(QWidget* parent) : CCheckListBox(parent) {}

void CBarCheckListBox::Fill(CDockManager& dock) {
    ResetContent();
    ids_.clear();
    std::vector<CVORNToolBar*> toolBars;
    for (const auto& bar : dock.Site().Bars())
        if (auto* toolBar = dynamic_cast<CVORNToolBar*>(dock.BarWidget(bar->id)))
            toolBars.push_back(toolBar);
    MarkFlyOutBars(toolBars);
    // The edit bar (59424) has a setting of its own.
    for (const auto& bar : dock.Site().Bars()) {
        if (bar->id <= kFirstControlBar || bar->id > kLastControlBar)
            continue;
        auto* toolBar = dynamic_cast<CVORNToolBar*>(dock.BarWidget(bar->id));
        if (toolBar != nullptr && toolBar->IsFlyOutBar())
            continue;
        const bool shown = bar->visible && (bar->dockBar == nullptr || bar->dockBar->visible);
        if (AddString(bar->title.substr(0, 256).c_str(), shown ? 1 : 0) >= 0)
            ids_.push_back(bar->id);
    }
}

void CBarCheckListBox::Save(CDockManager& dock) {
    for (int i = 0; i < GetCount() && i < static_cast<int>(ids_.size()); ++i) {
        const bool checked = IsItemChecked(i) == 1;
        if (dock.Site().FindBar(ids_[static_cast<size_t>(i)]) != nullptr && checked != dock.IsBarVisible(ids_[i]))
            dock.ShowBar(ids_[static_cast<size_t>(i)], checked);
    }
}

unsigned CBarCheckListBox::BarId(int index) const {
    return index >= 0 && index < static_cast<int>(ids_.size()) ? ids_[static_cast<size_t>(index)] : 0;
}
