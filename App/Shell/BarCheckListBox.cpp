/*
 * Fills a check list from the dock manager's bars and later applies its marks to them. ids_ runs
 * parallel to the list's entries, so entry i stands for bar ids_[i]; Fill builds both and Save
 * walks both. DDX_ControlBarList chooses between them by the direction of the data exchange, and
 * does nothing when the list or the dock manager cannot be reached.
 */
#include "Shell/BarCheckListBox.h"

#include "platform/Dialog.h"
#include "Shell/DockManager.h"
#include "Shell/KD25App.h"
#include "Shell/MainFrame.h"
#include "Shell/ToolBar.h"

CBarCheckListBox::CBarCheckListBox(QWidget* parent) : CCheckListBox(parent) {}

void CBarCheckListBox::Fill(CDockManager& dock) {
    ResetContent();
    ids_.clear();
    std::vector<CVORNToolBar*> toolBars;
    for (const auto& bar : dock.Site().Bars())
        if (auto* toolBar = dynamic_cast<CVORNToolBar*>(dock.BarWidget(bar->id)))
            toolBars.push_back(toolBar);
    // The tool bars are marked as one set before the loop below asks IsFlyOutBar of each.
    MarkFlyOutBars(toolBars);
    // The edit bar (59424) has a setting of its own.
    for (const auto& bar : dock.Site().Bars()) {
        if (bar->id <= kFirstControlBar || bar->id > kLastControlBar)
            continue;
        auto* toolBar = dynamic_cast<CVORNToolBar*>(dock.BarWidget(bar->id));
        if (toolBar != nullptr && toolBar->IsFlyOutBar())
            continue;
        // A bar inside a hidden dock bar counts as hidden even when its own flag is set.
        const bool shown = bar->visible && (bar->dockBar == nullptr || bar->dockBar->visible);
        // The id is stored only once the entry exists, so a refused entry does not shift the
        // pairing.
        if (AddString(bar->title.substr(0, 256).c_str(), shown ? 1 : 0) >= 0)
            ids_.push_back(bar->id);
    }
}

void CBarCheckListBox::Save(CDockManager& dock) {
    for (int i = 0; i < GetCount() && i < static_cast<int>(ids_.size()); ++i) {
        const bool checked = IsItemChecked(i) == 1;
        // A bar that has gone since Fill is skipped, and one already in the wanted state is not
        // touched.
        if (dock.Site().FindBar(ids_[static_cast<size_t>(i)]) != nullptr && checked != dock.IsBarVisible(ids_[i]))
            dock.ShowBar(ids_[static_cast<size_t>(i)], checked);
    }
}

unsigned CBarCheckListBox::BarId(int index) const {
    return index >= 0 && index < static_cast<int>(ids_.size()) ? ids_[static_cast<size_t>(index)] : 0;
}

void DDX_ControlBarList(ui::DataExchange* dx, int id) {
    auto* list = dynamic_cast<CBarCheckListBox*>(dx->PrepareCtrl(id));
    CKD25App* app = KdwApp();
    CMainFrame* frame = app != nullptr ? app->MainFrame() : nullptr;
    CDockManager* dock = frame != nullptr ? frame->Docking() : nullptr;
    if (list == nullptr || dock == nullptr)
        return;
    if (dx->IsSaving()) {
        list->Save(*dock);
        return;
    }
    list->Fill(*dock);
    list->scrollToTop();
}
