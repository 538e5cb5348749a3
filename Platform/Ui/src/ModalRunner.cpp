/*
 * Runs dialogs, message boxes and file dialogs through one replaceable runner. MessageBox opens a
 * ModalScope, which counts the depth, and passes the request to the installed runner, or to a
 * shared Qt runner if none is installed. The Qt runner shows real windows and blocks until they
 * are answered. The test runner installs itself while it lives and answers from queues filled
 * beforehand, reporting a request it has no answer for.
 */
#include "platform/ModalRunner.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

#include "platform/Dialog.h"
#include "platform/UiText.h"
#include "platform/WinApp.h"

namespace ui {

namespace {

ModalRunner* installedRunner = nullptr;
int modalDepth = 0;

// The runner is held by pointer and never deleted, so it stays usable while other statics are
// destroyed at exit.
QtModalRunner& TheQtRunner() {
    static QtModalRunner* runner = new QtModalRunner;
    return *runner;
}

// "Drawings (*.kdw)|*.kdw|All Files (*.*)|*.*|" as Qt's "Drawings (*.kdw);;All Files (*.*)".
QString QtFilter(const std::string& filter) {
    QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList result;
    // The parts are read in pairs of label and patterns. The example above splits into five parts;
    // the last is empty and has no partner, so the loop stops at i = 4.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString label = parts[i];
        // Qt separates patterns with spaces, so "*.a;*.b" becomes "*.a *.b".
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        if (!label.contains(QLatin1Char('(')))
            label += QStringLiteral(" (") + patterns + QLatin1Char(')');
        result.push_back(label);
    }
    return result.join(QStringLiteral(";;"));
}

} // namespace

ModalRunner& CurrentModalRunner() {
    return installedRunner != nullptr ? *installedRunner : TheQtRunner();
}

// The runner is not owned here and must outlive its installation; null brings back the Qt runner.
void InstallModalRunner(ModalRunner* runner) {
    installedRunner = runner;
}

int ModalDepth() {
    return modalDepth;
}

ModalScope::ModalScope() {
    ++modalDepth;
}

ModalScope::~ModalScope() {
    --modalDepth;
}

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    ModalScope scope;
    return CurrentModalRunner().RunMessageBox(text, caption.empty() ? AppTitle() : caption, flags);
}

// ---- Qt ----

int QtModalRunner::RunDialog(Dialog& dialog) {
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // The loop is skipped for a dialog that ended while being shown, as it would wait for an end
    // that has already happened.
    if (!dialog.IsEnded()) {
        QEventLoop loop;
        // The loop lives on the stack, so the dialog's pointer to it is cleared before the block
        // ends.
        dialog.SetModalLoop(&loop);
        loop.exec(QEventLoop::DialogExec);
        dialog.SetModalLoop(nullptr);
    }
    dialog.hide();
    return dialog.Result();
}

int QtModalRunner::RunMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(ToQString(caption));
    box.setText(ToQString(text));
    switch (flags & platform::kMbIconMask) {
    case platform::kMbIconStop:
        box.setIcon(QMessageBox::Critical);
        break;
    case platform::kMbIconQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case platform::kMbIconExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case platform::kMbIconInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int answer;
    };
    // The order matters: the default button is picked below by its index in this list.
    std::vector<Choice> choices;
    switch (flags & platform::kMbTypeMask) {
    case platform::kMbOkCancel:
        choices = {{QMessageBox::Ok, platform::kIdOk}, {QMessageBox::Cancel, platform::kIdCancel}};
        break;
    case platform::kMbAbortRetryIgnore:
        choices = {{QMessageBox::Abort, platform::kIdAbort},
                   {QMessageBox::Retry, platform::kIdRetry},
                   {QMessageBox::Ignore, platform::kIdIgnore}};
        break;
    case platform::kMbYesNoCancel:
        choices = {{QMessageBox::Yes, platform::kIdYes},
                   {QMessageBox::No, platform::kIdNo},
                   {QMessageBox::Cancel, platform::kIdCancel}};
        break;
    case platform::kMbYesNo:
        choices = {{QMessageBox::Yes, platform::kIdYes}, {QMessageBox::No, platform::kIdNo}};
        break;
    case platform::kMbRetryCancel:
        choices = {{QMessageBox::Retry, platform::kIdRetry}, {QMessageBox::Cancel, platform::kIdCancel}};
        break;
    default:
        choices = {{QMessageBox::Ok, platform::kIdOk}};
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& choice : choices)
        buttons |= choice.button;
    box.setStandardButtons(buttons);
    // The default is stored from bit 8 up: a masked value of 0x100 gives index 1, which is No in a
    // Yes/No box. An index past the list leaves the choice of default to Qt.
    const std::size_t defaultIndex = (flags & platform::kMbDefMask) >> 8;
    if (defaultIndex < choices.size())
        box.setDefaultButton(choices[defaultIndex].button);
    box.exec();
    // If no offered button was clicked, the loop finds no match and the answer is derived from the
    // flags.
    const auto clicked = box.standardButton(box.clickedButton());
    for (const Choice& choice : choices) {
        if (choice.button == clicked)
            return choice.answer;
    }
    return platform::UnansweredChoice(flags);
}

std::optional<std::string> QtModalRunner::RunFileDialog(const platform::FileDialogRequest& request, bool save) {
    QFileDialog dialog(QApplication::activeWindow(), ToQString(request.title), QFile::decodeName(request.initialFolder.c_str()),
                       QtFilter(request.filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(ToQString(request.defaultExtension));
    if (!request.initialName.empty())
        dialog.selectFile(QFile::decodeName(request.initialName.c_str()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

// ---- tests ----

TestModalRunner::TestModalRunner() : previous_(installedRunner) {
    InstallModalRunner(this);
}

// Puts back the runner that was installed before, so nested test runners must be destroyed in
// reverse order of creation.
TestModalRunner::~TestModalRunner() {
    InstallModalRunner(previous_);
}

// Queues the answer for the next dialog; a templateId of 0 matches any dialog.
void TestModalRunner::ExpectDialog(DialogAnswer answer, unsigned templateId) {
    dialogs_.push_back(Expected{std::move(answer), templateId});
}

void TestModalRunner::ExpectMessageBox(int answer) {
    answers_.push_back(answer);
}

void TestModalRunner::ExpectFileDialog(std::string path) {
    files_.push_back(std::move(path));
}

void TestModalRunner::Unexpected(const std::string& what) {
    unexpected_ = true;
    if (onUnexpected)
        onUnexpected(what);
    else
        std::fprintf(stderr, "TestModalRunner: unexpected modal loop: %s\n", what.c_str());
}

// Answers a dialog without an event loop: the queued function is called once while the dialog is
// shown and must end it. Each failure is reported and ends the dialog with kIdCancel, so the
// caller still gets a result.
int TestModalRunner::RunDialog(Dialog& dialog) {
    const std::string name = "dialog " + std::to_string(dialog.TemplateId()) + " \"" +
                             ToCp1252(dialog.windowTitle()) + "\"";
    if (dialogs_.empty()) {
        Unexpected(name);
        dialog.EndDialog(static_cast<int>(kIdCancel));
        return dialog.Result();
    }
    // Taken off the queue before it runs, so a dialog opened by the answer gets the next entry. A
    // mismatched template uses the entry up too.
    Expected expected = std::move(dialogs_.front());
    dialogs_.pop_front();
    if (expected.templateId != 0 && expected.templateId != dialog.TemplateId()) {
        Unexpected(name + " where dialog " + std::to_string(expected.templateId) + " was expected");
        dialog.EndDialog(static_cast<int>(kIdCancel));
        return dialog.Result();
    }
    dialog.show();
    expected.answer(dialog);
    if (!dialog.IsEnded()) {
        Unexpected(name + " was left open by its answer");
        dialog.EndDialog(static_cast<int>(kIdCancel));
    }
    dialog.hide();
    return dialog.Result();
}

int TestModalRunner::RunMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    boxes_.push_back(caption + ": " + text);
    // Boxes with just an OK button are recorded but use up no queued answer.
    if ((flags & platform::kMbTypeMask) == platform::kMbOk)
        return platform::kIdOk;
    if (answers_.empty()) {
        Unexpected("message box \"" + caption + "\": " + text);
        return platform::UnansweredChoice(flags);
    }
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

std::optional<std::string> TestModalRunner::RunFileDialog(const platform::FileDialogRequest& request, bool save) {
    if (files_.empty()) {
        Unexpected(std::string(save ? "save" : "open") + " file dialog \"" + request.title + "\"");
        return std::nullopt;
    }
    std::string path = std::move(files_.front());
    files_.pop_front();
    // An empty queued path plays the part of a cancelled dialog.
    if (path.empty())
        return std::nullopt;
    return path;
}

} // namespace ui
