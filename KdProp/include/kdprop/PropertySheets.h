// The two bases of every tabbed dialog of the system (the settings sheets and the entity property
// sheet with its pages) and the wizard sheet of the new-drawing setup.
#pragma once

#include <string>

#include "platform/PropertySheet.h"

// A page: the framework's page with a modified flag that derived pages keep; leaving it validates
// with the focus moved off the controls first, and any open drop-down list closes when the page
// moves, shows or hides.
class CVORNPropertyPage : public ui::PropertyPage {
public:
    explicit CVORNPropertyPage(unsigned templateId, unsigned captionId = 0);
    explicit CVORNPropertyPage(const char* templateName, unsigned captionId = 0);

    virtual int IsModified() const { return modified_; }

    bool OnCommand(uintptr_t wparam, intptr_t lparam) override;
    bool OnKillActive() override;
    void OnWindowPosChanging() override;

protected:
    // 0: the page holds no change that is not applied yet.
    int32_t modified_ = 0;
};

class CVORNPropertySheet : public ui::PropertySheet {
public:
    CVORNPropertySheet(unsigned captionId, QWidget* parent = nullptr, int selectPage = 0);

    // The first page, in page order, made from the template of that id (pages made from a named
    // template match only their name); null when none.
    ui::PropertyPage* FindPage(uint16_t templateId) const;
    ui::PropertyPage* FindPage(const char* templateName) const;

    void OnWindowPosChanging() override;

    // The entity property sheet keeps its context record here; the base never reads it.
    void* context = nullptr;

protected:
    // Help goes to the current page's own help.
    void OnHelp() override;
};

// Enables or disables a control of the window; a control that has the focus when it is disabled
// hands it to the fallback control first (unless the fallback is -1 or not there).
void EnableWizardButton(QWidget* window, int id, bool enable, int fallbackId);

// The wizard: the pages one at a time without tabs, with Back, Next (Finish on the last page) and
// Cancel right-aligned under them.
class CWizardSheet : public ui::PropertySheet {
public:
    static constexpr unsigned kIdBack = 100;
    static constexpr unsigned kIdNext = 101;

    CWizardSheet(unsigned captionId, QWidget* parent = nullptr, int firstPage = 0);
    CWizardSheet(const std::string& caption, QWidget* parent = nullptr, int firstPage = 0);
    ~CWizardSheet() override;

    void OnBack();
    void OnNext();
    void OnEnter();
    void UpdateButtons(int pageIndex);
    void Finish();

protected:
    int OnCreate() override;
    void RecalcLayout() override;
    bool CreateButtons();
    const ui::CommandMap* GetCommandMap() const override;
};
