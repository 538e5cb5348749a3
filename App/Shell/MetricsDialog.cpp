/*
 * Hosts the object information dialog in a palette window and decides when its costly report is
 * made. Creation runs CreateWindow, then OnCreate, which builds the inner dialog and the system
 * menu; the other methods test dialog_ for null because they can be called before that or after it
 * failed. A refresh asked of a hidden window only sets stale_, and showEvent makes up for it.
 */
#include "Shell/MetricsDialog.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "Common/VariableIds.h"
#include "Resources/WindowResourceIds.h"
#include "Shell/ObjInfoDialog.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"

namespace {

// The size the window starts with before the saved desktop places it.
constexpr int kDefaultWidth = 240;
constexpr int kDefaultHeight = 360;

// The system menu keeps these of its standard items.
bool KeptInMenu(unsigned id) {
    return id == kScSize || id == kScMove || id == kScClose;
}

} // namespace

CMetricsDialog::CMetricsDialog(bool treeAndList)
    : CKDPalette(var::kMetrics, kIdSelectionInfoWindow), treeAndList_(treeAndList) {}

CMetricsDialog::CMetricsDialog() : CMetricsDialog(CObjInfoDialog::TreeAndListAvailable()) {}

CMetricsDialog::~CMetricsDialog() = default;

bool CMetricsDialog::CreateWindow(QWidget* mainFrame, QWidget* owner, bool visible) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Near the upper right corner: an area 1920 wide starting at 0 gives x = 1920 - 240 - 40 =
    // 1640. An area 400 high gives a height of 280; the height never goes below 200.
    const QRect rect(area.left() + std::max(0, area.width() - kDefaultWidth - 40), area.top() + 80,
                     kDefaultWidth, std::min(kDefaultHeight, std::max(200, area.height() - 120)));
    const uint32_t style =
        ui::kWsPopup | ui::kWsCaption | ui::kWsSysMenu | kWsThickFrame | (visible ? ui::kWsVisible : 0);
    return Create(ui::LoadResString(kdw::kIdsSelectionInfo), style, rect,
                  owner != nullptr ? owner : mainFrame);
}

bool CMetricsDialog::OnCreate() {
    dialog_ = std::make_unique<CObjInfoDialog>(treeAndList_);
    if (!dialog_->CreateChild(this)) {
        // Back to null, so that the null tests elsewhere see that there is no dialog.
        dialog_.reset();
        return false;
    }
    dialog_->SetDlgCtrlID(kIdSelectionInfoWindow);
    std::vector<SystemMenuItem>& menu = SystemMenu();
    menu.erase(std::remove_if(menu.begin(), menu.end(),
                              [](const SystemMenuItem& item) { return !KeptInMenu(item.id); }),
               menu.end());
    // The same id is bound to OnCopy in GetCommandMap; the two must stay equal.
    menu.push_back({static_cast<unsigned>(kdw::kIdObjInfoCopy), ui::LoadResString(kdw::kIdsCopyMenuItem)});
    // While the window is still hidden this only marks it stale, and the first showEvent fills it.
    Refresh();
    return true;
}

void CMetricsDialog::OnSize(int, int) {
    if (dialog_ == nullptr)
        return;
    dialog_->setGeometry(ClientRect());
    dialog_->show();
}

void CMetricsDialog::Refresh() {
    if (dialog_ == nullptr)
        return;
    // The engine's report of a large selection takes a walk over the drawing: a hidden window
    // makes it when it is shown.
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    stale_ = false;
    dialog_->Refresh();
}

void CMetricsDialog::showEvent(QShowEvent* event) {
    // The base goes first; the refresh then finds the window visible and clears stale_.
    CKDPalette::showEvent(event);
    if (stale_)
        Refresh();
}

void CMetricsDialog::OnCopy() {
    if (dialog_ != nullptr)
        dialog_->OnCopy();
}

const ui::CommandMap* CMetricsDialog::GetCommandMap() const {
    static const ui::CommandEntry kEntries[] = {
        ui::OnCommand<&CMetricsDialog::OnCopy>(kdw::kIdObjInfoCopy),
    };
    static const ui::CommandMap kMap{CKDPalette::GetCommandMap(), kEntries};
    return &kMap;
}
