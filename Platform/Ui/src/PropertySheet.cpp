/*
 * Builds tabbed dialogs out of pages that are dialogs themselves. Creating a sheet runs OnCreate,
 * which makes the tab row, activates the first page, takes font and sizes from that page, adds the
 * buttons of a modal sheet and lays everything out. Other pages get their window when they are
 * first activated, in SetActivePage, which also lets the page being left refuse. pages_, current_
 * and the tab row must stay in step. OK and Apply first ask the active page through OnKillActive,
 * then go through the created pages.
 */
#include "platform/PropertySheet.h"

#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>

#include "platform/Controls.h"
#include "platform/UiText.h"
#include "platform/WinApp.h"

namespace ui {

namespace {

// Help contexts of resources: the resource id above this base.
constexpr unsigned kHelpResourceBase = 0x20000;

} // namespace

void WinHelp(unsigned context) {
    if (WinApp* app = App())
        app->WinHelp(context);
}

// ---- pages ----

PropertyPage::PropertyPage(unsigned templateId, unsigned captionId)
    : Dialog(templateId, nullptr), captionId_(captionId) {}

PropertyPage::PropertyPage(const char* templateName, unsigned captionId)
    : Dialog(templateName, nullptr), captionId_(captionId) {}

PropertyPage::PropertyPage(const DialogTemplate* dialogTemplate, unsigned captionId)
    : Dialog(dialogTemplate, nullptr), captionId_(captionId) {}

// The first activation directly follows OnInitDialog, so the fields are refreshed from the page's
// data from the second one on.
bool PropertyPage::OnSetActive() {
    if (firstSetActive_)
        firstSetActive_ = false;
    else
        UpdateData(false);
    return true;
}

// A failed UpdateData returns false, which keeps the page active and stops OK and Apply in the
// sheet.
bool PropertyPage::OnKillActive() {
    return UpdateData(true);
}

void PropertyPage::OnOK() {}

void PropertyPage::OnCancel() {}

bool PropertyPage::OnApply() {
    OnOK();
    return true;
}

void PropertyPage::OnHelp() {
    WinHelp(kHelpResourceBase + TemplateId());
}

void PropertyPage::SetModified(bool changed) {
    changed_ = changed;
    if (sheet_ != nullptr)
        sheet_->PageChanged();
}

std::string PropertyPage::TabCaption() const {
    if (captionId_ != 0) {
        std::string text;
        if (LoadResString(captionId_, text))
            return text;
    }
    const DialogTemplate* t = const_cast<PropertyPage*>(this)->FindTemplate();
    return t != nullptr && t->caption != nullptr ? t->caption : "";
}

// Measures the page from its template, without a window, so the sheet can be sized for pages not
// yet created.
QSize PropertyPage::TemplateSize() {
    const DialogTemplate* t = FindTemplate();
    if (t == nullptr)
        return {};
    const DialogFont font = MakeDialogFont(t->fontFace, t->fontSize);
    return ui::MapDialogRect(QRect(0, 0, t->cx, t->cy), font.baseX, font.baseY).size();
}

// Creates the window on first use; later calls only renew sheet_. The flag is set so that the
// OnSetActive that follows in SetActivePage skips its refresh.
bool PropertyPage::CreatePage(PropertySheet* sheet) {
    sheet_ = sheet;
    if (IsCreated())
        return true;
    if (!CreateDialogWindow(sheet, true))
        return false;
    firstSetActive_ = true;
    OnInitDialog();
    return true;
}

const CommandMap* PropertyPage::GetCommandMap() const {
    // A page has no OK and Cancel of its own: those are the sheet's.
    static const CommandMap kMap{Wnd::GetCommandMap(), {}};
    return &kMap;
}

// ---- sheets ----

PropertySheet::PropertySheet(unsigned captionId, QWidget* parent, int selectPage)
    : Dialog(static_cast<const DialogTemplate*>(nullptr), parent), current_(selectPage), captionId_(captionId) {
    caption_ = LoadResString(captionId);
}

PropertySheet::PropertySheet(const std::string& caption, QWidget* parent, int selectPage)
    : Dialog(static_cast<const DialogTemplate*>(nullptr), parent), current_(selectPage), caption_(caption) {}

PropertySheet::~PropertySheet() = default;

void PropertySheet::AddPage(PropertyPage* page) {
    if (page == nullptr)
        return;
    pages_.push_back(page);
    page->sheet_ = this;
    KeepOnDestroy(page);
    if (tabRow_ != nullptr) {
        // The first tab added to an empty row becomes current and signals it; this is blocked so
        // that it does not activate the page.
        const QSignalBlocker blocker(tabRow_);
        tabRow_->addTab(ToQString(page->TabCaption()));
    }
}

void PropertySheet::RemovePage(PropertyPage* page) {
    RemovePage(GetPageIndex(page));
}

void PropertySheet::RemovePage(int index) {
    if (index < 0 || index >= GetPageCount())
        return;
    PropertyPage* page = pages_[static_cast<std::size_t>(index)];
    if (page != nullptr && page->IsCreated()) {
        page->DestroyWindow();
        // The page is taken off the sheet's children, as Qt deletes children along with their
        // parent.
        page->setParent(nullptr);
    }
    pages_.erase(pages_.begin() + index);
    if (tabRow_ != nullptr) {
        const QSignalBlocker blocker(tabRow_);
        tabRow_->removeTab(index);
    }
    if (IsCreated() && index == current_) {
        // The old index now names a different page, so it is cleared before SetActivePage looks
        // for a page to leave. Removing the last of three pages, index 2, activates min(2, 1) = 1.
        current_ = -1;
        if (!pages_.empty())
            SetActivePage(std::min(index, GetPageCount() - 1));
    } else if (index < current_) {
        // A page before the active one is gone: with page 2 active, removing page 0 makes it page
        // 1.
        --current_;
    }
}

PropertyPage* PropertySheet::GetPage(int index) const {
    if (index < 0 || index >= GetPageCount())
        return nullptr;
    return pages_[static_cast<std::size_t>(index)];
}

int PropertySheet::GetPageIndex(const PropertyPage* page) const {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i] == page)
            return static_cast<int>(i);
    }
    return -1;
}

bool PropertySheet::SetActivePage(PropertyPage* page) {
    return SetActivePage(GetPageIndex(page));
}

// Leaves the active page, creates the new one if needed and shows it. Returns false for a bad
// index, a page that refuses to be left or a window that cannot be created.
bool PropertySheet::SetActivePage(int index) {
    PropertyPage* page = GetPage(index);
    if (page == nullptr)
        return false;
    // Before creation the index is just remembered, and OnCreate activates it.
    if (!IsCreated()) {
        current_ = index;
        return true;
    }
    PropertyPage* old = GetPage(current_);
    if (old != nullptr && old != page && old->IsCreated()) {
        if (!old->OnKillActive()) {
            // After a click the tab row has already moved, so it is put back to the page that
            // refused.
            if (tabRow_ != nullptr) {
                const QSignalBlocker blocker(tabRow_);
                tabRow_->setCurrentIndex(current_);
            }
            return false;
        }
        old->hide();
    }
    if (!page->CreatePage(this))
        return false;
    current_ = index;
    PlacePage(page);
    page->show();
    page->OnSetActive();
    if (tabRow_ != nullptr) {
        const QSignalBlocker blocker(tabRow_);
        tabRow_->setCurrentIndex(index);
    }
    return true;
}

void PropertySheet::SetTitle(const std::string& title) {
    caption_ = title;
    setWindowTitle(ToQString(title));
}

bool PropertySheet::Create(QWidget* parent) {
    // Must be set first, as OnCreate adds the buttons just for modal sheets.
    modeless_ = true;
    if (!CreateDialogWindow(parent, false))
        return false;
    OnInitDialog();
    show();
    return true;
}

void PropertySheet::DestroyWindow() {
    for (PropertyPage* page : pages_) {
        if (page != nullptr && page->IsCreated())
            page->DestroyWindow();
    }
    Dialog::DestroyWindow();
    // Cleared because AddPage, PlacePage and RecalcLayout take a non-null tab row as a sign that
    // the sheet is built.
    tabRow_ = nullptr;
    buttons_.clear();
}

bool PropertySheet::CreateDialogWindow(QWidget* parent, bool) {
    if (IsCreated())
        return true;
    setParent(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(ToQString(caption_));
    // Marked as created before OnCreate, since SetActivePage would otherwise merely store the
    // index.
    SetCreated(true);
    if (OnCreate() == -1) {
        DestroyWindow();
        return false;
    }
    return true;
}

bool PropertySheet::CreateTabRow(bool multiLine) {
    tabRow_ = new QTabBar(this);
    SetControlId(tabRow_, static_cast<int>(kIdSheetTabRow));
    SetWindowStyle(tabRow_, kWsChild | kWsVisible | kWsGroup | kWsTabStop | (multiLine ? kTcsMultiLine : 0u));
    tabRow_->setExpanding(false);
    tabRow_->setUsesScrollButtons(!multiLine);
    if (hasControlFont_)
        tabRow_->setFont(controlFont_);
    for (PropertyPage* page : pages_)
        tabRow_->addTab(ToQString(page != nullptr ? page->TabCaption() : std::string()));
    // Connected after the tabs are added, so filling the row activates nothing. The index test
    // ignores signals that match the page already active.
    connect(tabRow_, &QTabBar::currentChanged, this, [this](int index) {
        GuardedCall("tab change", [&] {
            if (index != current_)
                SetActivePage(index);
        });
    });
    return true;
}

QRect PropertySheet::MapOnPage(const QRect& dialogUnits) const {
    const PropertyPage* page = GetActivePage();
    if (page != nullptr && page->IsCreated())
        return page->MapDialogRect(dialogUnits);
    const DialogFont font = MakeDialogFont(nullptr, 0);
    return ui::MapDialogRect(dialogUnits, font.baseX, font.baseY);
}

int PropertySheet::OnCreate() {
    if (pages_.empty())
        return -1;
    // Clamping brings a start page of 5 among three pages down to 2. current_ is then cleared so
    // that SetActivePage finds no page to leave.
    current_ = std::clamp(current_, 0, GetPageCount() - 1);
    const int first = current_;
    current_ = -1;
    if (!CreateTabRow(stacked_))
        return -1;
    if (!SetActivePage(first))
        return -1;
    // The page had to be created first, since the sheet takes over its font and measures buttons
    // and margins in its units.
    controlFont_ = GetActivePage()->Font().font;
    hasControlFont_ = true;
    setFont(controlFont_);
    tabRow_->setFont(controlFont_);
    buttonSize_ = MapOnPage(QRect(0, 0, 50, 14)).size();
    buttonGap_ = MapOnPage(QRect(0, 0, 4, 4)).width();
    tabMargins_ = MapOnPage(QRect(0, 0, 4, 4)).size();
    if (!modeless_) {
        struct Def {
            unsigned id;
            const char* caption;
        };
        for (const Def& def : {Def{kIdOk, "OK"}, Def{kIdCancel, "Cancel"}, Def{kIdApplyNow, "&Apply"},
                               Def{kIdHelp, "Help"}}) {
            auto* button = new QPushButton(ToQString(def.caption), this);
            SetControlId(button, static_cast<int>(def.id));
            SetWindowStyle(button, kWsChild | kWsVisible | kWsTabStop | (def.id == kIdOk ? kBsDefPushButton : 0u));
            button->setFont(controlFont_);
            // With autoDefault on, a focused button could take the default mark from OK.
            button->setAutoDefault(false);
            button->setDefault(def.id == kIdOk);
            // A click is sent to the sheet as a command, which the command map leads to the
            // handlers.
            connect(button, &QPushButton::clicked, button, [button] { NotifyParent(button, kBnClicked); });
            button->show();
            buttons_.push_back(button);
        }
        SetDefID(static_cast<int>(kIdOk));
        PageChanged();
    }
    RecalcLayout();
    return 0;
}

void PropertySheet::PlacePage(PropertyPage* page) {
    if (page == nullptr || tabRow_ == nullptr)
        return;
    const int mx = tabMargins_.width();
    const int my = tabMargins_.height();
    const int tabHeight = tabRow_->isHidden() ? 0 : tabRow_->height();
    page->setGeometry(mx + 1, tabHeight + my, std::max(0, width() - 2 * mx - 3), page->TemplateSize().height());
}

// Sizes the sheet to fit its pages and its button row, whichever is wider, and fixes that size.
// With pages 300 wide, mx 6 and four buttons of 75 with gaps of 6, the row is 4 * 75 + 3 * 6 = 318
// and total is max(315, 330) = 330.
void PropertySheet::RecalcLayout() {
    if (tabRow_ == nullptr)
        return;
    QSize pageSize;
    for (PropertyPage* page : pages_) {
        if (page != nullptr)
            pageSize = pageSize.expandedTo(page->TemplateSize());
    }
    const int mx = tabMargins_.width();
    const int my = tabMargins_.height();
    int rowWidth = 0;
    for (QPushButton* button : buttons_) {
        if (!button->isHidden())
            rowWidth += buttonSize_.width() + (rowWidth > 0 ? buttonGap_ : 0);
    }
    const int total = std::max(pageSize.width() + 2 * mx + 3, rowWidth + 2 * mx);
    tabRow_->setGeometry(mx, my, total - 2 * mx, tabRow_->sizeHint().height());
    const int tabHeight = tabRow_->isHidden() ? 0 : tabRow_->height();
    const int buttonsHeight = buttons_.empty() ? 0 : buttonSize_.height() + my;
    const int client = 2 * my + buttonsHeight + tabHeight + pageSize.height() + 4;
    setFixedSize(total, client);
    for (PropertyPage* page : pages_) {
        if (page != nullptr && page->IsCreated())
            page->setGeometry(mx + 1, tabHeight + my, total - 2 * mx - 3, pageSize.height());
    }
    // Aligns the buttons to the right margin: with total 415, mx 6 and a row of 318, x starts at
    // 91 and the row ends at 409.
    int x = total - mx - rowWidth;
    const int y = client - my - buttonSize_.height();
    for (QPushButton* button : buttons_) {
        if (button->isHidden())
            continue;
        button->setGeometry(x, y, buttonSize_.width(), buttonSize_.height());
        x += buttonSize_.width() + buttonGap_;
    }
}

void PropertySheet::PageChanged() {
    bool changed = false;
    for (PropertyPage* page : pages_)
        changed = changed || (page != nullptr && page->HasChanges());
    if (QPushButton* apply = Button(kIdApplyNow))
        apply->setEnabled(changed);
}

QPushButton* PropertySheet::Button(unsigned id) const {
    for (QPushButton* button : buttons_) {
        if (ControlId(button) == static_cast<int>(id))
            return button;
    }
    return nullptr;
}

// Stops if the active page refuses, otherwise passes OK to the created pages. A modeless sheet is
// hidden and keeps its windows; a modal one ends with kIdOk.
void PropertySheet::OnOK() {
    PropertyPage* active = GetActivePage();
    if (active != nullptr && active->IsCreated() && !active->OnKillActive())
        return;
    for (PropertyPage* page : pages_) {
        if (page != nullptr && page->IsCreated())
            page->OnOK();
    }
    if (modeless_)
        hide();
    else
        EndDialog(static_cast<int>(kIdOk));
}

void PropertySheet::OnCancel() {
    for (PropertyPage* page : pages_) {
        if (page != nullptr && page->IsCreated())
            page->OnCancel();
    }
    if (modeless_)
        hide();
    else
        EndDialog(static_cast<int>(kIdCancel));
}

void PropertySheet::OnApplyNow() {
    PropertyPage* active = GetActivePage();
    if (active != nullptr && active->IsCreated() && !active->OnKillActive())
        return;
    for (PropertyPage* page : pages_) {
        // The first page that refuses is brought to the front, and the change marks stay set, even
        // those of pages already applied.
        if (page != nullptr && page->IsCreated() && !page->OnApply()) {
            SetActivePage(page);
            return;
        }
    }
    for (PropertyPage* page : pages_) {
        // Written directly rather than through SetModified, which would recompute the button for
        // each page.
        if (page != nullptr)
            page->changed_ = false;
    }
    PageChanged();
}

void PropertySheet::OnHelp() {
    WinHelp(kHelpResourceBase + captionId_);
}

void PropertySheet::OnHelpButton() {
    SendMessage(kWmCommand, MakeWParam(kIdHelpCommand, 0), 0);
}

const CommandMap* PropertySheet::GetCommandMap() const {
    static const CommandEntry kEntries[] = {
        ui::OnCommand<&PropertySheet::OnApplyNow>(kIdApplyNow),
        ui::OnCommand<&PropertySheet::OnHelpButton>(kIdHelp),
        ui::OnCommand<&PropertySheet::OnHelp>(kIdHelpCommand),
    };
    static const CommandMap kMap{Dialog::GetCommandMap(), kEntries};
    return &kMap;
}

} // namespace ui
