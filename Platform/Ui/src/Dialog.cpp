/*
 * Builds dialogs from templates as Qt widgets and runs them modally or modeless under Win32-style
 * rules. CreateDialogWindow finds the template, measures its font to get the dialog base units,
 * then creates, places and links the controls; DoModal and Create call it before OnInitDialog
 * fills the controls through UpdateData. Enter, Esc and the close box become kWmCommand messages,
 * and OnOK and OnCancel finish through EndDialog. The flags created_, ended_ and modal_ tie these
 * steps together. DoModal tears the controls down before it returns, so values must be read out of
 * them by then, as OnOK does.
 */
#include "platform/Dialog.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include <cstdio>

#include "platform/Controls.h"
#include "platform/Font.h"
#include "platform/HostServices.h"
#include "platform/ModalRunner.h"
#include "platform/TimeService.h"
#include "platform/UiText.h"

namespace ui {

namespace {

// Dynamic property that marks a child the dialog must detach instead of delete; KeepOnDestroy sets
// it.
constexpr const char kExternalProperty[] = "kdw.external";

// Multiplies in 64 bits so the product cannot overflow, then rounds halves away from zero: 7 * 13
// / 4 is 22.75 and gives 23, and -7 gives -23. The divisor must be positive for the rounding to
// hold; the callers here pass 72, 4 and 8.
int MulDiv(int a, int b, int c) {
    const int64_t product = static_cast<int64_t>(a) * b;
    const int64_t half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : -((-product + half) / c));
}

// Falls back to 96 dpi when there is no application object or no screen, so fonts can still be
// sized.
int ScreenDpi() {
    if (QGuiApplication::instance() != nullptr) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return qRound(screen->logicalDotsPerInchY());
    }
    return 96;
}

// A combo box without an edit field, and any other kind of control, is left as it is.
void SelectAllText(QWidget* control) {
    if (auto* edit = dynamic_cast<QLineEdit*>(control))
        edit->selectAll();
    else if (auto* text = dynamic_cast<QPlainTextEdit*>(control))
        text->selectAll();
    else if (auto* combo = dynamic_cast<QComboBox*>(control); combo != nullptr && combo->lineEdit() != nullptr)
        combo->lineEdit()->selectAll();
}

bool IsPushButton(const QWidget* widget) {
    return dynamic_cast<const QPushButton*>(widget) != nullptr;
}

} // namespace

// Turns a template's face and point size into a Qt font plus the base units for MapDialogRect. An
// empty face or a size of zero or less falls back to MS Sans Serif and 8 points. At 96 dpi, 8
// points are 10.67 and so 11 pixels.
DialogFont MakeDialogFont(const char* face, int points) {
    DialogFont result;
    const std::string windowsFace = face != nullptr && *face != '\0' ? face : "MS Sans Serif";
    const int pixels = MulDiv(points > 0 ? points : 8, ScreenDpi(), 72);
    result.font = QFont(ToQString(platform::ResolveFaceAlias(windowsFace)));
    result.font.setPixelSize(pixels);
    // Negative as in a Win32 LOGFONT, where it means character height and not cell height. The
    // face stored below is the requested one, while the Qt font uses the resolved alias.
    result.logFont.height = -pixels;
    result.logFont.weight = 400;
    result.logFont.faceName = windowsFace;
    const QFontMetrics metrics(result.font);
    result.baseY = metrics.height();
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Average width of the 52 letters, rounded: a width of 338 gives 13, then (13 + 1) / 2 = 7 for
    // a true average of 6.5.
    result.baseX = (width / 26 + 1) / 2;
    return result;
}

// Converts horizontal units as quarters of baseX and vertical ones as eighths of baseY. The edges
// are mapped, not the size, so controls that touch in the template still touch in pixels. With
// baseX 6, x 1 and width 1 give left 2 and right 3, hence width 1, where mapping the width alone
// would give 2.
QRect MapDialogRect(const QRect& units, int baseX, int baseY) {
    const int left = MulDiv(units.x(), baseX, 4);
    const int top = MulDiv(units.y(), baseY, 8);
    const int right = MulDiv(units.x() + units.width(), baseX, 4);
    const int bottom = MulDiv(units.y() + units.height(), baseY, 8);
    return QRect(left, top, right - left, bottom - top);
}

// ---- data exchange ----

QWidget* DataExchange::PrepareCtrl(int id) {
    QWidget* control = window_->GetDlgItem(id);
    if (control == nullptr)
        throw NotSupportedError("the dialog has no control " + std::to_string(id));
    // Remembered so that Fail knows which control to put the focus on.
    last_ = control;
    lastIsEdit_ = false;
    return control;
}

QWidget* DataExchange::PrepareEditCtrl(int id) {
    QWidget* control = PrepareCtrl(id);
    // Must follow PrepareCtrl, which clears the flag.
    lastIsEdit_ = true;
    return control;
}

// Does not return: the exception unwinds DoDataExchange and makes UpdateData answer false. The
// focus is moved first, so the user lands on the rejected field, with its text selected if it was
// prepared as an edit.
void DataExchange::Fail() {
    if (last_ != nullptr) {
        last_->setFocus(Qt::OtherFocusReason);
        if (lastIsEdit_)
            SelectAllText(last_);
    }
    throw ExchangeFailure();
}

// ---- dialogs ----

Dialog::Dialog(unsigned templateId, QWidget* parent) : QDialog(parent), Wnd(this), templateId_(templateId) {}

Dialog::Dialog(const char* templateName, QWidget* parent)
    : QDialog(parent), Wnd(this), templateName_(templateName != nullptr ? templateName : "") {}

Dialog::Dialog(const DialogTemplate* dialogTemplate, QWidget* parent) : QDialog(parent), Wnd(this) {
    SetTemplate(dialogTemplate);
}

Dialog::~Dialog() {
    // Member controls of a derived class are already gone; the rest goes with the widget.
    for (QObject* child : children()) {
        if (auto* widget = qobject_cast<QWidget*>(child); widget != nullptr && widget->property(kExternalProperty).toBool())
            widget->setParent(nullptr);
    }
}

// Stores the pointer without copying the template, which therefore has to outlive its use here.
// Null drops the current template but keeps the id and name, so FindTemplate searches with them
// again.
void Dialog::SetTemplate(const DialogTemplate* dialogTemplate) {
    template_ = dialogTemplate;
    if (dialogTemplate != nullptr) {
        templateId_ = dialogTemplate->id;
        templateName_ = dialogTemplate->name != nullptr ? dialogTemplate->name : "";
    }
}

// A template already set or found wins, then a non-empty name, then a non-zero id. A failed search
// leaves template_ null, so the next call tries again.
const DialogTemplate* Dialog::FindTemplate() {
    if (template_ != nullptr)
        return template_;
    if (!templateName_.empty())
        template_ = FindDialogTemplate(templateName_.c_str());
    else if (templateId_ != 0)
        template_ = FindDialogTemplate(templateId_);
    return template_;
}

// Relies on the base units measured in CreateDialogWindow, so the result is meaningful only after
// that has run.
QRect Dialog::MapDialogRect(const QRect& dialogUnits) const {
    return ui::MapDialogRect(dialogUnits, font_.baseX, font_.baseY);
}

// Builds the window once; while created_ is set, later calls succeed at once and ignore their
// arguments. On failure it prints the reason and returns false with created_ still unset, so
// another attempt is possible.
bool Dialog::CreateDialogWindow(QWidget* parent, bool child) {
    if (created_)
        return true;
    if (FindTemplate() == nullptr) {
        std::fprintf(stderr, "Dialog: no template %u \"%s\"\n", templateId_, templateName_.c_str());
        return false;
    }
    const DialogTemplate& t = *template_;
    if (child) {
        setParent(parent, Qt::Widget);
    } else {
        setParent(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    }
    // Has to precede the controls: MapDialogRect needs the base units, and a combo box's size hint
    // depends on the font it inherits.
    font_ = MakeDialogFont(t.fontFace, t.fontSize);
    setFont(font_.font);
    setWindowTitle(ToQString(t.caption != nullptr ? t.caption : ""));

    std::vector<std::pair<const DialogItem*, QWidget*>> controls;
    controls.reserve(t.items.size());
    for (const DialogItem& item : t.items) {
        QWidget* widget = CreateControl(this, item);
        if (widget == nullptr) {
            std::fprintf(stderr, "Dialog %u: control %d has the unknown class \"%s\"\n", templateId_, item.id,
                         item.className != nullptr ? item.className : "");
            // Removes the controls made so far, so that a later attempt does not find duplicates
            // with the same ids.
            for (auto& made : controls)
                delete made.second;
            return false;
        }
        QRect rect = MapDialogRect(QRect(item.x, item.y, item.cx, item.cy));
        if (auto* combo = dynamic_cast<ComboBox*>(widget)) {
            // The template's height holds the dropped list; the box itself is as high as its field.
            const int field = std::min(rect.height(), combo->sizeHint().height());
            // For example, a mapped height of 60 and a field height of 22 leave 38 for the list.
            combo->SetDroppedHeight(rect.height() - field);
            rect.setHeight(field);
        }
        widget->setGeometry(rect);
        widget->setEnabled((item.style & kWsDisabled) == 0);
        const bool tabStop = (item.style & kWsTabStop) != 0;
        // Labels and controls that refuse the focus stay out of it. The others without the tab
        // stop style can still be focused by a click, but Tab skips them.
        if (dynamic_cast<QLabel*>(widget) != nullptr || widget->focusPolicy() == Qt::NoFocus)
            widget->setFocusPolicy(Qt::NoFocus);
        else
            widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        controls.emplace_back(&item, widget);
    }
    // A static's mnemonic moves the focus to the next control in the tab order.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        auto* label = dynamic_cast<QLabel*>(controls[i].second);
        if (label == nullptr || !label->property("kdw.prefix").toBool())
            continue;
        // Searches forward in template order without wrapping, so a label with no tab stop after
        // it gets no buddy.
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            if ((controls[j].first->style & kWsTabStop) != 0) {
                label->setBuddy(controls[j].second);
                break;
            }
        }
    }
    QWidget* previous = nullptr;
    // Enter means OK unless the template has a default push button; if it has several, the first
    // one counts.
    defId_ = static_cast<int>(kIdOk);
    bool defaultFound = false;
    for (auto& [item, widget] : controls) {
        if (item->text != nullptr && dynamic_cast<QListWidget*>(widget) == nullptr)
            SetWindowText(widget, item->text);
        // The dialog itself is not shown yet, so this only records the wish. Later code therefore
        // asks isHidden, as isVisible would still be false.
        widget->setVisible((item->style & kWsVisible) != 0);
        if ((item->style & kWsTabStop) != 0) {
            if (previous != nullptr)
                QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
        if (!defaultFound && IsPushButton(widget) && (item->style & kBsTypeMask) == kBsDefPushButton) {
            defId_ = item->id;
            defaultFound = true;
        }
    }
    // Controls that find their partners among the others once all are placed.
    for (auto& made : controls) {
        if (auto* upDown = dynamic_cast<UpDown*>(made.second))
            upDown->TemplateComplete();
    }
    const QRect client = MapDialogRect(QRect(0, 0, t.cx, t.cy));
    if (child) {
        resize(client.size());
    } else {
        setFixedSize(client.size());
        const QWidget* over = parent != nullptr ? parent->window() : nullptr;
        QRect area = over != nullptr ? over->geometry()
                     : QGuiApplication::primaryScreen() != nullptr
                         ? QGuiApplication::primaryScreen()->availableGeometry()
                         : QRect(0, 0, 1024, 768);
        // Centres on the parent's top-level window, or else on the primary screen. With the 1024
        // by 768 fallback, whose centre is (511, 383), a 300 by 200 dialog goes to (361, 283).
        move(area.center() - QPoint(client.width() / 2, client.height() / 2));
    }
    created_ = true;
    return true;
}

// Returns the code given to EndDialog, or -1 if the window cannot be built. The controls are
// destroyed at the end, so each further call builds them anew.
int Dialog::DoModal() {
    if (!created_ && !CreateDialogWindow(parentWidget(), false))
        return -1;
    // Reset before OnInitDialog, since that may already call EndDialog; the loop is then skipped
    // and result_ returned.
    ended_ = false;
    result_ = -1;
    // True asks for the default focus: the first enabled, unhidden control that Tab can reach. An
    // override that has placed the focus itself returns false.
    if (OnInitDialog()) {
        for (QWidget* w = nextInFocusChain(); w != nullptr && w != this; w = w->nextInFocusChain()) {
            if (w->focusPolicy() & Qt::TabFocus && w->isEnabled() && !w->isHidden()) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    int result = -1;
    if (!ended_) {
        ModalScope scope;
        // Tells EndDialog not to hide the window itself while the runner is in charge.
        modal_ = true;
        result = CurrentModalRunner().RunDialog(*this);
        modal_ = false;
    } else {
        result = result_;
    }
    DestroyWindow();
    return result;
}

// Modeless counterpart of DoModal: it returns at once and leaves the controls alive. The result of
// OnInitDialog is ignored, and the window appears only if the template has the visible style.
bool Dialog::Create(QWidget* parent) {
    if (!created_ && !CreateDialogWindow(parent, false))
        return false;
    ended_ = false;
    OnInitDialog();
    if (template_ != nullptr && (template_->style & kWsVisible) != 0)
        show();
    return true;
}

void Dialog::KeepOnDestroy(QWidget* widget) {
    if (widget != nullptr)
        widget->setProperty(kExternalProperty, true);
}

// Removes the controls but not the Dialog object, which can be created again afterwards. Widgets
// marked by KeepOnDestroy are hidden and detached, and remain their owner's to delete.
void Dialog::DestroyWindow() {
    hide();
    TimeService::Instance().KillTimers(Handle());
    // A copy, because detaching or deleting a child changes the list that children() refers to.
    const QObjectList kids = children();
    for (QObject* child : kids) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr)
            continue;
        if (widget->property(kExternalProperty).toBool()) {
            widget->hide();
            widget->setParent(nullptr);
        } else {
            delete widget;
        }
    }
    created_ = false;
}

// Only records the result and stops the loop or hides the window; the controls stay until
// DestroyWindow. Setting ended_ also lets closeEvent accept a close.
void Dialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    if (loop_ != nullptr)
        loop_->quit();
    else if (!modal_)
        hide(); // a modeless dialog; a modal one is hidden by its loop
}

// Loads the controls from the members. An override that skips this version must call
// UpdateData(false) itself.
bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::DoDataExchange(DataExchange*) {}

// Runs DoDataExchange, with save true to read the controls and false to fill them. A failed check
// only returns false, as Fail has already moved the focus; a missing control is also logged and
// shown in a message box. Nothing here undoes what was transferred before the exception, and other
// exceptions pass through.
bool Dialog::UpdateData(bool save) {
    DataExchange dx(*this, save);
    try {
        DoDataExchange(&dx);
        return true;
    } catch (const ExchangeFailure&) {
        return false;
    } catch (const NotSupportedError& error) {
        std::fprintf(stderr, "Dialog %u: %s\n", templateId_, error.what());
        platform::Host().MessageBox(std::string("An unsupported operation was attempted: ") + error.what() + ".",
                                    "", platform::kMbOk | platform::kMbIconStop);
        return false;
    }
}

// A failed exchange leaves the dialog open for correction. OnCancel skips the exchange, so it
// never reads the controls.
void Dialog::OnOK() {
    if (!UpdateData(true))
        return;
    EndDialog(static_cast<int>(kIdOk));
}

void Dialog::OnCancel() {
    EndDialog(static_cast<int>(kIdCancel));
}

// Hook for derived classes, called after Qt's own handling of move, resize, show and hide events.
void Dialog::OnWindowPosChanging() {}

const CommandMap* Dialog::GetCommandMap() const {
    static const CommandEntry kEntries[] = {
        ui::OnCommand<&Dialog::OnOK>(kIdOk),
        ui::OnCommand<&Dialog::OnCancel>(kIdCancel),
    };
    // Static, so the returned pointer stays valid after the call.
    static const CommandMap kMap{Wnd::GetCommandMap(), kEntries};
    return &kMap;
}

void Dialog::SetDlgItemText(int id, const std::string& text) {
    SetWindowText(GetDlgItem(id), text);
}

std::string Dialog::GetDlgItemText(int id) const {
    return GetWindowText(GetDlgItem(id));
}

// Check boxes receive the state as given; other buttons know only on and off, so any non-zero
// state checks them.
void Dialog::CheckDlgButton(int id, int state) {
    QWidget* control = GetDlgItem(id);
    if (auto* box = dynamic_cast<CheckBox*>(control))
        box->SetCheck(state);
    else if (auto* button = dynamic_cast<QAbstractButton*>(control))
        button->setChecked(state != 0);
}

// A missing control or one that is not a button counts as unchecked.
int Dialog::IsDlgButtonChecked(int id) const {
    const QWidget* control = GetDlgItem(id);
    if (const auto* box = dynamic_cast<const CheckBox*>(control))
        return box->GetCheck();
    if (const auto* button = dynamic_cast<const QAbstractButton*>(control))
        return button->isChecked() ? kBstChecked : kBstUnchecked;
    return kBstUnchecked;
}

// Both ends of the range are included and ids without a button are skipped: 10, 12 and 11 check 11
// and clear 10 and 12.
void Dialog::CheckRadioButton(int first, int last, int check) {
    for (int id = first; id <= last; ++id) {
        if (auto* button = dynamic_cast<QAbstractButton*>(GetDlgItem(id)))
            button->setChecked(id == check);
    }
}

void Dialog::GotoDlgCtrl(QWidget* control) {
    if (control == nullptr)
        return;
    control->setFocus(Qt::TabFocusReason);
    SelectAllText(control);
}

// The id is kept even if no push button has it, and Enter then still sends that command.
void Dialog::SetDefID(int id) {
    defId_ = id;
    for (QObject* child : children()) {
        if (auto* button = dynamic_cast<QPushButton*>(child))
            button->setDefault(ControlId(button) == id);
    }
}

// Puts another widget in a control's place, copying its id, style, geometry, state and text before
// deleting it, so earlier pointers to the old control become invalid. Returns null if either
// widget is missing, and the control itself if it is its own replacement. With owned false the
// caller keeps ownership and DestroyWindow only detaches the widget.
QWidget* Dialog::ReplaceDlgItem(int id, QWidget* replacement, bool owned) {
    QWidget* old = GetDlgItem(id);
    if (old == nullptr || replacement == nullptr || replacement == old)
        return old == replacement ? old : nullptr;
    replacement->setParent(this);
    SetControlId(replacement, id);
    SetWindowStyle(replacement, WindowStyle(old));
    replacement->setGeometry(old->geometry());
    replacement->setEnabled(old->isEnabled());
    replacement->setFocusPolicy(old->focusPolicy());
    const std::string text = GetWindowText(old);
    if (!text.empty() && dynamic_cast<QListWidget*>(replacement) == nullptr)
        SetWindowText(replacement, text);
    replacement->stackUnder(old); // the old place among the siblings: groups and order stay
    // Placed right after the old control, the replacement inherits its tab position once that is
    // deleted.
    QWidget::setTabOrder(old, replacement);
    for (QObject* child : children()) {
        if (auto* label = dynamic_cast<QLabel*>(child); label != nullptr && label->buddy() == old)
            label->setBuddy(replacement);
    }
    // Needed because setParent hides the widget.
    replacement->setVisible(!old->isHidden());
    if (!owned)
        KeepOnDestroy(replacement);
    delete old;
    return replacement;
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    if (!isWindow()) {
        event->ignore(); // a page: the sheet around it answers the key
        return;
    }
    const int key = event->key();
    // The keypad flag is ignored so that Enter on the numeric keypad works like Return.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain) {
        QWidget* focus = focusWidget();
        // A focused push button takes Enter ahead of the default one.
        if (auto* button = dynamic_cast<QPushButton*>(focus); button != nullptr && button->isEnabled()) {
            button->click();
            return;
        }
        QWidget* target = GetDlgItem(defId_);
        // A disabled default button swallows the key, whereas an absent one does not stop the
        // command.
        if (target != nullptr && !target->isEnabled())
            return;
        GuardedCall("Enter key", [&] {
            SendMessage(kWmCommand, MakeWParam(static_cast<unsigned>(defId_), kBnClicked),
                        reinterpret_cast<intptr_t>(target));
        });
        return;
    }
    if (key == Qt::Key_Escape && plain) {
        QWidget* cancel = GetDlgItem(static_cast<int>(kIdCancel));
        if (cancel != nullptr && !cancel->isEnabled())
            return;
        GuardedCall("Esc key", [&] {
            SendMessage(kWmCommand, MakeWParam(kIdCancel, kBnClicked), reinterpret_cast<intptr_t>(cancel));
        });
        return;
    }
    // Goes past QDialog on purpose of control flow: its handler would act on Enter and Esc by
    // itself, for example with modifiers held.
    QWidget::keyPressEvent(event);
}

// Until the dialog has ended, the close box is refused and turned into a cancel command, so the
// command's handler decides whether it closes. Unlike Esc, this does not look at whether the
// cancel button is enabled. An embedded page accepts the close directly.
void Dialog::closeEvent(QCloseEvent* event) {
    if (ended_ || !isWindow()) {
        event->accept();
        return;
    }
    event->ignore();
    GuardedCall("close", [this] { SendMessage(kWmCommand, MakeWParam(kIdCancel, kBnClicked), 0); });
}

void Dialog::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    OnWindowPosChanging();
}

void Dialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    OnWindowPosChanging();
}

void Dialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    OnWindowPosChanging();
}

void Dialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    OnWindowPosChanging();
}

// QDialog's accept() and reject() arrive here, and their codes become kIdOk and kIdCancel; other
// values pass unchanged. It ends through EndDialog, so result_ holds the outcome, and accept()
// called directly does not run the exchange in OnOK.
void Dialog::done(int result) {
    EndDialog(result == QDialog::Accepted ? static_cast<int>(kIdOk)
              : result == QDialog::Rejected ? static_cast<int>(kIdCancel)
                                            : result);
}

} // namespace ui
