// Property sheets: a row of tabs over pages that are dialogs made from templates, with OK, Cancel,
// Apply and Help (no buttons when the sheet is modeless). A page is validated when it is left
// (OnKillActive) and applied with OnOK; Apply applies every page that has been shown and turns the
// modified state off. The sheet keeps its layout in fields that derived sheets (the wizard) use:
// the control font, the button size, the tab margins, the gap between buttons, the modeless and
// stacked-tabs flags, the current page index, the page array and the tab row.
#pragma once

#include <QFont>

#include <string>
#include <vector>

#include "platform/Dialog.h"

class QPushButton;
class QTabBar;

namespace ui {

class PropertySheet;

class PropertyPage : public Dialog {
public:
    // The page's template and the string of its tab caption (0: the template's caption).
    explicit PropertyPage(unsigned templateId, unsigned captionId = 0);
    explicit PropertyPage(const char* templateName, unsigned captionId = 0);
    explicit PropertyPage(const DialogTemplate* dialogTemplate, unsigned captionId = 0);

    // The page becomes current; after its first time it loads its controls again.
    virtual bool OnSetActive();
    // The page is left: validates and saves its controls; false keeps it current.
    virtual bool OnKillActive();
    // Applies the page (OK or Apply); the base does nothing.
    void OnOK() override;
    void OnCancel() override;
    // Apply: OnOK; false stops the apply at this page.
    virtual bool OnApply();
    // The framework's help for the page (the application's help of the page's template).
    virtual void OnHelp();

    // Marks the page as holding changes not applied yet (the sheet's Apply follows).
    void SetModified(bool changed = true);
    bool HasChanges() const { return changed_; }
    PropertySheet* GetSheet() const { return sheet_; }
    unsigned CaptionId() const { return captionId_; }
    // The tab's text: the caption string, else the template's caption.
    std::string TabCaption() const;
    // The page's size in pixels from its template (empty without a template).
    QSize TemplateSize();

    // Builds the page's window inside the sheet and loads it.
    bool CreatePage(PropertySheet* sheet);

protected:
    const CommandMap* GetCommandMap() const override;

private:
    friend class PropertySheet;
    unsigned captionId_;
    PropertySheet* sheet_ = nullptr;
    bool firstSetActive_ = true;
    bool changed_ = false;
};

class PropertySheet : public Dialog {
public:
    PropertySheet(unsigned captionId, QWidget* parent = nullptr, int selectPage = 0);
    PropertySheet(const std::string& caption, QWidget* parent = nullptr, int selectPage = 0);
    ~PropertySheet() override;

    // Pages are not owned.
    void AddPage(PropertyPage* page);
    void RemovePage(PropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    PropertyPage* GetPage(int index) const;
    int GetPageIndex(const PropertyPage* page) const;
    PropertyPage* GetActivePage() const { return GetPage(current_); }
    int GetActiveIndex() const { return current_; }
    // Leaves the current page (which may refuse) and shows the page; false when it did not change.
    bool SetActivePage(int index);
    bool SetActivePage(PropertyPage* page);
    QTabBar* GetTabControl() const { return tabRow_; }
    void SetTitle(const std::string& title);
    std::string Title() const { return caption_; }

    // A modeless sheet: no buttons.
    bool Create(QWidget* parent = nullptr);
    void DestroyWindow() override;

    // The Apply button follows the pages' modified state.
    void PageChanged();

    // Buttons of the framework sheet, right-aligned under the pages.
    QPushButton* Button(unsigned id) const;

protected:
    bool CreateDialogWindow(QWidget* parent, bool child) override;
    // Builds the sheet's window (tab row, first page, buttons, layout); -1 on failure.
    virtual int OnCreate();
    // Places the tab row, the current page and the buttons, and sizes the sheet.
    virtual void RecalcLayout();
    // Makes the tab row as a child with the control id kIdSheetTabRow; false on failure.
    bool CreateTabRow(bool multiLine);
    // Metrics in dialog units converted on the current page.
    QRect MapOnPage(const QRect& dialogUnits) const;
    // Puts a page that becomes current in its place under the tab row.
    virtual void PlacePage(PropertyPage* page);

    void OnOK() override;
    void OnCancel() override;
    virtual void OnApplyNow();
    virtual void OnHelp();
    void OnHelpButton();
    const CommandMap* GetCommandMap() const override;

    // The layout fields.
    QFont controlFont_;
    bool hasControlFont_ = false;
    QSize buttonSize_;
    QSize tabMargins_;
    int buttonGap_ = 0;
    bool modeless_ = false;
    bool stacked_ = false;
    int current_ = 0;
    std::vector<PropertyPage*> pages_;
    QTabBar* tabRow_ = nullptr;
    std::vector<QPushButton*> buttons_;

private:
    std::string caption_;
    unsigned captionId_ = 0;
};

// The application's help for a context (nothing without an application).
void WinHelp(unsigned context);

} // namespace ui
