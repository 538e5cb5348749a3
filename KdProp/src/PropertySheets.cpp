/*
 * Provides property pages, a sheet that finds and serves them, and a wizard that shows its pages
 * one at a time with Back, Next and Cancel. On creation the wizard activates a page first, since
 * its font and sizes come from that page, then makes the buttons, lays everything out and sets the
 * button states. Clicks come back through the command map to handlers that switch the page and
 * refresh the buttons from current_. On the last page Next turns into Finish, which ends in the
 * framework's OnOK.
 */
#include "kdprop/PropertySheets.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>
#include <cstdlib>

#include "kdprop/ComboControl.h"
#include "kdprop/PropLibrary.h"

#include "platform/Controls.h"
#include "platform/Resources.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"

namespace {

// The wizard's buttons in their order: control id and label string.
struct WizardButton {
    unsigned id;
    unsigned label;
};
constexpr WizardButton kWizardButtons[] = {
    {CWizardSheet::kIdBack, 112},
    {CWizardSheet::kIdNext, 113},
    {ui::kIdCancel, 111},
};
constexpr unsigned kFinishLabel = 114;

// A label string along the resource chain (the program may give its own), else the library's.
std::string LabelString(unsigned id) {
    std::string text;
    if (!ui::LoadResString(id, text))
        text = platform::LoadStringText(kPropModule, id);
    return text.substr(0, 256);
}

// The caption of a label string (the text before its line break) and its width in dialog units
// (0 when it gives none).
std::string LabelCaption(unsigned id) {
    const std::string text = LabelString(id);
    return text.substr(0, text.find('\n'));
}

// A label of Next, a line break and 40 gives 40. Where no number follows the break, atoi gives 0
// and RecalcLayout falls back to the standard button width.
int LabelWidth(unsigned id) {
    const std::string text = LabelString(id);
    const std::size_t brk = text.find('\n');
    return brk == std::string::npos ? 0 : std::atoi(text.c_str() + brk + 1);
}

} // namespace

// ---- pages ----

CVORNPropertyPage::CVORNPropertyPage(unsigned templateId, unsigned captionId)
    : ui::PropertyPage(templateId, captionId) {}

CVORNPropertyPage::CVORNPropertyPage(const char* templateName, unsigned captionId)
    : ui::PropertyPage(templateName, captionId) {}

bool CVORNPropertyPage::OnCommand(uintptr_t wparam, intptr_t lparam) {
    // The base handles the command first. lparam carries the sender's widget pointer, and the cast
    // lets only a CComboControl through to the height setting.
    const bool result = ui::PropertyPage::OnCommand(wparam, lparam);
    if (ui::HighWord(wparam) == ui::kCbnDropDown && lparam != 0) {
        if (auto* combo = dynamic_cast<CComboControl*>(reinterpret_cast<QWidget*>(lparam)))
            combo->SetDropDownHeight();
    }
    return result;
}

// Puts the focus on the page itself for the time of the base's check. If the check refuses, the
// control that had the focus gets it back; focus outside this page is left alone.
bool CVORNPropertyPage::OnKillActive() {
    QWidget* focus = QApplication::focusWidget();
    // While the application is inactive Qt reports no focus widget, but the window still remembers
    // its own.
    if (focus == nullptr)
        focus = window()->focusWidget();
    const bool mine = focus != nullptr && isAncestorOf(focus);
    // The control's own leaving runs before the data are checked.
    if (mine)
        setFocus(Qt::OtherFocusReason);
    if (ui::PropertyPage::OnKillActive())
        return true;
    if (mine && isAncestorOf(focus))
        focus->setFocus(Qt::OtherFocusReason);
    return false;
}

void CVORNPropertyPage::OnWindowPosChanging() {
    // An open combo list is a window of its own and would stay behind when the page moves.
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        if (combo->view() != nullptr && combo->view()->isVisible())
            combo->hidePopup();
    }
    ui::PropertyPage::OnWindowPosChanging();
}

// ---- sheets ----

CVORNPropertySheet::CVORNPropertySheet(unsigned captionId, QWidget* parent, int selectPage)
    : ui::PropertySheet(captionId, parent, selectPage) {}

ui::PropertyPage* CVORNPropertySheet::FindPage(uint16_t templateId) const {
    for (ui::PropertyPage* page : pages_) {
        if (page != nullptr && page->TemplateName().empty() && page->TemplateId() == templateId)
            return page;
    }
    return nullptr;
}

ui::PropertyPage* CVORNPropertySheet::FindPage(const char* templateName) const {
    if (templateName == nullptr)
        return nullptr;
    for (ui::PropertyPage* page : pages_) {
        if (page != nullptr && !page->TemplateName().empty() && page->TemplateName() == templateName)
            return page;
    }
    return nullptr;
}

void CVORNPropertySheet::OnWindowPosChanging() {
    if (ui::PropertyPage* page = GetActivePage(); page != nullptr && page->IsCreated())
        page->OnWindowPosChanging();
    ui::PropertySheet::OnWindowPosChanging();
}

void CVORNPropertySheet::OnHelp() {
    if (ui::PropertyPage* page = GetActivePage())
        page->OnHelp();
}

// ---- the wizard ----

void EnableWizardButton(QWidget* window, int id, bool enable, int fallbackId) {
    QWidget* control = ui::FindControl(window, id);
    if (control == nullptr)
        return;
    // Qt takes the focus away from a widget being disabled, so a fallback has to receive it
    // beforehand. With -1 the choice is left to Qt.
    const bool focused = control->hasFocus() || control->window()->focusWidget() == control;
    if (focused && fallbackId != -1) {
        if (QWidget* fallback = ui::FindControl(window, fallbackId))
            fallback->setFocus(Qt::TabFocusReason);
    }
    control->setEnabled(enable);
}

CWizardSheet::CWizardSheet(unsigned captionId, QWidget* parent, int firstPage)
    : ui::PropertySheet(captionId, parent, firstPage) {}

CWizardSheet::CWizardSheet(const std::string& caption, QWidget* parent, int firstPage)
    : ui::PropertySheet(caption, parent, firstPage) {}

CWizardSheet::~CWizardSheet() = default;

int CWizardSheet::OnCreate() {
    if (pages_.empty())
        return -1;
    // Move and Close only: no sizing, no minimising.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The wished page may lie outside the list: 5 with three pages becomes 2. It is then activated
    // from -1, the state of no page.
    current_ = std::clamp(current_, 0, GetPageCount() - 1);
    const int first = current_;
    current_ = -1;
    if (!SetActivePage(first))
        return -1;
    controlFont_ = GetActivePage()->Font().font;
    hasControlFont_ = true;
    if (!CreateTabRow(stacked_))
        return -1;
    tabRow_->hide(); // a wizard shows no tabs
    SetActivePage(first);
    // These sizes are mapped through the active page, and RecalcLayout uses all three, so they
    // come after the activation and before the layout.
    buttonSize_ = MapOnPage(QRect(0, 0, 50, 14)).size();
    buttonGap_ = MapOnPage(QRect(0, 0, 4, 0)).width();
    tabMargins_ = MapOnPage(QRect(0, 0, 4, 4)).size();
    if (!modeless_ && !CreateButtons())
        return -1;
    RecalcLayout();
    {
        // Without the blocker, setting the index could send the tab bar's change signal in the
        // middle of creation.
        const QSignalBlocker blocker(tabRow_);
        tabRow_->setCurrentIndex(current_);
    }
    UpdateButtons(current_);
    GetActivePage()->setFocus(Qt::OtherFocusReason);
    return 0;
}

bool CWizardSheet::CreateButtons() {
    for (const WizardButton& row : kWizardButtons) {
        const std::string caption = LabelCaption(row.label);
        if (caption.empty())
            return false;
        auto* button = new QPushButton(ui::ToQString(caption), this);
        ui::SetControlId(button, static_cast<int>(row.id));
        ui::SetWindowStyle(button, ui::kWsChild | ui::kWsVisible | ui::kWsGroup | ui::kWsTabStop);
        // An auto-default button takes a dialog's Enter key while it has the focus; here Enter is
        // left to OnEnter.
        button->setAutoDefault(false);
        if (hasControlFont_)
            button->setFont(controlFont_);
        // The click reaches the sheet as a command with the button's control id, which the command
        // map then sends to its handler.
        connect(button, &QPushButton::clicked, button, [button] { ui::NotifyParent(button, ui::kBnClicked); });
        button->show();
        buttons_.push_back(button);
    }
    EnableWizardButton(this, static_cast<int>(kIdBack), false, -1);
    return true;
}

void CWizardSheet::RecalcLayout() {
    ui::PropertyPage* page = GetActivePage();
    if (page == nullptr || tabRow_ == nullptr)
        return;
    const QSize pageSize = page->TemplateSize();
    const int mx = tabMargins_.width();
    const int my = tabMargins_.height();
    const int bh = buttonSize_.height();
    const int width = pageSize.width() + 2 * mx + 3;
    struct Placed {
        QPushButton* button;
        int width;
    };
    std::vector<Placed> row;
    int sum = 0;
    int gaps = 0;
    if (!modeless_) {
        for (const WizardButton& def : kWizardButtons) {
            const int units = LabelWidth(def.label);
            const int w = units > 0 ? MapOnPage(QRect(0, 0, units, 0)).width() : buttonSize_.width();
            QPushButton* button = Button(def.id);
            // isVisible would be false for each button until the sheet itself is shown, so only an
            // explicit hide counts here.
            if (button == nullptr || button->isHidden())
                continue;
            row.push_back({button, w});
            sum += w;
            if (def.id == ui::kIdCancel)
                gaps += buttonGap_;
        }
    }
    // A page 300 wide with margins of 6 asks for 300 + 12 + 3 = 315. Three buttons of 75 and a gap
    // of 6 need 225 + 6 + 12 = 243, so here the page decides; wide labels can make the buttons
    // decide instead.
    const int total = std::max(width, sum + gaps + 2 * mx);
    tabRow_->setGeometry(mx, my, total - 2 * mx, 0);
    const int tabHeight = tabRow_->height();
    const int client = 3 * my + bh + tabHeight + pageSize.height() + 4;
    setFixedSize(total, client);
    if (const QWidget* over = parentWidget() != nullptr ? parentWidget()->window() : nullptr)
        move(over->geometry().center() - QPoint(total / 2, client / 2));
    page->setGeometry(mx + 1, tabHeight + my, total - 2 * mx - 3, pageSize.height());
    // The row is right-aligned. With the numbers above x starts at 315 - 6 - 6 - 225 = 78, so Back
    // stands at 78, Next at 153 and Cancel, after its gap, at 234, ending 6 short of the edge.
    int x = total - mx - gaps - sum;
    const int y = client - my - bh;
    for (const Placed& placed : row) {
        if (ui::ControlId(placed.button) == static_cast<int>(ui::kIdCancel))
            x += buttonGap_;
        placed.button->setGeometry(x, y, placed.width, bh);
        x += placed.width;
    }
}

void CWizardSheet::UpdateButtons(int pageIndex) {
    EnableWizardButton(this, static_cast<int>(ui::kIdCancel), true, -1);
    EnableWizardButton(this, static_cast<int>(kIdBack), pageIndex > 0, -1);
    if (QWidget* next = ui::FindControl(this, static_cast<int>(kIdNext))) {
        const bool last = pageIndex == GetPageCount() - 1;
        ui::SetWindowText(next, LabelCaption(last ? kFinishLabel : 113));
    }
}

void CWizardSheet::OnBack() {
    if (current_ <= 0)
        return;
    SetActivePage(current_ - 1);
    // Takes current_ and not the wished index, so the buttons match the active page even when the
    // change did not take place.
    UpdateButtons(current_);
}

void CWizardSheet::OnNext() {
    if (current_ == GetPageCount() - 1) {
        Finish();
        return;
    }
    SetActivePage(current_ + 1);
    UpdateButtons(current_);
}

// Enter finishes the wizard from the last page; on the others it does nothing.
void CWizardSheet::OnEnter() {
    if (current_ == GetPageCount() - 1)
        Finish();
}

void CWizardSheet::Finish() {
    // The framework's OK: the current page is checked, every page shown applies (once), then the
    // sheet closes with OK.
    ui::PropertySheet::OnOK();
}

const ui::CommandMap* CWizardSheet::GetCommandMap() const {
    static const ui::CommandEntry kEntries[] = {
        ui::OnCommand<&CWizardSheet::OnBack>(kIdBack),
        ui::OnCommand<&CWizardSheet::OnNext>(kIdNext),
        ui::OnCommand<&CWizardSheet::OnEnter>(ui::kIdOk),
    };
    // Built once and shared by all wizard sheets. Commands without an entry here, such as Cancel,
    // are left to the base's map.
    static const ui::CommandMap kMap{ui::PropertySheet::GetCommandMap(), kEntries};
    return &kMap;
}
