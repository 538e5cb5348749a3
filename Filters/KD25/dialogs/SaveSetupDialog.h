// The native filter's save-setup dialog "KDWSAVESETUP": the optimisation (faster load time or
// smaller file size) and full precision of the drawings it saves, kept in the settings file.
#pragma once

#include <string>

#include "platform/Dialog.h"

namespace kd25 {

class SaveSetupDialog : public ui::Dialog {
public:
    // settingsFile: the App's settings file, whose [KDW 3.0 Filter] Settings the dialog changes.
    explicit SaveSetupDialog(std::string settingsFile, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::string settingsFile_;
};

// Runs the dialog owned by the active window: 0 when it closes, -1 when it cannot be shown.
int RunSaveSetupDialog(const std::string& settingsFile);

} // namespace kd25
