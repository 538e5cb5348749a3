/*
 * Presents the save options as a radio pair and a check box, and writes the choice back to the
 * settings file. RunSaveSetupDialog runs the dialog modally; OnInitDialog turns the stored number
 * into control states through SaveSetupInitial, and OnOK hands the states to SaveSetupCommit. The
 * option bits stay out of this code, and the dialog keeps just the file's path between opening and
 * OK.
 */
#include "SaveSetupDialog.h"

#include <QApplication>

#include "NativeFilter.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"

namespace kd25 {

namespace {

// kFasterLoad and kSmallerFile must stay adjacent and in this order, because CheckRadioButton
// takes them as the two ends of a range.
constexpr int kFasterLoad = 1001;
constexpr int kSmallerFile = 1002;
constexpr int kFullPrecision = 1003;
constexpr uint32_t kChild = ui::kWsChild | ui::kWsVisible;

constexpr ui::DialogItem kSaveSetupItems[] = {
    {static_cast<int>(ui::kIdOk), "BUTTON", "OK", kChild | ui::kWsTabStop | ui::kBsDefPushButton, 144, 6, 50, 14},
    {static_cast<int>(ui::kIdCancel), "BUTTON", "Cancel", kChild | ui::kWsTabStop, 144, 22, 50, 14},
    {-1, "BUTTON", "Optimizations", kChild | ui::kBsGroupBox, 8, 1, 82, 50},
    {kFasterLoad, "BUTTON", "Faster load time", kChild | ui::kWsGroup | ui::kWsTabStop | ui::kBsAutoRadioButton, 15,
     12, 70, 16},
    {kSmallerFile, "BUTTON", "Smaller file size", kChild | ui::kBsAutoRadioButton, 14, 28, 66, 20},
    {kFullPrecision, "BUTTON", "Full precision (to create smaller files switch this off)",
     kChild | ui::kWsTabStop | ui::kBsAutoCheckBox, 13, 53, 182, 18},
};

const ui::DialogTemplate kSaveSetup{0,
                                    "KDWSAVESETUP",
                                    ui::kWsPopup | ui::kWsCaption | ui::kWsSysMenu,
                                    0,
                                    0,
                                    197,
                                    74,
                                    "Zandorin KDW 3.0 Save Setup",
                                    "MS Sans Serif",
                                    8,
                                    kSaveSetupItems};

} // namespace

SaveSetupDialog::SaveSetupDialog(std::string settingsFile, QWidget* parent)
    : ui::Dialog(&kSaveSetup, parent), settingsFile_(std::move(settingsFile)) {}

bool SaveSetupDialog::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    const SaveSetupControls controls = SaveSetupInitial(ReadSettingsFile(settingsFile_));
    CheckDlgButton(kFullPrecision, controls.fullPrecision ? 1 : 0);
    CheckRadioButton(kFasterLoad, kSmallerFile, controls.fasterLoad ? kFasterLoad : kSmallerFile);
    return true;
}

// Cancel has no override here, so leaving that way skips the commit and the file keeps its value.
void SaveSetupDialog::OnOK() {
    SaveSetupControls controls;
    controls.fullPrecision = IsDlgButtonChecked(kFullPrecision) != 0;
    controls.fasterLoad = IsDlgButtonChecked(kFasterLoad) != 0;
    controls.smallerFile = !controls.fasterLoad;
    SaveSetupCommit(settingsFile_, controls);
    EndDialog(0);
}

int RunSaveSetupDialog(const std::string& settingsFile) {
    // Qt widgets need a running QApplication, so this test must come before the dialog is
    // constructed.
    if (QApplication::instance() == nullptr)
        return -1;
    SaveSetupDialog dialog(settingsFile, QApplication::activeWindow());
    const int result = dialog.DoModal();
    // OK and Cancel both give 0; a caller cannot tell from the result whether settings were
    // written.
    return result < 0 ? -1 : 0;
}

} // namespace kd25
