// The Create Group (31802) and Create Block (31801) dialogs: the name of the new group or block in
// edit 99; for groups "Prompt next time" (101); for blocks the drawing's block names (101) and
// "Insert at current location" (102), and a name that is empty or taken is refused.
#pragma once

#include <string>

#include "platform/Dialog.h"

struct Drawing;

class CNameDialog : public ui::Dialog {
public:
    // block: the Create Block dialog, else Create Group.
    CNameDialog(bool block, Drawing* drawing, const std::string& name, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* dx) override;
    void OnOK() override;

    std::string name;
    int option = 0;        // groups: prompt next time; blocks: insert at the current location
    bool optionAllowed = true;

private:
    bool block_;
    Drawing* drawing_;
};
