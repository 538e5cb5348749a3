// Dialogs built from templates. The template's controls become Qt widgets placed by MapDialogRect
// (dialog units from the base units of the template's font: "MS Sans Serif" 8 is Liberation Sans at
// 8 points on the screen), each carrying its control id, in template order, which is also the tab
// order of the controls with the tab-stop style. A dialog runs modally through the ModalRunner or
// modelessly; its data exchange moves values between controls and variables in both directions.
#pragma once

#include <QDialog>
#include <QFont>

#include <stdexcept>
#include <string>

#include "platform/GdiObjects.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "platform/Wnd.h"

class QEventLoop;

namespace ui {

// The font of a dialog and its base units (average character width, character height) in pixels.
struct DialogFont {
    QFont font;
    platform::LogFont logFont;
    int baseX = 0;
    int baseY = 0;
};

// The template's font at the screen's resolution; base units as the system computes them: the
// height of the font's cell, and half of one more than the average width of the 52 letters.
DialogFont MakeDialogFont(const char* face, int points);
// A rectangle in dialog units (x, y, cx, cy) in pixels: x · baseX / 4 and y · baseY / 8, rounded.
QRect MapDialogRect(const QRect& dialogUnits, int baseX, int baseY);

// Thrown by DataExchange::Fail: the exchange is abandoned (what was stored before stays stored).
class ExchangeFailure : public std::exception {
public:
    const char* what() const noexcept override { return "data exchange failed"; }
};

// The class library's not-supported error (a control that is not there or cannot be attached).
class NotSupportedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DataExchange {
public:
    DataExchange(Wnd& window, bool saveAndValidate) : window_(&window), saving_(saveAndValidate) {}

    // Saving: control to variable; loading: variable to control.
    bool IsSaving() const { return saving_; }
    Wnd* Window() const { return window_; }
    // The control of the id, remembered as the control to return to on failure; a missing control
    // raises NotSupportedError.
    QWidget* PrepareCtrl(int id);
    QWidget* PrepareEditCtrl(int id);
    QWidget* LastControl() const { return last_; }
    // Gives the focus back to the control last prepared (an edit gets its text selected) and abandons
    // the exchange.
    [[noreturn]] void Fail();

private:
    Wnd* window_;
    bool saving_;
    QWidget* last_ = nullptr;
    bool lastIsEdit_ = false;
};

class Dialog : public QDialog, public Wnd {
public:
    // The template by resource id (found along the resource chain), by name, or given directly.
    explicit Dialog(unsigned templateId, QWidget* parent = nullptr);
    explicit Dialog(const char* templateName, QWidget* parent = nullptr);
    explicit Dialog(const DialogTemplate* dialogTemplate, QWidget* parent = nullptr);
    ~Dialog() override;

    // Builds the window, runs OnInitDialog and the modal loop through the ModalRunner, and destroys
    // the controls afterwards; answers the end code, -1 when the window could not be built.
    virtual int DoModal();
    // A modeless dialog: builds the window and runs OnInitDialog; shows it when the template says so.
    bool Create(QWidget* parent = nullptr);
    // Destroys the controls (the dialog object stays; a later DoModal or Create builds them again).
    virtual void DestroyWindow();
    bool IsCreated() const { return created_; }

    void EndDialog(int result);
    bool IsEnded() const { return ended_; }
    int Result() const { return result_; }

    virtual bool OnInitDialog();
    virtual void DoDataExchange(DataExchange* dx);
    // Runs DoDataExchange; false when the exchange failed (the focus is then on the failing control).
    bool UpdateData(bool save = true);
    virtual void OnOK();
    virtual void OnCancel();
    // The dialog moved, changed size, or is being shown or hidden.
    virtual void OnWindowPosChanging();

    const DialogTemplate* Template() const { return template_; }
    // The template, looked up along the resource chain when it was given by id or name.
    const DialogTemplate* FindTemplate();
    unsigned TemplateId() const { return templateId_; }
    const std::string& TemplateName() const { return templateName_; }
    const DialogFont& Font() const { return font_; }
    QRect MapDialogRect(const QRect& dialogUnits) const;

    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id) const;
    void CheckDlgButton(int id, int state);
    int IsDlgButtonChecked(int id) const;
    // Checks `check` and unchecks every other button of the ids first..last.
    void CheckRadioButton(int first, int last, int check);
    void GotoDlgCtrl(QWidget* control);
    // The id of the default push button (kIdOk when none is marked).
    int GetDefID() const { return defId_; }
    void SetDefID(int id);
    // Puts `replacement` in the place of the control of the id: its id, rectangle, style, text,
    // state and place in the tab order; the old widget is deleted. The replacement is not owned when
    // `owned` is false (a member object of the dialog). Null when there is no such control.
    QWidget* ReplaceDlgItem(int id, QWidget* replacement, bool owned);

    // A widget that the dialog's destruction must leave alone (a member object, a page).
    static void KeepOnDestroy(QWidget* widget);

protected:
    // Builds the window: from the template, the controls as the child of `parent` (a page) or as a
    // window; false without a template.
    virtual bool CreateDialogWindow(QWidget* parent, bool child);
    void SetCreated(bool created) { created_ = created; }
    void SetTemplate(const DialogTemplate* dialogTemplate);
    const CommandMap* GetCommandMap() const override;
    void SetModalLoop(QEventLoop* loop) { loop_ = loop; }
    friend class QtModalRunner;

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void done(int result) override;

private:
    const DialogTemplate* template_ = nullptr;
    unsigned templateId_ = 0;
    std::string templateName_;
    DialogFont font_;
    bool created_ = false;
    bool ended_ = false;
    bool modal_ = false;
    int result_ = 0;
    int defId_ = static_cast<int>(kIdOk);
    QEventLoop* loop_ = nullptr;
};

} // namespace ui
